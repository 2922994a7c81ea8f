/*
 * Builds the sidebar's widgets once in the constructor, then recomputes the list section through
 * rebuild on every relevant store or defaults change. rebuild reuses rows by key across passes and
 * collects the rows no longer wanted. It lays out the new order with arrange and, when a curated
 * toggle has just set m_revealMs, animates rows opening and closing instead of swapping them at
 * once. The arrow keys work through an event filter over m_keyOrder, which rebuild refills. The
 * rename alert is made on first use and tied to the store's renaming id: closing it always clears
 * the id, and accepting it also renames.
 */
#include "ui/shell/SidebarView.h"

#include "model/Palette.h"
#include "store/Defaults.h"
#include "store/Store.h"
#include "ui/common/ElidedLabel.h"
#include "ui/common/PageStyle.h"
#include "ui/common/PaintedAccessible.h"
#include "ui/common/SidebarStyle.h"
#include "ui/common/TextContrast.h"
#include "ui/common/VisualTabOrder.h"
#include "ui/shell/AccountFooter.h"
#include "ui/shell/CuratedSections.h"
#include "ui/shell/SidebarRows.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVariantAnimation>

#include <functional>
#include <utility>
#include <QVBoxLayout>

namespace kv {

using namespace Qt::StringLiterals;

namespace {

// Work the store records in its own state: the button does not wait for it.
void startDetached(QCoro::Task<void> task) { Q_UNUSED(task); }

// A full-width line of one point in the primary colour at 12 %.
class Hairline : public QWidget {
public:
    // Fixed at one pixel tall and expanding in width, so it spans whatever layout holds it.
    explicit Hairline(QWidget *parent) : QWidget(parent)
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), sidebar::primary(palette(), 0.12)); }
};

// The footer's bar: a shade apart from the list, with a divider on top.
class Bar : public QWidget {
public:
    explicit Bar(QWidget *parent) : QWidget(parent) {}

protected:
    // Only the background is painted here; the divider is the Hairline the constructor puts first
    // in the bar's layout.
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), sidebar::background(palette()));
    }
};

// A row kept across rebuilds under its key, so that it keeps its hover state;
// a key met twice in one pass (a duplicate id) gets a row of its own.
template <class Row, class Make>
Row *reuse(QHash<QString, Row *> &previous, QHash<QString, Row *> &next, const QString &key, Make make)
{
    // Example: if key "a" was already placed in this pass, the next row gets slot "a\n1", then
    // "a\n2". The suffixed slot is also looked up in previous, so a duplicate's second row is
    // reused under the same slot next time.
    QString slot = key;
    for (int n = 1; next.contains(slot); ++n)
        slot = key + u'\n' + QString::number(n);
    // take removes the row from previous: whatever is left there after a pass is what rebuild
    // retires.
    Row *row = previous.take(slot);
    if (!row)
        row = make();
    next.insert(slot, row);
    return row;
}

} // namespace

