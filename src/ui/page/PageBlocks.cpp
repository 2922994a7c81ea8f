#include "ui/page/PageBlocks.h"

#include "model/Palette.h"
#include "platform/WorkerPool.h"
#include "ui/common/ContinuousRect.h"
#include "ui/common/Easing.h"
#include "ui/common/KeptImage.h"
#include "ui/common/ElidedLabel.h"
#include "ui/common/KeyboardFocus.h"
#include "ui/common/PageStyle.h"
#include "ui/common/PaintedAccessible.h"
#include "ui/common/SoftShadow.h"
#include "ui/common/Spinner.h"

#include <QFutureWatcher>
#include <QGraphicsEffect>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadialGradient>
#include <QRegion>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kv {

namespace {

const QColor orange(255, 149, 0);

// One line of text, cut with an ellipsis when it does not fit.
class ElidedText : public QWidget {
public:
    explicit ElidedText(QWidget *parent) : QWidget(parent)
    {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setFont(style::font(12));
    }
    void setText(const QString &text, const QString &tip)
    {
        m_text = text;
        m_tip = tip;
        a11y::setRichToolTip(this, style::plainTooltip(tip));
        update();
    }
    QString tip() const { return m_tip; }
    QSize sizeHint() const override { return QSize(fontMetrics().horizontalAdvance(m_text), fontMetrics().height()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(style::primary(this));
        p.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft, fontMetrics().elidedText(m_text, Qt::ElideRight, width()));
    }

private:
    QString m_text;
    QString m_tip;
};

// A skeleton tile of the summary strip, faded with its placeholder.
class Tile : public QWidget {
public:
    explicit Tile(LoadingPlaceholder *placeholder) : QWidget(placeholder), m_placeholder(placeholder)
    {
        setFixedHeight(62);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setOpacity(m_placeholder->pulseOpacity());
        style::roundedRect(p, rect(), 12, style::primary(this, 0.05));
    }

private:
    const LoadingPlaceholder *m_placeholder;
};

// Fades a card whole without picturing it off screen: laid over the card,
// it paints the backdrop behind the card at the opacity the card gives up.
// A card at opacity o over backdrop B then shows o·card + (1 - o)·B, as a
// card faded through an off-screen picture would, and its content paints
// straight to the window at every change.
class Veil : public QWidget {
public:
    Veil(Card *card, BackdropGradient *backdrop) : QWidget(card), m_card(card), m_backdrop(backdrop)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    const BackdropGradient *backdrop() const { return m_backdrop; }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        if (!m_backdrop)
            return;
        QPainter p(this);
        p.setOpacity(1 - m_card->opacity());
        const QPoint offset = m_backdrop->mapFrom(window(), mapTo(window(), QPoint()));
        p.translate(-offset);
        m_backdrop->paintArea(p, event->region().translated(offset));
    }

private:
    const Card *m_card;
    QPointer<BackdropGradient> m_backdrop;
};

// The backdrop a card lies on: an ancestor, or a sibling of one.
BackdropGradient *backdropOf(QWidget *card)
{
    for (QWidget *up = card->parentWidget(); up; up = up->parentWidget()) {
        if (auto *backdrop = qobject_cast<BackdropGradient *>(up))
            return backdrop;
        if (auto *backdrop = up->findChild<BackdropGradient *>(QString(), Qt::FindDirectChildrenOnly))
            return backdrop;
    }
    return nullptr;
}

// The card's rim, stroked inside its outline over the content.
class Rim : public QWidget {
public:
    explicit Rim(QWidget *card) : QWidget(card) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // A card fading only its own parts fades its rim; one fading whole
        // fades it with everything else (veil or picture).
        const auto *card = static_cast<const Card *>(parentWidget());
        if (card->fade() == Card::Fade::ownParts)
            p.setOpacity(card->opacity());
        style::roundedRect(p, rect(), Card::radius, Qt::NoBrush, style::primary(this, Card::rimOpacity));
    }
};

// Every card there is, for the backdrops to find theirs without walking
// every widget of the page at each paint.
QSet<const Card *> &allCards()
{
    static QSet<const Card *> cards;
    return cards;
}

// The opacity a card's shadow takes: its own and that of every fading
// ancestor below `root`.
qreal shownOpacity(const Card *card, const QWidget *root)
{
    qreal opacity = card->opacity();
    for (const QWidget *up = card->parentWidget(); up && up != root; up = up->parentWidget())
        if (const auto *effect = qobject_cast<const QGraphicsOpacityEffect *>(up->graphicsEffect()))
            opacity *= effect->opacity();
    return opacity;
}

} // namespace

