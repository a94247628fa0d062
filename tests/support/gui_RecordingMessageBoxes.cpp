/*
 * Stands in for the user at message boxes and file dialogs. Each request is recorded before it is
 * answered, so a test sees it even when no answer was prepared; answers are taken from the front
 * of their queues, and open and save dialogs share one queue.
 */
#include "support/gui_RecordingMessageBoxes.h"

#include "platform/widgets/AppTitle.h"

RecordingMessageBoxes::RecordingMessageBoxes() {
    MessageBoxes::SetSeam(this);
}

RecordingMessageBoxes::~RecordingMessageBoxes() {
    // Clears the seam instead of putting an earlier one back, so two of these objects must not
    // overlap.
    MessageBoxes::SetSeam(nullptr);
}

void RecordingMessageBoxes::ShowError(const QString& title, const QString& text) {
    Shown.append({QStringLiteral("error"), title, text});
}

void RecordingMessageBoxes::Warning(const QString& text) {
    Shown.append({QStringLiteral("warning"), QStringLiteral("Внимание"), text});
}

bool RecordingMessageBoxes::Confirm(const QString& text) {
    Shown.append({QStringLiteral("confirm"), QStringLiteral("Внимание"), text});
    if (ConfirmAnswers.empty())
        return false;
    const bool answer = ConfirmAnswers.front();
    ConfirmAnswers.pop_front();
    return answer;
}

void RecordingMessageBoxes::Information(const QString& text) {
    Shown.append({QStringLiteral("information"), ApplicationTitle(), text});
}

std::optional<QString> RecordingMessageBoxes::OpenFileName(const FileDialogOptions& options) {
    return NextFileName(options);
}

std::optional<QString> RecordingMessageBoxes::SaveFileName(const FileDialogOptions& options) {
    return NextFileName(options);
}

std::optional<QString> RecordingMessageBoxes::NextFileName(const FileDialogOptions& options) {
    FileDialogs.append(options);
    if (FileNames.empty())
        return std::nullopt;
    // An entry without a value is a cancelled dialog. It is read before the entry is removed,
    // because removal destroys it.
    const bool cancelled = !FileNames.front().has_value();
    const QString name = FileNames.front().value_or(QString());
    FileNames.pop_front();
    if (cancelled)
        return std::nullopt;
    return name;
}
