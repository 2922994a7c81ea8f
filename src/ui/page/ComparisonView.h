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

class QLabel;
class QScrollArea;
class QVBoxLayout;
class QTimer;
class QVariantAnimation;

namespace kv {

class ChartFocus;
class Defaults;
class FeatureFlags;
class FocusedTickerCard;
class HorizontalScroller;
class LateStarterNote;
class ListTitle;
class PeriodBar;
class PresetsBar;
class RankingsTabs;
class RefreshButton;
class RelatedTickersBar;
class SummaryStrip;
class TickerLegend;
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
    // toolbar; rebuilt with the list, empty while no list is shown. It has
    // no parent until the window takes it, and goes with the page.
    QWidget *toolbar() const { return m_toolbar; }
    QScrollArea *scrollArea() const { return m_scroll; }
    QWidget *periodBlock() const { return m_periodBlock; }
    QWidget *pinnedBar() const { return m_pinnedBar; }
    QWidget *section(PageSection section) const;

signals:
    void periodsPinnedChanged(bool pinned);
    void toolbarChanged();
    // The jump bar's Widget item: open a floating widget for the item.
    void openWidgetRequested(const kv::SidebarItem &item);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void selectionChanged();
    void handleSelection();
    void render();
    void renderHeader();
    void renderInputGroup();
    void renderLegend();
    void renderContent();
    void renderLoaded(QVBoxLayout *layout);
    QWidget *rankingsSection();
    QWidget *chartCard();
    // The chart card is dimmed while prices reload.
    void updateDimming();
    void renderToolbar();
    // Marks a control that follows the store itself: it is built once and
    // kept when the section around it is rebuilt.
    template <class T>
    T *keep(T *widget);
    SectionJumpBar *jumpBar(bool openWidget);
    void updatePinned();
    void setPeriodsPinned(bool pinned);
    void placePinnedBar();
    void scrollTo(int value);
    void maybeStartAutomation();
    bool relatedTickersOn() const;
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
    QWidget *m_page;
    QWidget *m_header;
    QWidget *m_inputGroup;
    QWidget *m_legend;
    QWidget *m_periodBlock;
    QWidget *m_content;
    QWidget *m_pinnedBar;
    // Holds the kept controls while no section shows them.
    QWidget *m_shelf;
    QPointer<ListTitle> m_title;
    QPointer<SectionJumpBar> m_jumpBar;
    bool m_jumpBarOpensWidget = false;
    QPointer<TickerInput> m_input;
    QPointer<SummaryStrip> m_summary;
    QPointer<TickerLegend> m_tickerLegend;
    QPointer<LateStarterNote> m_lateStarters;
    QPointer<PeriodBar> m_periodBar;
    QPointer<FocusedTickerCard> m_focusedCard;
    QPointer<RankingsTabs> m_rankingsTabs;
    QPointer<HorizontalScroller> m_rankingTable;
    QPointer<RefreshButton> m_refresh;
    QPointer<QWidget> m_toolbar;
    QPointer<RelatedTickersBar> m_relatedBar;
    QPointer<QWidget> m_chartSection;
    QPointer<QWidget> m_rankingsSection;
    QPointer<QWidget> m_chartCard;
    QPointer<QWidget> m_chartHolder;
    QUuid m_chartCardList;
    QVariantAnimation *m_scrollAnimation;
    QVariantAnimation *m_pinnedAnimation;
    QTimer *m_scrollIdle;
    // What each section was last built from; a section whose inputs are
    // unchanged is left alone, so the controls in it keep their state.
    QString m_headerKey, m_inputKey, m_contentKey, m_toolbarKey;
};

} // namespace kv
