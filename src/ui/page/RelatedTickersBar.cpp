#include "ui/page/RelatedTickersBar.h"
#include "model/KeptWidths.h"

#include "model/Palette.h"
#include "model/RelatedCache.h"
#include "model/RelatedStrip.h"
#include "service/APIClient.h"
#include "store/Store.h"
#include "store/Tips.h"
#include "ui/common/FlowLayout.h"
#include "ui/common/Motion.h"
#include "ui/common/PaintedAccessible.h"
#include "ui/common/RelatedStyle.h"
#include "ui/common/TextContrast.h"
#include "ui/page/MorePill.h"
#include "ui/page/RelatedPill.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>
#include <QVariantAnimation>

#include <chrono>
#include <cmath>

namespace kv {

using namespace std::chrono_literals;

namespace {

constexpr int lineHeight = 24;
constexpr auto requestDelay = 250ms;
constexpr auto tipDelay = 700ms;
constexpr double tipSeconds = 12;
constexpr int springMs = 500;

// A spring of response 0.5 s and damping fraction 0.85 released from rest,
// as the share of the way covered after `progress` of its 0.5 s.
qreal spring(qreal progress)
{
    return motion::spring(0.5, 0.85, progress * springMs / 1000.0);
}

// The strip's title: three small stars and the upper-cased label in the
// brand colour, 4 apart.
class StripTitle : public QWidget {
    Q_OBJECT
public:
    StripTitle(const QString &text, QWidget *parent) : QWidget(parent)
    {
        // A drawn caption: read as a label.
        a11y::readAs<QAccessible::StaticText, StripTitle>();
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setObjectName(QStringLiteral("relatedTitle"));
        setText(text);
    }

    void setText(const QString &text)
    {
        if (text.toUpper() == m_text)
            return;
        m_text = text.toUpper();
        setAccessibleName(m_text);
        updateGeometry();
        update();
    }

    QSize sizeHint() const override
    {
        return {int(std::ceil(iconSize + gap + keptAdvance(titleFont(), m_text))), lineHeight};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QColor brand = Palette::brand();
        relatedstyle::drawSparkles(painter, QRectF(0, (height() - iconSize) / 2, iconSize, iconSize), brand);
        painter.setFont(titleFont());
        painter.setPen(style::readableText(brand, palette()));
        painter.drawText(QRectF(iconSize + gap, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, m_text);
    }

private:
    static constexpr qreal iconSize = 12;
    static constexpr qreal gap = 4;

    QFont titleFont() const { return relatedstyle::sizedFont(this, 10.5, QFont::Bold, false, 0.6); }

    QString m_text;
};

// The collapsed strip: the title, as many pills as fit in the width and a
// pill counting the rest, on one line; the title and the counting pill stay
// even when they do not fit.
class CollapsedLine : public QWidget {
public:
    using QWidget::QWidget;

    StripTitle *title() const { return m_title; }

    void setItems(StripTitle *title, QList<RelatedPill *> pills, MorePill *more)
    {
        m_title = title;
        m_pills = std::move(pills);
        m_more = more;
        arrange();
    }

    QSize sizeHint() const override
    {
        int width = m_title->sizeHint().width();
        for (RelatedPill *pill : m_pills)
            width += int(RelatedStrip::spacing) + pill->sizeHint().width();
        return {width, lineHeight};
    }
    QSize minimumSizeHint() const override { return {0, lineHeight}; }

protected:
    void resizeEvent(QResizeEvent *) override { arrange(); }

private:
    void arrange()
    {
        QList<qreal> widths;
        for (RelatedPill *pill : m_pills)
            widths.append(pill->sizeHint().width());
        const qsizetype k = RelatedStrip::collapsedCount(
            width(), m_title->sizeHint().width(), widths,
            [this](qsizetype hidden) { return m_more->widthFor(RelatedStrip::moreTitle(hidden)); });
        const qsizetype n = m_pills.size();
        if (k < n)
            m_more->setText(RelatedStrip::moreTitle(n - k));
        qreal x = 0;
        const auto place = [&x](QWidget *w) {
            const QSize size = w->sizeHint();
            w->setGeometry(qRound(x), (lineHeight - size.height()) / 2, size.width(), size.height());
            w->show();
            x += size.width() + RelatedStrip::spacing;
        };
        place(m_title);
        for (qsizetype i = 0; i < n; ++i) {
            if (i < k)
                place(m_pills[i]);
            else
                m_pills[i]->hide();
        }
        if (k < n)
            place(m_more);
        else
            m_more->hide();
    }

