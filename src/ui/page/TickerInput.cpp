#include "ui/page/TickerInput.h"

#include "model/Contrast.h"
#include "model/Format.h"
#include "model/Palette.h"
#include "ui/common/Announcement.h"
#include "ui/common/AppNotifier.h"
#include "ui/common/Easing.h"
#include "ui/common/KeyClaim.h"
#include "ui/common/Motion.h"
#include "ui/common/NamedTimer.h"
#include "ui/common/PageStyle.h"
#include "ui/common/PaintedAccessible.h"
#include "ui/common/TextContrast.h"
#include "ui/common/ShortcutText.h"
#include "ui/common/SymbolIcon.h"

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
#include <QScrollArea>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace kv {

namespace {

constexpr int fieldMaxWidth = 560;
constexpr int listWidth = 560;
constexpr int listOffset = 44;
constexpr int rowHeight = 30;
constexpr int markSide = 15;
// Between the field and the list when it opens above the field.
constexpr int listGapAbove = 6;
// Room kept above or below the field when it is scrolled into view.
constexpr int revealMargin = 16;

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
        // The add-and-search mark, 13 wide, 12 from the left.
        Symbol::paint(p, u"plus.magnifyingglass", QRectF(12, (height() - markSide) / 2.0, markSide, markSide),
                      style::secondary(this));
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
        // The outline keeps the faint grey; only the text is made to read.
        style::roundedRect(p, rect(), 4, Qt::NoBrush, style::primary(this, 0.3), 1.0);
        p.end();
        QLabel::paintEvent(event);
    }
};

} // namespace

// The notice under the field, in the loss colour, fading in and out; one
// line, shortened with an ellipsis when the page is narrow.
class NoticeLine : public QWidget {
public:
    explicit NoticeLine(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("notice"));
        setFont(style::font(11));
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setFixedHeight(QFontMetrics(font()).height());
    }

    QString text() const { return m_text; }
    void setText(const QString &text)
    {
        // One line: a control character from pasted text is never drawn.
        m_text.clear();
        for (const QChar c : text)
            m_text.append(c.category() == QChar::Other_Control || c == QChar::LineSeparator
                                  || c == QChar::ParagraphSeparator
                              ? QChar(u' ')
                              : c);
        setAccessibleName(m_text);
        a11y::setRichToolTip(this, style::plainTooltip(m_text));
        update();
    }
    qreal opacity() const { return m_opacity; }
    void setOpacity(qreal opacity)
    {
        m_opacity = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setOpacity(m_opacity);
        p.setPen(style::readableText(Palette::negative(), palette()));
        p.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft,
                   fontMetrics().elidedText(m_text, Qt::ElideRight, width()));
    }

private:
    QString m_text;
    qreal m_opacity = 0;
};

void installSuggestionsAccessibility();

// The suggestions, drawn over whatever lies below (or above) the field. A
// plain child of the window, so the field keeps the keyboard focus. When the
// page has no room for every row it shows as many as fit and keeps the
// highlighted one among them.
class SuggestionList : public QWidget {
    Q_OBJECT
public:
    SuggestionList(TickerInput &input, QWidget *parent) : QWidget(parent), m_input(input)
    {
        installSuggestionsAccessibility();
        // A click on a row would otherwise hand the focus to the first
        // ancestor that takes it, closing the list under the pointer: the
        // field keeps it. Tab never comes here.
        setFocusPolicy(Qt::ClickFocus);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setMouseTracking(true);
        setAutoFillBackground(false);
    }

    void setEntries(QList<TickerInfo> entries, QString benchmark, QStringList tickers)
    {
        // A row object read before stands for the ticker it held: from the
        // first row that holds another one on, the reader gets new objects.
        int renewFrom = 0;
        while (renewFrom < std::min(entries.size(), m_entries.size())
               && entries.at(renewFrom).symbol == m_entries.at(renewFrom).symbol)
            ++renewFrom;
        m_entries = std::move(entries);
        m_benchmark = std::move(benchmark);
        m_tickers = std::move(tickers);
        m_first = 0;
        a11y::renewItems(this, renewFrom);
        a11y::tellChanges(this);
        // Typing moved the highlight to another row, or to a new object.
        const int highlight = m_input.highlight();
        if (isVisible() && (highlight != m_heardRow || highlight >= renewFrom))
            hearHighlight();
        update();
    }
    // The reader hears the highlighted row as the keyboard's item.
    void hearHighlight()
    {
        m_heardRow = m_input.highlight();
        a11y::announceFocus(this, true);
    }
    const QList<TickerInfo> &entries() const { return m_entries; }
    static constexpr int shadow = 12;
    static int naturalHeight(qsizetype rows) { return int(rows) * rowHeight + 8; }