SidebarView::SidebarView(Store &store, Defaults &defaults, QWidget *parent)
    : QWidget(parent), m_store(store), m_defaults(defaults)
{
    installSidebarAccessibility();
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Above the list: wordmark, tour row, quick-search hint.
    auto *header = new QWidget(this);
    m_headerLayout = new QVBoxLayout(header);
    m_headerLayout->setContentsMargins(10, 4, 10, 10);
    m_headerLayout->setSpacing(12);
    auto *brandBox = new QHBoxLayout;
    brandBox->setContentsMargins(8, 0, 8, 0);
    m_brand = new SidebarBrand(header);
    brandBox->addWidget(m_brand);
    m_headerLayout->addLayout(brandBox);
    m_hint = new QuickSearchHint(header);
    m_headerLayout->addWidget(m_hint);
    outer->addWidget(header);

    // The list.
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Only a holder of rows: no Tab stop of its own.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // Resizable with no horizontal bar, so rows are given the viewport's width rather than a
    // sideways scroll.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport and content paint nothing, so the sidebar's own Window background shows
    // through.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_content = new QWidget(m_scroll);
    m_content->setAutoFillBackground(false);
    m_listLayout = new QVBoxLayout(m_content);
    m_listLayout->setContentsMargins(10, 0, 10, 8);
    m_listLayout->setSpacing(0);
    m_scroll->setWidget(m_content);
    outer->addWidget(m_scroll, 1);

    // The My Lists header, add row, empty label and curated section are made once and kept;
    // rebuild only places them in m_listLayout through arrange.
    m_myListsHeader = new QWidget(m_content);
    auto *myLists = new QHBoxLayout(m_myListsHeader);
    myLists->setContentsMargins(8, 2, 8, 4);
    myLists->addWidget(new ElidedLabel(u"My Lists"_s, sidebar::font(12.5, QFont::DemiBold),
                                       [](const QPalette &palette) { return Palette::sidebarSecondary(palette); },
                                       m_myListsHeader));
    m_addRow = new AddListRow(m_content);
    m_empty = new ElidedLabel(QString(), sidebar::calloutFont(),
                              [](const QPalette &palette) { return sidebar::secondary(palette); }, m_content);
    m_empty->setMaxLines(2);
    m_empty->setContentsMargins(8, 2, 8, 2);

    m_curatedSection = new QWidget(m_content);
    auto *curated = new QVBoxLayout(m_curatedSection);
    curated->setContentsMargins(0, 10, 0, 4);
    curated->setSpacing(12);
    curated->addWidget(new Hairline(m_curatedSection));
    m_curatedHeader = new CuratedHeader(m_curatedSection);
    curated->addWidget(m_curatedHeader);
    // No catalogue to show: loading, or why it failed, with Retry.
    m_curatedNotice = new QWidget(m_curatedSection);
    m_curatedNotice->setObjectName(u"curatedNotice"_s);
    auto *notice = new QVBoxLayout(m_curatedNotice);
    notice->setContentsMargins(10, 0, 10, 0);
    notice->setSpacing(6);
    m_curatedNoticeText = new ElidedLabel(QString(), sidebar::calloutFont(),
                                          [](const QPalette &palette) { return sidebar::secondary(palette); },
                                          m_curatedNotice);
    m_curatedNoticeText->setMaxLines(4);
    notice->addWidget(m_curatedNoticeText);
    m_curatedRetry = new QPushButton(u"Retry"_s, m_curatedNotice);
    m_curatedRetry->setAutoDefault(false);
    m_curatedRetry->setFont(sidebar::font(11));
    notice->addWidget(m_curatedRetry, 0, Qt::AlignLeft);
    // Hidden until rebuild finds the catalogue unavailable while the curated section is expanded.
    m_curatedNotice->hide();
    curated->addWidget(m_curatedNotice);
    // rebuild shows this button only while curated::canRetry holds.
    connect(m_curatedRetry, &QAbstractButton::clicked, this, [this] { startDetached(m_store.reloadCatalog()); });

    // Below the list: the account footer on its bar.
    auto *bar = new Bar(this);
    auto *barLayout = new QVBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(0);
    barLayout->addWidget(new Hairline(bar));
    m_footer = new AccountFooter(store, bar);
    barLayout->addWidget(m_footer);
    outer->addWidget(bar);

    connect(m_addRow, &QAbstractButton::clicked, &m_store, &Store::addList);
    // toggleCurated sets the animation duration around the write to the defaults.
    connect(m_curatedHeader, &QAbstractButton::clicked, this,
            [this] { toggleCurated(!curated::isExpanded(m_defaults)); });

    // Each of these changes rebuilds the whole section; because rows are reused by key, a rebuild
    // with the same data keeps the same widgets.
    for (auto signal : {&Store::listsChanged, &Store::catalogChanged, &Store::catalogStateChanged, &Store::selectionChanged})
        connect(&store, signal, this, &SidebarView::rebuild);
    connect(&store.account(), &AccountService::statusChanged, this, &SidebarView::rebuild);
    connect(&store, &Store::renamingListIDChanged, this, &SidebarView::renameRequested);
    // Writes to other defaults keys are ignored. toggleCurated and toggleCategory rely on this
    // connection running rebuild during their write, while m_revealMs is still set.
    connect(&defaults, &Defaults::changed, this, [this](const QString &key) {
        if (key == curated::expandedKey || key == curated::openCategoriesKey)
            rebuild();
    });

    // The first pass fills the section before any signal arrives.
    rebuild();
    // A rename asked for before the sidebar existed opens the alert as it
    // stands: the list's name is taken only on a change of the request.
    if (store.renamingListID()) {
        // Queued to the next event-loop turn so the alert opens after construction returns. Both
        // checks are repeated because the request may have been cleared, or the alert opened, by
        // then.
        QTimer::singleShot(0, this, [this] {
            if (m_store.renamingListID() && !renameAlert())
                openRenameAlert();
        });
    }
}

