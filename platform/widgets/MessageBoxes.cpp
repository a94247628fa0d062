/*
 * Shows modal message boxes and file dialogs through one replaceable seam. The free functions
 * forward to Current(), which picks the installed seam or else the Qt implementation. There the
 * one-button boxes share Show and the two file dialogs share Run, each parented to the window
 * active at the moment of the call. A Qt box returns only once it is closed, but events keep being
 * handled meanwhile.
 */
#include "platform/widgets/MessageBoxes.h"

#include "platform/widgets/AppTitle.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

const QString kAttention = QStringLiteral("Внимание");

// Qt's own dialogs, with the Russian button texts a Russian desktop shows.
class QtMessageBoxes : public MessageBoxSeam {
public:
    void ShowError(const QString& title, const QString& text) override {
        Show(QMessageBox::Critical, title, text);
    }
    void Warning(const QString& text) override { Show(QMessageBox::Critical, kAttention, text); }
    bool Confirm(const QString& text) override {
        QMessageBox box(QMessageBox::Question, kAttention, text, QMessageBox::NoButton, ActiveWindow());
        QPushButton* ok = box.addButton(QStringLiteral("ОК"), QMessageBox::AcceptRole);
        QPushButton* cancel = box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
        // Until the focus is moved, Enter cancels just as Escape does, so a stray key never
        // confirms.
        box.setDefaultButton(cancel);
        box.setEscapeButton(cancel);
        box.exec();
        // With buttons added by hand the result of exec does not tell which one was pressed, so
        // the clicked button itself is compared.
        return box.clickedButton() == ok;
    }
    void Information(const QString& text) override { Show(QMessageBox::NoIcon, ApplicationTitle(), text); }
    std::optional<QString> OpenFileName(const FileDialogOptions& options) override {
        return Run(QFileDialog::AcceptOpen, options);
    }
    std::optional<QString> SaveFileName(const FileDialogOptions& options) override {
        return Run(QFileDialog::AcceptSave, options);
    }

private:
    static QWidget* ActiveWindow() { return QApplication::activeWindow(); }

    static void Show(QMessageBox::Icon icon, const QString& title, const QString& text) {
        QMessageBox box(icon, title, text, QMessageBox::NoButton, ActiveWindow());
        QPushButton* ok = box.addButton(QStringLiteral("ОК"), QMessageBox::AcceptRole);
        // The one button answers Enter and Escape alike, as the desktop's own boxes do.
        box.setDefaultButton(ok);
        box.setEscapeButton(ok);
        box.exec();
    }

    static std::optional<QString> Run(QFileDialog::AcceptMode mode, const FileDialogOptions& options) {
        QFileDialog dialog(ActiveWindow());
        dialog.setAcceptMode(mode);
        // Opening accepts only a file that exists; saving must also accept a name that does not
        // exist yet.
        dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                           : QFileDialog::AnyFile);
        dialog.setDefaultSuffix(options.defaultSuffix);
        dialog.setNameFilters(options.nameFilters);
        dialog.setDirectory(options.initialDirectory);
        // Qt's option is the negative one, hence the inversion: confirmOverwrite true keeps the
        // question before an existing file is chosen.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !options.confirmOverwrite);
        // A cancelled dialog gives nullopt, not an empty name. The emptiness check also guards
        // constFirst, which must not be called on an empty list.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().constFirst();
    }
};

QtMessageBoxes gQtBoxes;
// Not owned: an installed seam must stay alive until it is replaced or reset with nullptr, which
// brings back the Qt boxes.
MessageBoxSeam* gSeam = nullptr;

MessageBoxSeam& Current() {
    return gSeam ? *gSeam : gQtBoxes;
}

} // namespace

namespace MessageBoxes {

void ShowError(const QString& title, const QString& text) {
    Current().ShowError(title, text);
}
void Warning(const QString& text) {
    Current().Warning(text);
}
bool Confirm(const QString& text) {
    return Current().Confirm(text);
}
void Information(const QString& text) {
    Current().Information(text);
}
std::optional<QString> OpenFileName(const FileDialogOptions& options) {
    return Current().OpenFileName(options);
}
std::optional<QString> SaveFileName(const FileDialogOptions& options) {
    return Current().SaveFileName(options);
}
void SetSeam(MessageBoxSeam* seam) {
    gSeam = seam;
}

} // namespace MessageBoxes
