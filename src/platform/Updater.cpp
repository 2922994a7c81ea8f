/*
 * Decides the updater from the feed's address, and checks for updates by opening that feed in the
 * browser.
 */
#include "platform/Updater.h"

#include "BuildInfo.h"

#include <QDesktopServices>

namespace kv {

Updater::~Updater() = default;

Updater *Updater::shared()
{
    // Built on the first call and kept for the process's life; the variable being set at all
    // counts as screenshot mode.
    static const std::unique_ptr<Updater> updater =
        make(QString::fromUtf8(build::updateFeed), qEnvironmentVariableIsSet("KESTRELVIEW_SNAPSHOT"));
    return updater.get();
}

std::unique_ptr<Updater> Updater::make(const QString &feed, bool screenshotMode)
{
    if (screenshotMode || feed.isEmpty())
        return nullptr;
    const QUrl url(feed, QUrl::StrictMode);
    const QString scheme = url.scheme();
    // A relative or hostless address yields no updater.
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"https" && scheme != u"http"))
        return nullptr;
    return std::make_unique<FeedUpdater>(url);
}

void FeedUpdater::checkForUpdates() { QDesktopServices::openUrl(m_feed); }

} // namespace kv