SidebarView::~SidebarView() = default;

QSize SidebarView::sizeHint() const { return {260, 640}; }

bool SidebarView::focusNextPrevChild(bool next)
{
    // Rows come and go (lists, categories, collections) and the tour
    // button is added later: the chain is put in reading order at each move.
    chainTabOrder(visualTabOrder(*this));
    return QWidget::focusNextPrevChild(next);
}

// An earlier button is deleted later, in case it is handling an event. Index 1 puts the new one
// after the brand's layout and before the hint.
void SidebarView::setTourButton(QWidget *button)
{
    if (m_tourButton)
        m_tourButton->deleteLater();
    m_tourButton = button;
    if (button)
        m_headerLayout->insertWidget(1, button);
}

bool SidebarView::categoryExpanded(const QString &id) const { return curated::isCategoryOpen(m_defaults, id); }

void SidebarView::setCategoryExpanded(const QString &id, bool open) { curated::setCategoryOpen(m_defaults, id, open); }

// isVisibleTo(m_content) tests the label's own visibility inside the content, whatever the
// sidebar's; arrange shows it only when there are no lists.
QString SidebarView::emptyText() const { return m_empty->isVisibleTo(m_content) ? m_empty->text() : QString(); }

CuratedHeader *SidebarView::curatedHeader() const
{
    // Null whenever arrange has left the curated section out of the order.
    return m_curatedSection->isVisibleTo(m_content) ? m_curatedHeader : nullptr;
}

// Null before the first open and while the dialog is hidden.
QDialog *SidebarView::renameAlert() const { return m_renameAlert && m_renameAlert->isVisible() ? m_renameAlert : nullptr; }

void SidebarView::select(const SidebarItem &item) { m_store.setSelection(item); }

