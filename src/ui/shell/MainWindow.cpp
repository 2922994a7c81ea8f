#include "ui/shell/MainWindow.h"
#include "ui/shell/WindowToolBar.h"
#include "ui/shell/FocusKeeper.h"
#include "ui/shell/HairlineSplitter.h"

#include "ui/floating/WidgetManager.h"

#include "ui/page/ComparisonView.h"

#include "platform/Memory.h"
#include "store/Defaults.h"
#include "store/Store.h"
#include "ui/common/NamedTimer.h"
#include "ui/common/WindowRegistry.h"
#include "ui/shell/AppDelegate.h"
#include "ui/shell/AppMenus.h"
#include "ui/shell/StartView.h"
#include "ui/shell/SyncLoop.h"
#include "ui/shell/QuickJumpPalette.h"
#include "ui/shell/QuickJumpTrigger.h"
#include "ui/shell/CuratedSections.h"
#include "ui/shell/SidebarView.h"
#include "ui/tour/HelpSheet.h"
#include "ui/tour/Tour.h"

#include <QBackingStore>
#include <QDialog>
#include <QGuiApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QToolBar>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {

namespace {

// Starts work in the store without waiting for it; its outcome lands in the
// store's own state.
void detach(QCoro::Task<void> task) { Q_UNUSED(task); }

} // namespace

