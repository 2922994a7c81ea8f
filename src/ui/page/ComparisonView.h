#pragma once

#include "model/ComparisonList.h"
#include "store/FeatureFlags.h"
#include "store/ListAccess.h"
#include "store/SidebarItem.h"
#include "ui/page/PageAutomation.h"
#include "ui/page/PageState.h"
#include "ui/page/SectionJumpBar.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QGraphicsOpacityEffect;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QTimer;
class QVariantAnimation;

namespace kv {

class Banner;
class Card;
class LoadingPlaceholder;
class ChartFocus;
class Defaults;
class ElidedLabel;
class HelpButton;
class ListActionsButton;
class FeatureFlags;
class FocusedTickerCard;
class LateStarterNote;
class ListTitle;
class PeriodBar;
class PresetsBar;
class RankingsTabs;
class RefreshButton;
class RelatedTickersBar;
class SummaryStrip;
class TickerInput;
class Store;
class Tips;

// The page of the selected list: header, input group, legend, period
// presets and, by loading state, the content; a copy of the presets pins
// itself to the top while the period block is scrolled away. One page
// follows the selection from list to list and keeps each list's pins in
// Store::highlights. With no selection, or one that resolves to no list,
// it shows nothing. The main window's detail holds it.
class ComparisonView : public QWidget {
    Q_OBJECT
public:
    // The page's scroll targets; multiPeriod is only a jump request.
    enum class PageSection { periods, chart, rankings, multiPeriod };

    static constexpr int scrollMs = 350;
    static constexpr int periodsTipDelayMs = 380;
    static constexpr int pinnedBarMs = 150;

    // What the page reads besides the store; absent parts are the shared ones.
    struct Services {
        Defaults *defaults = nullptr;
        Tips *tips = nullptr;
        FeatureFlags *flags = nullptr;
        PageAutomation::Environment automation = PageAutomation::Environment::fromProcess();
    };

    explicit ComparisonView(Store &store, QWidget *parent = nullptr);
    ComparisonView(Store &store, Services services, QWidget *parent = nullptr);
    ~ComparisonView() override;

    ChartFocus &focus() const { return *m_focus; }
    // The list shown, if any.
    const std::optional<ComparisonList> &list() const { return m_list; }
    PageState state() const { return m_state; }
    bool periodsPinned() const { return m_periodsPinned; }
    // Which rankings view the page shows, kept under "rankingsTab".
    RankingsTab rankingsTab() const;
    void setRankingsTab(RankingsTab tab);

    // Scrolls a section's top to the top of the page.
    void jump(PageSection section);
    // Scrolls the period presets to the middle and shows the periods tip.
    void findPeriods();

    // The page's toolbar items (refresh, open on the web) for the window's
    // toolbar; hidden while no list is shown. It has no parent until the
    // window takes it, and goes with the page.
    QWidget *toolbar() const { return m_toolbar; }
    QScrollArea *scrollArea() const { return m_scroll; }
    QWidget *periodBlock() const { return m_periodBlock; }
    QWidget *pinnedBar() const { return m_pinnedBar; }
    QWidget *section(PageSection section) const;
    // The page's controls in the order Tab visits them: as they read, row
    // by row from the top.
    QList<QWidget *> tabOrder() const;
    // What of a list's name the title keeps before the jump bar wraps: its
    // first word and at least 12 characters, the rest elided.
    static QString keptTitle(const QString &name);

signals:
    void periodsPinnedChanged(bool pinned);
    void toolbarChanged();
    // The jump bar's Widget item: open a floating widget for the item.
    void openWidgetRequested(const kv::SidebarItem &item);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void buildHeader();
    void buildContent();
    QWidget *buildRankingsSection();
    void selectionChanged();
    void listsChanged();
    void handleSelection();
    // Shows, hides and fills the page's parts by the list and the store's
    // state. Every part is built once; nothing here builds a view again.
    void render();
    void renderHeader();
    void renderInputGroup();
    void renderContent();
    void renderStateBlock();
    void renderLoaded();
    void renderRankings();
    // The chart card is dimmed while prices reload.
    void updateDimming();
    void renderToolbar();
    int chartCardHeight() const;
    void updateJumpBar();
    void fitJumpBar();
    void updatePinned();
    void setPeriodsPinned(bool pinned);
    int pinnedBarHeight() const;
    static QWidget *firstFocusable(QWidget *within);
    void placePinnedBar();
    void scrollTo(int value);
    void maybeStartAutomation();
    bool featureOn(Feature feature) const;

    Store &m_store;
    Defaults &m_defaults;
    Tips &m_tips;
    FeatureFlags &m_flags;
    PageAutomation::Environment m_automationEnvironment;
    ChartFocus *m_focus;

    std::optional<ComparisonList> m_list;
    ListAccess m_access = ListAccess::editable;
    PageState m_state = PageState::nothing;
    bool m_periodsPinned = false;
    bool m_automationStarted = false;

    QScrollArea *m_scroll;
    QWidget *m_backdrop;
    QWidget *m_page;
    QWidget *m_header;
    QWidget *m_inputGroup;
    QWidget *m_legend;
    QWidget *m_periodBlock;
    QWidget *m_content;
    QWidget *m_pinnedBar;

    // Header
    QWidget *m_titleRow = nullptr;
    QLabel *m_emoji = nullptr;
    ListTitle *m_title = nullptr;
    ListActionsButton *m_actions = nullptr;
    ElidedLabel *m_fixedTitle = nullptr;
    QWidget *m_spinner = nullptr;
    SectionJumpBar *m_jumpBar = nullptr;
    bool m_jumpBarOpensWidget = false;
    HelpButton *m_curatedHelp = nullptr;
    QPushButton *m_save = nullptr;
    ElidedLabel *m_description = nullptr;

    // Input group and legend
    TickerInput *m_input = nullptr;
    RelatedTickersBar *m_relatedBar = nullptr;
    QWidget *m_legendView = nullptr;

    // Content: the block of the empty, loading and failed states, rebuilt by
    // state; the loaded page's parts, built once and kept.
    QWidget *m_stateBlock = nullptr;
    LoadingPlaceholder *m_placeholder = nullptr; // kept from one load to the next
    QString m_stateKey;
    QWidget *m_loadedBlock = nullptr;
    Banner *m_banner = nullptr;
    LateStarterNote *m_lateStarters = nullptr;
    SummaryStrip *m_summary = nullptr;
    QWidget *m_chartSection = nullptr;
    PeriodBar *m_periodBar = nullptr;
    Card *m_chartCard = nullptr;
    FocusedTickerCard *m_focusedCard = nullptr;
    QWidget *m_chart = nullptr;
    QVariantAnimation *m_dimFade = nullptr;
    QWidget *m_rankingsSection = nullptr;
    HelpButton *m_rankingsHelp = nullptr;
    HelpButton *m_multiPeriodHelp = nullptr;
    ElidedLabel *m_rankingsSubtitle = nullptr;
    RankingsTabs *m_rankingsTabs = nullptr;
    QWidget *m_multiPeriodMenu = nullptr;
    QWidget *m_rankingTable = nullptr;
    QWidget *m_multiPeriodGrid = nullptr;

    // Toolbar
    RefreshButton *m_refresh = nullptr;
    QPushButton *m_web = nullptr;
    QPointer<QWidget> m_toolbar;

    QVariantAnimation *m_scrollAnimation;
    QVariantAnimation *m_pinnedAnimation;
    QGraphicsOpacityEffect *m_pinnedOpacity = nullptr;
    QTimer *m_scrollIdle;
};

} // namespace kv
