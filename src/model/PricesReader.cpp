#include "model/PricesReader.h"

#include "model/OptionalNumber.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <vector>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// The text of a string's UTF-8 bytes. QString::fromUtf8 drops a U+FEFF at
// the start, which in a name or key is data (the document reader keeps it).
QString text(std::string_view utf8)
{
    if (!utf8.starts_with("\xEF\xBB\xBF"))
        return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(utf8.data(), qsizetype(utf8.size())));
}

enum class Kind { Object, Array, String, Number, True, False, Null, Invalid };

QJsonValue::Type jsonType(Kind kind)
{
    switch (kind) {
    case Kind::Object: return QJsonValue::Object;
    case Kind::Array: return QJsonValue::Array;
    case Kind::String: return QJsonValue::String;
    case Kind::Number: return QJsonValue::Double;
    case Kind::True:
    case Kind::False: return QJsonValue::Bool;
    case Kind::Null: return QJsonValue::Null;
    case Kind::Invalid: break;
    }
    return QJsonValue::Undefined;
}

struct Number {
    double d = 0;
    qint64 i = 0;
    bool isInt = false;  // written without fraction or exponent and fits in 64 bits
};

constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Far deeper than any reply needs; Qt allows more, so anything deeper is
// left to its parser.
constexpr int maxDepth = 256;

// A tokenizer over UTF-8 bytes for the strict subset of JSON it accepts
// (RFC 8259 without a byte order mark). On anything else it marks itself
// bad, jumps to the end and every loop stops.
class Tokenizer {
public:
    Tokenizer(const char *begin, const char *end) : p(begin), e(end) {}

    bool bad() const { return m_bad; }
    void fail()
    {
        m_bad = true;
        p = e;
    }

