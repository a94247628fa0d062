/*
 * Keeps an ordered list of pages and lets a page put off building its controls until it is shown.
 * SetOwner is the way in and out of a list: it changes the list's store and the page's back
 * pointer together, and a page's destructor goes through it too. Showing a page passes through
 * setVisible to BuildDesign, which runs CreateDesign if PlaceDesign left it waiting.
 */
#include "pages/ParamPage.h"

#include "platform/runtime/Exception.h"
#include "platform/runtime/Format.h"

TParamPages::~TParamPages() {
    // Each page's destructor removes it from the list, so the next page moves to position 0.
    while (Count() > 0)
        delete GetItem(0);
}

TParamPage* TParamPages::GetItem(int index) const {
    if (index < 0 || index >= Count())
        throw EListError(Format(u"List index out of bounds (%d)", {index}));
    return FList->at(index);
}

int TParamPages::PageIndexByTag(int ATag) const {
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->Tag() == ATag)
            return i;
    return -1;
}

// Pages whose design still waits are called too, so an override cannot assume its controls exist.
void TParamPages::UpdatePage() {
    const int count = Count();
    for (int i = 0; i < count; ++i)
        GetItem(i)->UpdatePage();
}

void TParamPages::UpdateObject() {
    const int count = Count();
    for (int i = 0; i < count; ++i)
        GetItem(i)->UpdateObject();
}

void TParamPages::InsertPage(TParamPage* page) {
    if (!FList)
        FList = std::make_unique<QList<TParamPage*>>();
    FList->append(page);
    page->FOwner = this;
}

// Dropping the emptied store makes Count return 0 and HasStore false; the next InsertPage creates
// it anew.
void TParamPages::RemovePage(TParamPage* page) {
    page->FOwner = nullptr;
    FList->removeOne(page);
    if (FList->isEmpty())
        FList.reset();
}

int TParamPages::IndexOf(const TParamPage* page) const {
    return FList ? static_cast<int>(FList->indexOf(const_cast<TParamPage*>(page))) : -1;
}

TParamPage::TParamPage(QWidget* parent) : QWidget(parent) {}

TParamPage::~TParamPage() {
    SetOwner(nullptr);
}

// Removal comes before appending, so giving page 0 of three its own list again moves it to
// position 2.
void TParamPage::SetOwner(TParamPages* AOwner) {
    if (FOwner)
        FOwner->RemovePage(this);
    if (AOwner)
        AOwner->InsertPage(this);
}

int TParamPage::Index() const {
    return FOwner ? FOwner->IndexOf(this) : -1;
}

void TParamPage::PlaceDesign(PageDesign design, const PageOutline& outline) {
    if (design == PageDesign::Now) {
        CreateDesign();
        return;
    }
    // What the design would give the form itself, so that the page is named, listed and fitted into
    // the site as a built page would be.
    setObjectName(QString::fromUtf8(outline.objectName));
    setWindowTitle(QString::fromUtf8(outline.caption));
    resize(outline.size);
    FDesignWaiting = true;
}

void TParamPage::BuildDesign() {
    if (!FDesignWaiting)
        return;
    // Cleared first, so a show from within CreateDesign does not build the design twice.
    FDesignWaiting = false;
    CreateDesign();
}

void TParamPage::setVisible(bool visible) {
    if (visible)
        BuildDesign();
    QWidget::setVisible(visible);
}
