#include "app/fmuMain.h"

#include "ui_fmuMain.h"

#include "driver/untDriver.h"
#include "pages/fmuConnection.h"
#include "pages/fmuOFDParams.h"
#include "pages/fmuRegistration.h"
#include "platform/runtime/Format.h"
#include "platform/widgets/Anchors.h"
#include "platform/widgets/DesignFonts.h"
#include "platform/widgets/ErrorDisplay.h"
#include "platform/widgets/QtText.h"

#include <QScreen>
#include <QShowEvent>
#include <QWindow>

namespace {

constexpr int kTaskRowHeight = 22;
// The design gives the fonts as character heights in pixels, which a .ui file cannot express.
constexpr int kWindowFontPixels = 11;
constexpr int kTaskListFontPixels = 15;

} // namespace

TfmMain::TfmMain(QWidget* parent, PageDesign hiddenPages)
    : QWidget(parent), ui(std::make_unique<Ui::TfmMain>()), FHiddenPages(hiddenPages) {
    ui->setupUi(this);
    setFont(DesignFont(QStringLiteral("Tahoma"), kWindowFontPixels));
    ui->lvTasks->setFont(DesignFont(QStringLiteral("Arial"), kTaskListFontPixels));
    // The selection stays as visible when the list loses the focus as while it has it.
    QPalette palette = ui->lvTasks->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    ui->lvTasks->setPalette(palette);
    ui->lvTasks->header()->setStretchLastSection(true);

    SetAnchors(ui->lvTasks, akLeft | akTop | akBottom);
    SetAnchors(ui->pnlSite, akAll);
    ConnectSelectItem();

    // The native window first: a control may ask its site for the window to own its dialogs only once,
    // while it is being made.
    winId();
    RunGuarded([this] { FormCreate(); });
}

TfmMain::~TfmMain() {
    RunGuarded([this] { FormDestroy(); });
}

void TfmMain::FormCreate() {
    CreateDriver();
    FPages = std::make_unique<TParamPages>();
    FIndex = -1;
    CreatePages();
    FillTaskList();
}

void TfmMain::FormDestroy() {
    FreeDriver();
    FPages.reset();
}

void TfmMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A window restored from the taskbar is shown again by the system; only our own show counts.
    if (event->spontaneous())
        return;
    if (!FShown) {
        FShown = true;
        CentreOnDesktop();
        // A window manager frames the window only once it is mapped, so its frame is not known yet; once
        // the frame is known the window is centred again, with it, and never after that.
        if (QWindow* window = windowHandle())
            window->installEventFilter(this);
    }
    RunGuarded([this] { FormShow(); });
}

bool TfmMain::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Only a window on screen has settled with its manager; a move asked while it is still being framed
    // can be taken for the client area's position.
    if (watched == windowHandle() &&
        (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Expose) &&
        windowHandle()->isExposed() && windowHandle()->frameMargins() != FCentredMargins) {
        watched->removeEventFilter(this);
        CentreOnDesktop();
    }
    return QWidget::eventFilter(watched, event);
}

void TfmMain::CentreOnDesktop() {
    const QScreen* screen = this->screen();
    if (!screen)
        return;
    // The whole window, title bar and borders included, stands in the middle of the desktop. The client
    // area is placed, not the frame: a window manager may still be settling the frame, and a client
    // position means the same to every manager.
    FCentredMargins = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const QSize frame = size().grownBy(FCentredMargins);
    const QRect desktop = screen->availableGeometry();
    const QPoint frameTopLeft(desktop.x() + (desktop.width() - frame.width()) / 2,
                              desktop.y() + (desktop.height() - frame.height()) / 2);
    setGeometry(QRect(frameTopLeft + QPoint(FCentredMargins.left(), FCentredMargins.top()), size()));
}

void TfmMain::FormShow() {
    if (ui->lvTasks->topLevelItemCount() > 0)
        ui->lvTasks->setCurrentItem(ui->lvTasks->topLevelItem(0));
    SelectPage(0);
}

void TfmMain::ConnectSelectItem() {
    FSelectItemConnection = ConnectGuarded(ui->lvTasks, &QTreeWidget::itemSelectionChanged, this,
                                           [this] { lvTasksSelectItem(); });
}

void TfmMain::lvTasksSelectItem() {
    // Selection changes made while the page switches must not re-enter this handler.
    disconnect(FSelectItemConnection);
    struct Reattach {
        TfmMain* form;
        ~Reattach() { form->ConnectSelectItem(); }
    } reattach{this};
    const QList<QTreeWidgetItem*> selected = ui->lvTasks->selectedItems();
    SelectPage(selected.isEmpty() ? -1 : ui->lvTasks->indexOfTopLevelItem(selected.constFirst()));
}

void TfmMain::CreatePages() {
    AddPage<TfmConnection>();
    // Each page is still created here, in its order, and sized from its design's outline; only its
    // controls wait until it is first shown.
    AddPage<TfmOFDParams>(nullptr, FHiddenPages);
    AddPage<TfmRegistration>(nullptr, FHiddenPages);
}

template <class TPage, class... Args> void TfmMain::AddPage(Args... args) {
    auto* page = new TPage(args...);
    page->SetOwner(FPages.get());
    // Parenting into the site turns the page from a window into a borderless child. A child that was
    // never hidden explicitly would appear with its parent, so it is hidden until it is selected.
    page->setParent(ui->pnlSite);
    page->hide();
    SetAlignClient(page, true);
    const int widthShort = page->width() - ui->pnlSite->width();
    if (widthShort > 0)
        resize(width() + widthShort, height());
    const int heightShort = page->height() - ui->pnlSite->height();
    if (heightShort > 0)
        resize(width(), height() + heightShort);
    // A hidden window hears of its resize only when shown; the next page compares with the site's new size.
    RealignChildren(this);
    setMinimumSize(size());
}

void TfmMain::FillTaskList() {
    ui->lvTasks->setUpdatesEnabled(false);
    struct EndUpdate {
        QWidget* list;
        ~EndUpdate() { list->setUpdatesEnabled(true); }
    } endUpdate{ui->lvTasks};
    ui->lvTasks->clear();
    for (int i = 0; i < FPages->Count(); ++i) {
        auto* item = new QTreeWidgetItem(ui->lvTasks);
        item->setText(0,
                      ToQString(Format(u"%.2d. %s", {i + 1, FromQString(FPages->Items(i)->windowTitle())})));
        item->setSizeHint(0, QSize(0, kTaskRowHeight));
    }
}

void TfmMain::SelectPage(int Index) {
    if (Index < 0 || Index == FIndex)
        return;
    const int count = FPages ? FPages->Count() : 0;
    if (Index < count) {
        TParamPage* page = FPages->Items(Index);
        page->show();
        SetAlignClient(page, true);
        page->resize(ui->pnlSite->size());
        ui->lvTasks->setCurrentItem(ui->lvTasks->topLevelItem(Index));
    }
    if (FIndex >= 0 && FIndex < count)
        FPages->Items(FIndex)->hide();
    FIndex = Index;
}
