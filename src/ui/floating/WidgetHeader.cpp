/*
 * Lays out and paints a floating widget's header row, builds its context menu, and paints its
 * footer summary. WidgetHeader places the emoji, title, chip, subtitle and three painted controls
 * by hand in layoutRow. layoutRow runs on each resize and whenever the chip text or the refresh
 * state changes a width. The chip itself is drawn through an event filter. Menu actions hold a
 * QPointer to the model, so they do nothing once the model is gone. WidgetFooter builds pieces for
 * one of three forms, paints the widest form that fits, and shows an error in place of all of
 * them.
 */
#include "ui/floating/FloatingWidgetView.h"
#include "model/KeptWidths.h"

#include "model/Contrast.h"
#include "model/Format.h"
#include "model/Palette.h"
#include "model/Timeframe.h"
#include "platform/GlobalHotKey.h"
#include "store/Store.h"
#include "ui/common/ContinuousRect.h"
#include "ui/common/ElidedLabel.h"
#include "ui/common/MenuItems.h"
#include "ui/common/PageStyle.h"
#include "ui/common/PaintedAccessible.h"
#include "ui/common/TextContrast.h"
#include "ui/common/ShortcutText.h"
#include "ui/common/SymbolIcon.h"
#include "ui/floating/WidgetManager.h"
#include "ui/floating/WidgetModel.h"

#include <QLabel>
#include <QMenu>
#include <QPainter>

#include <cmath>

namespace kv {

namespace {

// Takes the task that load returns and lets it go, so a menu action can start a load without
// waiting for it.
void detach(QCoro::Task<void> task) { Q_UNUSED(task); }

// One font for both measuring and drawing the chip, so the width layoutRow gives it matches the
// painted text.
QFont chipFont() { return style::font(10, QFont::Bold); }
// setRefresh measures the age with this font and the refresh painter draws it with the same font.
QFont ageFont() { return style::monoDigits(10.5, QFont::Medium); }

// The period presets in the four groups of the page's period bar.
const QList<QList<Timeframe>> &periodGroups()
{
    // Built once on first use; buildMenu puts a separator between groups.
    static const QList<QList<Timeframe>> groups{
        {Timeframe::oneDay, Timeframe::twoDay, Timeframe::threeDay},
        {Timeframe::oneWeek, Timeframe::fifteenDay, Timeframe::oneMonth, Timeframe::twoMonth, Timeframe::threeMonth,
         Timeframe::sixMonth, Timeframe::nineMonth, Timeframe::ytd},
        {Timeframe::oneYear, Timeframe::twoYear, Timeframe::threeYear, Timeframe::fourYear, Timeframe::fiveYear,
         Timeframe::sevenYear},
        {Timeframe::tenYear, Timeframe::fifteenYear, Timeframe::twentyYear, Timeframe::twentyFiveYear,
         Timeframe::thirtyYear, Timeframe::thirtyFiveYear, Timeframe::fortyYear}};
    return groups;
}

} // namespace

// --- Header row ---------------------------------------------------------------

WidgetHeader::WidgetHeader(QWidget *parent) : QWidget(parent)
{
    // The controls are 20 high, so centring them in 22 leaves 1px above and below.
    setFixedHeight(22);
    m_emoji = new QLabel(this);
    m_emoji->setTextFormat(Qt::PlainText);
    m_emoji->setFont(style::font(12));
    m_title = new ElidedLabel(QString(), style::font(13, QFont::DemiBold),
                              [](const QPalette &p) { return p.color(QPalette::WindowText); }, this);
    m_title->setObjectName(QStringLiteral("widgetTitle"));
    m_subtitle = new ElidedLabel(QString(), style::font(11),
                                 [](const QPalette &p) { return style::placeholder(p); }, this);
    m_subtitle->setObjectName(QStringLiteral("widgetSubtitle"));

    m_chip = new QWidget(this);
    // The chip has no paint code of its own: eventFilter draws it.
    m_chip->installEventFilter(this);

    m_refresh = new WidgetControl([this](QPainter &p, const QRectF &r, const WidgetControl &c) {
        const QColor colour = style::secondary(&c);
        qreal x = r.left() + 5;
        const QRectF icon(x, r.center().y() - 5.5, 11, 11);
        if (m_spinning) {
            QPen pen(colour, 1.6);
            pen.setCapStyle(Qt::RoundCap);
            p.setPen(pen);
            // drawArc takes sixteenths of a degree. Negating m_angle makes the gap in the 270° arc
            // turn clockwise as the angle rises.
            p.drawArc(icon.adjusted(1, 1, -1, -1), -m_angle * 16, 270 * 16);
        } else {
            Symbol::paint(p, u"arrow.clockwise", icon.adjusted(0.75, 0.75, -0.75, -0.75), colour);
        }
        x += 11;
        if (!m_age.isEmpty()) {
            p.setFont(ageFont());
            p.setPen(colour);
            p.drawText(QRectF(x + 3, r.top(), r.right() - x - 3, r.height()), Qt::AlignLeft | Qt::AlignVCenter, m_age);
        }
    }, this);
    m_refresh->setObjectName(QStringLiteral("refreshButton"));
    // Drawn rotated 45° about the control's centre; the pinned state uses the filled symbol in the
    // brand colour.
    m_pin = new WidgetControl([this](QPainter &p, const QRectF &r, const WidgetControl &c) {
        p.save();
        p.translate(r.center());
        p.rotate(45);
        const QRectF symbol(-6.5, -6.5, 13, 13);
        Symbol::paint(p, m_pinned ? u"pin.fill" : u"pin", symbol, m_pinned ? Palette::brand() : style::secondary(&c));
        p.restore();
    }, this);
    m_pin->setObjectName(QStringLiteral("pinButton"));
    // Three 1.5-radius dots 4.5 apart, centred.
    m_menu = new WidgetControl([](QPainter &p, const QRectF &r, const WidgetControl &c) {
        p.setPen(Qt::NoPen);
        p.setBrush(style::secondary(&c));
        for (int i = -1; i <= 1; ++i)
            p.drawEllipse(QPointF(r.center().x() + 4.5 * i, r.center().y()), 1.5, 1.5);
    }, this);
    m_menu->setObjectName(QStringLiteral("menuButton"));

    // 24° every 40 ms is 15 ticks, or 600 ms, per turn.
    m_spin.setInterval(40);
    connect(&m_spin, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 24) % 360;
        m_refresh->update();
    });
}

