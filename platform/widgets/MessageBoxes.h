#pragma once
// One seam for every message box and file dialog the program shows. Production shows Qt's modal
// dialogs with Russian buttons; a test installs its own MessageBoxSeam and answers without a window.

#include <QString>
#include <QStringList>
#include <optional>

struct FileDialogOptions {
    QString defaultSuffix;    // appended to a name typed without an extension
    QStringList nameFilters;  // the first entry is selected
    QString initialDirectory; // "." is the current folder
    bool confirmOverwrite = false;
};

class MessageBoxSeam {
public:
    virtual ~MessageBoxSeam() = default;
    // The default error display: error icon, one OK button, the application's title.
    virtual void ShowError(const QString& title, const QString& text) = 0;
    // An operator input error: title "Внимание", one OK button, error icon.
    virtual void Warning(const QString& text) = 0;
    // A question titled "Внимание" with OK and Cancel, question icon, Cancel the default; true on OK.
    virtual bool Confirm(const QString& text) = 0;
    // A plain box without icon, the application's title, one OK button.
    virtual void Information(const QString& text) = 0;
    // The chosen file name, or nothing when the operator cancels.
    virtual std::optional<QString> OpenFileName(const FileDialogOptions& options) = 0;
    virtual std::optional<QString> SaveFileName(const FileDialogOptions& options) = 0;
};

namespace MessageBoxes {
void ShowError(const QString& title, const QString& text);
void Warning(const QString& text);
bool Confirm(const QString& text);
void Information(const QString& text);
std::optional<QString> OpenFileName(const FileDialogOptions& options);
std::optional<QString> SaveFileName(const FileDialogOptions& options);

// Installs the seam that answers from now on; nullptr brings back Qt's dialogs. Not owned.
void SetSeam(MessageBoxSeam* seam);
} // namespace MessageBoxes
