#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace kv {

// The two origins of the account and web features.
struct Endpoints {
    QUrl sessionAPI; // the session API (sign-in exchange, account, settings document)
    QUrl web;        // the web origin (sign-in page, curated catalogue, list addresses)
    // Set when the environment named an origin that cannot serve requests:
    // every use of that origin then fails with this text instead.
    std::optional<QString> sessionAPIError = {};
    std::optional<QString> webError = {};

    // KESTRELVIEW_SESSION_API and KESTRELVIEW_WEB when set (an address that
    // is not an absolute http or https URL is a configuration error), else
    // the built-in origins.
    static Endpoints fromEnvironment();
    // The process's endpoints: the environment as read on first use.
    static const Endpoints &shared();
    static QUrl builtInSessionAPI();
    static QUrl builtInWeb();

    bool operator==(const Endpoints &) const = default;
};

// `origin` with `path` ("account/info") appended as further path components.
QUrl appendingPath(const QUrl &origin, const QString &path);

} // namespace kv