Card::Card(int padding, QWidget *content, QWidget *parent)
    : QWidget(parent), m_host(new QWidget(this)), m_rim(new Rim(this))
{
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(m_host);
    auto *box = new QVBoxLayout(m_host);
    box->setContentsMargins(padding, padding, padding, padding);
    // Content that reaches the edge is cut to the rounded shape.
    m_host->setProperty("clipped", padding < radius);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    if (content)
        setContent(content);
    allCards().insert(this);
}

Card::~Card()
{
    allCards().remove(this);
}

void Card::setContent(QWidget *content)
{
    delete m_content;
    m_content = content;
    if (content)
        m_host->layout()->addWidget(content);
    m_rim->raise();
}

void Card::setOpacity(qreal opacity, Fade fade)
{
    if (opacity == m_opacity && fade == m_fade)
        return;
    m_opacity = opacity;
    m_fade = fade;
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(graphicsEffect());
    // The shadow takes the new opacity too, also where it lies outside the card.
    if (!m_shadowAt.isEmpty())
        window()->update(m_shadowAt);
    if (fade == Fade::ownParts) {
        if (effect)
            effect->setEnabled(false);
        if (m_veil)
            m_veil->hide();
        update();
        m_rim->update();
        updateShadow();
        return;
    }
    // Over the page's backdrop a veil fades the card; elsewhere an off-screen
    // picture does.
    BackdropGradient *backdrop = backdropOf(this);
    if (backdrop) {
        if (effect)
            effect->setEnabled(false);
        if (!m_veil || static_cast<Veil *>(m_veil)->backdrop() != backdrop) {
            delete m_veil;
            m_veil = new Veil(this, backdrop);
            m_veil->setGeometry(rect());
        }
        m_veil->setVisible(opacity < 1);
        m_veil->raise();
        m_veil->update();
        updateShadow();
        return;
    }
    if (m_veil)
        m_veil->hide();
    if (!effect && opacity < 1) {
        effect = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(effect);
    }
    if (effect) {
        effect->setOpacity(opacity);
        // Fully opaque it would change no pixel, yet repaint the whole card
        // through an off-screen picture at every change inside it.
        effect->setEnabled(opacity < 1);
    }
    updateShadow();
}

QRect Card::shadowBounds() const
{
    return shadowBoundsOf(rect());
}

QRect Card::shadowBoundsOf(const QRect &card)
{
    const int spread = qCeil(shadowBlur) + 1;
    const QRect shadow = card.adjusted(-spread, -spread, spread, spread).translated(shadowOffset.toPoint());
    return shadow | card;
}

void Card::paintShadow(QPainter &painter, const QRectF &rect, qreal opacity)
{
    // The card's own fading goes through the painter: the shadow's pieces
    // are kept at the shadow's opacity, whatever the card's.
    const qreal before = painter.opacity();
    painter.setOpacity(before * opacity);
    paintSoftShadow(painter, rect, radius, shadowOpacity, shadowBlur, shadowOffset);
    painter.setOpacity(before);
}

std::optional<Card::PlainInside> Card::plainInside(qreal ratio) const
{
    const QRectF card(rect());
    const auto middle = softShadowMiddle(card, radius, shadowOpacity, shadowBlur, shadowOffset, ratio);
    if (!middle)
        return std::nullopt;
    // The fill is one colour clear of the corners' curves and their smoothing.
    const int inset = qCeil(continuousCornerExtent(card, radius)) + 4;
    const QRect fill = rect().adjusted(inset, inset, -inset, -inset);
    const QRectF m = middle->rect;
    const QRect shade(QPoint(qCeil(m.left()), qCeil(m.top())), QPoint(qFloor(m.right()) - 1, qFloor(m.bottom()) - 1));
    const QRect inside = fill & shade;
    if (inside.isEmpty())
        return std::nullopt;
    return PlainInside{inside, middle->shade, style::windowBackground(this, fillOpacity)};
}

