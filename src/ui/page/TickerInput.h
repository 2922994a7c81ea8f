#pragma once

#include "model/ComparisonList.h"
#include "model/MarketRecords.h"
#include "store/Store.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVariantAnimation;

namespace kv {

class NoticeLine;
class SuggestionList;

// The field that adds tickers to the selected list: type or paste symbols
// separated by spaces or commas; suggestions for the last one show in a list
// under the field that never takes the focus. A one-line notice reports what
// was not added, and a counter shows the list's size against its limit.
// Follows the store's selection; the page shows it only for editable lists.
class TickerInput : public QWidget {
    Q_OBJECT
public:
    static constexpr int suggestionLimit = 8;

    // `prefill`: a query typed in for automation 1.5 s after the first show
    // (KESTRELVIEW_TICKER_QUERY, see queryFromEnvironment).
    explicit TickerInput(Store &store, std::optional<QString> prefill = {}, QWidget *parent = nullptr);
    ~TickerInput() override;

    static std::optional<QString> queryFromEnvironment();

    // Whether the field and counter show.
    bool editable() const { return m_editable; }
    void setEditable(bool editable);

    QLineEdit *field() const { return m_field; }
    QString query() const;
    void setQuery(const QString &query);
    int highlight() const { return m_highlight; }
    std::optional<QString> notice() const { return m_notice; }
    // The notice's line and how opaque it is now (it fades in and out).
    QWidget *noticeLine() const;
    qreal noticeOpacity() const;
    QString counterText() const;
    QString placeholder() const;
    // Whether the suggestion list shows.
    bool suggestionsShown() const;
    QWidget *suggestionList() const;

    // Query split at spaces and commas, empty pieces dropped.
    static QStringList tokens(const QString &query);
    QList<TickerInfo> suggestions() const;

    void submit();
    void pick(const TickerInfo &info);
    void add(const QString &symbol, bool replacingLastToken);
    void apply(const Store::AddResult &result);
    // Gives the field the keyboard focus.
    void focusField();
    // Scrolls the page so that the field shows (before the add-tickers
    // command focuses it).
    void revealField();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    friend class SuggestionList;
    std::optional<ComparisonList> list() const;
    // Escape while there is a query or a list to clear, the arrows while
    // there are suggestions to move through; they come before the window's
    // shortcuts.
    bool usesKey(const QKeyEvent &key) const;
    void actOnKey(const QKeyEvent &key);
    void setHighlight(int index);
    void setNotice(std::optional<QString> notice);
    void updateSuggestions();
    void closeSuggestions();
    // Places the open list by the field; it never opens it.
    void placeSuggestions();
    // Where the list may show, in its parent's coordinates: the visible part
    // of the page.
    QRect suggestionArea() const;
    QScrollArea *scrollArea() const;
    void updateCounter();

    Store &m_store;
    std::optional<QString> m_prefill;
    bool m_prefillStarted = false;
    bool m_editable = true;
    int m_highlight = 0;
    std::optional<QString> m_notice;
    QWidget *m_row = nullptr;
    QWidget *m_frame = nullptr;
    QLineEdit *m_field = nullptr;
    QLabel *m_counter = nullptr;
    NoticeLine *m_noticeLine = nullptr;
    QVariantAnimation *m_noticeFade = nullptr;
    QPointer<SuggestionList> m_list;
};

} // namespace kv