MainWindow::MainWindow(AppDelegate &app, QWidget *parent)
    : QMainWindow(parent), m_app(app), m_store(app.store())
{
    setWindowTitle(QStringLiteral("Kestrelview"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The window fills its own background, only where no opaque child lies:
    // otherwise Qt fills the whole new buffer at every step of a resize.
    setAttribute(Qt::WA_OpaquePaintEvent);

    auto *central = new QWidget(this);
    central->setMinimumSize(minimumContentSize);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    m_splitter = new HairlineSplitter(Qt::Horizontal, central);
    m_splitter->setChildrenCollapsible(false);
    layout->addWidget(m_splitter);

    auto *sidebar = new SidebarView(m_store, m_app.defaults());
    m_sidebar = sidebar;
    m_sidebar->setMinimumWidth(sidebarMinimumWidth);
    m_sidebar->setMaximumWidth(sidebarMaximumWidth);
    m_splitter->addWidget(m_sidebar);
    auto *tourButton = new SidebarTourButton;
    connect(tourButton, &SidebarTourButton::clicked, this, [this] { m_app.openTour(); });
    sidebar->setTourButton(tourButton);

    m_detailHost = new QWidget;
    auto *detailLayout = new QVBoxLayout(m_detailHost);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    detailLayout->setSpacing(0);
    // The window's toolbar holds the page's items (refresh, open on the web)
    // at its trailing end while a list is shown.
    m_toolbar = new WindowToolBar(QStringLiteral("Page"), this);
    m_toolbar->setObjectName(QStringLiteral("windowToolbar"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->toggleViewAction()->setVisible(false);
    m_toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    m_toolbar->setContentsMargins(12, 2, 12, 2);
    auto *leading = new QWidget(m_toolbar);
    leading->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolbar->addWidget(leading);
    m_toolbar->hide();
    addToolBar(Qt::TopToolBarArea, m_toolbar);
    m_splitter->addWidget(m_detailHost);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({sidebarIdealWidth, defaultContentSize.width() - sidebarIdealWidth});

    // The palette flag: "/" in this window or "Jump to List…" sets it, the palette clears it.
    m_quickJump = new QuickJumpTrigger(this);
    presentQuickJump(*m_quickJump, m_store, central, {.query = m_app.environment().quickJumpQuery});
    connect(m_quickJump, &QuickJumpTrigger::presentedChanged, this, &MainWindow::quickJumpShownChanged);

    setCentralWidget(central);
    m_menus = new AppMenus(*menuBar(), *this, m_app);
    // Kept once the window rests: a burst of moves writes once.
    m_saveGeometry = new QTimer(this);
    m_saveGeometry->setSingleShot(true);
    m_saveGeometry->setInterval(500);
    connect(m_saveGeometry, &QTimer::timeout, this,
            [this] { m_app.defaults().setValue(geometryKey, saveGeometry()); });
    placeWindow();

    m_syncLoop = new SyncLoop([this] { return m_store.account().status() == AccountService::Status::signedIn; },
                              [this] { return m_app.isActive(); }, [this] { return m_store.syncNow(); },
                              m_app.syncInterval(), this);
    m_signedIn = m_store.account().status() == AccountService::Status::signedIn;

    connect(&m_store, &Store::selectionChanged, this, &MainWindow::selectionChanged);
    connect(&m_store, &Store::listsChanged, this, &MainWindow::showDetail);
    connect(&m_store, &Store::catalogChanged, this, &MainWindow::showDetail);
    connect(&m_store, &Store::catalogStateChanged, this, &MainWindow::showCuratedNotice);
    connect(&m_store, &Store::helpTopicChanged, this, &MainWindow::showHelpSheet);
    connect(&m_store, &Store::importOfferChanged, this, &MainWindow::showImportOffer);
    connect(&m_store.account(), &AccountService::statusChanged, this, &MainWindow::followSignIn);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            detach(m_store.syncNow());
    });

    new FocusKeeper(*this, m_store, *m_sidebar, [this] { return m_detail.data(); });

    showDetail();
    showHelpSheet();
    showImportOffer();
    WindowRegistry::shared().add(this, WindowKind::main);
}

MainWindow::~MainWindow() = default;

StartView *MainWindow::startView() const { return qobject_cast<StartView *>(m_detail.data()); }

bool MainWindow::quickJumpShown() const { return m_quickJump->isPresented(); }

void MainWindow::setQuickJumpShown(bool shown) { m_quickJump->setPresented(shown); }

QuickJumpPalette *MainWindow::quickJump() const
{
    return centralWidget() ? centralWidget()->findChild<QuickJumpPalette *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void MainWindow::showEvent(QShowEvent *event)
{
    if (!m_shownOnce) {
        // Room for the window's large blocks as large as its screen allows
        // (its buffer, a resize's next one, the pictures of its views),
        // before the first frame writes them.
        const QScreen *screen = this->screen();
        const QSize most = screen ? size().expandedTo(screen->availableGeometry().size()) : size();
        const qreal ratio = devicePixelRatioF();
        prepareLargeRoom(3 * std::size_t(most.width() * ratio) * std::size_t(most.height() * ratio) * 4);
    }
    QMainWindow::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        firstShown();
    }
}

void MainWindow::paintEvent(QPaintEvent *event)
{
    {
        QPainter p(this);
        readyBuffer(p);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect &r : event->region())
            p.fillRect(r, palette().brush(backgroundRole()));
    }
    QMainWindow::paintEvent(event);
}

void MainWindow::readyBuffer(const QPainter &painter)
{
    // The window paints first in every frame. A new buffer's pages would
    // each be a fault at their first write, the frame's children included:
    // 4,500 of them for a 1320 × 860 window at twice the pixels. Handed over
    // in one call they cost about half; every pixel of it is painted anyway.
    const QPaintEngine *engine = painter.paintEngine();
    const QPaintDevice *device = engine ? engine->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return;
    const auto &buffer = *static_cast<const QImage *>(device);
    const uchar *bits = buffer.constBits();
    const qsizetype bytes = buffer.sizeInBytes();
    if (bits == m_readyBuffer && bytes <= m_readyBytes)
        return;
    const qsizetype from = bits == m_readyBuffer ? m_readyBytes : 0;
    populateForWriting(bits + from, std::size_t(bytes - from));
    m_readyBuffer = bits;
    m_readyBytes = bytes;
}

QRect MainWindow::firstGeometry(const QRect &available, QSize wanted, QSize minimum)
{
    const QSize room = available.size() - frameAllowance;
    const QSize size = wanted.boundedTo(room).expandedTo(minimum);
    // The geometry is the window's inside: its title bar stands above it.
    const int titleBar = frameAllowance.height() - frameAllowance.width() / 2;
    const int left = available.left() + (available.width() - size.width()) / 2;
    const int top = available.top() + titleBar + (available.height() - titleBar - size.height()) / 2;
    // Too large for the screen even at its minimum: the title bar stays on it.
    return {QPoint(std::max(left, available.left()), std::max(top, available.top() + titleBar)), size};
}

void MainWindow::placeWindow()
{
    const int menu = menuBar()->sizeHint().height();
    const QSize wanted(defaultContentSize.width(), defaultContentSize.height() + menu);
    // A capture is the same whatever screen it runs on, and leaves no trace.
    if (m_app.environment().screenshotMode()) {
        resize(wanted);
        return;
    }
    const QVariant kept = m_app.defaults().value(geometryKey);
    // Qt puts a window kept on a screen that is gone back onto one that is there.
    if (kept.isValid() && restoreGeometry(kept.toByteArray()))
        return;
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QSize minimum(minimumContentSize.width(), minimumContentSize.height() + menu);
    if (!screen) {
        resize(wanted);
        return;
    }
    setGeometry(firstGeometry(screen->availableGeometry(), wanted, minimum));
}

void MainWindow::saveGeometryLater()
{
    if (isVisible() && !isMinimized() && !m_app.environment().screenshotMode())
        m_saveGeometry->start();
}

void MainWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    saveGeometryLater();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    sizeBufferAhead();
    saveGeometryLater();
}

