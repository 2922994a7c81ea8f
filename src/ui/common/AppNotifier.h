#pragma once

#include <QLatin1StringView>
#include <QObject>
#include <QString>
#include <QAnyStringView>

namespace kv {

// The application-wide notifications: a command in one place asks a view it
// cannot reach to act. Names are kept as the application has always spelled them.
namespace notification {
inline constexpr QLatin1StringView openQuickJump{"KestrelviewOpenQuickJump"};
inline constexpr QLatin1StringView focusTickerField{"KestrelviewFocusTickerField"};
inline constexpr QLatin1StringView copyChartImage{"KestrelviewCopyChartImage"};
} // namespace notification

// The one object the notifications travel through. Posting delivers at once,
// on the main thread, to whoever is connected; nobody listening is no error.
// Connect to the signal of the notification you observe:
//
//     connect(&AppNotifier::shared(), &AppNotifier::focusTickerField, field, [field] { field->setFocus(); });
class AppNotifier : public QObject {
    Q_OBJECT
public:
    static AppNotifier &shared();

    // Posts the notification of that name; an unknown name is ignored.
    void post(QAnyStringView name);

    void postOpenQuickJump() { post(notification::openQuickJump); }
    void postFocusTickerField() { post(notification::focusTickerField); }
    void postCopyChartImage() { post(notification::copyChartImage); }

signals:
    void openQuickJump();
    void focusTickerField();
    void copyChartImage();
    // Every posted notification, by name, after its own signal.
    void posted(const QString &name);

private:
    AppNotifier() = default;
};

} // namespace kv
