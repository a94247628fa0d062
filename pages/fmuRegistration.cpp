#include "pages/fmuRegistration.h"

#include "ui_fmuRegistration.h"

TfmRegistration::TfmRegistration(QWidget* parent)
    : TParamPage(parent), ui(std::make_unique<Ui::TfmRegistration>()) {
    ui->setupUi(this);
}

TfmRegistration::~TfmRegistration() = default;