    void ws()
    {
        while (p < e && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t'))
            ++p;
    }
    bool atEnd()
    {
        ws();
        return p == e;
    }

    Kind peek()
    {
        ws();
        if (p == e)
            return Kind::Invalid;
        switch (*p) {
        case '{': return Kind::Object;
        case '[': return Kind::Array;
        case '"': return Kind::String;
        case 't': return Kind::True;
        case 'f': return Kind::False;
        case 'n': return Kind::Null;
        case '-': return Kind::Number;
        default: return isDigit(*p) ? Kind::Number : Kind::Invalid;
        }
    }

    void literal(std::string_view word)
    {
        if (size_t(e - p) < word.size() || std::memcmp(p, word.data(), word.size()) != 0)
            return fail();
        p += word.size();
    }
    void null() { literal("null"); }

    // The string at p, escapes decoded, as UTF-8: a view into the input when
    // it is plain ASCII, else into `scratch`.
    std::string_view string(std::string &scratch)
    {
        const char *start = ++p;
        while (p < e) {
            const auto c = static_cast<unsigned char>(*p);
            if (c == '"')
                return {start, size_t(p++ - start)};
            if (c == '\\' || c < 0x20 || c >= 0x80)
                break;
            ++p;
        }
        scratch.assign(start, size_t(p - start));
        while (p < e) {
            const auto c = static_cast<unsigned char>(*p);
            if (c == '"') {
                ++p;
                return scratch;
            }
            if (c < 0x20)
                break;
            if (c == '\\') {
                if (!escape(scratch))
                    break;
            } else if (c >= 0x80) {
                if (!utf8Sequence(scratch))
                    break;
            } else {
                scratch += char(c);
                ++p;
            }
        }
        fail();
        return {};
    }

    QString qstring()
    {
        std::string scratch;
        return text(string(scratch));
    }

    // Inlined so that the hot loops keep the result in registers.
    [[gnu::always_inline]] Number number()
    {
        const char *start = p;
        const bool negative = *p == '-';
        if (negative)
            ++p;
        // The digits are gathered while the grammar is checked: most numbers
        // need nothing more.
        std::uint64_t mantissa = 0;
        int digitCount = 0;
        if (p < e && *p == '0')
            ++p;
        else if (!digits(mantissa, digitCount))
            return fail(), Number{};
        bool isInt = true;
        int scale = 0;
        if (p < e && *p == '.') {
            ++p;
            const char *fraction = p;
            if (!digits(mantissa, digitCount))
                return fail(), Number{};
            scale = -int(p - fraction);
            isInt = false;
        }
        if (p < e && (*p == 'e' || *p == 'E')) {
            ++p;
            const bool negativeExponent = p < e && *p == '-';
            if (p < e && (*p == '+' || *p == '-'))
                ++p;
            std::uint64_t exponent = 0;
            int exponentDigits = 0;
            if (!digits(exponent, exponentDigits))
                return fail(), Number{};
            scale += exponentDigits > 4 ? 100000 : int(negativeExponent ? -std::int64_t(exponent) : std::int64_t(exponent));
            isInt = false;
        }

        Number n;
        if (digitCount <= 19) {
            if (isInt && mantissa <= std::uint64_t(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0)) {
                n.isInt = true;
                n.i = negative ? qint64(0 - mantissa) : qint64(mantissa);
                n.d = double(n.i);
                return n;
            }
            // Both the mantissa and the power of ten are exact doubles, so one
            // multiplication or division rounds correctly, as from_chars does.
            static constexpr double powersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                     1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                     1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
            if (mantissa <= (std::uint64_t(1) << 53) && scale >= -22 && scale <= 22) {
                const double m = double(mantissa);
                const double d = scale < 0 ? m / powersOfTen[-scale] : m * powersOfTen[scale];
                // Qt keeps integral numbers as integers, so "-0.0" reads as 0.
                n.d = negative && d != 0 ? -d : d;
                return n;
            }
        }
        if (isInt && std::from_chars(start, p, n.i).ec == std::errc()) {
            n.isInt = true;
            n.d = double(n.i);
            return n;
        }
        const auto [end, ec] = std::from_chars(start, p, n.d);
        if (ec != std::errc() || end != p || !std::isfinite(n.d))
            return fail(), Number{};
        if (n.d == 0)
            n.d = 0;
        return n;
    }

    // Calls onMember(key) for each member of the object at p; onMember reads
    // exactly one value.
    template <class F>
    void members(F &&onMember)
    {
        if (!open('}'))
            return;
        std::string scratch;
        do {
            ws();
            if (p == e || *p != '"')
                return fail();
            const std::string_view key = string(scratch);
            ws();
            if (p == e || *p != ':')
                return fail();
            ++p;
            onMember(key);
        } while (next('}'));
    }

    // Calls onElement(index) for each element of the array at p.
    template <class F>
    void elements(F &&onElement)
    {
        if (!open(']'))
            return;
        qsizetype i = 0;
        do
            onElement(i++);
        while (next(']'));
    }

    // Checks and passes over any one value.
    void skip(int depth = 0)
    {
        switch (peek()) {
        case Kind::Object:
            if (depth >= maxDepth)
                return fail();
            return members([&](std::string_view) { skip(depth + 1); });
        case Kind::Array:
            if (depth >= maxDepth)
                return fail();
            return elements([&](qsizetype) { skip(depth + 1); });
        case Kind::String: {
            std::string scratch;
            string(scratch);
            return;
        }
        case Kind::Number: number(); return;
        case Kind::True: return literal("true");
        case Kind::False: return literal("false");
        case Kind::Null: return null();
        case Kind::Invalid: return fail();
        }
    }

private:
    // Enters the container at p: false when it is empty (and passed over).
    bool open(char close)
    {
        ++p;
        ws();
        if (p < e && *p == close) {
            ++p;
            return false;
        }
        return true;
    }

    // After a member or element: true when another one follows, false after
    // the container's end (or on a fault).
    bool next(char close)
    {
        ws();
        if (p < e && *p == ',') {
            ++p;
            return true;
        }
        if (p < e && *p == close)
            ++p;
        else
            fail();
        return false;
    }

    // One or more digits; the first 19 are gathered into `value`, `count`
    // counts them all.
    [[gnu::always_inline]] bool digits(std::uint64_t &value, int &count)
    {
        if (p == e || !isDigit(*p))
            return false;
        do {
            if (count < 19)
                value = value * 10 + std::uint64_t(*p - '0');
            ++count;
            ++p;
        } while (p < e && isDigit(*p));
        return true;
    }

    std::optional<char16_t> hex4()
    {
        if (e - p < 4)
            return std::nullopt;
        char16_t v = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = p[k];
            int d;
            if (isDigit(c))
                d = c - '0';
            else if (c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else
                return std::nullopt;
            v = char16_t(v * 16 + d);
        }
        p += 4;
        return v;
    }

    static void appendUtf8(std::string &out, char32_t cp)
    {
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }

    // The escape at p; a lone surrogate is left to Qt, which keeps it.
    bool escape(std::string &out)
    {
        if (e - p < 2)
            return false;
        const char c = p[1];
        p += 2;
        switch (c) {
        case '"': out += '"'; return true;
        case '\\': out += '\\'; return true;
        case '/': out += '/'; return true;
        case 'b': out += '\b'; return true;
        case 'f': out += '\f'; return true;
        case 'n': out += '\n'; return true;
        case 'r': out += '\r'; return true;
        case 't': out += '\t'; return true;
        case 'u': break;
        default: return false;
        }
        const auto unit = hex4();
        if (!unit || (*unit >= 0xDC00 && *unit <= 0xDFFF))
            return false;
        char32_t cp = *unit;
        if (*unit >= 0xD800 && *unit <= 0xDBFF) {
            if (e - p < 2 || p[0] != '\\' || p[1] != 'u')
                return false;
            p += 2;
            const auto low = hex4();
            if (!low || *low < 0xDC00 || *low > 0xDFFF)
                return false;
            cp = 0x10000 + ((char32_t(*unit) - 0xD800) << 10) + (char32_t(*low) - 0xDC00);
        }
        appendUtf8(out, cp);
        return true;
    }

    // One well-formed UTF-8 sequence at p (no overlong forms, no surrogates).
    bool utf8Sequence(std::string &out)
    {
        const auto c = static_cast<unsigned char>(*p);
        int length = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0)
                lo = 0xA0;
            else if (c == 0xED)
                hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0)
                lo = 0x90;
            else if (c == 0xF4)
                hi = 0x8F;
        } else {
            return false;
        }
        if (e - p < length)
            return false;
        for (int k = 1; k < length; ++k) {
            const auto b = static_cast<unsigned char>(p[k]);
            if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xBF))
                return false;
        }
        out.append(p, size_t(length));
        p += length;
        return true;
    }

    const char *p;
    const char *e;
    bool m_bad = false;
};

