/*
 * Implements the camera button's menu. Each action first takes a snapshot of the selected list and
 * comparison from the store. It then renders a card from that snapshot, through the test renderer
 * when one is set and through ChartExporter::image() otherwise. A successful copy swaps the icon
 * to a checkmark for 1.5 s through restyle(). The share submenu is rebuilt each time it opens, and
 * its item renders later from the snapshot taken at that moment. With an automation path,
 * showEvent() schedules one pending export, and writeAutomationExport() writes it on the timer or
 * on hide, whichever comes first.
 */
#include "ui/chart/ChartExportMenu.h"

#include "model/Palette.h"
#include "ui/chart/ChartExporter.h"
#include "ui/common/AppNotifier.h"
#include "ui/common/ShortcutText.h"
#include "ui/common/SymbolIcon.h"

#include <QDir>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QTimer>

namespace kv {

// An automation export waiting for its 2 s: it holds copies of the list and
// comparison taken when the menu came on screen.
struct ChartExportMenu::PendingExport {
    QString path;
    Snapshot snapshot;
    // The timer belongs to the pending export, so destroying the export when it is written also
    // stops any countdown still running.
    QTimer timer;
};

namespace {
// How long the checkmark stays after a copy, and how long the automation export waits, both in
// milliseconds.
constexpr int copiedMs = 1500;
constexpr int automationMs = 2000;
// The same combination appears in the item text and the tooltip, and is matched in eventFilter().
const QKeySequence copyShortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_C);
} // namespace

ChartExportMenu::ChartExportMenu(Store &store, ChartFocus &focus, FeatureFlags &flags, QWidget *parent)
    : QToolButton(parent), m_store(store), m_focus(focus), m_flags(flags)
{
    setObjectName(QStringLiteral("chartExportMenu"));
    setAutoRaise(true);
    setPopupMode(QToolButton::InstantPopup);
    setFocusPolicy(Qt::StrongFocus);
    setIconSize(QSize(16, 16));
    setAccessibleName(QStringLiteral("Export chart"));
    // Read once at construction; setAutomationPath() can replace it later.
    if (qEnvironmentVariableIsSet("KESTRELVIEW_EXPORT"))
        m_automationPath = qEnvironmentVariable("KESTRELVIEW_EXPORT");

    m_menu = new QMenu(this);
    // The application's command owns the key: the item only shows it (a
    // second action with the same key would make both ambiguous), and takes
    // it while the menu is open, since the open menu holds the keyboard.
    m_copy = m_menu->addAction(QStringLiteral("Copy Chart Image\t") + shortcutText(copyShortcut));
    // The filter is how the open menu hands the copy keys to the item; see eventFilter().
    m_menu->installEventFilter(this);
    m_save = m_menu->addAction(QStringLiteral("Save as PNG…"));
    m_menu->addSeparator();
    m_share = m_menu->addMenu(QStringLiteral("Share…"));
    setMenu(m_menu);
    // The share items are made when the submenu opens, with the copies and
    // the file name of that moment; nothing renders until one is chosen.
    connect(m_share, &QMenu::aboutToShow, this, &ChartExportMenu::buildShareMenu);
    connect(m_copy, &QAction::triggered, this, &ChartExportMenu::copyChart);
    // Save renders from a fresh snapshot and, unless rendering gives a null image, hands the image
    // to the save dialog named after the list.
    connect(m_save, &QAction::triggered, this, [this] {
        const auto shot = snapshot();
        if (!shot)
            return;
        const QImage image = renderSnapshot(*shot);
        if (!image.isNull())
            ChartExporter::save(this, image, shot->list.name);
    });
    // The application's command, while this menu is on screen.
    connect(&AppNotifier::shared(), &AppNotifier::copyChartImage, this, [this] {
        // Only a visible instance answers the command; one that is not on screen does nothing.
        if (isVisible())
            copyChart();
    });
    restyle();
}

ChartExportMenu::~ChartExportMenu() = default;

