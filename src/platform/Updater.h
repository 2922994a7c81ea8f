#pragma once

#include <QString>
#include <QUrl>

#include <memory>

namespace kv {

// The update check. A build names its update feed at configure time
// (KV_UPDATE_FEED); a build without one, and any run in screenshot mode,
// has no updater at all, and the menu item that asks for a check is disabled.
class Updater {
public:
    virtual ~Updater();

    // Asks for a check now; the outcome is the updater's to show.
    virtual void checkForUpdates() = 0;

    // The application's updater, decided once on first use from the build's
    // feed and the environment; null when there is none.
    static Updater *shared();

    // The updater for a feed: none when the feed is empty or not an absolute
    // http(s) address, or in screenshot mode.
    static std::unique_ptr<Updater> make(const QString &feed, bool screenshotMode);

protected:
    Updater() = default;
};

// Checks by opening the feed's page in the default browser, where the
// release notes and downloads are.
class FeedUpdater final : public Updater {
public:
    explicit FeedUpdater(QUrl feed) : m_feed(std::move(feed)) {}
    const QUrl &feed() const { return m_feed; }
    void checkForUpdates() override;

private:
    QUrl m_feed;
};

} // namespace kv