// The first fault met in one part of the reply, as the reader's full text.
using Fault = std::optional<QString>;

void note(Fault &fault, const QString &path, const QString &what)
{
    if (!fault)
        fault = json::unreadableText(path, what);
}

// Paths as the document reader writes them.
template <class Key>
QString keyPath(const QString &prefix, const Key &key)
{
    return prefix.isEmpty() ? QString(key) : prefix + u'.' + key;
}

QString indexPath(const QString &prefix, qsizetype i) { return QStringLiteral("%1[%2]").arg(prefix).arg(i); }

struct Field {
    QLatin1StringView key;
    bool required;
};

class PricesParser {
public:
    PricesParser(const QByteArray &bytes, qint64 budget)
        : t(bytes.constData(), bytes.constData() + bytes.size()), m_budget(budget)
    {
    }

    std::optional<Result<PricesResponse>> run()
    {
        if (t.peek() != Kind::Object)
            return std::nullopt;
        PricesResponse out;
        const Fault fault = response(out);
        if (m_decoded > m_budget)
            return fail(Failure::tooLargeOnceRead(m_budget));
        if (!t.atEnd() || t.bad())
            return std::nullopt;
        if (fault)
            return fail(Failure::unreadable(*fault));
        return out;
    }

private:
    // Counts what the records read so far hold; past the budget, reading
    // stops (a few hundred bytes of small values can fill megabytes).
    void charge(qint64 bytes)
    {
        m_decoded += bytes;
        if (m_decoded > m_budget)
            t.fail();
    }