void Card::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_rim->setGeometry(rect());
    if (m_veil)
        m_veil->setGeometry(rect());
    if (m_host->property("clipped").toBool()) {
        // One pixel inside the card's own smooth edge, so the cut never shows
        // against what lies behind the card.
        const QRectF inside = QRectF(rect()).adjusted(1, 1, -1, -1);
        m_host->setMask(QRegion(continuousRoundedRect(inside, radius - 1).toFillPolygon().toPolygon()));
    }
    updateShadow();
}

void Card::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    updateShadow();
}

void Card::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    watchAncestors();
    updateShadow();
}

void Card::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    updateShadow();
}

bool Card::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange) {
        m_shadowAt = {};
        watchAncestors();
    }
    return QWidget::event(event);
}

bool Card::eventFilter(QObject *watched, QEvent *event)
{
    // The page scrolls, or a section above the card grows: the card moves
    // with an ancestor and its shadow with it.
    if (event->type() == QEvent::Move)
        updateShadow();
    return QWidget::eventFilter(watched, event);
}

void Card::watchAncestors()
{
    for (const QPointer<QWidget> &ancestor : std::as_const(m_ancestors))
        if (ancestor)
            ancestor->removeEventFilter(this);
    m_ancestors.clear();
    for (QWidget *up = parentWidget(); up && !up->isWindow(); up = up->parentWidget()) {
        up->installEventFilter(this);
        m_ancestors.append(up);
    }
    m_backdrop = backdropOf(this);
}

void Card::updateShadow()
{
    QWidget *top = window();
    // Only a backdrop shows the shadow, and only inside itself: the rest of
    // the window (its toolbar, the sidebar) is not painted again for it.
    const QWidget *backdrop = m_backdrop;
    const QRect shows = backdrop && backdrop->window() == top
                            ? QRect(backdrop->mapTo(top, QPoint()), backdrop->size())
                            : QRect();
    const QRect now = isVisible() ? shadowBounds().translated(mapTo(top, QPoint())) & shows : QRect();
    if (now == m_shadowAt)
        return;
    // Both where the shadow was and where it goes: it lies outside the card.
    top->update(m_shadowAt | now);
    m_shadowAt = now;
}

void Card::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_fade == Fade::ownParts)
        p.setOpacity(m_opacity);
    const QColor fill = style::windowBackground(this, fillOpacity);
    // Where the backdrop has just laid the fill with its own tint, only the
    // rest is filled.
    auto *backdrop = qobject_cast<BackdropGradient *>(m_backdrop.data());
    const QRegion laid = backdrop ? backdrop->takeLaidInside(*this, p) : QRegion();
    if (laid.isEmpty()) {
        style::roundedRect(p, rect(), radius, fill);
        return;
    }
    for (const QRect &r : QRegion(rect()) - laid) {
        p.setClipRect(r);
        style::roundedRect(p, rect(), radius, fill);
    }
}

Banner::Banner(const QString &text, std::function<void()> action, QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 7, 12, 7);
    row->setSpacing(8);
    row->addWidget(style::symbolLabel(QStringLiteral("exclamationmark.triangle.fill"), orange, 14, this));
    auto *view = new ElidedText(this);
    m_textView = view;
    row->addWidget(view, 1);
    m_retry = new QPushButton(tr("Retry"), this);
    m_retry->setFont(style::font(11));
    // Reached with Tab without taking the focus on a click; Return presses it.
    m_retry->setFocusPolicy(Qt::TabFocus);
    m_retry->setAutoDefault(false);
    clickOnReturn(m_retry);
    row->addWidget(m_retry);
    connect(m_retry, &QPushButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
    setText(text);
    setAction(std::move(action));
}

void Banner::setText(const QString &text, const QString &detail)
{
    m_text = text;
    static_cast<ElidedText *>(m_textView)->setText(text, detail.isEmpty() ? text : text + u'\n' + detail);
}

QString Banner::toolTipText() const { return static_cast<ElidedText *>(m_textView)->tip(); }

void Banner::setAction(std::function<void()> action)
{
    m_action = std::move(action);
    m_retry->setVisible(bool(m_action));
}

void Banner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    style::roundedRect(p, rect(), 10, style::withAlpha(orange, 0.1));
}

