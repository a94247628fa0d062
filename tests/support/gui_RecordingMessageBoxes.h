#pragma once
// Answers the program's message boxes and file dialogs without a window, and remembers what was shown.
// Installed for the lifetime of the object.

#include "platform/widgets/MessageBoxes.h"

#include <QList>
#include <QString>
#include <deque>
#include <optional>

struct ShownBox {
    QString kind; // "error", "warning", "confirm" or "information"
    QString title;
    QString text;
    bool operator==(const ShownBox&) const = default;
};

class RecordingMessageBoxes : public MessageBoxSeam {
public:
    RecordingMessageBoxes();
    ~RecordingMessageBoxes() override;

    QList<ShownBox> Shown;
    // Answers to Confirm, in order; Cancel once they run out, as Enter on the default button would.
    std::deque<bool> ConfirmAnswers;
    // Names the file dialogs return, in order; a cancelled dialog once they run out.
    std::deque<std::optional<QString>> FileNames;
    QList<FileDialogOptions> FileDialogs;

    void ShowError(const QString& title, const QString& text) override;
    void Warning(const QString& text) override;
    bool Confirm(const QString& text) override;
    void Information(const QString& text) override;
    std::optional<QString> OpenFileName(const FileDialogOptions& options) override;
    std::optional<QString> SaveFileName(const FileDialogOptions& options) override;

private:
    std::optional<QString> NextFileName(const FileDialogOptions& options);
};
