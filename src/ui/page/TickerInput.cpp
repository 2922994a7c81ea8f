#include "ui/page/TickerInput.h"

#include "model/Format.h"
#include "model/Palette.h"
#include "ui/common/AppNotifier.h"
#include "ui/common/ShortcutText.h"
#include "ui/page/PageStyle.h"

#include <QEvent>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {

namespace {

constexpr int fieldMaxWidth = 560;
constexpr int listWidth = 560;
constexpr int listOffset = 44;
constexpr int rowHeight = 30;

// The rounded frame around the field; its outline shows the focus.
class FieldFrame : public QWidget {
public:
    FieldFrame(QLineEdit *&field, QWidget *parent) : QWidget(parent), m_field(field) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const bool focused = m_field && m_field->hasFocus();
        style::roundedRect(p, rect(), 10, style::windowBackground(this, 0.9),
                           focused ? style::withAlpha(Palette::brand(), 0.55) : style::primary(this, 0.1),
                           focused ? 1.5 : 1.0);
        // The add-and-search mark.
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(style::secondary(this), 1.6, Qt::SolidLine, Qt::RoundCap));
        const QPointF c(12 + 6.5, height() / 2.0 - 1.5);
        p.drawEllipse(c, 5.5, 5.5);
        p.drawLine(c + QPointF(4, 4), c + QPointF(8, 8));
        p.drawLine(c + QPointF(-2.5, 0), c + QPointF(2.5, 0));
        p.drawLine(c + QPointF(0, -2.5), c + QPointF(0, 2.5));
    }

private:
    QLineEdit *&m_field;
};

// The shortcut hint beside the field.
class KeyHint : public QLabel {
public:
    explicit KeyHint(QWidget *parent) : QLabel(parent)
    {
        setObjectName(QStringLiteral("shortcutHint"));
        setTextFormat(Qt::PlainText);
        setText(shortcutText(QKeySequence(Qt::CTRL | Qt::Key_K)));
        setFont(style::font(10, QFont::DemiBold));
        setContentsMargins(5, 2, 5, 2);
        style::followTextColour(this, style::tertiary);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        style::roundedRect(p, rect(), 4, Qt::NoBrush, style::tertiary(this), 1.0);
        p.end();
        QLabel::paintEvent(event);
    }
};

} // namespace

// The suggestions, drawn over whatever lies below the field. A plain child
// of the window, so the field keeps the keyboard focus.
class SuggestionList : public QWidget {
public:
    SuggestionList(TickerInput &input, QWidget *parent) : QWidget(parent), m_input(input)
    {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setMouseTracking(true);
        setAutoFillBackground(false);
    }

    void setEntries(QList<TickerInfo> entries, QString benchmark, QStringList tickers)
    {
        m_entries = std::move(entries);
        m_benchmark = std::move(benchmark);
        m_tickers = std::move(tickers);
        resize(listWidth + 2 * shadow, int(m_entries.size()) * rowHeight + 8 + 2 * shadow);
        update();
    }
    const QList<TickerInfo> &entries() const { return m_entries; }
    static constexpr int shadow = 12;

