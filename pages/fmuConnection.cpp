#include "pages/fmuConnection.h"

#include "ui_fmuConnection.h"

TfmConnection::TfmConnection(QWidget* parent) : TParamPage(parent), ui(std::make_unique<Ui::TfmConnection>()) {
    ui->setupUi(this);
}

TfmConnection::~TfmConnection() = default;