    StripTitle *m_title = nullptr;
    QList<RelatedPill *> m_pills;
    MorePill *m_more = nullptr;
};

} // namespace

RelatedTickersBar::RelatedTickersBar(Store &store, const ComparisonList &list, QWidget *parent)
    : RelatedTickersBar(store, Tips::shared(), list, parent)
{
}

RelatedTickersBar::RelatedTickersBar(Store &store, Tips &tips, const ComparisonList &list, QWidget *parent)
    : QWidget(parent),
      m_store(store),
      m_tips(tips),
      m_list(list),
      m_loadTimer(new QTimer(this)),
      m_tipTimer(new QTimer(this)),
      m_heightAnimation(new QVariantAnimation(this))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    // QTimer runs on the monotonic clock.
    m_loadTimer->setObjectName(QStringLiteral("relatedLoadDelay"));
    m_loadTimer->setSingleShot(true);
    m_loadTimer->setInterval(requestDelay);
    connect(m_loadTimer, &QTimer::timeout, this, [this] {
        m_requesting = true;
        request(m_loadGeneration, *m_loadKey, m_list.tickers, m_loadCancel);
    });
    m_tipTimer->setObjectName(QStringLiteral("relatedTipDelay"));
    m_tipTimer->setSingleShot(true);
    m_tipTimer->setInterval(tipDelay);
    connect(m_tipTimer, &QTimer::timeout, this, &RelatedTickersBar::offerTip);

    m_heightAnimation->setDuration(springMs);
    QEasingCurve curve;
    curve.setCustomType(spring);
    m_heightAnimation->setEasingCurve(curve);
    connect(m_heightAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_animatedHeight = v.toInt();
        updateGeometry();
    });
    connect(m_heightAnimation, &QVariantAnimation::finished, this, [this] {
        m_animatedHeight.reset();
        updateGeometry();
    });

    connect(&m_store, &Store::universeChanged, this, &RelatedTickersBar::refreshShown);

    hide();  // nothing to show yet
    startLoad();
    refreshShown();
}

RelatedTickersBar::~RelatedTickersBar()
{
    m_loadCancel.cancel();
}

QString RelatedTickersBar::label() const { return RelatedStrip::label(m_response); }

void RelatedTickersBar::setList(const ComparisonList &list)
{
    const bool sameList = list.id == m_list.id;
    const bool edit = !sameList || list.tickers != m_list.tickers;
    m_list = list;
    // Another list keeps the pills on screen until its own reply comes, so
    // the page does not jump; an edit of the same list shows its effect at once.
    m_holdShown = !sameList;
    if (edit) {
        m_edited = sameList;
        if (!sameList) {
            setHovered(std::nullopt);
            if (m_expanded) {
                m_expanded = false;
                m_heightAnimation->stop();
                m_animatedHeight.reset();
                rebuild();
            }
        }
    }
    startLoad();
    if (!m_loadTimer->isActive() && !m_requesting)
        m_holdShown = false;
    refreshShown();
    // A cached reply changes no pill: the bar's visibility still follows.
    updateVisibility();
}

void RelatedTickersBar::setOffered(bool offered)
{
    if (offered == m_offered)
        return;
    m_offered = offered;
    updateVisibility();
}

