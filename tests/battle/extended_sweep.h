#pragma once

// A random differential sweep of the two extended implementations, shared by tst_extended (a short run in the normal
// suite) and the extsweep program (a long run). Operands are drawn where rounding is delicate: whole numbers up to
// 2^63, doubles, quotients, products, exact ties, operands whose exponents lie 63 to 67 apart, earlier results fed
// back in. Magnitudes stay between 2^-1100 and 2^1100 (so results never reach the subnormal range, the one place
// where the two differ by design), apart from infinities and NaN.

#include "battle/extended.h"
#include "battle/extended_soft.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace orvane::extsweep {

enum class Op : std::uint8_t
{
    Add,
    Subtract,
    Multiply,
    Divide,
    ToDouble,
    TruncToInt64,
    Compare
};
inline constexpr int opCount = 7;

inline const char *opName(Op op)
{
    static constexpr const char *names[opCount] = {"+", "-", "*", "/", "toDouble", "truncToInt64", "compare"};
    return names[static_cast<int>(op)];
}

/// Fields as text: significand × 2^(exponent − 63), written as a hexadecimal integer and a power of two.
inline std::string describe(const ExtendedParts &p)
{
    const char *sign = p.negative ? "-" : "+";
    char text[64];
    switch (p.kind) {
    case ExtendedParts::Kind::Zero:
        std::snprintf(text, sizeof text, "%s0", sign);
        break;
    case ExtendedParts::Kind::Infinity:
        std::snprintf(text, sizeof text, "%sinf", sign);
        break;
    case ExtendedParts::Kind::NaN:
        std::snprintf(text, sizeof text, "nan");
        break;
    case ExtendedParts::Kind::NonZero:
        std::snprintf(text, sizeof text, "%s0x%016" PRIx64 "p%+d", sign, p.significand, p.exponent - 63);
        break;
    }
    return text;
}

/// One value in both implementations, built by the same steps.
struct Pair
{
    NativeExtended native;
    SoftExtended soft;
};

class Sweep final
{
public:
    explicit Sweep(std::uint64_t start) : m_random(start)
    {
        for (Pair &p : m_pool)
            p = quotient();
    }

    /// Runs one operation of the given kind on freshly drawn operands.
    void run(Op op)
    {
        ++m_counts[static_cast<int>(op)];
        switch (op) {
        case Op::ToDouble:
            return checkToDouble(chance(3) ? doubleTie() : draw());
        case Op::TruncToInt64:
            return checkTrunc(chance(3) ? nearWhole() : draw());
        case Op::Compare: {
            const Pair a = draw();
            return checkCompare(a, chance(2) ? partner(a) : draw());
        }
        default: {
            const Pair a = draw();
            const Pair r = binary(op, a, chance(2) ? partner(a) : draw());
            if (r.native.parts().kind == ExtendedParts::Kind::NonZero && inRange(r.native))
                m_pool[m_random() % m_pool.size()] = r;
            return;
        }
        }
    }

    std::uint64_t count(Op op) const { return m_counts[static_cast<int>(op)]; }
    std::uint64_t mismatches() const { return m_mismatches; }
    /// The first few differences, described for a person.
    const std::vector<std::string> &firstMismatches() const { return m_first; }

private:
    std::uint64_t below(std::uint64_t n) { return m_random() % n; }
    bool chance(int oneIn) { return below(static_cast<std::uint64_t>(oneIn)) == 0; }
    int between(int low, int high) { return low + static_cast<int>(below(static_cast<std::uint64_t>(high - low + 1))); }

    static bool inRange(const NativeExtended &v)
    {
        const ExtendedParts p = v.parts();
        return p.kind != ExtendedParts::Kind::NonZero || (p.exponent > -1100 && p.exponent < 1100);
    }

    void mismatch(const std::string &what)
    {
        ++m_mismatches;
        if (m_first.size() < 10)
            m_first.push_back(what);
    }

    Pair checked(const char *what, const Pair &a, const Pair &b, const Pair &r)
    {
        if (r.native.parts() != r.soft.parts())
            mismatch(describe(a.native.parts()) + " " + what + " " + describe(b.native.parts()) + ": native " +
                     describe(r.native.parts()) + ", software " + describe(r.soft.parts()));
        return r;
    }

