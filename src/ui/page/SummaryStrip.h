#pragma once

#include "model/Comparison.h"
#include "store/Store.h"

#include <QWidget>

#include <optional>

namespace kv {

// The four summary cards of a loaded comparison: leader, worst performer,
// the benchmark's return and how many tickers beat it. Follows the store's
// comparison and the selected list's benchmark.
class SummaryStrip : public QWidget {
    Q_OBJECT
public:
    enum class Tone { secondary, positive, negative };
    struct Card {
        QString title;                   // as given; drawn upper-cased
        std::optional<QString> ticker;
        QString value;                   // the text shown
        Tone tone = Tone::secondary;
        bool operator==(const Card &) const = default;
    };

    static QList<Card> cards(const Comparison &comparison, const QString &benchmark);

    explicit SummaryStrip(Store &store, QWidget *parent = nullptr);
    const QList<Card> &shown() const { return m_cards; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void follow();
    Store &m_store;
    QList<Card> m_cards;
};

} // namespace kv