void RelatedTickersBar::startLoad()
{
    // Asked at every change of the page: the key of 200 tickers is sorted
    // again only when they change.
    if (m_keyTickers != m_list.tickers || m_keyTickers.isEmpty()) {
        m_keyTickers = m_list.tickers;
        m_key = RelatedCache::key(m_list.tickers);
    }
    const QString key = m_key;
    if (m_loadKey == key)
        return;  // same ticker set: reordering or another benchmark loads nothing
    m_loadKey = key;
    m_requesting = false;
    m_loadTimer->stop();
    m_loadCancel.cancel();
    m_loadCancel = Cancellation();
    ++m_loadGeneration;

    const auto &cache = RelatedCache::responses();
    if (const auto it = cache.constFind(key); it != cache.constEnd()) {
        setResponse(*it);
        return;
    }
    m_loadTimer->start();
}

QCoro::Task<void> RelatedTickersBar::request(quint64 generation, QString key, QStringList tickers, Cancellation cancel)
{
    QPointer<RelatedTickersBar> self(this);
    // A client of its own, from the configured origin, like the store's.
    const APIClient api;
    const Result<RelatedResponse> result = co_await api.related(tickers, RelatedStrip::requestLimit, std::move(cancel));
    // Gone or superseded: a newer load owns the state.
    if (!self || self->m_loadGeneration != generation)
        co_return;
    m_requesting = false;
    if (result) {
        if (!result->related.isEmpty())
            RelatedCache::responses().insert(key, *result);
        setResponse(*result);
    } else {
        setResponse(std::nullopt);  // quietly empty
    }
    emit loadFinished();
}

void RelatedTickersBar::setResponse(std::optional<RelatedResponse> response)
{
    m_response = std::move(response);
    m_holdShown = false;
    refreshShown();
}

void RelatedTickersBar::refreshShown()
{
    if (m_holdShown && !m_shown.isEmpty())
        return;
    QList<RelatedTicker> shown = RelatedStrip::shown(m_response, m_list.tickers, m_list.benchmark, m_store.universe());
    const QString title = label();
    if (shown == m_shown && title == m_builtLabel && (m_content || m_shown.isEmpty()))
        return;
    m_shown = std::move(shown);
    m_builtLabel = title;
    rebuild();

    QStringList tickers;
    for (const RelatedTicker &entry : m_shown)
        tickers.append(entry.ticker);
    if (tickers == m_shownTickers)
        return;
    m_shownTickers = tickers;
    // After an edit, a pause in the changes of the pills pulses the tip.
    if (m_edited && !m_shownTickers.isEmpty())
        m_tipTimer->start();
}

void RelatedTickersBar::offerTip()
{
    m_tips.pulse(Tip::relatedTickers);
    if (m_tips.mayOffer(Tip::relatedTickers))
        m_tips.show(Tip::relatedTickers, tipSeconds);
}

void RelatedTickersBar::rebuild()
{
    // A collapsed line already on screen takes the new tickers into its
    // pills: making some thirty widgets anew costs much of a frame.
    if (auto *line = dynamic_cast<CollapsedLine *>(m_content.data()); line && !m_expanded && !m_shown.isEmpty()) {
        line->title()->setText(m_builtLabel);
        for (qsizetype i = 0; i < m_shown.size(); ++i) {
            if (i < m_pills.size())
                m_pills[i]->setItem(m_shown[i]);
            else
                m_pills.append(makePill(m_shown[i], line));
        }
        for (qsizetype i = m_shown.size(); i < m_pills.size(); ++i) {
            m_pills[i]->hide();
            m_pills[i]->deleteLater(); // its click may still be on the stack
        }
        m_pills.resize(m_shown.size());
        line->setItems(line->title(), m_pills, m_more);
        placeContent();
        setHovered(m_hovered);
        updateVisibility();
        return;
    }

    if (m_content) {
        m_content->hide();
        m_content->deleteLater();  // a pill's click may still be on the stack
    }
    m_content = nullptr;
    m_pills.clear();
    m_more = nullptr;

    if (m_shown.isEmpty()) {
        updateVisibility();
        return;
    }

    QWidget *content = m_expanded ? new QWidget(this) : new CollapsedLine(this);
    auto *title = new StripTitle(m_builtLabel, content);
    for (const RelatedTicker &entry : m_shown)
        m_pills.append(makePill(entry, content));
    m_more = m_expanded ? new MorePill(tr("Show fewer"), MorePill::Symbol::chevronUp, content)
                        : new MorePill(RelatedStrip::moreTitle(m_shown.size()), MorePill::Symbol::chevronDown, content);
    connect(m_more, &QAbstractButton::clicked, this, [this] { setExpanded(!m_expanded); });

    if (m_expanded) {
        auto *flow = new FlowLayout(RelatedStrip::spacing, RelatedStrip::spacing, content);
        flow->addWidget(title);
        for (RelatedPill *pill : std::as_const(m_pills))
            flow->addWidget(pill);
        flow->addWidget(m_more);
    } else {
        static_cast<CollapsedLine *>(content)->setItems(title, m_pills, m_more);
    }
    m_content = content;
    placeContent();
    content->show();
    setHovered(m_hovered);
    updateVisibility();
}

