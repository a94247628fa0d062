#include "pages/fmuOFDParams.h"

#include "ui_fmuOFDParams.h"

TfmOFDParams::TfmOFDParams(QWidget* parent) : TParamPage(parent), ui(std::make_unique<Ui::TfmOFDParams>()) {
    ui->setupUi(this);
}

TfmOFDParams::~TfmOFDParams() = default;
