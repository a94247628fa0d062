#pragma once

#include "pages/ParamPage.h"

#include <memory>

namespace Ui {
class TfmRegistration;
}

class TfmRegistration : public TParamPage {
    Q_OBJECT
public:
    explicit TfmRegistration(QWidget* parent = nullptr);
    ~TfmRegistration() override;

private:
    std::unique_ptr<Ui::TfmRegistration> ui;
};