    Pair binary(Op op, const Pair &a, const Pair &b)
    {
        switch (op) {
        case Op::Add:
            return checked("+", a, b, {a.native + b.native, a.soft + b.soft});
        case Op::Subtract:
            return checked("-", a, b, {a.native - b.native, a.soft - b.soft});
        case Op::Multiply:
            return checked("*", a, b, {a.native * b.native, a.soft * b.soft});
        default:
            return checked("/", a, b, {a.native / b.native, a.soft / b.soft});
        }
    }

    Pair fromInt64(std::int64_t v)
    {
        const Pair r{NativeExtended::fromInt64(v), SoftExtended::fromInt64(v)};
        if (r.native.parts() != r.soft.parts())
            mismatch("fromInt64(" + std::to_string(v) + "): native " + describe(r.native.parts()) + ", software " +
                     describe(r.soft.parts()));
        return r;
    }

    Pair fromDouble(double v)
    {
        const Pair r{NativeExtended::fromDouble(v), SoftExtended::fromDouble(v)};
        if (r.native.parts() != r.soft.parts()) {
            char text[40];
            std::snprintf(text, sizeof text, "%a", v);
            mismatch(std::string("fromDouble(") + text + "): native " + describe(r.native.parts()) + ", software " +
                     describe(r.soft.parts()));
        }
        return r;
    }

    Pair fromParts(const ExtendedParts &p) { return {NativeExtended::fromParts(p), SoftExtended::fromParts(p)}; }

    Pair powerOfTwo(int exponent)
    {
        return fromParts({ExtendedParts::Kind::NonZero, false, exponent, std::uint64_t(1) << 63});
    }

    /// A whole number of 1 to 63 bits, either sign.
    std::int64_t whole()
    {
        const int bits = between(1, 63);
        auto magnitude = static_cast<std::int64_t>((m_random() >> (64 - bits)) | (std::uint64_t(1) << (bits - 1)));
        return chance(2) ? -magnitude : magnitude;
    }

    Pair quotient()
    {
        const Pair a = fromInt64(whole());
        const Pair b = fromInt64(static_cast<std::int64_t>(below(std::uint64_t(1) << between(1, 40))) + 1);
        return binary(Op::Divide, a, b);
    }

    Pair randomDouble()
    {
        const std::uint64_t fraction = m_random() >> 12;
        const auto field = static_cast<std::uint64_t>(between(1023 - 70, 1023 + 70));
        return fromDouble(std::bit_cast<double>((chance(2) ? std::uint64_t(1) << 63 : 0) | (field << 52) | fraction));
    }

    Pair special()
    {
        constexpr double inf = std::numeric_limits<double>::infinity();
        static constexpr double values[] = {0.0,
                                            -0.0,
                                            1.0,
                                            -1.0,
                                            0.5,
                                            0x1p63,
                                            -0x1p63,
                                            0x1p64,
                                            inf,
                                            -inf,
                                            0x1p-1074,
                                            -0x1p-1074,
                                            0x1.fffffffffffffp1023,
                                            0x1p-1022,
                                            0.2,
                                            0.09,
                                            1e-300,
                                            1e300};
        if (chance(20))
            return fromDouble(std::numeric_limits<double>::quiet_NaN());
        return fromDouble(values[below(std::size(values))]);
    }

    /// An operand from every region where rounding is delicate.
    Pair draw()
    {
        const auto r = below(100);
        if (r < 8)
            return fromInt64(between(-1000, 1000));
        if (r < 22)
            return fromInt64(whole());
        if (r < 28) // whole numbers around ±2^63, some of them not whole any more
            return binary(Op::Add, fromDouble(chance(2) ? 0x1p63 : -0x1p63),
                          chance(2) ? fromInt64(between(-4, 4)) : fromDouble(between(-8, 8) * 0.125));
        if (r < 42)
            return randomDouble();
        if (r < 48) // decimals as the program reads them: the double nearest k/100
            return fromDouble(between(1, 100000) / 100.0);
        if (r < 58)
            return quotient();
        if (r < 64)
            return binary(Op::Multiply, fromInt64(whole()), fromInt64(whole()));
        if (r < 80)
            return m_pool[below(m_pool.size())];
        if (r < 95)
            return binary(Op::Multiply, m_pool[below(m_pool.size())], powerOfTwo(between(-80, 80)));
        return special();
    }