    // The box's width and how many rows it shows.
    void setBox(int width, int rows)
    {
        m_width = width;
        m_rows = int(std::clamp<qsizetype>(rows, 1, std::max<qsizetype>(1, m_entries.size())));
        resize(m_width + 2 * shadow, naturalHeight(m_rows) + 2 * shadow);
        reveal(m_input.highlight());
    }
    int rowsShown() const { return m_rows; }
    int firstRow() const { return m_first; }
    // Where a row shows; empty while it is scrolled out of the box.
    QRect rowRect(int row) const
    {
        if (row < m_first || row >= m_first + m_rows || row >= m_entries.size())
            return {};
        return QRect(shadow, shadow + 4 + (row - m_first) * rowHeight, m_width, rowHeight);
    }
    // What a row says: its symbol, company and market cap, and what marks it.
    QString rowText(int row) const
    {
        const TickerInfo &info = m_entries.at(row);
        QStringList parts{info.symbol};
        if (!info.name.isEmpty())
            parts.append(info.name);
        if (info.isEtf)
            parts.append(QStringLiteral("ETF"));
        if (const QString marked = badge(info.symbol); !marked.isEmpty())
            parts.append(marked);
        else if (const auto cap = Format::marketCap(info.marketCap))
            parts.append(QStringLiteral("market cap ") + *cap);
        return parts.join(QStringLiteral(", "));
    }
    TickerInput &input() const { return m_input; }
    // Scrolls the rows so that `row` shows.
    void reveal(int row)
    {
        if (row < m_first)
            m_first = row;
        else if (row >= m_first + m_rows)
            m_first = row - m_rows + 1;
        m_first = std::clamp(m_first, 0, std::max(0, int(m_entries.size()) - m_rows));
        update();
    }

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
        if (pos.x() < shadow || pos.x() >= shadow + m_width || y < 0)
            return -1;
        const int row = y / rowHeight;
        return row < m_rows && m_first + row < m_entries.size() ? m_first + row : -1;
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
    // The proxy only while shown: a widget reports its proxy's focus as its
    // own, and a hidden list would tell a screen reader it has the keyboard.
    // Shown, the list is heard with its highlighted row; hidden while the
    // field keeps the keyboard, the field is heard again, not a row gone.
    void showEvent(QShowEvent *) override
    {
        setFocusProxy(m_input.field());
        hearHighlight();
    }
    void hideEvent(QHideEvent *) override
    {
        setFocusProxy(nullptr);
        m_heardRow = -1;
        if (m_input.field()->hasFocus())
            a11y::announceFocus(m_input.field());
    }
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        const int row = rowAt(event->position().toPoint());
        if (event->button() == Qt::LeftButton && row >= 0)
            m_input.pick(m_entries.at(row));
    }
    void wheelEvent(QWheelEvent *event) override
    {
        const int step = event->angleDelta().y() < 0 ? 1 : -1;
        m_first = std::clamp(m_first + step, 0, std::max(0, int(m_entries.size()) - m_rows));
        update();
        event->accept();
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(shadow, shadow, m_width, height() - 2 * shadow);
        // Soft shadow, 8 down.
        for (int i = 0; i < shadow; ++i) {
            const qreal grow = shadow - i;
            style::roundedRect(p, box.translated(0, 6).adjusted(-grow / 2, -grow / 2, grow / 2, grow / 2), 10 + grow / 2,
                               QColor(0, 0, 0, int(46.0 / shadow * (i + 1) / shadow * 2)));
        }
        style::roundedRect(p, box, 10, palette().color(QPalette::Base), style::primary(this, 0.08));
        p.setClipRect(box.adjusted(0, 4, 0, -4));
        const int last = std::min(int(m_entries.size()), m_first + m_rows);
        for (int i = m_first; i < last; ++i)
            paintRow(p, QRectF(box.left(), box.top() + 4 + (i - m_first) * rowHeight, box.width(), rowHeight),
                     m_entries.at(i), i);
    }

    void paintRow(QPainter &p, const QRectF &rect, const TickerInfo &info, int index)
    {
        const bool highlighted = index == m_input.highlight();
        if (highlighted)
            p.fillRect(rect, style::withAlpha(Palette::brand(), 0.14));
        // The list lies on the field colour, a highlighted row on its tint.
        const QColor ground = Contrast::over(style::withAlpha(Palette::brand(), highlighted ? 0.14 : 0),
                                             palette().color(QPalette::Base));
        const QColor brandText = Contrast::readable(Palette::brand(), ground);
        const QColor secondaryText = Contrast::readable(style::secondary(this), ground);
        const QColor tertiaryText = Contrast::readable(style::tertiary(this), ground);
        const QString badgeText = badge(info.symbol);
        const bool badged = !badgeText.isEmpty();
        QRectF content = rect.adjusted(12, 0, -12, 0);
        p.setFont(style::monospaced(13, QFont::DemiBold));
        p.setPen(badged ? secondaryText : style::primary(this));
        p.drawText(QRectF(content.left(), content.top(), 70, content.height()), Qt::AlignVCenter | Qt::AlignLeft,
                   info.symbol);
        qreal right = content.right();
        const auto trailingText = [&](const QString &text) {
            const qreal w = p.fontMetrics().horizontalAdvance(text);
            p.drawText(QRectF(right - w, content.top(), w, content.height()), Qt::AlignVCenter, text);
            right -= w;
        };
        if (info.isEtf) {
            p.setFont(style::font(10, QFont::Bold));
            p.setPen(brandText);
            trailingText(QStringLiteral("ETF"));
            right -= 10;
        }
        if (badged) {
            p.setFont(style::font(11, QFont::DemiBold));
            p.setPen(brandText);
            trailingText(badgeText);
            constexpr qreal side = 12, gap = 4;
            const QString symbol = badgeText == QLatin1String("Benchmark") ? QStringLiteral("flag.fill")
                                                                           : QStringLiteral("checkmark.circle.fill");
            Symbol::paint(p, symbol, QRectF(right - gap - side, rect.center().y() - side / 2, side, side),
                          Palette::brand());
            right -= gap + side + 10;
        } else if (const auto cap = Format::marketCap(info.marketCap)) {
            p.setFont(style::monoDigits(11));
            p.setPen(tertiaryText);
            trailingText(*cap);
            right -= 10;
        }
        p.setFont(style::font(13));
        p.setPen(badged ? tertiaryText : secondaryText);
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
    // The row last announced as the keyboard's, -1 while hidden.
    int m_heardRow = -1;
    int m_width = listWidth;
    int m_rows = 1;
    int m_first = 0;
};