std::optional<ChartExportMenu::Snapshot> ChartExportMenu::snapshot() const
{
    // A snapshot needs a selection, a list for that selection and a current comparison. If any of
    // these is missing there is no snapshot, and every caller then does nothing.
    const auto list = m_store.selection() ? m_store.list(*m_store.selection()) : std::nullopt;
    if (!list || !m_store.comparison())
        return std::nullopt;
    return Snapshot{*list, *m_store.comparison()};
}

QImage ChartExportMenu::renderSnapshot(const Snapshot &shot) const
{
    // The log-scale setting is read from the store at render time; it is not held in the snapshot.
    const bool logScale = m_store.logScale();
    // A test renderer replaces the card completely and follows the same rule: a null image means
    // nothing could be made.
    if (m_renderer)
        return m_renderer(shot.list, shot.comparison, logScale);
    return ChartExporter::image(shot.list, shot.comparison, logScale, m_focus, m_store, m_flags);
}

QImage ChartExportMenu::render() const
{
    const auto shot = snapshot();
    return shot ? renderSnapshot(*shot) : QImage();
}

void ChartExportMenu::copyChart()
{
    // A null render leaves both the clipboard and the icon untouched.
    const QImage image = render();
    if (image.isNull())
        return;
    ChartExporter::copy(image);
    flashCopied();
}

void ChartExportMenu::flashCopied()
{
    m_copied = true;
    restyle();
    // Each copy starts its own reset; the first one ends the confirmation.
    QTimer::singleShot(copiedMs, this, [this] {
        m_copied = false;
        restyle();
    });
}

// What the menu itself does not offer: the picture in the desktop's image
// application.
void ChartExportMenu::buildShareMenu()
{
    // Cleared first, so each opening shows only the item for the chart of that moment.
    m_share->clear();
    const auto shot = snapshot();
    if (!shot) {
        m_share->addAction(QStringLiteral("No chart to share"))->setEnabled(false);
        return;
    }
    // The snapshot is copied into the action's closure, so the chart shown when the submenu opened
    // is the one rendered later, even if the page has changed since.
    const Snapshot copy = *shot;
    QAction *open = m_share->addAction(Symbol::icon(u"square.and.arrow.up", palette().color(QPalette::WindowText)),
                                       QStringLiteral("Open in Image Viewer"));
    connect(open, &QAction::triggered, this, [this, copy] {
        const QImage rendered = renderSnapshot(copy);
        if (rendered.isNull())
            return;
        const ChartExporter::Opening opening = ChartExporter::openInViewer(rendered, copy.list.name);
        // Only a failure to open reaches the message; a successful open shows nothing.
        if (!opening.opened)
            tellNotOpened(opening, rendered, copy.list.name);
    });
}

void ChartExportMenu::tellNotOpened(const ChartExporter::Opening &opening, const QImage &image, const QString &listName)
{
    // An empty path means no file was written, so the message gives the reason. Otherwise the file
    // exists, and its location is shown so the user can reach it.
    const QString text =
        opening.path.isEmpty()
            ? QStringLiteral("Couldn't prepare the chart image for an image viewer: %1.\n\n"
                             "You can save it as a PNG file instead.")
                  .arg(opening.error)
            : QStringLiteral("Couldn't open the chart image in an image viewer.\n\n"
                             "The picture is at %1\n\nYou can also save it as a PNG file where you like.")
                  .arg(QDir::toNativeSeparators(opening.path));
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Share Chart"), text, QMessageBox::NoButton,
                                window());
    box->setObjectName(QStringLiteral("chartShareFailure"));
    box->setTextFormat(Qt::PlainText);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Because the box deletes itself on close and is window-modal, open() returns at once and does
    // not block.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    QPushButton *save = box->addButton(QStringLiteral("Save as PNG…"), QMessageBox::AcceptRole);
    box->addButton(QMessageBox::Close);
    // The page, and the menu with it, may be gone when the button is pressed.
    QPointer<ChartExportMenu> self(this);
    // The image and the name are captured by value, so they outlive this call.
    connect(save, &QPushButton::clicked, this, [self, image, listName] {
        if (self)
            ChartExporter::save(self, image, listName);
    });
    box->open();
}