RelatedPill *RelatedTickersBar::makePill(const RelatedTicker &entry, QWidget *parent)
{
    auto *pill = new RelatedPill(entry, parent);
    // The pill's own item: a pill is given another ticker when the strip changes.
    connect(pill, &QAbstractButton::clicked, this, [this, pill] { add(pill->item()); });
    connect(pill, &RelatedPill::hoverChanged, this, [this, pill](bool inside) {
        if (inside)
            setHovered(pill->item());
        else if (m_hovered && m_hovered->ticker == pill->item().ticker)
            setHovered(std::nullopt);
    });
    return pill;
}

void RelatedTickersBar::updateVisibility()
{
    // Never a window of its own: shown only inside the page.
    if (m_shown.isEmpty() || !m_offered)
        hide();
    else if (parentWidget())
        show();
    updateGeometry();
}

void RelatedTickersBar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ParentChange)
        updateVisibility();
}

void RelatedTickersBar::setHovered(std::optional<RelatedTicker> entry)
{
    m_hovered = std::move(entry);
    for (RelatedPill *pill : std::as_const(m_pills))
        pill->setHovering(m_hovered && m_hovered->ticker == pill->item().ticker);
}

void RelatedTickersBar::add(const RelatedTicker &entry)
{
    setHovered(std::nullopt);
    // Unknown symbols and a full list are refused by the store without a word.
    m_store.addTickers({entry.ticker});
}

void RelatedTickersBar::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    const int from = height();
    m_expanded = expanded;
    rebuild();
    m_heightAnimation->stop();
    m_animatedHeight.reset();
    const int to = contentHeight(width());
    if (!isVisible() || from == to) {
        updateGeometry();
        return;
    }
    m_heightAnimation->setStartValue(from);
    m_heightAnimation->setEndValue(to);
    m_heightAnimation->start();
}

int RelatedTickersBar::contentHeight(int width) const
{
    if (!m_content)
        return 0;
    if (!m_expanded)
        return lineHeight;
    return m_content->layout()->heightForWidth(width);
}

int RelatedTickersBar::heightForWidth(int width) const
{
    if (m_animatedHeight)
        return *m_animatedHeight;
    return contentHeight(width);
}

QSize RelatedTickersBar::sizeHint() const
{
    if (!m_content)
        return {0, 0};
    // The height is fixed for a width: a parent layout takes this height as
    // the most it may give, so it must be the height at the width we have.
    const int natural = m_content->sizeHint().width();
    return {natural, heightForWidth(width() > 0 ? width() : natural)};
}

QSize RelatedTickersBar::minimumSizeHint() const
{
    return {0, m_content ? std::min(lineHeight, heightForWidth(width())) : 0};
}

void RelatedTickersBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeContent();
    // Expanded, another width may need another number of lines.
    if (m_expanded && event->size().width() != event->oldSize().width())
        updateGeometry();
}

void RelatedTickersBar::placeContent()
{
    // During the spring the content keeps its final height and the bar
    // clips it.
    if (m_content)
        m_content->setGeometry(0, 0, width(), contentHeight(width()));
}

} // namespace kv

#include "RelatedTickersBar.moc"
