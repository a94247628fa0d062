#pragma once
// The page framework: every task page derives from TParamPage, and the page list TParamPages holds the
// pages in order and owns them. A page is a form of its own design; the main window shows it inside its
// site without a border.

#include <QList>
#include <QSize>
#include <QString>
#include <QWidget>
#include <memory>

class TParamPage;

// When a page builds its design: with the page, or the first time the page is shown. A page the
// operator may never open costs nothing at start-up when it waits until it is shown.
enum class PageDesign { Now, WhenFirstShown };

// What the main window reads of a page before its design is built: the name and caption of the page's
// form and its designed size. Each page that can wait records its own; a test pins them to its design.
struct PageOutline {
    const char* objectName;
    const char* caption;
    QSize size;
};

class TParamPages {
public:
    TParamPages() = default;
    // Destroys the pages still in the list, first to last.
    ~TParamPages();
    TParamPages(const TParamPages&) = delete;
    TParamPages& operator=(const TParamPages&) = delete;

    int Count() const { return FList ? static_cast<int>(FList->size()) : 0; }
    // Raises EListError "List index out of bounds (%d)" for an index outside 0 .. Count - 1.
    TParamPage* Items(int index) const { return GetItem(index); }
    TParamPage* GetItem(int index) const;
    int PageIndex() const { return FPageIndex; }
    void SetPageIndex(int value) { FPageIndex = value; }

    // The position of the first page whose tag equals ATag, or -1.
    int PageIndexByTag(int ATag) const;
    void UpdatePage();
    void UpdateObject();

    // Whether the inner store exists; it does exactly while the list holds a page.
    bool HasStore() const { return FList != nullptr; }

private:
    friend class TParamPage;
    void InsertPage(TParamPage* page);
    void RemovePage(TParamPage* page);
    int IndexOf(const TParamPage* page) const;

    std::unique_ptr<QList<TParamPage*>> FList;
    int FPageIndex = 0;
};

class TParamPage : public QWidget {
    Q_OBJECT
public:
    // Created with no owning component and hidden; the page list becomes its only owner.
    explicit TParamPage(QWidget* parent = nullptr);
    // Leaves its list first, if it is in one.
    ~TParamPage() override;

    // Moves the page to the end of AOwner's list (also when it is already there), or detaches it when
    // AOwner is nullptr.
    void SetOwner(TParamPages* AOwner);
    TParamPages* Owner() const { return FOwner; }
    // The page's position in its owner's list; -1 when it has none.
    int Index() const;

    // The integer tag every component carries; 0 unless set.
    int Tag() const { return FTag; }
    void SetTag(int tag) { FTag = tag; }

    // Page hooks; the base operations do nothing.
    virtual QString Info() const { return {}; }
    virtual void UpdatePage() {}
    virtual void SetDefaults() {}
    virtual void UpdateObject() {}

    // Whether the page's controls exist: false only for a page that waits to be shown first.
    bool DesignBuilt() const { return !FDesignWaiting; }
    // Builds a design that waits, at once; does nothing once the design is built.
    void BuildDesign();
    // Showing a page builds its design first, so its controls are created, polished and laid out by
    // that same show as a page built at once would be.
    void setVisible(bool visible) override;

protected:
    // Builds the page's whole design: its controls, fonts, anchors, handlers and keys.
    virtual void CreateDesign() {}
    // Builds the design now, or gives the page the outline of its design and leaves the rest until the
    // page is first shown.
    void PlaceDesign(PageDesign design, const PageOutline& outline);

private:
    friend class TParamPages;
    TParamPages* FOwner = nullptr;
    int FTag = 0;
    bool FDesignWaiting = false;
};