void SidebarView::rebuild()
{
    // Reads and clears the duration in one step, so only this pass animates; passes caused by
    // other signals change rows at once.
    const int revealMs = std::exchange(m_revealMs, 0);
    // Rows still closing from an earlier toggle go at once.
    for (const QPointer<QWidget> &row : std::exchange(m_closing, {}))
        if (row)
            retire(row);
    // retiring gathers the rows this pass no longer uses; they are hidden and deleted, or first
    // animated closed.
    QList<QWidget *> retiring;
    const std::optional<SidebarItem> selection = m_store.selection();
    // order is the list section's widgets from top to bottom; the header and add row always lead.
    QList<QWidget *> order{m_myListsHeader, m_addRow};

    const QList<ComparisonList> lists = m_store.lists();
    if (lists.isEmpty()) {
        // The wording depends on the account status, which is why statusChanged also triggers a
        // rebuild.
        const bool signedIn = m_store.account().status() == AccountService::Status::signedIn;
        m_empty->setText(signedIn ? u"No lists in your account yet"_s : u"No lists yet"_s);
        order.append(m_empty);
    }
    QHash<QString, SidebarRow *> listRows;
    m_listOrder.clear();
    for (const ComparisonList &list : lists) {
        // Rows are keyed by the list id's text. The activated lambda reads the row's current list,
        // so a reused row selects the list it shows now.
        SidebarRow *row = reuse(m_listRows, listRows, uuidText(list.id), [&] {
            auto *made = new SidebarRow(m_store, list, m_content);
            connect(made, &SelectableRow::activated, this, [this, made] { select(SidebarItem::list(made->list().id)); });
            return made;
        });
        // A reused row gets the list's latest data, and its selected state follows the store's
        // selection on every pass.
        row->setList(list);
        row->setSelected(selection == SidebarItem::list(list.id));
        m_listOrder.append(row);
        order.append(row);
    }
    // After the loop, m_listRows holds only the rows reuse did not take, that is, lists that are
    // gone.
    for (SidebarRow *row : std::as_const(m_listRows))
        retiring.append(row);
    m_listRows = listRows;

    const QList<FeaturedGroup> groups = m_store.featuredGroups();
    QHash<QString, CategoryRow *> categoryRows;
    QHash<QString, FeaturedRow *> featuredRows;
    m_categoryOrder.clear();
    m_featuredOrder.clear();
    // The notice text, its tooltip and Retry are refreshed on every pass; the notice itself shows
    // only while the section is expanded.
    const std::optional<QString> unavailable = curated::unavailableNotice(m_store);
    const bool noticeShown = unavailable && curated::isExpanded(m_defaults);
    m_curatedNoticeText->setText(unavailable.value_or(QString()));
    a11y::setRichToolTip(m_curatedNoticeText, unavailable ? sidebar::plainToolTip(*unavailable) : QString());
    m_curatedRetry->setVisible(curated::canRetry(m_store));
    m_curatedNotice->setVisible(noticeShown);
    // With no groups but a notice to give, the section still shows, with a count of 0, so the
    // notice has a header above it. With neither, the section stays out of order and arrange hides
    // it.
    if (groups.isEmpty() && unavailable) {
        m_curatedHeader->setState(0, curated::isExpanded(m_defaults));
        order.append(m_curatedSection);
    }
    if (!groups.isEmpty()) {
        // The header's count covers the collections of all groups: groups of 3 and 2 give 5.
        qsizetype total = 0;
        for (const FeaturedGroup &group : groups)
            total += group.collections.size();
        const bool expanded = curated::isExpanded(m_defaults);
        m_curatedHeader->setState(int(total), expanded);
        order.append(m_curatedSection);
        if (expanded) {
            // The open category ids are read once per pass and tested for each group with the
            // string overload.
            const QString openIds = m_defaults.stringValue(QString(curated::openCategoriesKey));
            for (const FeaturedGroup &group : groups) {
                const QString id = group.category.id;
                CategoryRow *category = reuse(m_categoryRows, categoryRows, id, [&] {
                    auto *made = new CategoryRow(m_content);
                    // The click toggles from the category's stored state at click time, looked up
                    // by the captured id.
                    connect(made, &QAbstractButton::clicked, this,
                            [this, id] { toggleCategory(id, !categoryExpanded(id)); });
                    return made;
                });
                const bool open = curated::isCategoryOpen(openIds, id);
                category->setState(group.category.label, int(group.collections.size()), open);
                m_categoryOrder.append(category);
                order.append(category);
                // A closed category's collection rows are not placed; reuse left them in
                // m_featuredRows, so they retire below.
                if (!open)
                    continue;
                for (const FeaturedCatalog::Collection &collection : group.collections) {
                    // A collection listed in two open categories gets a second row under a
                    // suffixed slot.
                    FeaturedRow *row = reuse(m_featuredRows, featuredRows, collection.id, [&] {
                        auto *made = new FeaturedRow(collection, m_content);
                        connect(made, &SelectableRow::activated, this,
                                [this, made] { select(SidebarItem::featured(made->collection().id)); });
                        return made;
                    });
                    row->setCollection(collection);
                    row->setSelected(selection == SidebarItem::featured(collection.id));
                    m_featuredOrder.append(row);
                    order.append(row);
                }
            }
        }
    }
    for (CategoryRow *row : std::as_const(m_categoryRows))
        retiring.append(row);
    for (FeaturedRow *row : std::as_const(m_featuredRows))
        retiring.append(row);
    m_categoryRows = categoryRows;
    m_featuredRows = featuredRows;

    // A curated toggle opens its rows and closes the others over its
    // duration, easing in and out; closing rows keep their place meanwhile.
    QList<QWidget *> shown = order;
    // Each retiring row goes back right after the nearest earlier widget of the previous order
    // that is still shown, so it closes in place; a row with nothing shown before it goes first.
    // Example: previous [H, A, C], new [H, C]: A steps back to H at index 0 and is inserted at 1,
    // giving [H, A, C].
    if (revealMs > 0) {
        for (QWidget *row : std::as_const(retiring)) {
            qsizetype at = m_order.indexOf(row);
            qsizetype anchor = -1;
            while (--at >= 0 && (anchor = shown.indexOf(m_order[at])) < 0) {
            }
            shown.insert(anchor + 1, row);
        }
    }
    // m_order keeps the new order without the closing rows, so the next pass anchors on it.
    const QList<QWidget *> before = std::exchange(m_order, order);
    arrange(shown);
    // Animates the maximum height, so the layout shrinks or grows the row. The animation is the
    // row's child and deletes itself when stopped; with the row as context, done does not run once
    // the row is gone.
    const auto animate = [revealMs](QWidget *row, int from, int to, std::function<void()> done) {
        auto *animation = new QVariantAnimation(row);
        animation->setDuration(revealMs);
        animation->setEasingCurve(QEasingCurve::InOutCubic);
        animation->setStartValue(from);
        animation->setEndValue(to);
        row->setMaximumHeight(from);
        QObject::connect(animation, &QVariantAnimation::valueChanged, row,
                         [row](const QVariant &value) { row->setMaximumHeight(value.toInt()); });
        QObject::connect(animation, &QVariantAnimation::finished, row, std::move(done));
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    };
    // Without a duration, rows go at once. Otherwise they shrink from their current height to 0
    // and leave the layout only at the end, which is why arrange was given shown.
    for (QWidget *row : std::as_const(retiring)) {
        if (revealMs <= 0) {
            retire(row);
            continue;
        }
        m_closing.append(row);
        animate(row, row->height(), 0, [this, row] {
            m_closing.removeAll(row);
            m_listLayout->removeWidget(row);
            retire(row);
        });
    }
    // Only curated rows new to this pass open, from 0 to their size hint; the cap is lifted at the
    // end so later content can resize them.
    if (revealMs > 0) {
        for (QWidget *row : std::as_const(order))
            if (!before.contains(row) && (qobject_cast<CategoryRow *>(row) || qobject_cast<FeaturedRow *>(row)))
                animate(row, 0, row->sizeHint().height(), [row] { row->setMaximumHeight(QWIDGETSIZE_MAX); });
    }

    // The curated section stands in for its header, which is the focusable part; widgets without
    // Tab focus, such as the empty label, are skipped.
    m_keyOrder.clear();
    for (QWidget *widget : std::as_const(order)) {
        QWidget *row = widget == m_curatedSection ? m_curatedHeader : widget;
        if (row->focusPolicy() & Qt::TabFocus) {
            m_keyOrder.append(row);
            row->installEventFilter(this);
        }
    }
}

