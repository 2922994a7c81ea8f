#pragma once

#include "model/Comparison.h"
#include "model/ComparisonList.h"
#include "ui/common/Spinner.h"
#include "ui/floating/WidgetChart.h"
#include "ui/floating/WidgetReadout.h"

#include <QAbstractButton>
#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QProcessEnvironment>
#include <QSet>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

class QLabel;
class QMenu;
class QVBoxLayout;

namespace kv {

class Defaults;
class ElidedLabel;
class Store;
class WidgetFooter;
class WidgetHeader;
class WidgetManager;
class WidgetModel;

// A borderless push control of the widget's header, drawn by hand so that
// it can fade; it shows a focus ring when it has the keyboard.
class WidgetControl : public QAbstractButton {
    Q_OBJECT
public:
    using Painter = std::function<void(QPainter &, const QRectF &, const WidgetControl &)>;
    WidgetControl(Painter painter, QWidget *parent = nullptr);
    void setOpacity(qreal opacity);
    qreal opacity() const { return m_opacity; }
    void setSizeHint(QSize size);
    QSize sizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Painter m_painter;
    qreal m_opacity = 1;
    QSize m_size{20, 20};
};

// What the widget draws: the series and their colours.
struct WidgetSelection {
    QList<ChartSeries> series;
    QHash<QString, QColor> colors;
};

// The footer's numbers: how many rows beat the benchmark, of how many, and the leader.
struct FooterCounts {
    int beat = 0;
    int rows = 0;
    std::optional<RankRow> leader;
};

// The content of one widget panel: a card holding the header, the one-time
// shortcut tip, the chart (or what stands in for it) and, while the pointer
// is over the widget, the footer. It runs the widget's reload loop while it
// is on screen, restarted whenever the item, period, benchmark or tickers
// change, and lets the user drag the panel by the card.
class FloatingWidgetView : public QWidget {
    Q_OBJECT
public:
    struct Environment {
        bool hover = false;                  // start hovered
        std::optional<double> hoverPosition; // the chart's first pointer position
    };

    static constexpr qreal cardRadius = 16;
    static constexpr int hoverAnimationMs = 180;
    static constexpr int minimumSpinnerMs = 700;
    static inline const QString tipSeenKey = QStringLiteral("widgetShortcutTipSeen");

    FloatingWidgetView(WidgetModel &model, Store &store, WidgetManager &manager, WidgetReadout &readout,
                       Defaults &defaults, Environment environment, QWidget *parent = nullptr);
    ~FloatingWidgetView() override;

    WidgetModel &model() const { return m_model; }
    bool hovering() const { return m_hovering; }
    bool showsTip() const { return m_showsTip; }
    bool refreshing() const { return m_refreshing; }
    QString reloadKey() const { return m_reloadKey; }
    WidgetHeader *header() const { return m_header; }
    WidgetChart *chart() const { return m_chart.data(); }
    WidgetFooter *footer() const { return m_footer; }
    QWidget *tip() const { return m_tip.data(); }
    // The text standing in for the chart, empty when it is a spinner or the chart.
    QString placeholderText() const;
    // What stands in for the chart when the widget's list or collection is
    // gone: a note with "Choose a List" and "Close Widget"; null otherwise.
    QWidget *unavailable() const { return m_unavailable.data(); }

    // The widget's menu, made anew for the current state.
    QMenu *buildMenu(QWidget *parent = nullptr);
    // The List submenu's entries: the own lists, then the catalogue's groups.
    void addListEntries(QMenu *lists);
    // A click on the refresh button: a load now, its spinner shown at least 0.7 s.
    void refreshNow();
    // "Got it": the tip goes from this widget and from widgets made later.
    void dismissTip();
    void setHovering(bool hovering);
    // The panel edges a press at a point (panel coordinates) resizes: none
    // inside the card; a press there resizes instead of dragging.
    void setResizeEdges(std::function<Qt::Edges(const QPoint &)> edgesAt) { m_resizeEdges = std::move(edgesAt); }
    // The transparent margin around the card, for its shadow and rounded
    // corners (WidgetReadout::cardInset); 0 where nothing composites the
    // screen: the card then fills the window, its corners cut by the window's mask.
    void setCardInset(int inset);
    int cardInset() const { return m_inset; }
    // The card at the current hover scale, in view coordinates.
    QRectF cardRect() const;

