#pragma once

#include <QString>
#include <QStringView>
#include <QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;

namespace kv {

class Defaults;
class PillButton;

// The header's row of pills that scroll the page to a section, and open the
// list as a floating widget when that is offered.
class SectionJumpBar : public QWidget {
    Q_OBJECT
public:
    // Where a jump goes (the page maps these onto its sections).
    enum class Section { chart, rankings, multiPeriod };

    // `openWidget` absent: no Widget item.
    SectionJumpBar(int rankings, std::function<void(Section)> jump, std::function<void()> openWidget = {},
                   QWidget *parent = nullptr);

    void setRankings(int rankings);
    QList<PillButton *> items() const { return m_items; }
    // Whether the pills may wrap onto more rows; otherwise the bar keeps one row.
    void setWrapping(bool wrapping);
    // The least width at which the wrapping pills take no more rows than in
    // `room`: beside a long title they stack as few rows high as they can.
    // How many rows the pills take at `width`, wrapped.
    int rowsAt(int width) const;
    int wrappedWidth(int room) const;
    QSize minimumSizeHint() const override;

private:
    QList<PillButton *> m_items;
    PillButton *m_rankings = nullptr;
    bool m_wrapping = false;
};

// The rankings block's two views.
enum class RankingsTab { metrics, multiPeriod };
QString rawValue(RankingsTab tab);
std::optional<RankingsTab> rankingsTabFromRaw(QStringView raw);

// The two-segment switch at the head of the rankings block. The choice is
// kept in the user defaults under "rankingsTab" (metrics when unset or unknown).
class RankingsTabs : public QWidget {
    Q_OBJECT
public:
    static inline const QString defaultsKey = QStringLiteral("rankingsTab");
    static constexpr int easeMs = 150;
    static RankingsTab stored(const Defaults &defaults);
    static void store(Defaults &defaults, RankingsTab tab);

    explicit RankingsTabs(Defaults &defaults, QWidget *parent = nullptr);
    RankingsTab selection() const { return m_selection; }
    PillButton *tab(RankingsTab tab) const;

signals:
    void selectionChanged(kv::RankingsTab tab);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void follow();
    void applyLooks();
    QRectF highlight() const;
    Defaults &m_defaults;
    QVariantAnimation *m_ease = nullptr;
    QRectF m_from;
    qreal m_progress = 1;
    RankingsTab m_selection = RankingsTab::metrics;
    PillButton *m_metrics = nullptr;
    PillButton *m_multi = nullptr;
};

} // namespace kv