LoadingPlaceholder::LoadingPlaceholder(int count, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(12);
    for (int i = 0; i < 4; ++i) {
        auto *tile = new Tile(this);
        m_tiles.append(tile);
        tiles->addWidget(tile, 1);
    }
    column->addLayout(tiles);

    auto *inside = new QWidget;
    auto *stack = new QVBoxLayout(inside);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);
    stack->addStretch();
    // The platform's regular spinning indicator.
    m_spinner = new Spinner(32, inside);
    stack->addWidget(m_spinner, 0, Qt::AlignHCenter);
    // The caption fades with the pulse through its colour.
    m_label = new ElidedLabel(QString(), style::font(12), [this](const QPalette &) {
        QColor colour = style::secondary(m_label);
        colour.setAlphaF(colour.alphaF() * float(m_opacity));
        return colour;
    }, inside);
    m_label->setAlignment(Qt::AlignCenter);
    stack->addWidget(m_label, 0, Qt::AlignHCenter);
    stack->addStretch();
    m_card = new Card(16, inside, this);
    m_card->setFixedHeight(380);
    column->addWidget(m_card);
    column->addStretch();

    // Swings one way per run, then turns round for as long as it is shown.
    m_pulse = new QVariantAnimation(this);
    m_pulse->setDuration(pulseMs);
    m_pulse->setStartValue(dimmed);
    m_pulse->setEndValue(1.0);
    m_pulse->setEasingCurve(easeInOut());
    connect(m_pulse, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setPulseOpacity(value.toReal()); });
    connect(m_pulse, &QVariantAnimation::finished, this, [this] {
        if (!isVisible())
            return;
        m_pulse->setDirection(m_pulse->direction() == QAbstractAnimation::Forward ? QAbstractAnimation::Backward
                                                                                  : QAbstractAnimation::Forward);
        m_pulse->start();
    });
    setPulseOpacity(dimmed);
    setCount(count);
}

QString LoadingPlaceholder::text(int count)
{
    return QStringLiteral("Loading %1 ticker%2…").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
}

void LoadingPlaceholder::setCount(int count) { m_label->setText(text(count)); }
QString LoadingPlaceholder::shownText() const { return m_label->text(); }

void LoadingPlaceholder::setPulseOpacity(qreal opacity)
{
    // Every part draws itself faded: the spinner turns all the while, and a
    // card fading whole would picture itself anew at each of its frames.
    m_opacity = opacity;
    m_card->setOpacity(opacity, Card::Fade::ownParts);
    m_spinner->setOpacity(opacity);
    m_label->update();
    for (QWidget *tile : std::as_const(m_tiles))
        tile->update();
}

void LoadingPlaceholder::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_pulse->stop();
    m_pulse->setDirection(QAbstractAnimation::Forward);
    setPulseOpacity(dimmed);
    m_pulse->start();
}

void LoadingPlaceholder::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_pulse->stop();
}

BackdropGradient::BackdropGradient(QWidget *parent) : QWidget(parent), m_settle(new QTimer(this))
{
    // Every pixel is painted: the window need not fill its background under it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Until the glows are built for the pixel ratio each frame draws the
    // tint itself; they and its picture are built once the size has held
    // this long.
    m_settle->setSingleShot(true);
    m_settle->setInterval(250);
    connect(m_settle, &QTimer::timeout, this, &BackdropGradient::buildTint);
}

BackdropGradient::~BackdropGradient()
{
    // The jobs hold no pointer to the backdrop; they only must not outlive it.
    m_tintJob.waitForFinished();
    m_glowJob.waitForFinished();
    m_cornerJob.waitForFinished();
    m_insideJob.waitForFinished();
}

void BackdropGradient::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    buildGlows();
}

void BackdropGradient::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    m_laid.clear();
    paintArea(p, event->region());
}

QRegion BackdropGradient::takeLaidInside(const Card &card, const QPainter &painter)
{
    const auto it = m_laid.constFind(&card);
    if (it == m_laid.cend())
        return {};
    const auto [device, pixels] = *it;
    m_laid.erase(it);
    const QPaintEngine *engine = painter.paintEngine();
    const QTransform t = painter.deviceTransform();
    if (!engine || engine->paintDevice() != device || t.type() > QTransform::TxScale || !t.isInvertible())
        return {};
    return t.inverted().map(pixels) & card.rect();
}