// The chip's width follows its text, so the row is laid out again before the repaint.
void WidgetHeader::setChip(const QString &text)
{
    m_chipText = text;
    layoutRow();
    m_chip->update();
}

void WidgetHeader::setRefresh(bool spinning, const QString &age)
{
    m_spinning = spinning;
    m_age = age;
    // Starts only when not already running, so repeated calls while spinning do not restart the
    // timer.
    if (spinning && !m_spin.isActive())
        m_spin.start();
    else if (!spinning)
        m_spin.stop();
    // Width is 5 padding + 11 icon + (3 gap + age advance) + 5 padding. For example, an age 20px
    // wide gives 44, and no age gives 21.
    const int ageWidth = age.isEmpty() ? 0 : 3 + QFontMetrics(ageFont()).horizontalAdvance(age);
    m_refresh->setSizeHint(QSize(5 + 11 + ageWidth + 5, 20));
    // A wider or narrower refresh control moves the space left for the title, chip and subtitle.
    layoutRow();
    m_refresh->update();
}

void WidgetHeader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutRow();
}

void WidgetHeader::layoutRow()
{
    const int h = height();
    // Vertically centres a rect of the given height in the row; an odd difference rounds down.
    const auto centred = [h](int x, int w, int height) { return QRect(x, (h - height) / 2, w, height); };
    // Controls at the right edge: refresh, pin and menu, 2 apart.
    int right = width();
    // Example at width 300 with refresh 21: menu at x 280 and pin at 258. The refresh control goes
    // at 233, and right ends at 229, leaving 4px before the controls.
    m_menu->setGeometry(centred(right - 20, 20, 20));
    m_pin->setGeometry(centred(right - 20 - 2 - 20, 20, 20));
    const int refreshWidth = m_refresh->sizeHint().width();
    m_refresh->setGeometry(centred(right - 44 - 2 - refreshWidth, refreshWidth, 20));
    right -= 44 + 2 + refreshWidth + 4;

    int x = 0;
    // isVisibleTo rather than isVisible, so a hidden emoji takes no room even before the header
    // itself is shown.
    if (m_emoji->isVisibleTo(this)) {
        const int w = m_emoji->sizeHint().width();
        m_emoji->setGeometry(centred(x, w, h));
        x += w + 6;
    }
    const QFontMetrics chipMetrics(chipFont());
    // Text advance plus 6 on each side; empty text still gives 12.
    const int chipWidth = chipMetrics.horizontalAdvance(m_chipText) + 12;
    // Title and chip keep their room longest; the subtitle gives way first.
    const int titleWidth = std::max(0, std::min(m_title->sizeHint().width(), right - x - 6 - chipWidth));
    m_title->setGeometry(centred(x, titleWidth, h));
    x += titleWidth + 6;
    const int chipHeight = chipMetrics.height() + 3;
    m_chip->setGeometry(centred(x, chipWidth, chipHeight));
    x += chipWidth + 6;
    const int subtitleWidth = std::max(0, right - x);
    m_subtitle->setGeometry(centred(x, subtitleWidth, h));
    // The subtitle takes whatever is left and is hidden when that is 8px or less.
    m_subtitle->setVisible(subtitleWidth > 8);
}

