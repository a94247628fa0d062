#pragma once
// The Connection page: the driver's own settings dialog, the register status report, the fiscal drive
// status report and closing the shift. Every report asks the driver again and rebuilds the memo; the
// page keeps nothing read from the register.

#include "driver/OleVariant.h"
#include "pages/ParamPage.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace Ui {
class TfmConnection;
}

class TMemo;

// A value of a report line, kept with its kind because each kind has its own text form: text as it is,
// integers in decimal (signed, or the 32 bits as unsigned), date-times by the variant conversion.
class TReportValue {
public:
    TReportValue(std::u16string text) : FValue(std::move(text)) {}
    TReportValue(const char16_t* text) : FValue(std::u16string(text)) {}
    TReportValue(std::u16string_view text) : FValue(std::u16string(text)) {}
    TReportValue(int32_t number) : FValue(number) {}
    // A bare double would be ambiguous between a number and a date; say DateTime(...).
    TReportValue(double) = delete;

    // The 32 bits shown as an unsigned number, as document numbers are.
    static TReportValue Unsigned(int32_t bits);
    static TReportValue DateTime(TDateTime value);

    std::u16string Text() const;

private:
    struct UnsignedBits {
        uint32_t value;
    };
    struct DateTimeValue {
        TDateTime days;
    };
    using Storage = std::variant<std::u16string, int32_t, UnsignedBits, DateTimeValue>;
    explicit TReportValue(Storage value) : FValue(std::move(value)) {}

    Storage FValue;
};

class TfmConnection : public TParamPage {
    Q_OBJECT
public:
    explicit TfmConnection(QWidget* parent = nullptr);
    ~TfmConnection() override;

    // Report lines: a blank in front of every line; value lines pad the name to the width.
    void AddLine(const std::u16string& text);
    void AddValueLine(const std::u16string& name, const TReportValue& value, int32_t width);
    void AddValue(const std::u16string& name, const TReportValue& value);
    void AddFlag(const std::u16string& name, bool flag);
    void AddSeparator();

    void ShowECRStatus();
    void AddECRFlags();
    void AddFNLifeState();

    // The button handlers; each is connected through the error guard, so a driver error ends the
    // handler and reaches the default error display.
    void btnSettingsClick();
    void btnGetStatusClick();
    void btnCloseSessionClick();
    void btnGetFNStatusClick();

private:
    TMemo& Memo();

    std::unique_ptr<Ui::TfmConnection> ui;
};

// Whether bit Bit of Value is 1; the bit number is taken modulo 32.
bool TestBit(int32_t value, int32_t bit);
// "[да]" for a 1 bit, "[нет]" for a 0 bit.
const std::u16string& BitToStr(int32_t value, int32_t bit);

// The fiscal drive's codes as texts; a code outside a table is "Неизвестное значение".
std::u16string FNDocumentTypeToStr(int32_t code);
std::u16string FNDocumentDataToStr(int32_t code);
std::u16string FNSessionStateToStr(int32_t code);
std::u16string FNSoftTypeToStr(int32_t code);
