#pragma once

#include <QObject>
#include <QString>
#include <QStringView>

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <set>

class QTimer;

namespace kv {

class Defaults;

// The tips that teach a feature with a bubble at its control.
enum class Tip { starterTickers, relatedTickers, periods };

namespace tip {
inline constexpr std::array<Tip, 3> allCases = {Tip::starterTickers, Tip::relatedTickers, Tip::periods};
} // namespace tip

// The case name ("starterTickers", …), its only identity.
QString rawValue(Tip tip);
// Exact, case-sensitive match against the raw values.
std::optional<Tip> tipFromRaw(QStringView raw);
// How many showings make a tip done (the periods tip has no limit).
qint64 showLimit(Tip tip);

// Which tip bubble is showing, how often each tip was shown, which the user
// dismissed for good; hides a shown tip after its delay. Counts and done
// marks live in the user defaults as "tips.<name>.shown" and "tips.<name>.done".
// Main thread only.
class Tips : public QObject {
    Q_OBJECT
public:
    // Milliseconds on a monotonic clock.
    using Clock = std::function<qint64()>;

    // The application's registry, made on first use.
    static Tips &shared();
    // A registry of its own (tests). The hide delay is measured on `clock` and
    // looked at least every `checkInterval`, so that time the computer spent
    // asleep counts when the clock counts it.
    explicit Tips(Defaults &defaults, Clock clock = bootClock,
                  std::chrono::milliseconds checkInterval = std::chrono::seconds(1), QObject *parent = nullptr);
    ~Tips() override;

    // Milliseconds since boot, suspended time included.
    static qint64 bootClock();

    std::optional<Tip> active() const { return m_active; }
    const std::map<Tip, int> &pulses() const { return m_pulses; }
    int pulseCount(Tip tip) const;
    const std::set<Tip> &shownThisLaunch() const { return m_shownThisLaunch; }

    // Shows the tip now, counts the showing and pulses it; hides it after
    // `hideAfterSeconds` unless another tip replaced it. Checks no limit.
    void show(Tip tip, double hideAfterSeconds);
    // Hides the tip if it is showing; `forGood` marks it done in any case.
    void dismiss(Tip tip, bool forGood);
    // Flashes the ring of the tip's control once.
    void pulse(Tip tip);
    // Dismissed for good, or shown as often as its limit allows.
    bool isDone(Tip tip) const;
    // What a caller offering a tip on its own checks first: no tip is
    // showing, the tip is not done and it was not shown since launch.
    bool mayOffer(Tip tip) const;

signals:
    // A bubble appears (spring in) when `active` becomes a tip and fades out
    // (0.15 s ease-out) when it goes.
    void activeChanged();
    void pulsed(kv::Tip tip);

private:
    void armHide();
    void checkHide();
    void setActive(std::optional<Tip> tip);

    Defaults &m_defaults;
    Clock m_clock;
    std::chrono::milliseconds m_checkInterval;
    QTimer *m_hideTimer;
    std::optional<Tip> m_active;
    std::map<Tip, int> m_pulses;
    std::set<Tip> m_shownThisLaunch;
    // The pending hide: which tip and when, on m_clock.
    std::optional<Tip> m_hideTip;
    qint64 m_hideAt = 0;
};

} // namespace kv
