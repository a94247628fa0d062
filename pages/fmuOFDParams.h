#pragma once

#include "pages/ParamPage.h"

#include <memory>

namespace Ui {
class TfmOFDParams;
}

class TfmOFDParams : public TParamPage {
    Q_OBJECT
public:
    explicit TfmOFDParams(QWidget* parent = nullptr);
    ~TfmOFDParams() override;

private:
    std::unique_ptr<Ui::TfmOFDParams> ui;
};