    // Makes room in `list` for one more element. A full vector moves to a
    // buffer twice its size and holds both for that moment: the copy counts
    // against the budget too, so that reading never holds more than it.
    template <class List>
    bool makeRoom(List &list)
    {
        const auto size = list.size();
        if (size < list.capacity())
            return true;
        const qint64 moved = qint64(size) * qint64(sizeof(typename List::value_type));
        if (m_decoded + moved > m_budget) {
            charge(moved); // reading stops here
            return false;
        }
        list.reserve(std::max<decltype(size)>(16, 2 * size));
        return true;
    }

    QString chargedString()
    {
        QString text = t.qstring();
        charge(qint64(sizeof(QString)) + 32 + 2 * text.size());
        return text;
    }

    // Reads the object at p as a record with `fields` in their read order.
    // A key met twice counts with its last value, as in Qt's document. The
    // record's fault is that of its first field in read order.
    template <size_t N, class OnField>
    Fault record(const QString &prefix, const std::array<Field, N> &fields, OnField &&onField)
    {
        std::array<Fault, N> faults;
        std::array<bool, N> seen{};
        t.members([&](std::string_view key) {
            for (size_t k = 0; k < N; ++k) {
                if (key == std::string_view(fields[k].key.data(), size_t(fields[k].key.size()))) {
                    faults[k].reset();
                    seen[k] = true;
                    onField(k, faults[k], [&] { return keyPath(prefix, fields[k].key); });
                    return;
                }
            }
            t.skip();
        });
        for (size_t k = 0; k < N; ++k) {
            if (fields[k].required && !seen[k])
                note(faults[k], keyPath(prefix, fields[k].key), json::missingText());
            if (faults[k])
                return faults[k];
        }
        return std::nullopt;
    }

    // A value of another type than `expected`: noted and passed over.
    template <class Path>
    void mismatch(Kind kind, Fault &fault, Path &&path, QLatin1StringView expected)
    {
        if (kind == Kind::Invalid)
            return t.fail();
        note(fault, path(), json::typeMismatchText(expected, jsonType(kind)));
        t.skip();
    }

    // Null and a missing key are one: absent when optional, a fault when required.
    template <class Path>
    bool isNull(Kind kind, bool required, Fault &fault, Path &&path)
    {
        if (kind != Kind::Null)
            return false;
        t.null();
        if (required)
            note(fault, path(), json::missingText());
        return true;
    }

    template <class Path>
    std::optional<QString> string(bool required, Fault &fault, Path &&path)
    {
        const Kind kind = t.peek();
        if (isNull(kind, required, fault, path))
            return std::nullopt;
        if (kind == Kind::String)
            return chargedString();
        mismatch(kind, fault, path, "a string"_L1);
        return std::nullopt;
    }

    template <class Path>
    std::optional<double> number(Fault &fault, Path &&path)
    {
        const Kind kind = t.peek();
        if (isNull(kind, false, fault, path))
            return std::nullopt;
        if (kind == Kind::Number)
            return t.number().d;
        mismatch(kind, fault, path, "a number"_L1);
        return std::nullopt;
    }

    // Opens a container of `kind` ("an object" or "an array"): false when the
    // value is null or of another type, which is then noted and passed over.
    template <class Path>
    bool open(Kind wanted, bool required, Fault &fault, Path &&path)
    {
        const Kind kind = t.peek();
        if (kind == wanted)
            return true;
        if (!isNull(kind, required, fault, path))
            mismatch(kind, fault, path, wanted == Kind::Object ? "an object"_L1 : "an array"_L1);
        return false;
    }

    // Elements that must be integers (series dates). Their count is known
    // only at the end: they are gathered in a buffer kept from one series to
    // the next and copied out at their size, not grown by doubling.
    void integers(std::vector<qint64> &out, Fault &fault, const QString &path)
    {
        std::vector<qint64> &read = m_integers;
        read.clear();
        t.elements([&](qsizetype i) {
            charge(2 * sizeof(qint64)); // the buffer and the copy
            const Kind kind = t.peek();
            if (kind == Kind::Number) {
                const Number n = t.number();
                if (n.isInt)
                    read.push_back(n.i);
                else if (json::isIntegral(n.d))
                    read.push_back(qint64(n.d));
                else if (!t.bad())
                    note(fault, indexPath(path, i), json::notIntegerText(n.d));
                return;
            }
            mismatch(kind, fault, [&] { return indexPath(path, i); }, "an integer"_L1);
        });
        if (!t.bad()) // a refused or broken reply keeps nothing of it
            out.assign(read.cbegin(), read.cend());
    }