    QString badge(const QString &symbol) const
    {
        if (symbol == m_benchmark)
            return QStringLiteral("Benchmark");
        if (m_tickers.contains(symbol))
            return QStringLiteral("Already in list");
        return {};
    }

protected:
    int rowAt(QPoint pos) const
    {
        const int y = pos.y() - shadow - 4;
        if (pos.x() < shadow || pos.x() >= shadow + listWidth || y < 0)
            return -1;
        const int row = y / rowHeight;
        return row < m_entries.size() ? row : -1;
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        const int row = rowAt(event->position().toPoint());
        if (row >= 0 && row != m_hoverRow) {
            m_hoverRow = row;
            m_input.setHighlight(row); // the pointer entering a row highlights it
        }
        if (row < 0)
            m_hoverRow = -1;
    }
    void leaveEvent(QEvent *) override { m_hoverRow = -1; }
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        const int row = rowAt(event->position().toPoint());
        if (event->button() == Qt::LeftButton && row >= 0)
            m_input.pick(m_entries.at(row));
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(shadow, shadow, listWidth, height() - 2 * shadow);
        // Soft shadow, 8 down.
        for (int i = 0; i < shadow; ++i) {
            const qreal grow = shadow - i;
            style::roundedRect(p, box.translated(0, 6).adjusted(-grow / 2, -grow / 2, grow / 2, grow / 2), 10 + grow / 2,
                               QColor(0, 0, 0, int(46.0 / shadow * (i + 1) / shadow * 2)));
        }
        style::roundedRect(p, box, 10, palette().color(QPalette::Base), style::primary(this, 0.08));
        for (int i = 0; i < m_entries.size(); ++i)
            paintRow(p, QRectF(box.left(), box.top() + 4 + i * rowHeight, box.width(), rowHeight), m_entries.at(i), i);
    }

    void paintRow(QPainter &p, const QRectF &rect, const TickerInfo &info, int index)
    {
        if (index == m_input.highlight())
            p.fillRect(rect, style::withAlpha(Palette::brand(), 0.14));
        const QString badgeText = badge(info.symbol);
        const bool badged = !badgeText.isEmpty();
        QRectF content = rect.adjusted(12, 0, -12, 0);
        p.setFont(style::monospaced(13, QFont::DemiBold));
        p.setPen(badged ? style::secondary(this) : style::primary(this));
        p.drawText(QRectF(content.left(), content.top(), 70, content.height()), Qt::AlignVCenter | Qt::AlignLeft,
                   info.symbol);
        qreal right = content.right();
        if (info.isEtf) {
            p.setFont(style::font(10, QFont::Bold));
            p.setPen(Palette::brand());
            const qreal w = p.fontMetrics().horizontalAdvance(QStringLiteral("ETF"));
            p.drawText(QRectF(right - w, content.top(), w, content.height()), Qt::AlignVCenter, QStringLiteral("ETF"));
            right -= w + 10;
        }
        QString trailing;
        if (badged) {
            p.setFont(style::font(11, QFont::DemiBold));
            p.setPen(Palette::brand());
            trailing = (badgeText == QLatin1String("Benchmark") ? QStringLiteral("⚑ ") : QStringLiteral("✓ ")) + badgeText;
        } else if (const auto cap = Format::marketCap(info.marketCap)) {
            p.setFont(style::monoDigits(11));
            p.setPen(style::tertiary(this));
            trailing = *cap;
        }
        if (!trailing.isEmpty()) {
            const qreal w = p.fontMetrics().horizontalAdvance(trailing);
            p.drawText(QRectF(right - w, content.top(), w, content.height()), Qt::AlignVCenter, trailing);
            right -= w + 10;
        }
        p.setFont(style::font(13));
        p.setPen(badged ? style::tertiary(this) : style::secondary(this));
        const QRectF nameRect(content.left() + 80, content.top(), qMax(0.0, right - content.left() - 80), content.height());
        p.drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft,
                   p.fontMetrics().elidedText(info.name, Qt::ElideRight, int(nameRect.width())));
    }

private:
    friend class TickerInput;
    TickerInput &m_input;
    QList<TickerInfo> m_entries;
    QString m_benchmark;
    QStringList m_tickers;
    int m_hoverRow = -1;
};