bool SidebarView::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses on rows currently in m_keyOrder are handled; anything else falls through to
    // the default filtering.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto *row = static_cast<QWidget *>(watched);
        if (m_keyOrder.contains(row) && rowKey(row, static_cast<QKeyEvent *>(event)))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool SidebarView::rowKey(QWidget *row, QKeyEvent *event)
{
    // Keys with a modifier are the menus' and the window's.
    if (event->modifiers() & ~(Qt::KeypadModifier))
        return false;
    // KeypadModifier is masked out above, so the keypad's arrows and Enter count as plain keys.
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // The arrows move the keyboard's place; Return or Space selects. A
        // list selected on each step would move to the top under the cursor.
        const qsizetype index = m_keyOrder.indexOf(row) + (event->key() == Qt::Key_Down ? 1 : -1);
        // At either end the key is still consumed, so focus stays on the row.
        if (index >= 0 && index < m_keyOrder.size()) {
            QWidget *next = m_keyOrder[index];
            next->setFocus(Qt::TabFocusReason);
            m_scroll->ensureWidgetVisible(next, 0, 0);
        }
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Selectable rows emit activated, which rebuild connected to select; other buttons, such
        // as the add row and the headers, get a click.
        if (auto *selectable = qobject_cast<SelectableRow *>(row))
            emit selectable->activated();
        else if (auto *button = qobject_cast<QAbstractButton *>(row))
            button->click();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const bool open = event->key() == Qt::Key_Right;
        // Right opens and Left closes; the key is consumed even when the state already matches.
        if (row == m_curatedHeader) {
            if (curated::isExpanded(m_defaults) != open)
                toggleCurated(open);
            return true;
        }
        // The category id is the hash key, so the row is found by comparing values.
        for (const auto &[id, category] : m_categoryRows.asKeyValueRange()) {
            if (category == row) {
                if (categoryExpanded(id) != open)
                    toggleCategory(id, open);
                return true;
            }
        }
        // On other rows, Left and Right are left to the default handling.
        return false;
    }
    default:
        return false;
    }
}