namespace {

// The suggestions read as a list of named items; the highlighted one (what
// Return adds) is selected and, while the field has the keyboard, focused.
class SuggestionListAccessible : public a11y::PaintedViewAccessible {
public:
    explicit SuggestionListAccessible(SuggestionList *list)
        : PaintedViewAccessible(list, QAccessible::List, QStringLiteral("Suggestions"))
    {
    }
    const SuggestionList *list() const { return static_cast<const SuggestionList *>(widget()); }

    int itemCount() const override { return int(list()->entries().size()); }
    QAccessible::Role itemRole(a11y::Item) const override { return QAccessible::ListItem; }
    QString itemText(a11y::Item item, QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? list()->rowText(item.row) : QString();
    }
    QAccessible::State itemState(a11y::Item item) const override
    {
        QAccessible::State s = PaintedViewAccessible::itemState(item);
        s.selectable = true;
        s.selected = list()->input().highlight() == item.row;
        s.focusable = true;
        s.focused = s.selected && list()->input().field()->hasFocus();
        return s;
    }
    // The keyboard stays in the field; the list only stands in for it.
    QAccessible::State state() const override
    {
        QAccessible::State s = PaintedViewAccessible::state();
        s.focused = false;
        return s;
    }
    QRect itemRect(a11y::Item item) const override { return list()->rowRect(item.row); }
    QStringList itemActions(a11y::Item) const override { return {QAccessibleActionInterface::pressAction()}; }
    void doItemAction(a11y::Item item, const QString &) override
    {
        list()->input().pick(list()->entries().at(item.row));
    }
    std::optional<a11y::Item> focusedItem() const override
    {
        const int highlight = list()->input().highlight();
        return highlight >= 0 && highlight < itemCount() ? std::optional(a11y::Item{highlight}) : std::nullopt;
    }
};

} // namespace