    /// A second operand close to the first in some way that matters for rounding.
    Pair partner(const Pair &a)
    {
        const ExtendedParts p = a.native.parts();
        const auto r = below(6);
        if (r == 0 || p.kind != ExtendedParts::Kind::NonZero)
            return a;
        if (r == 1)
            return binary(Op::Subtract, fromInt64(0), a);
        const bool negative = chance(2);
        if (r == 2) { // a few halves of the last place of a: ties and near ties
            const Pair small = fromParts({ExtendedParts::Kind::NonZero, negative, p.exponent - 64 + between(-2, 2),
                                          (std::uint64_t(1) << 63) | (chance(2) ? 0 : (m_random() >> 1))});
            return chance(2) ? small : binary(Op::Add, a, small);
        }
        // A random magnitude 63 to 67 binary places below a: the region where adding it cannot or barely can change a.
        return fromParts({ExtendedParts::Kind::NonZero, negative, p.exponent - between(63, 67),
                          chance(3) ? std::uint64_t(1) << 63 : (m_random() | (std::uint64_t(1) << 63))});
    }

    /// A value with the bits below the 53 a double keeps set to a tie, or just off it; exponents also reach the
    /// subnormal doubles and beyond the largest double.
    Pair doubleTie()
    {
        const int exponent = chance(4) ? between(-1100, -1015) : chance(10) ? between(1015, 1030) : between(-70, 70);
        const int drop = exponent >= -1022 ? 11 : std::min(64, 11 - 1022 - exponent);
        std::uint64_t significand = m_random() | (std::uint64_t(1) << 63);
        if (drop < 64) {
            const std::uint64_t low = std::uint64_t(1) << (drop - 1);
            significand = (significand & ~((low << 1) - 1)) | (low + static_cast<std::uint64_t>(between(-1, 1)));
            significand |= std::uint64_t(1) << 63;
        }
        return fromParts({ExtendedParts::Kind::NonZero, chance(2), exponent, significand});
    }

    /// A value near or beyond the edges of the 64-bit integers, or with a fraction.
    Pair nearWhole()
    {
        const int exponent = chance(2) ? between(60, 64) : between(-2, 64);
        std::uint64_t significand = m_random() | (std::uint64_t(1) << 63);
        if (chance(3))
            significand = (std::uint64_t(1) << 63) | (chance(2) ? 0 : ~std::uint64_t(0) >> between(1, 63));
        return fromParts({ExtendedParts::Kind::NonZero, chance(2), exponent, significand});
    }

    void checkToDouble(const Pair &a)
    {
        const double n = a.native.toDouble();
        const double s = a.soft.toDouble();
        if (std::bit_cast<std::uint64_t>(n) != std::bit_cast<std::uint64_t>(s) && !(std::isnan(n) && std::isnan(s))) {
            char text[96];
            std::snprintf(text, sizeof text, ": native %a, software %a", n, s);
            mismatch("toDouble " + describe(a.native.parts()) + text);
        }
    }

    template <typename T> static std::string truncated(const T &v)
    {
        try {
            return std::to_string(v.truncToInt64());
        } catch (const Error &e) {
            return "error: " + e.message().toStdString();
        }
    }

    void checkTrunc(const Pair &a)
    {
        const std::string n = truncated(a.native);
        const std::string s = truncated(a.soft);
        if (n != s)
            mismatch("truncToInt64 " + describe(a.native.parts()) + ": native " + n + ", software " + s);
    }

    template <typename T> static std::string comparisons(const T &a, const T &b)
    {
        return std::string{a == b ? '1' : '0', a != b ? '1' : '0', a < b ? '1' : '0',
                           a <= b ? '1' : '0', a > b ? '1' : '0',  a >= b ? '1' : '0'};
    }

    void checkCompare(const Pair &a, const Pair &b)
    {
        const std::string n = comparisons(a.native, b.native);
        const std::string s = comparisons(a.soft, b.soft);
        if (n != s)
            mismatch("compare " + describe(a.native.parts()) + " with " + describe(b.native.parts()) +
                     " (== != < <= > >=): native " + n + ", software " + s);
    }

    std::mt19937_64 m_random;
    std::array<Pair, 64> m_pool;
    std::array<std::uint64_t, opCount> m_counts{};
    std::uint64_t m_mismatches = 0;
    std::vector<std::string> m_first;
};

} // namespace orvane::extsweep
