#pragma once
// The OFD settings page: the register's link to the fiscal data operator and the data around it, kept
// in fields of the register's tables 18 and 19. The page reads all of them, writes the ten editable
// ones back, and saves or loads those ten as a template file. Its only state is the text of its edits.

#include "pages/ParamPage.h"
#include "platform/widgets/MessageBoxes.h"

#include <memory>

namespace Ui {
class TfmOFDParams;
}

class TfmOFDParams : public TParamPage {
    Q_OBJECT
public:
    explicit TfmOFDParams(QWidget* parent = nullptr, PageDesign design = PageDesign::Now);
    ~TfmOFDParams() override;

    // The form's name, caption and designed size, known before its design is built.
    static const PageOutline Outline;

    // The button handlers, each connected through the error guard: an error ends the handler and
    // reaches the default error display.

    // Reads the fourteen fields; the edits change only when every read succeeded.
    void btnReadClick();
    // Writes the ten editable fields after both numbers have converted and the register's current values
    // have been read; a refused field has the fields written before it put back, a failed exchange stops
    // there, and only a complete write is reported as a success.
    void btnWriteClick();
    void btnOpenFileClick();
    void btnSaveFileClick();

    // Writes the ten editable texts to a template file, replacing it whole or leaving it as it was.
    void SaveTemplate(const QString& fileName);
    // Fills the ten editable edits from a template and empties the four identity edits; a file that
    // cannot be applied whole changes nothing.
    void LoadTemplate(const QString& fileName);

protected:
    void CreateDesign() override;

private:
    std::unique_ptr<Ui::TfmOFDParams> ui;
    // The page's two file dialogs, as the options the dialog seam shows them with.
    FileDialogOptions dlgOpen;
    FileDialogOptions dlgSave;
};