void MainWindow::sizeBufferAhead()
{
    // Under X11 the window's buffer is a segment shared with the server. Qt
    // makes a new one for every size that needs more than the segment holds,
    // and for every size that needs no more than half of it. A window
    // dragged wider would write a new segment at every step, each of its
    // pages a fault; with room ahead it draws into the same one all along.
    QBackingStore *store = isVisible() ? backingStore() : nullptr;
    if (!store)
        return;
    const QSize now = size();
    const auto area = [](QSize s) { return qint64(s.width()) * s.height(); };
    if (area(now) <= area(m_bufferRoom) && area(m_bufferRoom) < 2 * area(now))
        return;
    // Only the pages the window's frames write are ever the system's: the
    // room costs nothing until the window grows into it. Through the
    // smallest buffer first, so that a larger segment kept from before gives
    // way to one of the room's size; the next frame sizes the buffer back to
    // the window and keeps that segment.
    m_bufferRoom = (QSizeF(now) * bufferRoomFactor).toSize();
    store->resize(QSize(1, 1));
    store->resize(m_bufferRoom);
    // A new segment, possibly where the last one lay.
    m_readyBuffer = nullptr;
    m_readyBytes = 0;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    m_saveGeometry->stop();
    if (isVisible() && !m_app.environment().screenshotMode())
        m_app.defaults().setValue(geometryKey, saveGeometry());
    QMainWindow::closeEvent(event);
}

void MainWindow::firstShown()
{
    detach(m_store.start());

    const ShellEnvironment &environment = m_app.environment();
    const int paletteDelay = environment.quickJump ? hookDelayMs : 0;
    using std::chrono::milliseconds;
    if (environment.quickJump)
        startNamedSingleShot(this, QStringLiteral("quickJumpHook"), milliseconds(hookDelayMs),
                             [this] { setQuickJumpShown(true); });
    if (environment.tour)
        startNamedSingleShot(this, QStringLiteral("tourHook"), milliseconds(paletteDelay + hookDelayMs),
                             [this] { m_app.openTour(); });

    m_syncLoop->restart();
}

void MainWindow::showDetail()
{
    const auto &selection = m_store.selection();
    const bool showsList = selection && m_store.list(*selection);
    if (showsList && qobject_cast<ComparisonView *>(m_detail.data()))
        return;
    if (!showsList && qobject_cast<StartView *>(m_detail.data()))
        return;

    QWidget *next = nullptr;
    if (showsList) {
        // The page shows the tips the store offers, from the same registry.
        auto *page = new ComparisonView(
            m_store, {.defaults = &m_app.defaults(), .tips = &m_store.tips(), .flags = &m_app.flags()}, m_detailHost);
        connect(page, &ComparisonView::openWidgetRequested, &m_app.widgets(), &WidgetManager::open);
        next = page;
    } else {
        auto *start = new StartView([this] { m_store.addList(); },
                                    [this] { curated::setExpanded(m_app.defaults(), true); }, m_detailHost);
        connect(start, &StartView::retryCuratedRequested, this, [this] { detach(m_store.reloadCatalog()); });
        next = start;
    }
    // The items' action owns them: they go with it, before their page.
    delete m_pageItems.data();
    delete m_detail.data();
    m_detail = next;
    m_detailHost->layout()->addWidget(next);
    if (auto *page = qobject_cast<ComparisonView *>(next))
        m_pageItems = m_toolbar->addWidget(page->toolbar());
    m_toolbar->setVisible(showsList);
    showCuratedNotice();
}