bool WidgetHeader::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true stops the chip's own paint handling after this drawing.
    if (watched == m_chip && event->type() == QEvent::Paint) {
        QPainter p(m_chip);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(m_chip->rect());
        p.setPen(Qt::NoPen);
        p.setBrush(style::withAlpha(Palette::brand(), 0.12));
        p.drawPath(continuousRoundedRect(r, r.height() / 2));
        p.setFont(chipFont());
        // The brand colour adjusted to stay readable against the 12% brand tint as it shows over
        // the card colour.
        p.setPen(Contrast::readable(Palette::brand(), Contrast::over(style::withAlpha(Palette::brand(), 0.12),
                                                                     WidgetChart::cardColour(m_chip->palette()))));
        p.drawText(r, Qt::AlignCenter, m_chipText);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// --- Menu -------------------------------------------------------------------------

void FloatingWidgetView::addListEntries(QMenu *lists)
{
    // Actions capture a QPointer, so triggering one after the model is deleted does nothing.
    QPointer<WidgetModel> model = &m_model;
    for (const ComparisonList &list : m_store->lists()) {
        QAction *entry = lists->addAction(menuText(list.name));
        // The lists menu is the connection context, so the connection ends when that menu is
        // deleted.
        connect(entry, &QAction::triggered, lists, [model, id = list.id] {
            if (model)
                model->setItem(SidebarItem::list(id));
        });
    }
    const QList<FeaturedGroup> groups = m_store->featuredGroups();
    // The separator and the submenus per group appear only when there are featured groups.
    if (!groups.isEmpty()) {
        lists->addSeparator();
        for (const FeaturedGroup &group : groups) {
            QMenu *sub = lists->addMenu(menuText(group.category.label));
            for (const auto &collection : group.collections) {
                QAction *entry = sub->addAction(menuText(collection.name));
                connect(entry, &QAction::triggered, lists, [model, id = collection.id] {
                    if (model)
                        model->setItem(SidebarItem::featured(id));
                });
            }
        }
    }
}

QMenu *FloatingWidgetView::buildMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    QPointer<WidgetModel> model = &m_model;
    // Actions that use the manager take it as their context, so they are disconnected if it is
    // destroyed first.
    WidgetManager *manager = &m_manager;
    const QPointer<Store> store = m_store;

    addListEntries(menu->addMenu(QStringLiteral("List")));

    // Check marks, not radio dots: the entries are not put in exclusive groups.
    QMenu *periods = menu->addMenu(QStringLiteral("Period"));
    // The timeframe on screen when there is one, otherwise the one the model has set.
    const Timeframe current = m_model.shownTimeframe().value_or(m_model.timeframe());
    for (qsizetype g = 0; g < periodGroups().size(); ++g) {
        if (g > 0)
            periods->addSeparator();
        for (Timeframe preset : periodGroups()[g]) {
            QAction *entry = periods->addAction(rawValue(preset));
            entry->setCheckable(true);
            entry->setChecked(preset == current);
            // The checked period is the one on screen: choosing it changes
            // nothing, also while another loads or after one failed.
            connect(entry, &QAction::triggered, menu, [model, preset, current] {
                // Compared with the value captured when the menu was built, not the model's value
                // at trigger time.
                if (model && preset != current)
                    model->setTimeframe(preset);
            });
        }
    }

    // The submenu's title changes when pins() is not empty.
    QMenu *show = menu->addMenu(pins().isEmpty() ? QStringLiteral("Show")
                                                 : QStringLiteral("Show (when nothing is highlighted)"));
    for (int n : WidgetModel::topChoices) {
        QAction *entry = show->addAction(QStringLiteral("Top %1 by return").arg(n));
        entry->setCheckable(true);
        // If topN is not one of topChoices, no entry is checked.
        entry->setChecked(n == m_model.topN());
        connect(entry, &QAction::triggered, menu, [model, n] {
            if (model)
                model->setTopN(n);
        });
    }

    menu->addSeparator();
    // Needs both the model and the store alive; the load is started and not awaited.
    connect(menu->addAction(QStringLiteral("Refresh Now")), &QAction::triggered, menu, [model, store] {
        if (model && store)
            detach(model->load(*store));
    });
    // Item and id are copied now, so the actions use the values as they were when the menu was
    // built.
    const SidebarItem item = m_model.item();
    const QUuid id = m_model.id();
    connect(menu->addAction(QStringLiteral("Open in Kestrelview")), &QAction::triggered, manager,
            [manager, item] { manager->openInApp(item); });
    connect(menu->addAction(QStringLiteral("New Widget for This List")), &QAction::triggered, manager,
            [manager, item] { manager->open(item); });
    // The key is shown, not bound: it is the global hot key. Qt would write it "Meta+Ctrl+Alt+E".
    QAction *front = menu->addAction(QStringLiteral("Show Widgets from Any App") + QLatin1Char('\t')
                                     + shortcutText(GlobalHotKey::sequence()));
    connect(front, &QAction::triggered, manager, [manager] { manager->bringToFront(); });
    menu->addSeparator();
    // Closing deletes this view: it happens once the menu is done.
    connect(menu->addAction(QStringLiteral("Close Widget")), &QAction::triggered, manager,
            [manager, id] { QMetaObject::invokeMethod(manager, [manager, id] { manager->close(id); }, Qt::QueuedConnection); });
    return menu;
}

