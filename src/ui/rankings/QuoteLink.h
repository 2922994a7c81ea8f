#pragma once

#include <QAbstractButton>
#include <QString>
#include <QUrl>

#include <array>
#include <optional>

namespace kv {

// The two outside quote sites a ticker can be opened on.
enum class QuoteLink { yahoo, google };

namespace quotelink {

inline constexpr std::array<QuoteLink, 2> allCases = {QuoteLink::yahoo, QuoteLink::google};

// The configured origins (scheme and host, no trailing slash).
struct Origins {
    QString yahoo = QStringLiteral("https://finance.yahoo.com");
    QString google = QStringLiteral("https://www.google.com");
    QString research = QStringLiteral("https://quillmarch.com");
};
const Origins &origins();

// "Yahoo", "Google": the text of a link box and of its button.
QString title(QuoteLink link);
// "Yahoo Finance", "Google Finance".
QString siteName(QuoteLink link);

// The ticker's page on the site. Outside text only ever fills one path
// segment or one query value, so no ticker or exchange can change where
// the address points; ordinary tickers come out unencoded. None when no
// valid address forms.
std::optional<QUrl> url(QuoteLink link, const QString &ticker, const std::optional<QString> &exchange,
                        const Origins &at = origins());
// The ticker's research page: "/research/" and the ticker in lower case.
std::optional<QUrl> researchUrl(const QString &ticker, const Origins &at = origins());

// Hands an address to the default browser; nothing for none.
void open(const std::optional<QUrl> &address);

} // namespace quotelink

// The small button that opens a ticker's page on one quote site. It fills
// whatever frame it is given.
class QuoteLinkButton : public QAbstractButton {
    Q_OBJECT
public:
    QuoteLinkButton(QuoteLink link, QWidget *parent = nullptr);
    QuoteLink link() const { return m_link; }
    void setTicker(const QString &ticker, const std::optional<QString> &exchange);
    const QString &ticker() const { return m_ticker; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QuoteLink m_link;
    QString m_ticker;
    std::optional<QString> m_exchange;
    bool m_hovering = false;
};

} // namespace kv
