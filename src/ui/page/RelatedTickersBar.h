#pragma once

#include "model/ComparisonList.h"
#include "model/RelatedResponse.h"
#include "service/Cancellation.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QTimer;
class QVariantAnimation;

namespace kv {

class MorePill;
class RelatedPill;
class Store;
class Tips;

// The strip of related-ticker pills above the ticker input of an editable
// list. It asks the market-data service for tickers related to the list's
// (0.25 s after the last change of the ticker set, at most 15, answered from
// the process-wide cache when it can), leaves out those already in the list,
// the benchmark and, once the universe is loaded, symbols it lacks, and shows
// the rest on one line with a pill counting the hidden ones, or on several
// lines when expanded. A click on a pill adds its ticker; hovering opens its
// card. After an edit of the list it pulses, and may show, the
// relatedTickers tip.
//
// The page creates the bar for the shown list and calls setList() whenever
// that list changes (an edit, another list selected). The bar hides itself
// while it has nothing to show, so it takes no space in the page's layout;
// when another list is selected, the pills shown stay until that list's
// reply arrives, so the page below does not jump.
// Failures are quiet: the bar is then empty.
class RelatedTickersBar : public QWidget {
    Q_OBJECT
public:
    RelatedTickersBar(Store &store, const ComparisonList &list, QWidget *parent = nullptr);
    // With a tip registry of its own (tests); the other takes Tips::shared().
    RelatedTickersBar(Store &store, Tips &tips, const ComparisonList &list, QWidget *parent = nullptr);
    ~RelatedTickersBar() override;

    const ComparisonList &list() const { return m_list; }
    void setList(const ComparisonList &list);
    // Whether the page offers the bar at all (an own list with the feature
    // on). Not offered, it stays hidden whatever it holds; offered again, it
    // shows what it holds at once.
    void setOffered(bool offered);
    bool isOffered() const { return m_offered; }

    // The reply shown: none before the first load ends and after a failure.
    const std::optional<RelatedResponse> &response() const { return m_response; }
    // The entries that become pills, in reply order.
    const QList<RelatedTicker> &shown() const { return m_shown; }
    // The title before upper-casing: the reply's label or "Related".
    QString label() const;

    bool isExpanded() const { return m_expanded; }
    // Springs the strip open or closed, as the more-pills do.
    void setExpanded(bool expanded);
    const std::optional<RelatedTicker> &hovered() const { return m_hovered; }
    // The last change of the list was an edit of the same list.
    bool isEdited() const { return m_edited; }

    // A pill per shown entry (those past the collapsed line are hidden), and
    // the pill that counts them or reads "Show fewer".
    const QList<RelatedPill *> &pills() const { return m_pills; }
    MorePill *morePill() const { return m_more; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    // A load ended with a reply or a failure (not when superseded).
    void loadFinished();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void startLoad();
    QCoro::Task<void> request(quint64 generation, QString key, QStringList tickers, Cancellation cancel);
    void setResponse(std::optional<RelatedResponse> response);
    void refreshShown();
    void rebuild();
    RelatedPill *makePill(const RelatedTicker &entry, QWidget *parent);
    void updateVisibility();
    void setHovered(std::optional<RelatedTicker> entry);
    void add(const RelatedTicker &entry);
    void offerTip();
    int contentHeight(int width) const;
    void placeContent();

    Store &m_store;
    Tips &m_tips;
    ComparisonList m_list;

    std::optional<RelatedResponse> m_response;
    QList<RelatedTicker> m_shown;
    QStringList m_shownTickers;  // what the tip compares
    QString m_builtLabel;
    bool m_expanded = false;
    std::optional<RelatedTicker> m_hovered;
    bool m_edited = false;
    bool m_offered = true;
    // After a switch to another list, the pills shown stay until that
    // list's load ends.
    bool m_holdShown = false;

    // The load: its key, the debounce, the request in flight. A load that is
    // superseded (its generation passed) changes nothing.
    std::optional<QString> m_loadKey;
    QStringList m_keyTickers; // the tickers m_key was made from
    QString m_key;
    QTimer *m_loadTimer;
    Cancellation m_loadCancel;
    quint64 m_loadGeneration = 0;
    bool m_requesting = false;

    QTimer *m_tipTimer;

    QPointer<QWidget> m_content;
    QList<RelatedPill *> m_pills;
    MorePill *m_more = nullptr;
    QVariantAnimation *m_heightAnimation;
    std::optional<int> m_animatedHeight;
};

} // namespace kv
