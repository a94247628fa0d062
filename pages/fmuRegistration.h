#pragma once
// The Registration page: the INN, the RNM, the tax systems and work modes as ticked boxes, the reason
// for a re-registration, and the four actions on the fiscal drive (registration, re-registration, its
// results, closing the fiscal mode), each followed by a short report in the memo.

#include "pages/ParamPage.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Ui {
class TfmRegistration;
}

class TMemo;

class TfmRegistration : public TParamPage {
    Q_OBJECT
public:
    explicit TfmRegistration(QWidget* parent = nullptr, PageDesign design = PageDesign::Now);
    ~TfmRegistration() override;

    // The form's name, caption and designed size, known before its design is built.
    static const PageOutline Outline;

    // The codes follow the ticked boxes: each handler writes the bit mask of its boxes in decimal.
    void TaxClick();
    void WorkModeClick();

    // The button handlers; each is connected through the error guard, so a driver error ends the
    // handler and reaches the default error display.
    void btnGetRNMClick();
    void btnFNRegistrationClick();
    void btnFNReRegistrationClick();
    void btnGetFiscalResultClick();
    void btnCloseFiscalClick();

protected:
    void CreateDesign() override;

private:
    TMemo& Memo();
    // Report lines: bare titles have no blank in front; every other line has one.
    void AddTitle(const std::u16string& title);
    void AddLine(const std::u16string& text);
    void AddValue(const std::u16string& name, const std::u16string& value);
    void AddSeparator();

    // What registration and re-registration share: the INN test and the question; false when the
    // operator's answer or the INN stops the action.
    bool MayRegister(const std::u16string& question);
    // Sets the four registration properties on the driver, in their fixed order.
    void SetRegistrationData();
    void AddDocumentReport(const std::u16string& title, const std::u16string& documentName);

    std::unique_ptr<Ui::TfmRegistration> ui;
};