namespace {

// The glows' radii, in points, from the top-left and bottom-right corners.
constexpr qreal firstGlow = 700;
constexpr qreal secondGlow = 600;
// The glows are smooth: drawn at one pixel per this many points and scaled
// up smoothly they are within two steps of a colour channel of
// full-resolution ones, at a small share of the pixels (a full-resolution
// pair at ratio 2 cost the first frame a quarter of a second).
constexpr qreal glowStep = 4;

// The quarter of a radial glow that falls inside the window, from its
// centre at a corner of the window out to its radius `to`, on a transparent
// picture: drawn once, then only drawn onto the backdrop.
QImage glowQuarter(QColor colour, qreal opacity, qreal from, qreal to, bool fromTopLeft)
{
    const int side = qCeil(to / glowStep);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.scale(side / to, side / to);
    QRadialGradient g(fromTopLeft ? QPointF(0, 0) : QPointF(to, to), to);
    g.setColorAt(from / to, style::withAlpha(colour, opacity));
    g.setColorAt(0, style::withAlpha(colour, opacity));
    g.setColorAt(1, Qt::transparent);
    p.fillRect(QRectF(0, 0, to, to), g);
    return image;
}

// The tint of `r`, in the coordinates of a backdrop `size` large: the
// window's colour with the glows over it. Glows at a low resolution are
// scaled up smoothly; sharpened ones (that same picture at the device's
// resolution) are only blended.
void paintTint(QPainter &p, const QRect &r, QSize size, QColor window, const std::pair<QImage, QImage> &glows)
{
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(r, window);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const auto draw = [&](const QRectF &at, const QImage &glow) {
        if (!at.intersects(r))
            return;
        if (glow.deviceIndependentSize() == at.size())
            p.drawImage(at.topLeft(), glow);
        else
            p.drawImage(at, glow);
    };
    draw(QRectF(0, 0, firstGlow, firstGlow), glows.first);
    draw(QRectF(size.width() - secondGlow, size.height() - secondGlow, secondGlow, secondGlow), glows.second);
    p.restore();
}

// A low-resolution glow `side` points large as paintTint scales it up, at `ratio`.
QImage sharpened(const QImage &glow, qreal side, qreal ratio)
{
    QImage image((QSizeF(side, side) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    QPainter p(&image);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(0, 0, side, side), glow);
    return image;
}

QImage composeTint(QImage image, QSize size, qreal ratio, QColor window, const std::pair<QImage, QImage> &glows)
{
    keepLargeEnough(image, size * ratio, window.alpha() == 255 ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied,
                    ratio);
    QPainter t(&image);
    const QRect all(QPoint(), size);
    t.setClipRect(all);
    paintTint(t, all, size, window, glows);
    return image;
}

} // namespace

BackdropGradient::TintKey BackdropGradient::tintKey() const
{
    return {size(), devicePixelRatioF(), palette().color(QPalette::Window)};
}

bool BackdropGradient::tintReady() const { return m_tintKey == tintKey(); }

bool BackdropGradient::insideTintReady() const { return m_insideKey && m_insideKey->tint == tintKey(); }

void BackdropGradient::ensureGlows()
{
    if (m_glows.first.isNull()) {
        const auto [first, second] = style::backdropGlows();
        m_glows = {glowQuarter(first, first.alphaF(), 20, firstGlow, true),
                   glowQuarter(second, second.alphaF(), 20, secondGlow, false)};
    }
}

bool BackdropGradient::sharpGlows() const
{
    return !m_sharpGlows.first.isNull() && m_sharpGlows.first.devicePixelRatio() == devicePixelRatioF();
}

const std::pair<QImage, QImage> &BackdropGradient::glows() const { return sharpGlows() ? m_sharpGlows : m_glows; }

void BackdropGradient::ensureTint()
{
    if (tintReady())
        return;
    ensureGlows();
    const TintKey key = tintKey();
    // A job still running holds the old picture: this one starts afresh.
    m_tint = composeTint(m_tintJobRunning ? QImage() : std::move(m_tint), key.size, key.ratio, key.window, glows());
    m_tintKey = key;
}

void BackdropGradient::buildGlows()
{
    if (m_glowJobRunning || m_tintJobRunning || sharpGlows())
        return;
    ensureGlows();
    const qreal ratio = devicePixelRatioF();
    m_glowJobRunning = true;
    auto *watcher = new QFutureWatcher<std::pair<QImage, QImage>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        m_glowJobRunning = false;
        // Built for a ratio the backdrop has left, they are built again with the tint.
        if (!sharpGlows())
            m_sharpGlows = watcher->result();
    });
    m_glowJob = runInBackground([glows = m_glows, ratio] {
        return std::pair{sharpened(glows.first, firstGlow, ratio), sharpened(glows.second, secondGlow, ratio)};
    });
    watcher->setFuture(m_glowJob);
}

