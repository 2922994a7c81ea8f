#include "ui/chart/ChartExportMenu.h"

#include "model/Palette.h"
#include "ui/chart/ChartExporter.h"
#include "ui/common/AppNotifier.h"
#include "ui/common/ShortcutText.h"
#include "ui/common/SymbolIcon.h"

#include <QDir>
#include <QEvent>
#include <QMenu>
#include <QTimer>

namespace kv {

// An automation export waiting for its 2 s: it holds copies of the list and
// comparison taken when the menu came on screen.
struct ChartExportMenu::PendingExport {
    QString path;
    Snapshot snapshot;
    QTimer timer;
};

namespace {
constexpr int copiedMs = 1500;
constexpr int automationMs = 2000;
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
    if (qEnvironmentVariableIsSet("KESTRELVIEW_EXPORT"))
        m_automationPath = qEnvironmentVariable("KESTRELVIEW_EXPORT");

    m_menu = new QMenu(this);
    m_copy = m_menu->addAction(QStringLiteral("Copy Chart Image"));
    // Shown in the menu and working while it is open; the application's own
    // command carries the key everywhere else.
    m_copy->setShortcut(copyShortcut);
    m_copy->setShortcutContext(Qt::WidgetShortcut);
    m_copy->setShortcutVisibleInContextMenu(true);
    m_save = m_menu->addAction(QStringLiteral("Save as PNG…"));
    m_menu->addSeparator();
    m_share = m_menu->addMenu(QStringLiteral("Share…"));
    setMenu(m_menu);
    // The share items are made when the submenu opens, with the copies and
    // the file name of that moment; nothing renders until one is chosen.
    connect(m_share, &QMenu::aboutToShow, this, &ChartExportMenu::buildShareMenu);
    connect(m_copy, &QAction::triggered, this, &ChartExportMenu::copyChart);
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
        if (isVisible())
            copyChart();
    });
    restyle();
}

ChartExportMenu::~ChartExportMenu() = default;

std::optional<ChartExportMenu::Snapshot> ChartExportMenu::snapshot() const
{
    const auto list = m_store.selection() ? m_store.list(*m_store.selection()) : std::nullopt;
    if (!list || !m_store.comparison())
        return std::nullopt;
    return Snapshot{*list, *m_store.comparison()};
}

QImage ChartExportMenu::renderSnapshot(const Snapshot &shot) const
{
    const bool logScale = m_store.logScale();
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

void ChartExportMenu::buildShareMenu()
{
    m_share->clear();
    const auto shot = snapshot();
    if (!shot) {
        m_share->addAction(QStringLiteral("No chart to share"))->setEnabled(false);
        return;
    }
    const Snapshot copy = *shot;
    QAction *image = m_share->addAction(Symbol::icon(u"doc.on.doc", palette().color(QPalette::WindowText)),
                                        QStringLiteral("Copy Image"));
    connect(image, &QAction::triggered, this, [this, copy] {
        const QImage rendered = renderSnapshot(copy);
        if (rendered.isNull())
            return;
        ChartExporter::copy(rendered);
        flashCopied();
    });
    QAction *save = m_share->addAction(Symbol::icon(u"square.and.arrow.down", palette().color(QPalette::WindowText)),
                                       QStringLiteral("Save Image…"));
    connect(save, &QAction::triggered, this, [this, copy] {
        const QImage rendered = renderSnapshot(copy);
        if (!rendered.isNull())
            ChartExporter::save(this, rendered, copy.list.name);
    });
    QAction *open = m_share->addAction(Symbol::icon(u"square.and.arrow.up", palette().color(QPalette::WindowText)),
                                       QStringLiteral("Open in Image Viewer"));
    connect(open, &QAction::triggered, this, [this, copy] {
        const QImage rendered = renderSnapshot(copy);
        if (!rendered.isNull())
            ChartExporter::openInViewer(rendered, copy.list.name);
    });
}

void ChartExportMenu::showEvent(QShowEvent *event)
{
    QToolButton::showEvent(event);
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
    const std::unique_ptr<PendingExport> pending = std::move(m_pending);
    if (!pending)
        return;
    const QByteArray bytes = ChartExporter::png(renderSnapshot(pending->snapshot));
    if (!bytes.isEmpty())
        ChartExporter::write(QDir::current().absoluteFilePath(pending->path), bytes);
}

void ChartExportMenu::changeEvent(QEvent *event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        restyle();
}

void ChartExportMenu::restyle()
{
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
