#pragma once

#include "model/ChartFocus.h"
#include "model/Comparison.h"
#include "model/ComparisonList.h"
#include "store/FeatureFlags.h"
#include "store/Store.h"
#include "ui/chart/ChartExporter.h"

#include <QImage>
#include <QPointer>
#include <QToolButton>

#include <functional>
#include <optional>

class QAction;
class QMenu;

namespace kv {

// The camera menu at the end of the period bar: copies the chart card to
// the clipboard (also on the application's "Copy Chart Image" command while
// the menu exists), saves it as a PNG file, or opens it in the desktop's
// image application. Every action renders a new card from copies of the
// list and comparison shown. With KESTRELVIEW_EXPORT set, the card is
// written to that path 2 s after the menu comes on screen (at once when it
// leaves the screen sooner).
class ChartExportMenu : public QToolButton {
    Q_OBJECT
public:
    // Renders the card; a null image when none can be made.
    using Renderer = std::function<QImage(const ComparisonList &, const Comparison &, bool logScale)>;

    ChartExportMenu(Store &store, ChartFocus &focus, FeatureFlags &flags, QWidget *parent = nullptr);
    ~ChartExportMenu() override;

    // For tests: what renders the card instead of the export card.
    void setRenderer(Renderer renderer) { m_renderer = std::move(renderer); }
    // For tests: where KESTRELVIEW_EXPORT points (absent: not set).
    void setAutomationPath(std::optional<QString> path) { m_automationPath = std::move(path); }

    bool copied() const { return m_copied; }
    QMenu *exportMenu() const { return m_menu; }
    QAction *copyAction() const { return m_copy; }
    QAction *saveAction() const { return m_save; }
    // The share submenu; filled when it opens.
    QMenu *shareMenu() const { return m_share; }

    // Renders the card of what the page shows now; null without a list or
    // comparison.
    QImage render() const;
    void copyChart();
    void flashCopied();

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Snapshot {
        ComparisonList list;
        Comparison comparison;
    };
    std::optional<Snapshot> snapshot() const;
    QImage renderSnapshot(const Snapshot &snapshot) const;
    void buildShareMenu();
    void tellNotOpened(const ChartExporter::Opening &opening, const QImage &image, const QString &listName);
    void writeAutomationExport();
    void restyle();

    Store &m_store;
    ChartFocus &m_focus;
    FeatureFlags &m_flags;
    Renderer m_renderer;
    std::optional<QString> m_automationPath;
    QMenu *m_menu = nullptr;
    QMenu *m_share = nullptr;
    QAction *m_copy = nullptr;
    QAction *m_save = nullptr;
    bool m_copied = false;
    // The pending automation export, with the copies it was given.
    struct PendingExport;
    std::unique_ptr<PendingExport> m_pending;
};

} // namespace kv