    // Elements that are numbers or null (performance, prices), usually one
    // per date.
    void optNumbers(std::vector<OptionalNumber> &out, Fault &fault, const QString &path, size_t expected)
    {
        out.clear();
        out.reserve(expected);
        t.elements([&](qsizetype i) {
            charge((out.size() < out.capacity() ? 1 : 2) * qint64(sizeof(OptionalNumber)));
            const Kind kind = t.peek();
            if (kind == Kind::Number) {
                out.emplace_back(t.number().d);
            } else if (kind == Kind::Null) {
                t.null();
                out.emplace_back();
            } else {
                mismatch(kind, fault, [&] { return indexPath(path, i); }, "a number"_L1);
            }
        });
    }

    Fault range(RangeSummary &out, const QString &prefix)
    {
        static constexpr std::array<Field, 3> fields{{
            {"actual_start"_L1, true}, {"actual_end"_L1, true}, {"interval"_L1, true}}};
        QString *targets[] = {&out.actualStart, &out.actualEnd, &out.interval};
        return record(prefix, fields, [&](size_t k, Fault &fault, auto &&path) {
            *targets[k] = string(true, fault, path).value_or(QString());
        });
    }

    Fault series(TickerSeries &out, const QString &prefix)
    {
        static constexpr std::array<Field, 4> fields{{
            {"ticker"_L1, true}, {"dates"_L1, true}, {"performance"_L1, true}, {"adjClose"_L1, false}}};
        return record(prefix, fields, [&](size_t k, Fault &fault, auto &&path) {
            switch (k) {
            case 0: out.ticker = string(true, fault, path).value_or(QString()); break;
            case 1:
                out.dates.clear();
                if (open(Kind::Array, true, fault, path))
                    integers(out.dates, fault, path());
                break;
            case 2:
                out.performance.clear();
                if (open(Kind::Array, true, fault, path))
                    optNumbers(out.performance, fault, path(), out.dates.size());
                break;
            case 3:
                out.adjClose.reset();
                if (open(Kind::Array, false, fault, path))
                    optNumbers(out.adjClose.emplace(), fault, path(), out.dates.size());
                break;
            }
        });
    }

    Fault presetReturns(QMap<QString, std::optional<double>> &out, const QString &prefix)
    {
        // Qt's document walks an object's keys in sorted order, so the first
        // fault is that of the smallest key, not the first one in the bytes.
        // Its order is that of code points, which the UTF-8 bytes keep (UTF-16
        // units would put keys above U+FFFF before U+E000..U+FFFF).
        std::map<std::string, QString, std::less<>> faults;
        t.members([&](std::string_view rawKey) {
            const QString key = text(rawKey);
            charge(128 + 2 * key.size()); // a map node (80 bytes on the heap) and its key's text
            faults.erase(std::string(rawKey));
            out.remove(key);
            const Kind kind = t.peek();
            if (kind == Kind::Number) {
                out.insert(key, t.number().d);
            } else if (kind == Kind::Null) {
                t.null();
                out.insert(key, std::nullopt);
            } else {
                Fault fault;
                mismatch(kind, fault, [&] { return keyPath(prefix, key); }, "a number"_L1);
                if (fault)
                    faults.insert_or_assign(std::string(rawKey), *fault);
            }
        });
        if (faults.empty())
            return std::nullopt;
        return faults.begin()->second;
    }

