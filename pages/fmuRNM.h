#pragma once
// The dialog "Сформировать РНМ": the operator enters the register's number, the INN and the register's
// serial number (or reads the serial number from the register) and generates the registration number.
// The routines it uses are shared with the simulated register, which checks an RNM with the same code.

#include "platform/runtime/RegistrationNumbers.h"

#include <QDialog>
#include <memory>
#include <string>

namespace Ui {
class TfmRNM;
}

class TfmRNM : public QDialog {
    Q_OBJECT
public:
    explicit TfmRNM(QWidget* parent = nullptr);
    ~TfmRNM() override;

    // Puts a text into the INN field as it is, also one longer than the operator could type.
    void SetINN(const std::u16string& inn);
    std::u16string RNM() const;

    // "Прочитать": the serial number from table 18, field 1 replaces the serial number field.
    void btnReadSerialClick();
    // "Сформировать РНМ": the RNM of the three fields, or the warning about an invalid INN.
    void btnOKClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<Ui::TfmRNM> ui;
};

// Opens the dialog modally with the INN filled in. The RNM shown when the operator closed it with "ОК",
// or an empty text (closed otherwise, or nothing generated). The dialog never outlives the call.
std::u16string ShowRNMDialog(const std::u16string& inn);
