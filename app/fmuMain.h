#pragma once
// The main window: a numbered task list on the left and, on the right, the site that shows the page of
// the selected task. It owns the page list and the lifetime of the one driver instance.

#include "pages/ParamPage.h"

#include <QWidget>
#include <memory>

namespace Ui {
class TfmMain;
}

class TfmMain : public QWidget {
    Q_OBJECT
public:
    // The two pages not shown first build their designs when first shown; a test builds them at once
    // to compare.
    explicit TfmMain(QWidget* parent = nullptr, PageDesign hiddenPages = PageDesign::WhenFirstShown);
    ~TfmMain() override;

    // The index of the page shown, -1 before the first; the page list (nullptr when creation failed).
    int CurrentIndex() const { return FIndex; }
    TParamPages* Pages() const { return FPages.get(); }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CentreOnDesktop();
    void FormCreate();
    void FormShow();
    void FormDestroy();
    void lvTasksSelectItem();
    void ConnectSelectItem();

    void CreatePages();
    template <class TPage, class... Args> void AddPage(Args... args);
    void FillTaskList();
    void SelectPage(int Index);

    std::unique_ptr<Ui::TfmMain> ui;
    std::unique_ptr<TParamPages> FPages;
    int FIndex = -1;
    PageDesign FHiddenPages;
    bool FShown = false;
    QMargins FCentredMargins;
    QMetaObject::Connection FSelectItemConnection;
};