    Fault ranking(TickerRanking &out, const QString &prefix)
    {
        static constexpr std::array<Field, 10> fields{{
            {"ticker"_L1, true}, {"net_return"_L1, false}, {"cagr"_L1, false}, {"volatility"_L1, false},
            {"sharpe_ratio"_L1, false}, {"period_max_drawdown"_L1, false}, {"start_date"_L1, false},
            {"end_value"_L1, false}, {"market_cap"_L1, false}, {"preset_returns"_L1, false}}};
        std::optional<double> *numbers[] = {nullptr, &out.netReturn, &out.cagr, &out.volatility, &out.sharpeRatio,
                                            &out.periodMaxDrawdown, nullptr, &out.endValue, &out.marketCap};
        return record(prefix, fields, [&](size_t k, Fault &fault, auto &&path) {
            switch (k) {
            case 0: out.ticker = string(true, fault, path).value_or(QString()); break;
            case 6: out.startDate = string(false, fault, path); break;
            case 9:
                out.presetReturns.reset();
                if (open(Kind::Object, false, fault, path)) {
                    charge(64); // the map's own block
                    const QString at = path();
                    fault = presetReturns(out.presetReturns.emplace(), at);
                }
                break;
            default: *numbers[k] = number(fault, path); break;
            }
        });
    }

    Fault freshness(DataFreshness &out, const QString &prefix)
    {
        static constexpr std::array<Field, 2> fields{{
            {"latest_historical_timestamp"_L1, false}, {"latest_live_timestamp"_L1, false}}};
        std::optional<QString> *targets[] = {&out.latestHistoricalTimestamp, &out.latestLiveTimestamp};
        return record(prefix, fields, [&](size_t k, Fault &fault, auto &&path) {
            *targets[k] = string(false, fault, path);
        });
    }

    // An array of records read by `element`; the fault of its first faulty
    // element wins, and later elements are only checked.
    template <class T, class Element>
    void recordArray(std::vector<T> &out, Fault &fault, const QString &path, Element element)
    {
        out.clear();
        t.elements([&](qsizetype i) {
            if (fault)
                return t.skip();
            charge(sizeof(T));
            const Kind kind = t.peek();
            if (kind != Kind::Object)
                return mismatch(kind, fault, [&] { return indexPath(path, i); }, "an object"_L1);
            if (!makeRoom(out))
                return;
            fault = (this->*element)(out.emplace_back(), indexPath(path, i));
        });
    }

    Fault response(PricesResponse &out)
    {
        static constexpr std::array<Field, 5> fields{{
            {"range"_L1, true}, {"series"_L1, true}, {"rankings"_L1, true},
            {"skipped_tickers"_L1, false}, {"data_freshness"_L1, false}}};
        return record(QString(), fields, [&](size_t k, Fault &fault, auto &&path) {
            switch (k) {
            case 0:
                out.range = {};
                if (open(Kind::Object, true, fault, path))
                    fault = range(out.range, path());
                break;
            case 1:
                if (open(Kind::Array, true, fault, path))
                    recordArray(out.series, fault, path(), &PricesParser::series);
                else
                    out.series.clear();
                break;
            case 2:
                if (open(Kind::Array, true, fault, path))
                    recordArray(out.rankings, fault, path(), &PricesParser::ranking);
                else
                    out.rankings.clear();
                break;
            case 3:
                out.skippedTickers.reset();
                if (open(Kind::Array, false, fault, path)) {
                    const QString at = path();
                    QStringList &list = out.skippedTickers.emplace();
                    t.elements([&](qsizetype i) {
                        // Elements must be strings: null is a type fault here.
                        const Kind kind = t.peek();
                        if (kind != Kind::String)
                            mismatch(kind, fault, [&] { return indexPath(at, i); }, "a string"_L1);
                        else if (makeRoom(list))
                            list.append(chargedString());
                    });
                }
                break;
            case 4:
                out.dataFreshness.reset();
                if (open(Kind::Object, false, fault, path))
                    fault = freshness(out.dataFreshness.emplace(), path());
                break;
            }
        });
    }

    Tokenizer t;
    qint64 m_budget;
    qint64 m_decoded = 0;
    std::vector<qint64> m_integers;
};

} // namespace

std::optional<Result<PricesResponse>> readPricesStreaming(const QByteArray &bytes, qint64 budget)
{
    return PricesParser(bytes, budget).run();
}

} // namespace kv