// --- Footer ------------------------------------------------------------------------

WidgetFooter::WidgetFooter(QWidget *parent) : QWidget(parent)
{
    // Ignored width lets the layout give any width; form() then chooses what fits.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void WidgetFooter::setContent(const Comparison &comparison, const QString &benchmark)
{
    m_counts = FloatingWidgetView::footerCounts(comparison);
    m_benchmark = benchmark;
    m_benchmarkReturn = comparison.benchmarkReturn;
    update();
}

void WidgetFooter::setError(const std::optional<QString> &error)
{
    // The same error again neither resets the tooltip nor repaints.
    if (error == m_error)
        return;
    m_error = error;
    // Clearing the error sets an empty tooltip.
    a11y::setRichToolTip(this, error ? style::plainTooltip(*error) : QString());
    update();
}

void WidgetFooter::setOpacity(qreal opacity)
{
    // Affects the pieces only; paintEvent draws an error at full opacity.
    m_opacity = opacity;
    update();
}

// Roles map to colours in paintEvent: 1 tertiary, 2 primary, 3 signed by value, anything else
// secondary. Wide adds a "Leader" label, and narrow drops the beat count.
QList<WidgetFooter::Piece> WidgetFooter::pieces(Form form) const
{
    const QFont regular = style::font(10.5);
    const QFont value = style::font(10.5, QFont::DemiBold);
    const QFont ticker = style::monospaced(10.5, QFont::Bold);
    QList<Piece> out;
    const auto separator = [&] { out.append({QStringLiteral("·"), regular, 1, {}, 6}); };
    if (m_counts.leader) {
        if (form == Form::wide)
            out.append({QStringLiteral("Leader"), regular, 0, {}, 0});
        // With no label before it (medium or narrow), the ticker starts the row with no gap.
        out.append({m_counts.leader->ticker, ticker, 2, {}, out.isEmpty() ? 0 : 3});
        out.append({Format::percent(m_counts.leader->netReturn, true), value, 3, m_counts.leader->netReturn, 3});
        separator();
    } else {
        separator();
        // With no leader, the row opens with the dot separator at zero gap, then the benchmark.
        out.first().gapBefore = 0;
    }
    out.append({m_benchmark, regular, 0, {}, 6});
    out.append({Format::percent(m_benchmarkReturn, true), value, 3, m_benchmarkReturn, 3});
    if (form != Form::narrow) {
        separator();
        // For example, with 7 of 12 rows beating, this reads "7/12 beat" followed by the benchmark
        // text.
        out.append({QStringLiteral("%1/%2 beat %3").arg(m_counts.beat).arg(m_counts.rows).arg(m_benchmark), regular, 0,
                    {}, 6});
    }
    return out;
}

qreal WidgetFooter::naturalWidth(Form form) const
{
    qreal width = 0;
    // Uses the same keptAdvance measure as paintEvent, so a form judged to fit paints within the
    // width.
    for (const Piece &piece : pieces(form))
        width += piece.gapBefore + keptAdvance(piece.font, piece.text);
    return width;
}

WidgetFooter::Form WidgetFooter::form() const
{
    // Tries the widest form first; narrow is returned even when it overflows, and paintEvent then
    // elides.
    for (Form f : {Form::wide, Form::medium})
        if (naturalWidth(f) <= width())
            return f;
    return Form::narrow;
}

QStringList WidgetFooter::texts(Form form) const
{
    QStringList out;
    for (const Piece &piece : pieces(form))
        out.append(piece.text);
    return out;
}

QSize WidgetFooter::sizeHint() const
{
    // Asks for the wide form's width rounded up, one line of the footer font high.
    return {int(std::ceil(naturalWidth(Form::wide))), QFontMetrics(style::font(10.5)).height()};
}

void WidgetFooter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The error replaces every piece; newlines become spaces so it stays on one line, elided at
    // the right.
    if (m_error) {
        // Shown whether or not the pointer is over the widget.
        const QFont font = style::font(10.5);
        p.setFont(font);
        p.setPen(Contrast::readable(Palette::negative(), WidgetChart::cardColour(palette())));
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(font).elidedText(QString(*m_error).replace(QLatin1Char('\n'), QLatin1Char(' ')),
                                                 Qt::ElideRight, width()));
        return;
    }
    p.setOpacity(m_opacity);
    qreal x = 0;
    for (const Piece &piece : pieces(form())) {
        x += piece.gapBefore;
        QColor colour = style::secondary(this);
        if (piece.role == 1)
            colour = style::tertiary(this);
        else if (piece.role == 2)
            colour = style::primary(this);
        else if (piece.role == 3)
            colour = style::signText(piece.value, colour, WidgetChart::cardColour(palette()));
        const qreal w = keptAdvance(piece.font, piece.text);
        // A piece that overflows is elided to the room left, and x still advances by its full
        // width, so the check below ends the loop.
        const QString shown = x + w > width() ? QFontMetrics(piece.font).elidedText(piece.text, Qt::ElideRight,
                                                                                     int(std::max(0.0, width() - x)))
                                              : piece.text;
        p.setFont(piece.font);
        p.setPen(colour);
        p.drawText(QRectF(x, 0, std::max(0.0, width() - x), height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
        x += w;
        if (x >= width())
            break;
    }
}

} // namespace kv