void BackdropGradient::buildTint()
{
    if (m_tintJobRunning || tintReady())
        return;
    ensureGlows();
    const TintKey key = tintKey();
    m_tintJobRunning = true;
    // The job takes the picture: it no longer stands for the size it was
    // built for, should the backdrop come back to that size meanwhile.
    m_tintKey.reset();
    auto *watcher = new QFutureWatcher<std::pair<QImage, std::pair<QImage, QImage>>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, key] {
        watcher->deleteLater();
        m_tintJobRunning = false;
        // Kept even when the size has moved on: its memory serves the next.
        std::tie(m_tint, m_sharpGlows) = watcher->result();
        m_tintKey = key;
        if (!tintReady())
            m_settle->start();
    });
    m_tintJob = runInBackground([image = std::exchange(m_tint, QImage()), key, glows = m_glows,
                                 sharpGlows = sharpGlows() ? m_sharpGlows : std::pair<QImage, QImage>()]() mutable {
        if (sharpGlows.first.isNull())
            sharpGlows = {sharpened(glows.first, firstGlow, key.ratio), sharpened(glows.second, secondGlow, key.ratio)};
        return std::pair{composeTint(std::move(image), key.size, key.ratio, key.window, sharpGlows), sharpGlows};
    });
    watcher->setFuture(m_tintJob);
}

namespace {

// A raster image a painter draws into at a picture's own whole-pixel scale
// and at a whole-pixel offset, at full opacity: there the picture's rows can
// be copied straight, with none of the painter's work per blit.
struct RowTarget {
    QImage *image = nullptr;
    QPoint offset;
    int scale = 1;
};

RowTarget rowTarget(QPainter &p, const QImage &picture)
{
    QPaintEngine *engine = p.paintEngine();
    QPaintDevice *device = engine && engine->type() == QPaintEngine::Raster ? engine->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image || p.opacity() < 1)
        return {};
    auto *target = static_cast<QImage *>(device);
    const bool formatsAgree = target->format() == QImage::Format_ARGB32_Premultiplied
        || (target->format() == QImage::Format_RGB32 && picture.format() == QImage::Format_RGB32);
    const QTransform t = p.deviceTransform();
    const qreal ratio = picture.devicePixelRatio();
    const auto whole = [](qreal v) { return std::abs(v - std::round(v)) < 1e-6; };
    if (!formatsAgree || t.type() > QTransform::TxScale || !qFuzzyCompare(t.m11(), ratio)
        || !qFuzzyCompare(t.m22(), ratio) || !whole(t.dx()) || !whole(t.dy()) || !whole(ratio))
        return {};
    return {target, QPoint(qRound(t.dx()), qRound(t.dy())), qRound(ratio)};
}

// Copies the rows of `picture` under `r` (in the backdrop's points), the
// picture's top-left lying at `at` (in points), into the target.
void copyRows(const RowTarget &target, const QImage &picture, QPoint at, const QRect &r)
{
    const int scale = target.scale;
    const QRect from = QRect((r.topLeft() - at) * scale, r.size() * scale) & picture.rect();
    const QRect to = from.translated(at * scale + target.offset) & target.image->rect();
    if (to.isEmpty())
        return;
    const QPoint source = to.topLeft() - at * scale - target.offset;
    for (int y = 0; y < to.height(); ++y)
        std::memcpy(target.image->scanLine(to.top() + y) + to.left() * 4,
                    picture.constScanLine(source.y() + y) + source.x() * 4, size_t(to.width()) * 4);
}

// The tint under a glow, as paintTint draws it there: the window's colour,
// the glow blended over it.
QImage cornerTint(QColor window, const QImage &glow)
{
    QImage image(glow.size(), window.alpha() == 255 ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(glow.devicePixelRatio());
    QPainter p(&image);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(QRectF(QPointF(), glow.deviceIndependentSize()), window);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QPointF(0, 0), glow);
    return image;
}

// The pixel a card's fill leaves inside it, over nothing, as style::roundedRect draws it.
QImage insidePixel(QColor fill)
{
    constexpr int side = 64;
    QImage probe(side, side, QImage::Format_ARGB32_Premultiplied);
    probe.fill(Qt::transparent);
    {
        QPainter p(&probe);
        style::roundedRect(p, QRectF(0, 0, side, side), Card::radius, fill);
    }
    return probe.copy(side / 2, side / 2, 1, 1);
}