bool ChartExportMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_menu && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Only the copy combination is taken; every other key goes on to the menu as usual.
        if (QKeySequence(key->keyCombination()) == copyShortcut) {
            // The menu closes before the action fires, and returning true consumes the key so the
            // menu does not handle it as well.
            m_menu->close();
            m_copy->trigger();
            return true;
        }
    }
    return QToolButton::eventFilter(watched, event);
}

void ChartExportMenu::paintEvent(QPaintEvent *)
{
    // The camera alone, without the arrow a button with a menu gets.
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // Clearing both menu features stops the style from drawing the drop-down arrow or reserving
    // room for it.
    option.features &= ~(QStyleOptionToolButton::HasMenu | QStyleOptionToolButton::MenuButtonPopup);
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
}

QSize ChartExportMenu::sizeHint() const
{
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // Uses the same cleared features as paintEvent(), so the button is sized for the icon alone.
    option.features &= ~(QStyleOptionToolButton::HasMenu | QStyleOptionToolButton::MenuButtonPopup);
    const QSize content = option.iconSize;
    return style()->sizeFromContents(QStyle::CT_ToolButton, &option, content, this);
}

void ChartExportMenu::showEvent(QShowEvent *event)
{
    QToolButton::showEvent(event);
    // Schedules at most one export. Nothing happens without a path or while an export is pending.
    // If there is no chart yet, nothing is scheduled, and a later show tries again.
    if (!m_automationPath || m_pending)
        return;
    const auto shot = snapshot();
    if (!shot)
        return;
    m_pending = std::make_unique<PendingExport>();
    m_pending->path = *m_automationPath;
    m_pending->snapshot = *shot;
    m_pending->timer.setSingleShot(true);
    connect(&m_pending->timer, &QTimer::timeout, this, &ChartExportMenu::writeAutomationExport);
    m_pending->timer.start(automationMs);
}

void ChartExportMenu::hideEvent(QHideEvent *event)
{
    QToolButton::hideEvent(event);
    // Leaving the screen ends the wait early: the file is written now.
    if (m_pending)
        writeAutomationExport();
}

void ChartExportMenu::writeAutomationExport()
{
    // Taking ownership first turns a second call into a no-op, whether the timer fires before the
    // hide or after it. It also frees the timer when this function returns.
    const std::unique_ptr<PendingExport> pending = std::move(m_pending);
    if (!pending)
        return;
    // A relative path is resolved against the working directory, and an empty encoding writes
    // nothing.
    const QByteArray bytes = ChartExporter::png(renderSnapshot(pending->snapshot));
    if (!bytes.isEmpty())
        ChartExporter::write(QDir::current().absoluteFilePath(pending->path), bytes);
}

void ChartExportMenu::changeEvent(QEvent *event)
{
    QToolButton::changeEvent(event);
    // Palette and style changes recolour the icons, because they are drawn in palette colours.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        restyle();
}

void ChartExportMenu::restyle()
{
    // m_copied selects between a checkmark in the positive colour and a camera in the brand
    // colour, each with its own tooltip.
    const QColor ink = m_copied ? Palette::positive() : Palette::brand();
    setIcon(Symbol::icon(m_copied ? u"checkmark" : u"camera", ink, 16));
    setToolTip(m_copied ? QStringLiteral("Copied to clipboard")
                        : QStringLiteral("Export this chart as an image to share (%1 copies it)")
                              .arg(shortcutText(copyShortcut)));
    const QColor text = palette().color(QPalette::WindowText);
    m_copy->setIcon(Symbol::icon(u"doc.on.doc", text));
    m_save->setIcon(Symbol::icon(u"arrow.down.circle", text));
    m_share->setIcon(Symbol::icon(u"square.and.arrow.up", text));
}

} // namespace kv