TickerInput::TickerInput(Store &store, std::optional<QString> prefill, QWidget *parent)
    : QWidget(parent), m_store(store), m_prefill(std::move(prefill))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    m_row = new QWidget(this);
    auto *row = new QHBoxLayout(m_row);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    m_frame = new FieldFrame(m_field, m_row);
    m_frame->setMaximumWidth(fieldMaxWidth);
    m_frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *fieldRow = new QHBoxLayout(m_frame);
    // Room on the left for the search mark (13 wide, 8 apart).
    fieldRow->setContentsMargins(12 + 13 + 8, 9, 12, 9);
    fieldRow->setSpacing(8);
    m_field = new QLineEdit(m_frame);
    m_field->setFrame(false);
    m_field->setFont(style::font(14));
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette fp = m_field->palette();
    fp.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(fp);
    m_field->installEventFilter(this);
    fieldRow->addWidget(m_field, 1);
    fieldRow->addWidget(new KeyHint(m_frame));
    row->addWidget(m_frame, 1);

    m_counter = style::plainLabel({}, style::monoDigits(11), m_row);
    m_counter->setToolTip(tr("Tickers in this list / the most a list can hold"));
    row->addWidget(m_counter);
    column->addWidget(m_row);

    m_noticeLabel = style::plainLabel({}, style::font(11), this);
    style::setTextColour(m_noticeLabel, Palette::negative());
    m_noticeLabel->hide();
    column->addWidget(m_noticeLabel);

    connect(m_field, &QLineEdit::textChanged, this, [this] {
        m_highlight = 0;
        updateSuggestions();
    });
    connect(m_field, &QLineEdit::returnPressed, this, &TickerInput::submit);
    connect(&m_store, &Store::selectionChanged, this, [this] {
        m_field->clear();
        setNotice(std::nullopt);
        updateCounter();
    });
    connect(&m_store, &Store::listsChanged, this, &TickerInput::updateCounter);
    connect(&m_store, &Store::universeChanged, this, [this] {
        m_field->setPlaceholderText(placeholder());
        updateSuggestions();
    });
    // The add-tickers command (Ctrl+K), whoever posts it.
    connect(&AppNotifier::shared(), &AppNotifier::focusTickerField, this, &TickerInput::focusField);
    m_field->setPlaceholderText(placeholder());
    updateCounter();
}

TickerInput::~TickerInput()
{
    delete m_list.data();
}

std::optional<QString> TickerInput::queryFromEnvironment()
{
    if (!qEnvironmentVariableIsSet("KESTRELVIEW_TICKER_QUERY"))
        return std::nullopt;
    return qEnvironmentVariable("KESTRELVIEW_TICKER_QUERY");
}

void TickerInput::setEditable(bool editable)
{
    m_editable = editable;
    m_row->setVisible(editable);
    updateSuggestions();
}

QString TickerInput::query() const { return m_field->text(); }
void TickerInput::setQuery(const QString &query) { m_field->setText(query); }

QString TickerInput::placeholder() const
{
    const QString tail = QStringLiteral(" — type or paste NVDA AVGO SMH…");
    if (m_store.universe().isEmpty())
        return QStringLiteral("Add tickers") + tail;
    return QStringLiteral("Search ") + QLocale().toString(qlonglong(m_store.universe().size())) +
           QStringLiteral(" stocks & ETFs") + tail;
}

std::optional<ComparisonList> TickerInput::list() const
{
    if (!m_store.selection())
        return std::nullopt;
    return m_store.list(*m_store.selection());
}

QString TickerInput::counterText() const
{
    const auto shown = list();
    return QStringLiteral("%1/%2").arg(shown ? shown->tickers.size() : 0).arg(Store::maxTickers);
}

void TickerInput::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        updateCounter();
}

void TickerInput::updateCounter()
{
    const auto shown = list();
    m_counter->setText(counterText());
    style::setTextColour(m_counter, shown && shown->tickers.size() >= Store::maxTickers ? Palette::negative()
                                                                                           : style::secondary(this));
    if (m_list)
        updateSuggestions();
}

QStringList TickerInput::tokens(const QString &query)
{
    QStringList out;
    QString current;
    for (const QChar c : query) {
        if (c == u' ' || c == u',') {
            if (!current.isEmpty())
                out.append(std::exchange(current, {}));
        } else {
            current.append(c);
        }
    }
    if (!current.isEmpty())
        out.append(current);
    return out;
}

QList<TickerInfo> TickerInput::suggestions() const
{
    const QStringList all = tokens(query());
    return m_store.suggestions(all.isEmpty() ? QString() : all.last(), {}, suggestionLimit);
}

bool TickerInput::suggestionsShown() const { return m_list && m_list->isVisible(); }
QWidget *TickerInput::suggestionList() const { return m_list.data(); }

void TickerInput::setHighlight(int index)
{
    m_highlight = index;
    if (m_list)
        m_list->update();
}

void TickerInput::setNotice(std::optional<QString> notice)
{
    m_notice = std::move(notice);
    m_noticeLabel->setText(m_notice.value_or(QString()));
    m_noticeLabel->setVisible(m_notice.has_value());
}