// Whether `widget` draws straight over the backdrop: neither it nor a
// parent below `root` draws through a graphics effect, and no parent fills
// its background between them.
bool straightOver(const QWidget *widget, const QWidget *root)
{
    for (const QWidget *w = widget; w && w != root; w = w->parentWidget())
        if ((w->graphicsEffect() && w->graphicsEffect()->isEnabled()) || (w != widget && w->autoFillBackground()))
            return false;
    return true;
}

} // namespace

void BackdropGradient::buildInsideTint(const InsideKey &key)
{
    if (m_insideJobRunning || !tintReady() || m_tint.isNull())
        return;
    // The picture for other colours or another size is of no more use.
    m_insideTint = QImage();
    m_insideKey.reset();
    m_insideJobRunning = true;
    auto *watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, key] {
        watcher->deleteLater();
        m_insideJobRunning = false;
        m_insideTint = watcher->result();
        m_insideKey = key;
    });
    // The shade and the fill go down as a frame puts them down: the shade
    // as a filled rectangle, the fill as its one pixel stretched.
    m_insideJob = runInBackground([tint = m_tint, key, pixel = insidePixel(key.fill)] {
        const qreal ratio = key.tint.ratio;
        QImage image = tint.copy(QRect(QPoint(), key.tint.size * ratio));
        image.setDevicePixelRatio(ratio);
        QPainter p(&image);
        const QRectF all(QPointF(), QSizeF(image.size()) / ratio);
        p.fillRect(all, key.shade);
        p.drawImage(all, pixel, QRectF(0, 0, 1, 1));
        return image;
    });
    watcher->setFuture(m_insideJob);
}

QList<std::pair<const Card *, QRect>> BackdropGradient::laidInsides(const QPainter &p, const QRegion &area,
                                                                     const QList<ShownCard> &cards)
{
    QList<std::pair<const Card *, QRect>> laid;
    const qreal ratio = devicePixelRatioF();
    if (!tintReady() || m_tint.isNull() || p.opacity() < 1 || ratio != std::round(ratio)
        || p.deviceTransform().type() > QTransform::TxScale)
        return laid;
    const QWidget *root = parentWidget() ? parentWidget() : this;
    const QRect bounds = area.boundingRect() & rect();
    for (const ShownCard &card : cards) {
        if (card.opacity != 1 || !straightOver(card.card, root))
            continue;
        const auto plain = card.card->plainInside(ratio);
        if (!plain)
            continue;
        const QRect inside = plain->rect.translated(card.at.topLeft()) & bounds;
        // Only where no other card or its shadow lies.
        const bool alone = !inside.isEmpty() && std::none_of(cards.begin(), cards.end(), [&](const ShownCard &other) {
            return other.card != card.card && Card::shadowBoundsOf(other.at).intersects(inside);
        });
        if (!alone)
            continue;
        const InsideKey key{*m_tintKey, plain->shade, plain->fill};
        if (m_insideKey != key) {
            buildInsideTint(key);
            continue;
        }
        laid.append({card.card, inside});
    }
    return laid;
}

bool BackdropGradient::copyTint(QPainter &p, const QRegion &area) const
{
    const RowTarget target = rowTarget(p, m_tint);
    if (!target.image)
        return false;
    const QRect tint(QPoint(), m_tintKey->size);
    for (const QRect &r : area)
        copyRows(target, m_tint, QPoint(), r & tint);
    return true;
}

bool BackdropGradient::cornersReady() const
{
    return sharpGlows() && m_corners.ratio == devicePixelRatioF() && m_corners.window == palette().color(QPalette::Window);
}

void BackdropGradient::buildCorners()
{
    if (m_cornerJobRunning || cornersReady() || !sharpGlows())
        return;
    m_cornerJobRunning = true;
    auto *watcher = new QFutureWatcher<Corners>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        m_cornerJobRunning = false;
        m_corners = watcher->result();
    });
    m_cornerJob = runInBackground([glows = m_sharpGlows, window = palette().color(QPalette::Window),
                                   ratio = devicePixelRatioF()] {
        return Corners{cornerTint(window, glows.first), cornerTint(window, glows.second), ratio, window};
    });
    watcher->setFuture(m_cornerJob);
}

