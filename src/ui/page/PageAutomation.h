#pragma once

#include "store/Tips.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace kv {

class ChartFocus;
class Store;

// Drives a comparison page from the environment when it comes on screen,
// for screenshots and demonstrations: pins, then a tip, then a hover sweep
// over the list's tickers. Main thread only; waits never block.
class PageAutomation : public QObject {
    Q_OBJECT
public:
    struct Environment {
        std::optional<QString> pin;        // KESTRELVIEW_PIN
        std::optional<QString> tip;        // KESTRELVIEW_TIP
        std::optional<QString> hoverSweep; // KESTRELVIEW_HOVER_SWEEP
        static Environment fromProcess();
        bool any() const { return pin || tip || hoverSweep; }
    };

    static constexpr double defaultStepSeconds = 4;
    static constexpr int passes = 4;

    // The pieces between commas, kept exactly as written; empty pieces dropped.
    static QSet<QString> pins(const QString &value);
    // The sweep step in seconds: a C-locale number above 1, else 4.
    static double sweepStep(const QString &value);

    PageAutomation(Environment environment, ChartFocus &focus, Store &store, Tips &tips, QObject *parent = nullptr);

    // Runs the hooks once; `finished` follows the last one.
    void start();

signals:
    void finished();

private:
    void afterPins();
    void startSweep();
    void sweepNext();
    void wait(double seconds, void (PageAutomation::*next)());

    Environment m_environment;
    QPointer<ChartFocus> m_focus;
    QPointer<Store> m_store;
    Tips &m_tips;
    double m_step = defaultStepSeconds;
    int m_pass = 0;
    QStringList m_tickers;
    qsizetype m_position = 0;
};

} // namespace kv