void MainWindow::showCuratedNotice()
{
    if (StartView *start = startView())
        start->setCuratedNotice(curated::unavailableNotice(m_store), curated::canRetry(m_store));
}

void MainWindow::selectionChanged()
{
    m_store.refresh(false);
    showDetail();
}

void MainWindow::followSignIn()
{
    const bool signedIn = m_store.account().status() == AccountService::Status::signedIn;
    if (signedIn == m_signedIn)
        return;
    m_signedIn = signedIn;
    if (m_shownOnce)
        m_syncLoop->restart();
}

void MainWindow::showHelpSheet()
{
    const auto &topic = m_store.helpTopic();
    if (m_helpSheet) {
        auto *current = m_helpSheet->findChild<HelpSheet *>();
        if (topic && current && current->topic() == *topic)
            return;
        QDialog *old = m_helpSheet;
        m_helpSheet = nullptr;
        old->disconnect(this);
        old->close();
        old->deleteLater();
    }
    if (!topic)
        return;

    auto *sheet = new HelpSheetDialog(*topic, this);
    // The sheet closes (and lets go of its topic) before the tour opens.
    connect(sheet, &HelpSheetDialog::tourRequested, this, [this] { m_app.openTour(); });
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        if (m_helpSheet == sheet) {
            m_helpSheet = nullptr;
            sheet->deleteLater();
        }
        m_store.setHelpTopic(std::nullopt);
    });
    m_helpSheet = sheet;
    sheet->open();
}

QString MainWindow::importOfferTitle() { return QStringLiteral("Add your lists from this computer?"); }

QString MainWindow::importOfferMessage(int count)
{
    const bool one = count == 1;
    return QStringLiteral("You have %1 list%2 saved only on this computer. Add %3 to your Kestrelview account so %4 "
                          "up on the web too.")
        .arg(count)
        .arg(one ? QString() : QStringLiteral("s"), one ? QStringLiteral("it") : QStringLiteral("them"),
             one ? QStringLiteral("it shows") : QStringLiteral("they show"));
}

void MainWindow::showImportOffer()
{
    const auto &offer = m_store.importOffer();
    if (!offer) {
        if (QMessageBox *box = m_importOffer) {
            m_importOffer = nullptr;
            box->disconnect(this);
            box->close();
            box->deleteLater();
        }
        return;
    }
    if (m_importOffer) {
        m_importOffer->setInformativeText(importOfferMessage(*offer));
        return;
    }

    auto *box = new QMessageBox(this);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Question);
    box->setTextFormat(Qt::PlainText);
    box->setWindowTitle(importOfferTitle());
    box->setText(importOfferTitle());
    box->setInformativeText(importOfferMessage(*offer));
    QPushButton *add = box->addButton(QStringLiteral("Add to My Account"), QMessageBox::AcceptRole);
    QPushButton *notNow = box->addButton(QStringLiteral("Not Now"), QMessageBox::RejectRole);
    box->setDefaultButton(add);
    box->setEscapeButton(notNow);
    connect(box, &QMessageBox::finished, this, [this, box, add] {
        const bool accepted = box->clickedButton() == add;
        if (m_importOffer == box) {
            m_importOffer = nullptr;
            box->deleteLater();
        }
        if (accepted)
            m_store.importLocalLists();
        // However the alert went, the offer is over.
        m_store.setImportOffer(std::nullopt);
    });
    m_importOffer = box;
    box->open();
}

} // namespace kv
