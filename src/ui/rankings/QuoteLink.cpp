/*
 * Builds the addresses of a ticker's pages on two quote sites and a research site, and provides
 * the button that opens one of them. Every address passes through address(), which rejects a path
 * holding dot segments and any result that does not parse strictly with a scheme and a host; a
 * rejected address is none. Ticker and exchange text is percent-encoded as single path segments or
 * as a query value. The button keeps the ticker and exchange that setTicker gives it and builds
 * the address on each click; enter and leave events set the hover flag that paintEvent colours by.
 */
#include "ui/rankings/QuoteLink.h"

#include "model/Contrast.h"
#include "model/Palette.h"
#include "ui/common/ContinuousRect.h"
#include "ui/common/PageStyle.h"
#include "ui/common/PaintedAccessible.h"
#include "ui/rankings/RankingsStyle.h"

#include <QDesktopServices>
#include <QPainter>

namespace kv {

namespace quotelink {

namespace {

// One path segment: everything but letters, digits and "-._~" is
// percent-encoded.
QByteArray segment(const QString &text) { return QUrl::toPercentEncoding(text); }

// Whether a path holds a "." or ".." segment, which would climb the path
// however it is encoded (an address reads %2E as ".").
bool climbs(const QByteArray &path)
{
    // The path is split at ':' as well as '/', because the exchange form puts the ticker and the
    // exchange in one segment joined by ':'. toPercentEncoding leaves '.' as it is, so a ticker of
    // "." or ".." reaches this check unchanged.
    for (const QByteArray &piece : path.split('/'))
        for (const QByteArray &part : piece.split(':'))
            if (part == "." || part == "..")
                return true;
    return false;
}

std::optional<QUrl> address(const QString &origin, const QByteArray &rest)
{
    // Only the part before '?' is checked, so a search query value may contain dots.
    const qsizetype query = rest.indexOf('?');
    if (climbs(query < 0 ? rest : rest.left(query)))
        return std::nullopt;
    // The origin and the encoded rest are joined as bytes. In StrictMode, malformed input leaves
    // the QUrl invalid, and the next check turns that into none.
    const QUrl url = QUrl::fromEncoded(origin.toUtf8() + rest, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

} // namespace

const Origins &origins()
{
    // A function-local static, built once on the first call, holding the struct's default origins.
    static const Origins configured;
    return configured;
}

QString title(QuoteLink link) { return link == QuoteLink::yahoo ? QStringLiteral("Yahoo") : QStringLiteral("Google"); }

QString siteName(QuoteLink link)
{
    return link == QuoteLink::yahoo ? QStringLiteral("Yahoo Finance") : QStringLiteral("Google Finance");
}

std::optional<QUrl> url(QuoteLink link, const QString &ticker, const std::optional<QString> &exchange,
                        const Origins &at)
{
    if (link == QuoteLink::yahoo)
        return address(at.yahoo, "/quote/" + segment(QString(ticker).replace(u'.', u'-')));
    // With an exchange, the path is the ticker with dashes turned to dots, then ':' and the
    // exchange: "BRK-B" on NYSE becomes "/finance/quote/BRK.B:NYSE".
    if (exchange)
        return address(at.google,
                       "/finance/quote/" + segment(QString(ticker).replace(u'-', u'.')) + ':' + segment(*exchange));
    // Without an exchange, the address is a search for the ticker followed by " stock"; the space
    // is encoded as %20.
    return address(at.google, "/search?q=" + QUrl::toPercentEncoding(ticker + QStringLiteral(" stock")));
}

std::optional<QUrl> researchUrl(const QString &ticker, const Origins &at)
{
    return address(at.research, "/research/" + segment(ticker.toLower()));
}

void open(const std::optional<QUrl> &address)
{
    if (address)
        QDesktopServices::openUrl(*address);
}

} // namespace quotelink

QuoteLinkButton::QuoteLinkButton(QuoteLink link, QWidget *parent) : QAbstractButton(parent), m_link(link)
{
    // The button never takes keyboard focus, so Tab passes over it.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setFont(rankingsstyle::linkFont());
    // The lambda reads m_ticker and m_exchange when the click happens, so a later setTicker
    // changes where the next click goes.
    connect(this, &QAbstractButton::clicked, this,
            [this] { quotelink::open(quotelink::url(m_link, m_ticker, m_exchange)); });
}

void QuoteLinkButton::setTicker(const QString &ticker, const std::optional<QString> &exchange)
{
    m_ticker = ticker;
    m_exchange = exchange;
    // The tooltip and the accessible name give the full site name, because the painted box shows
    // only the short title.
    const QString what = QStringLiteral("Open ") + ticker + QStringLiteral(" on ") + quotelink::siteName(m_link);
    a11y::setRichToolTip(this, rankingsstyle::tooltip(what));
    // Its box shows only the site's short title.
    setAccessibleName(what);
}

void QuoteLinkButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    const QPainterPath shape = continuousRoundedRect(box, 4);
    const QColor window = palette().color(QPalette::Window);
    const QColor tint = style::withAlpha(Palette::brand(), m_hovering ? 0.14 : 0.04);
    // The window colour goes down first so the translucent tint has an opaque base.
    // Contrast::over(tint, window) then gives that composed colour, and the text colour is chosen
    // to read against it.
    p.fillPath(shape, window);
    p.fillPath(shape, tint);
    p.setPen(QPen(m_hovering ? style::withAlpha(Palette::brand(), 0.5) : style::primary(this, 0.2), 1));
    // The border is inset half a pixel so the 1-pixel pen falls on whole pixels. Its radius
    // shrinks by the same half pixel to follow the fill.
    p.drawPath(continuousRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 3.5));
    p.setPen(Contrast::readable(m_hovering ? Palette::brand() : style::secondary(this), Contrast::over(tint, window)));
    p.setFont(font());
    p.drawText(box, Qt::AlignCenter, quotelink::title(m_link));
}

void QuoteLinkButton::enterEvent(QEnterEvent *event)
{
    // Hover only flips the flag and schedules a repaint; the colours are chosen in paintEvent.
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void QuoteLinkButton::leaveEvent(QEvent *event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace kv