void installSuggestionsAccessibility()
{
    a11y::registerViewOnce<SuggestionList, SuggestionListAccessible>("kv::SuggestionList");
}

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
    m_field->setAccessibleName(QStringLiteral("Add tickers"));
    m_field->setFrame(false);
    m_field->setFont(style::font(14));
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette fp = m_field->palette();
    fp.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(fp);
    // The hint of the empty field is small text too: it reads on the frame.
    style::followPlaceholderColour(m_field, style::placeholder);
    m_field->installEventFilter(this);
    claimKeys(
        m_field, [this](const QKeyEvent &key) { return usesKey(key); },
        [this](const QKeyEvent &key) { actOnKey(key); });
    fieldRow->addWidget(m_field, 1);
    fieldRow->addWidget(new KeyHint(m_frame));
    row->addWidget(m_frame, 1);

    m_counter = style::plainLabel({}, style::monoDigits(11), m_row);
    m_counter->setToolTip(tr("Tickers in this list / the most a list can hold"));
    row->addWidget(m_counter);
    column->addWidget(m_row);

    m_noticeLine = new NoticeLine(this);
    m_noticeLine->hide();
    column->addWidget(m_noticeLine);
    m_noticeFade = new QVariantAnimation(this);
    m_noticeFade->setObjectName(QStringLiteral("noticeFade"));
    m_noticeFade->setDuration(motion::defaultMs);
    m_noticeFade->setEasingCurve(easeInOut());
    connect(m_noticeFade, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { m_noticeLine->setOpacity(value.toReal()); });
    connect(m_noticeFade, &QVariantAnimation::finished, this, [this] {
        if (!m_notice)
            m_noticeLine->hide();
    });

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
    connect(&AppNotifier::shared(), &AppNotifier::focusTickerField, this, [this] {
        if (!m_editable)
            return;
        revealField();
        focusField();
    });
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
    style::setTextColour(m_counter, style::readableText(shown && shown->tickers.size() >= Store::maxTickers
                                                            ? Palette::negative()
                                                            : style::secondary(this),
                                                        palette()));
    if (m_list)
        updateSuggestions();
}

QStringList TickerInput::tokens(const QString &query)
{
    QStringList out;
    QString current;
    for (const QChar c : query) {
        // A column pasted from a spreadsheet is separated by line breaks and tabs.
        if (c.isSpace() || c == u',') {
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
    if (m_list) {
        m_list->reveal(index);
        m_list->hearHighlight();
    }
}

QWidget *TickerInput::noticeLine() const { return m_noticeLine; }
qreal TickerInput::noticeOpacity() const { return m_noticeLine->isHidden() ? 0 : m_noticeLine->opacity(); }

// The line takes its room at once and fades in; fading out it keeps its
// text and room until it is gone.
void TickerInput::setNotice(std::optional<QString> notice)
{
    m_notice = std::move(notice);
    if (m_notice) {
        m_noticeLine->setText(*m_notice);
        // A line under the field is not read out: what was refused is said
        // as the window's other outcomes are.
        a11y::announce(this, *m_notice);
        if (m_noticeLine->isHidden()) {
            m_noticeLine->setOpacity(0);
            m_noticeLine->show();
        }
    } else if (m_noticeLine->isHidden()) {
        return;
    }
    const qreal target = m_notice ? 1 : 0;
    if (m_noticeFade->state() == QAbstractAnimation::Running && m_noticeFade->endValue().toReal() == target)
        return;
    m_noticeFade->stop();
    m_noticeFade->setStartValue(m_noticeLine->opacity());
    m_noticeFade->setEndValue(target);
    m_noticeFade->start();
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

QScrollArea *TickerInput::scrollArea() const
{
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(w))
            return area;
    return nullptr;
}

void TickerInput::revealField()
{
    if (QScrollArea *area = scrollArea())
        area->ensureWidgetVisible(m_frame, 0, revealMargin);
}

bool TickerInput::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_field) {
        // An ancestor moved (the page scrolled): the list follows the field.
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
            placeSuggestions();
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        m_frame->update();
        updateSuggestions();
    }
    return QWidget::eventFilter(watched, event);
}