    // --- Rules, kept apart from the drawing ------------------------------
    // "11 of 15 · vs SPY", "3 highlighted · vs SPY", "Pick a list from ⋯".
    static QString subtitle(const std::optional<ComparisonList> &list, const QSet<QString> &pins, qint64 topN);
    // "now", "59m", "1h", "25h".
    static QString age(const QDateTime &date, const QDateTime &now);
    static QString refreshHelp(const WidgetModel &model);
    static QString reloadKey(const WidgetModel &model, const std::optional<ComparisonList> &list);
    // Pins, else the top N rows; the benchmark series always; colours by list position.
    static WidgetSelection select(const Comparison &comparison, const ComparisonList &list, const QSet<QString> &pins,
                                  qint64 topN, const QPalette &palette);
    static FooterCounts footerCounts(const Comparison &comparison);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void childEvent(QChildEvent *event) override;

private:
    std::optional<ComparisonList> list() const;
    QSet<QString> pins() const;
    // The item's list was deleted, or its collection is not in the loaded catalogue.
    bool itemGone() const;
    qreal cardScale() const;
    void showUnavailable();
    void popupMenu(QMenu *menu, QWidget *below);
    void render();
    void renderChartArea(const std::optional<ComparisonList> &list, const QSet<QString> &pins);
    void followReloadKey(const std::optional<ComparisonList> &list);
    void setHoverAmount(qreal amount);
    void watch(QObject *object);
    // Whether `object` is part of the panel itself (not a menu or popup of it).
    bool onCard(const QObject *object) const;

    WidgetModel &m_model;
    // The panel is let go after its manager, so a late reply or timer can
    // reach this view once the store is gone: it then shows nothing new.
    QPointer<Store> m_store;
    WidgetManager &m_manager;
    WidgetReadout &m_readout;
    Defaults &m_defaults;
    Environment m_environment;
    int m_inset = WidgetReadout::cardInset;

    bool m_showsTip;
    bool m_refreshing = false;
    bool m_hovering;
    qreal m_hoverAmount;
    QVariantAnimation m_hoverAnimation;
    QString m_reloadKey;
    bool m_loopStarted = false;

    QVBoxLayout *m_layout;
    WidgetHeader *m_header;
    QPointer<QWidget> m_tip;
    QWidget *m_chartArea;
    QPointer<WidgetChart> m_chart;
    QPointer<QLabel> m_placeholderText;
    QPointer<Spinner> m_placeholderSpinner;
    QPointer<QWidget> m_unavailable;
    WidgetFooter *m_footer;

    // Dragging the panel by the card.
    struct Drag {
        QPointF press;                 // where the button went down, on the screen
        bool active = false;
        QPointF pointer;               // the pointer when the drag was recognised
        QPoint origin;                 // the window's position then
        Qt::Edges edges;               // a resize of these edges, from the margin
        QRect frame;                   // the window's frame when the resize began
    };
    std::optional<Drag> m_drag;
    std::function<Qt::Edges(const QPoint &)> m_resizeEdges;
};

// The header row: emoji, title, period chip, subtitle, then the refresh,
// pin and menu controls. The subtitle gives way first when it is narrow.
class WidgetHeader : public QWidget {
    Q_OBJECT
public:
    explicit WidgetHeader(QWidget *parent = nullptr);

    QLabel *emoji() const { return m_emoji; }
    ElidedLabel *title() const { return m_title; }
    QWidget *chip() const { return m_chip; }
    ElidedLabel *subtitle() const { return m_subtitle; }
    WidgetControl *refresh() const { return m_refresh; }
    WidgetControl *pin() const { return m_pin; }
    WidgetControl *menu() const { return m_menu; }

    void setChip(const QString &text);
    QString chipText() const { return m_chipText; }
    // The refresh label: spinner or symbol, then the age when there is one.
    void setRefresh(bool spinning, const QString &age);
    QString ageText() const { return m_age; }
    bool spinning() const { return m_spinning; }
    void setPinned(bool pinned) { m_pinned = pinned; m_pin->update(); }

    QSize sizeHint() const override { return {300, 22}; }
    QSize minimumSizeHint() const override { return {0, 22}; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutRow();

    QLabel *m_emoji;
    ElidedLabel *m_title;
    QWidget *m_chip;
    ElidedLabel *m_subtitle;
    WidgetControl *m_refresh;
    WidgetControl *m_pin;
    WidgetControl *m_menu;
    QString m_chipText;
    QString m_age;
    bool m_spinning = false;
    bool m_pinned = false;
    int m_angle = 0;
    QTimer m_spin;
};

// The one-line summary under the chart, in the widest of three forms that fits.
class WidgetFooter : public QWidget {
    Q_OBJECT
public:
    enum class Form { wide, medium, narrow };

    explicit WidgetFooter(QWidget *parent = nullptr);
    void setContent(const Comparison &comparison, const QString &benchmark);
    // A failure to show in place of the summary, the last chart still drawn.
    void setError(const std::optional<QString> &error);
    const std::optional<QString> &error() const { return m_error; }
    void setOpacity(qreal opacity);
    // The form drawn at the current width.
    Form form() const;
    // The texts of a form, in order (the separators included).
    QStringList texts(Form form) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Piece {
        QString text;
        QFont font;
        int role; // 0 secondary, 1 tertiary, 2 primary, 3 value
        std::optional<double> value;
        int gapBefore;
    };
    QList<Piece> pieces(Form form) const;
    qreal naturalWidth(Form form) const;

    FooterCounts m_counts;
    QString m_benchmark;
    std::optional<double> m_benchmarkReturn;
    std::optional<QString> m_error;
    qreal m_opacity = 1;
};

} // namespace kv