void TickerInput::submit()
{
    const QStringList all = tokens(query());
    if (all.isEmpty())
        return;
    const QString last = all.last().toUpper();
    if (!m_store.universe().isEmpty() && m_store.universe().contains(last)) {
        apply(m_store.addTickers(all));
        m_field->clear();
        return;
    }
    const QList<TickerInfo> found = suggestions();
    if (m_highlight >= 0 && m_highlight < found.size()) {
        pick(found.at(m_highlight));
        return;
    }
    apply(m_store.addTickers(all));
    m_field->clear();
}

void TickerInput::pick(const TickerInfo &info)
{
    const QString &symbol = info.symbol;
    const auto shown = list();
    std::optional<QString> refusal;
    if (shown && symbol == shown->benchmark)
        refusal = symbol + QStringLiteral(" is this list's benchmark");
    else if (shown && shown->tickers.contains(symbol))
        refusal = symbol + QStringLiteral(" is already in this list");
    if (!refusal) {
        add(symbol, true);
        return;
    }
    setNotice(refusal);
    focusField();
}

void TickerInput::add(const QString &symbol, bool replacingLastToken)
{
    QStringList all = tokens(query());
    if (replacingLastToken && !all.isEmpty())
        all.removeLast();
    all.append(symbol);
    apply(m_store.addTickers(all));
    m_field->clear();
    focusField();
}

void TickerInput::apply(const Store::AddResult &result)
{
    QStringList parts;
    if (!result.unknown.isEmpty())
        parts.append(QStringLiteral("Not found: ") + result.unknown.join(QStringLiteral(", ")));
    if (result.overLimit > 0)
        parts.append(QString::number(result.overLimit) + QStringLiteral(" skipped — lists hold up to 200 tickers"));
    setNotice(parts.isEmpty() ? std::nullopt : std::optional(parts.join(QStringLiteral(" · "))));
}

void TickerInput::focusField()
{
    if (!m_editable)
        return;
    m_field->setFocus(Qt::ShortcutFocusReason);
}

bool TickerInput::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_field) {
        // An ancestor moved (the page scrolled): the list follows the field.
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
            placeSuggestions();
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        m_frame->update();
        updateSuggestions();
        break;
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) {
            if (query().isEmpty())
                return false;
            m_field->clear();
            return true;
        }
        if (key->key() != Qt::Key_Up && key->key() != Qt::Key_Down)
            break;
        const auto held = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        const qsizetype count = suggestions().size();
        if (count == 0 || held)
            return false;
        const int next = m_highlight + (key->key() == Qt::Key_Down ? 1 : -1);
        setHighlight(std::clamp(next, 0, int(count) - 1));
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TickerInput::updateSuggestions()
{
    const bool show = m_editable && isVisible() && m_field->hasFocus();
    const QList<TickerInfo> found = show ? suggestions() : QList<TickerInfo>{};
    if (found.isEmpty()) {
        if (m_list)
            m_list->hide();
        return;
    }
    QWidget *host = window();
    if (!m_list || m_list->parentWidget() != host) {
        delete m_list.data();
        m_list = new SuggestionList(*this, host);
        for (QWidget *w = parentWidget(); w && w != host; w = w->parentWidget())
            w->installEventFilter(this);
    }
    const auto shown = list();
    m_list->setEntries(found, shown ? shown->benchmark : QString(), shown ? shown->tickers : QStringList{});
    placeSuggestions();
    m_list->show();
    m_list->raise();
}

void TickerInput::placeSuggestions()
{
    if (!m_list)
        return;
    const QPoint topLeft = m_frame->mapTo(m_list->parentWidget(), QPoint(0, listOffset));
    m_list->move(topLeft - QPoint(SuggestionList::shadow, SuggestionList::shadow));
}

void TickerInput::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_prefillStarted || !m_prefill)
        return;
    m_prefillStarted = true;
    QTimer::singleShot(1500, this, [this] {
        focusField();
        setQuery(*m_prefill);
    });
}

void TickerInput::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_list)
        m_list->hide();
}

void TickerInput::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    placeSuggestions();
}

void TickerInput::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeSuggestions();
}

} // namespace kv
