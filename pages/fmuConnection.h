#pragma once

#include "pages/ParamPage.h"

#include <memory>

namespace Ui {
class TfmConnection;
}

class TfmConnection : public TParamPage {
    Q_OBJECT
public:
    explicit TfmConnection(QWidget* parent = nullptr);
    ~TfmConnection() override;

private:
    std::unique_ptr<Ui::TfmConnection> ui;
};