bool BackdropGradient::paintFromCorners(QPainter &p, const QRect &r) const
{
    const RowTarget target = cornersReady() ? rowTarget(p, m_corners.first) : RowTarget();
    if (!target.image)
        return false;
    const QRect first(0, 0, qRound(firstGlow), qRound(firstGlow));
    const QRect second(width() - qRound(secondGlow), height() - qRound(secondGlow), qRound(secondGlow),
                       qRound(secondGlow));
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect &plain : QRegion(r) - first - second)
        p.fillRect(plain, m_corners.window);
    p.restore();
    for (const QRect &under : (QRegion(r) & first) - second)
        copyRows(target, m_corners.first, first.topLeft(), under);
    for (const QRect &under : (QRegion(r) & second) - first)
        copyRows(target, m_corners.second, second.topLeft(), under);
    // Where both glows reach, the second is blended over the first's tint.
    const QRect both = r & first & second;
    if (!both.isEmpty()) {
        copyRows(target, m_corners.first, first.topLeft(), both);
        p.save();
        p.setClipRect(both);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(second.topLeft(), m_sharpGlows.second);
        p.restore();
    }
    return true;
}

void BackdropGradient::paintArea(QPainter &p, const QRegion &area)
{
    // A fading card's veil draws the backdrop at an opacity, which only the
    // picture gives in one step. Otherwise, until the picture for this size
    // is built (the first frames, and every frame while the window's size
    // changes) the tint is drawn directly from the glows, which do not
    // depend on the size; the picture is built off this thread once the
    // size holds.
    if (p.opacity() < 1)
        ensureTint();
    const bool ready = tintReady();
    if (!ready) {
        ensureGlows();
        m_settle->start();
        buildCorners();
        // Composed for a size the backdrop has left: its memory goes back
        // while the size changes.
        if (m_insideKey) {
            m_insideTint = QImage();
            m_insideKey.reset();
        }
    }
    const qreal ratio = devicePixelRatioF();
    // The cards' shadows fall on the backdrop.
    const QWidget *root = parentWidget() ? parentWidget() : this;
    const QWidget *top = window();
    const QPoint origin = mapTo(top, QPoint());
    QList<ShownCard> cards;
    for (const Card *card : std::as_const(allCards())) {
        if (!root->isAncestorOf(card) || card->window() != top || !card->isVisibleTo(root) || card->opacity() <= 0)
            continue;
        const QRect at(card->mapTo(top, QPoint()) - origin, card->size());
        if (area.boundingRect().intersects(card->shadowBounds().translated(at.topLeft())))
            cards.append({card, at, shownOpacity(card, root)});
    }
    // The plain insides of cards at rest are laid whole, tint, shadow and
    // fill at once; the rest as it comes.
    const auto insides = laidInsides(p, area, cards);
    QRegion rest = area;
    for (const auto &[card, inside] : insides)
        rest -= inside;

    // A rectangle of the region at a time: under a clip of one rectangle the
    // raster engine blits and scales directly; under a region of several it
    // blends span by span, handing large areas to its thread pool and
    // waiting on it. Where the painter allows, the tint's rows are copied
    // straight, with none of the painter's work per blit.
    const bool copied = ready && copyTint(p, rest);
    const QColor window = palette().color(QPalette::Window);
    for (const QRect &r : rest) {
        p.setClipRect(r);
        if (!ready) {
            if (!paintFromCorners(p, r))
                paintTint(p, r, size(), window, glows());
        } else if (!copied) {
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(r, m_tint, QRectF(r.topLeft() * ratio, r.size() * ratio));
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
        for (const ShownCard &card : std::as_const(cards))
            if (r.intersects(Card::shadowBoundsOf(card.at)))
                Card::paintShadow(p, card.at, card.opacity);
    }
    if (insides.isEmpty())
        return;
    const RowTarget target = rowTarget(p, m_insideTint);
    const QPaintDevice *device = p.paintEngine() ? p.paintEngine()->paintDevice() : nullptr;
    for (const auto &[card, inside] : insides) {
        const QRegion part = area & inside;
        for (const QRect &r : part) {
            if (target.image) {
                copyRows(target, m_insideTint, QPoint(), r);
                continue;
            }
            p.setClipRect(r);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(r, m_insideTint, QRectF(r.topLeft() * ratio, r.size() * ratio));
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
        // The card leaves its fill out there.
        m_laid.insert(card, {device, p.deviceTransform().map(part)});
    }
}

} // namespace kv