void SidebarView::arrange(const QList<QWidget *> &order)
{
    // Every item is taken out and the widgets are added again in the given order.
    while (QLayoutItem *item = m_listLayout->takeAt(0))
        delete item; // the layout's wrapper, not the widget
    // Only what changes shows or hides: a row hidden and shown again would
    // lose the pointer.
    for (QWidget *widget : std::initializer_list<QWidget *>{m_empty, m_curatedSection})
        widget->setVisible(order.contains(widget));
    for (QWidget *widget : order) {
        m_listLayout->addWidget(widget);
        // Rows made after the content was shown start hidden; this shows them once, and leaves
        // rows that are already visible untouched.
        if (widget->isHidden())
            widget->show();
    }
    // The trailing stretch keeps the rows at the top when they are shorter than the viewport.
    m_listLayout->addStretch(1);
}

void SidebarView::toggleCurated(bool expanded)
{
    // The write to the defaults runs rebuild, which picks up this duration. Resetting it
    // afterwards keeps a write that causes no rebuild from animating a later, unrelated pass.
    m_revealMs = 200;
    curated::setExpanded(m_defaults, expanded);
    m_revealMs = 0;
}

void SidebarView::toggleCategory(const QString &id, bool open)
{
    // The same pattern as toggleCurated, with a slightly shorter duration for a single category.
    m_revealMs = 180;
    setCategoryExpanded(id, open);
    m_revealMs = 0;
}

void SidebarView::retire(QWidget *row)
{
    // Later: the row may be the one whose event is being handled.
    row->hide();
    row->deleteLater();
}

void SidebarView::renameRequested()
{
    const std::optional<QUuid> id = m_store.renamingListID();
    // A cleared request hides the alert and leaves the draft as it was.
    if (!id) {
        if (m_renameAlert)
            m_renameAlert->hide();
        return;
    }
    // The draft starts from the list's current name; if no list has the id, the previous draft is
    // kept.
    for (const ComparisonList &list : m_store.lists()) {
        if (list.id == *id) {
            m_draftName = list.name;
            break;
        }
    }
    openRenameAlert();
}

void SidebarView::makeRenameAlert()
{
    m_renameAlert = new QDialog(this);
    m_renameAlert->setWindowTitle(u"Rename List"_s);
    // Window modal: it blocks only the main window, and open() returns at once, so the result
    // arrives through finished.
    m_renameAlert->setWindowModality(Qt::WindowModal);
    auto *alertLayout = new QVBoxLayout(m_renameAlert);
    auto *title = new QLabel(u"Rename List"_s, m_renameAlert);
    title->setFont(sidebar::font(13, QFont::Bold));
    alertLayout->addWidget(title);
    auto *fieldLabel = new QLabel(u"Name"_s, m_renameAlert);
    alertLayout->addWidget(fieldLabel);
    m_renameField = new QLineEdit(m_renameAlert);
    m_renameField->setPlaceholderText(u"Name"_s);
    style::followPlaceholderColour(m_renameField, style::placeholder);
    m_renameField->setAccessibleName(u"Name"_s);
    m_renameField->setMinimumWidth(240);
    fieldLabel->setBuddy(m_renameField);
    alertLayout->addWidget(m_renameField);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, m_renameAlert);
    buttons->button(QDialogButtonBox::Save)->setText(u"Save"_s);
    buttons->button(QDialogButtonBox::Cancel)->setText(u"Cancel"_s);
    alertLayout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, m_renameAlert, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, m_renameAlert, &QDialog::reject);
    // Save commits m_draftName, which follows every edit, rather than reading the field when the
    // dialog finishes.
    connect(m_renameField, &QLineEdit::textChanged, this, [this](const QString &text) { m_draftName = text; });
    // Either result clears the request; renameRequested then sees no id and only hides the alert.
    connect(m_renameAlert, &QDialog::finished, this, [this](int result) {
        if (result == QDialog::Accepted) {
            if (const std::optional<QUuid> id = m_store.renamingListID())
                m_store.rename(*id, m_draftName);
        }
        m_store.setRenamingListID(std::nullopt);
    });
}

void SidebarView::openRenameAlert()
{
    // Made when first asked for: its standard buttons look up their icons
    // in the icon theme, some 10 ms of the window's first show otherwise.
    if (!m_renameAlert)
        makeRenameAlert();
    // Each open refills the field from the draft and selects all of it, so typing replaces it.
    m_renameField->setText(m_draftName);
    m_renameField->selectAll();
    m_renameField->setFocus();
    // open() runs only when the dialog is not visible, so a repeated request just refills and
    // refocuses the field.
    if (!m_renameAlert->isVisible())
        m_renameAlert->open();
}

} // namespace kv