bool TickerInput::usesKey(const QKeyEvent &key) const
{
    // An empty field shows no suggestions; should any be up, Escape closes
    // them, else it goes on to the window.
    if (key.key() == Qt::Key_Escape)
        return !query().isEmpty() || suggestionsShown();
    if (key.key() != Qt::Key_Up && key.key() != Qt::Key_Down)
        return false;
    const auto held = key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return !held && !suggestions().isEmpty();
}

void TickerInput::actOnKey(const QKeyEvent &key)
{
    if (key.key() == Qt::Key_Escape) {
        if (!query().isEmpty())
            m_field->clear();
        else
            closeSuggestions();
        return;
    }
    const int next = m_highlight + (key.key() == Qt::Key_Down ? 1 : -1);
    setHighlight(std::clamp(next, 0, int(suggestions().size()) - 1));
}

void TickerInput::updateSuggestions()
{
    const bool show = m_editable && isVisible() && m_field->hasFocus();
    const QList<TickerInfo> found = show ? suggestions() : QList<TickerInfo>{};
    if (found.isEmpty()) {
        closeSuggestions();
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
    m_list->raise();
    placeSuggestions();
}

// The rows go with the list: placing it later (a move, a resize) must not
// bring back suggestions for a query that is gone.
void TickerInput::closeSuggestions()
{
    if (!m_list)
        return;
    m_list->hide();
    m_list->setEntries({}, {}, {});
}

QRect TickerInput::suggestionArea() const
{
    QWidget *host = m_list ? m_list->parentWidget() : window();
    QRect area = host->rect();
    if (const QScrollArea *scroll = scrollArea()) {
        const QWidget *viewport = scroll->viewport();
        area &= QRect(viewport->mapTo(host, QPoint(0, 0)), viewport->size());
    }
    return area;
}

// Below the field when the page's visible area has room; else above it when
// there is room there; else on the roomier side with as many rows as fit.
// While the field is scrolled out of sight the list waits hidden.
void TickerInput::placeSuggestions()
{
    if (!m_list || m_list->entries().isEmpty())
        return;
    if (!(m_editable && isVisible() && m_field->hasFocus())) {
        m_list->hide();
        return;
    }
    QWidget *host = m_list->parentWidget();
    const QRect field(m_frame->mapTo(host, QPoint(0, 0)), m_frame->size());
    const QRect area = suggestionArea();
    if (!area.intersects(field)) {
        m_list->hide();
        return;
    }
    const int natural = SuggestionList::naturalHeight(m_list->entries().size());
    const int below = area.bottom() + 1 - (field.top() + listOffset);
    const int above = field.top() - listGapAbove - area.top();
    const bool up = natural > below && above > below;
    const int room = up ? above : below;
    const int rows = natural <= room ? int(m_list->entries().size())
                                     : std::max(1, (room - SuggestionList::naturalHeight(0)) / rowHeight);
    const int width = std::clamp(area.right() + 1 - field.left(), 1, listWidth);
    m_list->setBox(width, rows);
    const int height = SuggestionList::naturalHeight(m_list->rowsShown());
    const int top = up ? field.top() - listGapAbove - height : field.top() + listOffset;
    m_list->move(field.left() - SuggestionList::shadow, top - SuggestionList::shadow);
    m_list->show();
}

void TickerInput::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_prefillStarted || !m_prefill)
        return;
    m_prefillStarted = true;
    startNamedSingleShot(this, QStringLiteral("prefillDelay"), std::chrono::milliseconds(1500), [this] {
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

#include "TickerInput.moc"
