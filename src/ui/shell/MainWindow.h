#pragma once

#include <QDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QSize>

class QAction;
class QSplitter;
class QToolBar;

class QTimer;

namespace kv {

class AppDelegate;
class AppMenus;
class QuickJumpPalette;
class QuickJumpTrigger;
class StartView;
class Store;
class SyncLoop;

// The main window: the sidebar of lists beside the detail (the comparison
// page of the selected list, or the start view while no list is shown), the
// quick-jump palette over both, the help sheet and the import offer. When
// first shown it starts the store, runs the quick-jump and tour hooks and
// keeps a signed-in account in sync once a minute while the application is
// active; becoming active syncs too, and every change of the selection asks
// for one refresh.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr QSize minimumContentSize{1020, 640};
    static constexpr QSize defaultContentSize{1320, 860};
    static constexpr int sidebarMinimumWidth = 220;
    static constexpr int sidebarIdealWidth = 260;
    static constexpr int sidebarMaximumWidth = 340;
    static constexpr int hookDelayMs = 500;
    // Where the window's size and place are kept between launches.
    static inline const QString geometryKey = QStringLiteral("mainWindowGeometry");
    // Room left for the window manager's frame and title bar.
    static constexpr QSize frameAllowance{16, 48};
    // How much larger than the window, each way, its buffer is sized ahead
    // (under twice its area, which the window system would give back).
    static constexpr qreal bufferRoomFactor = 1.4;

    // A first window's frame: `wanted`, smaller where the screen's available
    // area is smaller (never below `minimum`), centred in that area.
    static QRect firstGeometry(const QRect &available, QSize wanted, QSize minimum);

    explicit MainWindow(AppDelegate &app, QWidget *parent = nullptr);
    ~MainWindow() override;

    // The palette flag: the quick-jump palette is shown while it is set.
    bool quickJumpShown() const;
    void setQuickJumpShown(bool shown);

    QWidget *sidebar() const { return m_sidebar; }
    QSplitter *splitter() const { return m_splitter; }
    // The detail column's view: the comparison page or the start view.
    QWidget *detail() const { return m_detail; }
    // The window's toolbar: the page's items while a list is shown.
    QToolBar *toolbar() const { return m_toolbar; }
    StartView *startView() const;
    // The palette while it is shown.
    QuickJumpPalette *quickJump() const;
    QMessageBox *importOfferAlert() const { return m_importOffer; }
    QDialog *helpSheet() const { return m_helpSheet; }
    AppMenus &menus() const { return *m_menus; }
    SyncLoop &syncLoop() const { return *m_syncLoop; }

    static QString importOfferTitle();
    // The offer for `count` lists saved only on this computer, singular or plural.
    static QString importOfferMessage(int count);

signals:
    void quickJumpShownChanged(bool shown);

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void firstShown();
    void showDetail();
    void selectionChanged();
    void followSignIn();
    void showHelpSheet();
    void showImportOffer();
    // Tells once, in a small alert, that saved lists could not be read or saved.
    // The start view's word on curated lists that are not there.
    void showCuratedNotice();
    // The last window's size and place, or a first one that fits the screen.
    void placeWindow();
    void saveGeometryLater();
    // Gives the window's buffer room to grow into before a resize needs it.
    void sizeBufferAhead();
    // Has the pages of the buffer a frame paints into handed over at once.
    void readyBuffer(const QPainter &painter);

    AppDelegate &m_app;
    Store &m_store;
    AppMenus *m_menus = nullptr;
    QSplitter *m_splitter = nullptr;
    QWidget *m_sidebar = nullptr;
    QWidget *m_detailHost = nullptr;
    QToolBar *m_toolbar = nullptr;
    QPointer<QAction> m_pageItems;
    QPointer<QWidget> m_detail;
    QuickJumpTrigger *m_quickJump = nullptr;
    QPointer<QDialog> m_helpSheet;
    QPointer<QMessageBox> m_importOffer;
    SyncLoop *m_syncLoop = nullptr;
    bool m_shownOnce = false;
    bool m_signedIn = false;
    QTimer *m_saveGeometry = nullptr;
    QSize m_bufferRoom; // what the window's buffer was last sized ahead to
    // The buffer's pages already handed over: from its first byte, so many.
    const uchar *m_readyBuffer = nullptr;
    qsizetype m_readyBytes = 0;
};

} // namespace kv
