/*
 * Lays out the period presets in a flowing row: a caption, the scenario menu, a help button, then
 * one capsule-shaped track per group of timeframes. follow() reads the store's selected list
 * whenever the selection, the lists or the view periods change and hands its preset to
 * setSelected. The chosen preset is marked by a brand-gradient capsule the bar paints beneath its
 * buttons; when a click picks a new preset, a spring animation carries that capsule from the old
 * button to the new one while each title fades between the primary colour and white. Buttons ask
 * the bar for their colour, so repaintPresets repaints both together.
 */
#include "ui/page/PresetsBar.h"
#include "model/KeptWidths.h"
#include "ui/common/ButtonAccessible.h"

#include "model/Palette.h"
#include "ui/common/FlowLayout.h"
#include "ui/common/HelpButton.h"
#include "ui/common/Motion.h"
#include "ui/common/PageStyle.h"
#include "ui/common/PaintedAccessible.h"
#include "ui/common/SymbolIcon.h"
#include "ui/common/TextContrast.h"
#include "ui/page/PillButton.h"
#include "ui/page/ScenarioMenu.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace kv {

namespace {

// Set while a preset click is being applied: the selection changes it
// causes, in every bar, slide with the spring. Other changes (another list,
// a scenario) move the capsule at once.
int springTransaction = 0;

constexpr int captionHeight = 34;
constexpr qreal captionIcon = 12;
constexpr qreal captionGap = 5;

QFont captionFont()
{
    QFont f = style::font(11, QFont::Bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    return f;
}

// The calendar symbol and "PERIOD" in the brand colour.
class Caption : public QWidget {
    Q_OBJECT
public:
    explicit Caption(QWidget *parent) : QWidget(parent)
    {
        a11y::readAs<QAccessible::StaticText, Caption>();
        setObjectName(QStringLiteral("periodCaption"));
        setAccessibleName(text());
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    static QString text() { return QStringLiteral("PERIOD"); }
    QSize sizeHint() const override
    {
        // Measured with the same font and spacing paintEvent uses, so the text is not cut off.
        const qreal w = captionIcon + captionGap + keptAdvance(captionFont(), text()) + 2;
        return {int(std::ceil(w)), captionHeight};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor colour = Palette::brand();
        Symbol::paint(p, u"calendar", QRectF(0, (height() - captionIcon) / 2, captionIcon, captionIcon), colour);
        p.setFont(captionFont());
        p.setPen(style::readableText(colour, palette()));
        p.drawText(QRectF(captionIcon + captionGap, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
};

// One group's presets side by side; the bar draws its capsule.
class Track : public QWidget {
public:
    explicit Track(QWidget *parent) : QWidget(parent)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(3, 3, 3, 4);
        row->setSpacing(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
};

// A preset whose title takes its colour from the bar's sliding capsule.
class PresetButton : public PillButton {
public:
    PresetButton(Timeframe t, const PresetsBar &bar, QWidget *parent)
        : PillButton(rawValue(t), parent), m_preset(t), m_bar(bar)
    {
        Look look;
        look.font = style::font(12, QFont::DemiBold);
        look.padding = QMargins(9, 6, 9, 6);
        setLook(look);
        setToolTip(PresetsBar::tooltip(t));
    }

protected:
    // Asked at every paint, so the bar's animation drives the title's colour without the button
    // holding any state.
    QColor textColour() const override { return m_bar.labelColour(m_preset); }

private:
    Timeframe m_preset;
    const PresetsBar &m_bar;
};

QColor mix(const QColor &from, const QColor &to, qreal t)
{
    // Blends each RGBA channel: t = 0 gives from, t = 1 gives to, t = 0.5 the midpoint.
    const auto lerp = [t](float a, float b) { return a + (b - a) * float(t); };
    return QColor::fromRgbF(lerp(from.redF(), to.redF()), lerp(from.greenF(), to.greenF()),
                            lerp(from.blueF(), to.blueF()), lerp(from.alphaF(), to.alphaF()));
}

// Moves each edge separately, so size changes along with position; a t outside 0..1 lands beyond
// either end.
QRectF lerp(const QRectF &from, const QRectF &to, qreal t)
{
    const auto at = [t](qreal a, qreal b) { return a + (b - a) * t; };
    return QRectF(QPointF(at(from.left(), to.left()), at(from.top(), to.top())),
                  QPointF(at(from.right(), to.right()), at(from.bottom(), to.bottom())));
}

} // namespace

// Built once on first use; each inner list becomes one track, in this order.
const std::array<QList<Timeframe>, 4> &PresetsBar::groups()
{
    using T = Timeframe;
    static const std::array<QList<Timeframe>, 4> table = {
        QList<T>{T::oneDay, T::twoDay, T::threeDay},
        QList<T>{T::oneWeek, T::fifteenDay, T::oneMonth, T::twoMonth, T::threeMonth, T::sixMonth, T::nineMonth, T::ytd},
        QList<T>{T::oneYear, T::twoYear, T::threeYear, T::fourYear, T::fiveYear, T::sevenYear},
        QList<T>{T::tenYear, T::fifteenYear, T::twentyYear, T::twentyFiveYear, T::thirtyYear, T::thirtyFiveYear,
                 T::fortyYear},
    };
    return table;
}

QString PresetsBar::tooltip(Timeframe t)
{
    // Intraday presets say in their tooltip that their data comes in 15-minute steps.
    return isIntraday(t) ? rawValue(t) + QStringLiteral(" · 15-minute intraday") : rawValue(t);
}

PresetsBar::PresetsBar(Store &store, QWidget *parent)
    : QWidget(parent), m_store(store), m_slide(new QVariantAnimation(this))
{
    // A flow layout wraps its items onto more rows as the bar narrows, which is why heightForWidth
    // asks the layout.
    auto *flow = new FlowLayout(6, 6, this);
    flow->addWidget(new Caption(this));

    m_scenarioMenu = new ScenarioMenu(this);
    m_scenarioMenu->setOnSelect([this](const Scenario &s) { m_store.setScenario(s); });
    flow->addWidget(m_scenarioMenu);
    auto *help = new HelpButton(store, HelpTopic::scenarios, 13, this);
    flow->addWidget(help);

    for (const QList<Timeframe> &group : groups()) {
        auto *track = new Track(this);
        for (const Timeframe t : group) {
            auto *button = new PresetButton(t, *this, track);
            // The counter is raised only while setTimeframe runs, so a follow() reached from the
            // store's signal during that call sees it as nonzero and slides.
            connect(button, &PillButton::clicked, this, [this, t] {
                ++springTransaction;
                m_store.setTimeframe(t);
                --springTransaction;
            });
            track->layout()->addWidget(button);
            m_buttons.insert(t, button);
        }
        flow->addWidget(track);
        m_tracks.append(track);
    }

    // Linear time in; the spring's own curve is applied to it.
    const int duration = motion::springSettleMs(springResponse, springDamping);
    m_slide->setObjectName(QStringLiteral("presetSlide"));
    m_slide->setDuration(duration);
    m_slide->setStartValue(0.0);
    m_slide->setEndValue(1.0);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this, duration](const QVariant &value) {
        // Converts the animation value to seconds into the spring: with a 500 ms duration, 0.5
        // becomes 0.25 s.
        m_progress = motion::spring(springResponse, springDamping, value.toReal() * duration / 1000.0);
        repaintPresets();
    });
    connect(m_slide, &QVariantAnimation::finished, this, [this] {
        // Snaps to rest and forgets the previous preset so its title goes fully back to the normal
        // colour.
        m_progress = 1;
        m_previous.reset();
        repaintPresets();
    });

    connect(&m_store, &Store::selectionChanged, this, &PresetsBar::follow);
    connect(&m_store, &Store::listsChanged, this, &PresetsBar::follow);
    connect(&m_store, &Store::viewPeriodsChanged, this, &PresetsBar::follow);
    follow();
}

int PresetsBar::heightForWidth(int width) const { return layout()->heightForWidth(width); }

std::optional<QString> PresetsBar::scenario() const { return m_scenarioMenu->selected(); }

void PresetsBar::follow()
{
    // No selection, or a list the store does not find, leaves nothing selected.
    const auto list = m_store.selection() ? m_store.list(*m_store.selection()) : std::nullopt;
    m_scenarioMenu->setSelected(list ? list->scenario : std::nullopt);
    // A list with its own range start has no preset marked; only a list that follows a preset
    // marks one.
    setSelected(list && !list->rangeStart ? std::optional(list->preset) : std::nullopt, springTransaction > 0);
}

void PresetsBar::setSelected(std::optional<Timeframe> t, bool slide)
{
    // Repeated calls with the same preset do nothing, so store signals that leave the preset alone
    // do not restart a slide.
    if (t == m_selected)
        return;
    // Read before the animation stops, so an interrupted slide starts again from wherever the
    // capsule is drawn now.
    const std::optional<QRectF> from = selectionRect();
    m_slide->stop();
    m_progress = 1;
    m_previous.reset();
    // The capsule slides only from one preset to another; it appears and
    // goes away in place.
    if (slide && from && t && isVisible()) {
        m_from = *from;
        m_previous = m_selected;
        m_progress = 0;
        m_slide->start();
    }
    m_selected = t;
    // Each preset is announced as a radio button, checked only for the chosen one.
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it)
        a11y::setChoice(it.value(), QAccessible::RadioButton, it.key() == m_selected);
    repaintPresets();
}

bool PresetsBar::sliding() const { return m_slide->state() == QAbstractAnimation::Running; }

QRectF PresetsBar::buttonRect(Timeframe t) const
{
    const PillButton *button = m_buttons.value(t);
    // mapTo gives the position within the bar, since buttons sit inside tracks.
    return QRectF(QPointF(button->mapTo(this, QPoint(0, 0))), QSizeF(button->size()));
}

std::optional<QRectF> PresetsBar::selectionRect() const
{
    if (!m_selected)
        return std::nullopt;
    const QRectF target = buttonRect(*m_selected);
    return sliding() ? lerp(m_from, target, m_progress) : target;
}

qreal PresetsBar::whiteness(Timeframe t) const
{
    // Progress is clamped, so a spring value outside 0..1 never pushes a colour past primary or
    // white.
    const qreal progress = sliding() ? std::clamp(m_progress, 0.0, 1.0) : 1.0;
    // At progress 0.3 the new preset is 0.3 white and the one it left 0.7; every other preset
    // stays 0.
    if (t == m_selected)
        return progress;
    if (t == m_previous && sliding())
        return 1 - progress;
    return 0;
}

QColor PresetsBar::labelColour(Timeframe t) const
{
    // Whiteness 0 gives the primary colour, 1 gives white, for contrast on the gradient capsule.
    return mix(style::primary(this, 0.88), QColor(Qt::white), whiteness(t));
}

void PresetsBar::repaintPresets()
{
    update();
    // The buttons' titles depend on the bar's animation state rather than their own, so each must
    // be repainted with it.
    for (PillButton *button : std::as_const(m_buttons))
        button->update();
}

void PresetsBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (const QWidget *track : std::as_const(m_tracks)) {
        if (track->isHidden())
            continue;
        // Each visible track gets a faint shadow one pixel below, then the window-coloured capsule
        // with a light outline.
        const QRectF box = QRectF(track->geometry()).adjusted(0, 0, 0, -1);
        style::capsule(p, box.translated(0, 1), QColor(0, 0, 0, 15));
        style::capsule(p, box, style::windowBackground(this), style::primary(this, 0.13));
    }
    // Above the groups, below the titles (the buttons draw them).
    if (const std::optional<QRectF> capsule = selectionRect())
        style::capsule(p, *capsule, style::brandGradient(*capsule));
}

} // namespace kv

#include "PresetsBar.moc"
