#pragma once

#include <QString>

#include <cmath>
#include <cstdint>

namespace kv::test {

// Deterministic randomness for the sample data: the same seed gives the same
// numbers on every run and machine (qHash is seeded per process, so it is
// never used here).
class SampleRandom {
public:
    explicit SampleRandom(quint64 seed) : m_state(seed) {}

    static quint64 mix(quint64 x)
    {
        x += 0x9e3779b97f4a7c15ULL;
        x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
        x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
        return x ^ (x >> 31);
    }
    static quint64 mix(quint64 a, quint64 b) { return mix(a ^ mix(b)); }
    // FNV-1a over the UTF-16 units of a text.
    static quint64 hash(const QString &text)
    {
        quint64 h = 0xcbf29ce484222325ULL;
        for (const QChar c : text) {
            h ^= c.unicode();
            h *= 0x100000001b3ULL;
        }
        return h;
    }

    quint64 next()
    {
        m_state += 0x9e3779b97f4a7c15ULL;
        quint64 z = m_state;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double uniform() { return double(next() >> 11) * 0x1.0p-53; }
    double uniform(double low, double high) { return low + (high - low) * uniform(); }
    int below(int n) { return int(next() % quint64(n)); }
    bool chance(double p) { return uniform() < p; }
    // Standard normal (Box-Muller, both halves used).
    double normal()
    {
        if (m_hasSpare) {
            m_hasSpare = false;
            return m_spare;
        }
        double u = uniform();
        while (u <= 0)
            u = uniform();
        const double v = uniform();
        const double r = std::sqrt(-2.0 * std::log(u));
        m_spare = r * std::sin(2 * M_PI * v);
        m_hasSpare = true;
        return r * std::cos(2 * M_PI * v);
    }

private:
    quint64 m_state;
    double m_spare = 0;
    bool m_hasSpare = false;
};

} // namespace kv::test
