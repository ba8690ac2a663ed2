#pragma once

// The arithmetic type of the battle resolution: every operation rounds to nearest, ties to even, to a 64-bit
// significand with the exponent range of the x87 80-bit format, and a value becomes a double only where the caller
// asks for one. NativeExtended uses the hardware where long double is that format; SoftExtended (extended_soft.h)
// gives the same bits everywhere else. `Extended` is the one the program uses.

#include "core/error.h"

#include <QString>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

// GCC and Clang describe long double in these macros; MSVC does not (its long double is a double), nor does it matter
// there, as then the software type is the only choice.
#if defined(__LDBL_MANT_DIG__) && defined(__LDBL_MAX_EXP__)
#if __LDBL_MANT_DIG__ == 64 && __LDBL_MAX_EXP__ == 16384
#define ORVANE_NATIVE_EXTENDED_AVAILABLE 1
#endif
#endif

namespace orvane {

/// An extended value split into its fields, the same for every implementation, so that two can be compared bit for
/// bit. A NonZero value is (-1)^negative × significand × 2^(exponent − 63) with the top bit of significand set.
struct ExtendedParts
{
    enum class Kind : std::uint8_t
    {
        Zero,
        NonZero,
        Infinity,
        NaN
    };

    Kind kind = Kind::Zero;
    bool negative = false; ///< kept for zero and infinity too; always false for NaN, whose sign carries no meaning
    std::int32_t exponent = 0;
    std::uint64_t significand = 0;

    friend bool operator==(const ExtendedParts &, const ExtendedParts &) = default;
};

namespace detail {

inline constexpr int extendedMinExponent = -16382;
inline constexpr int extendedMaxExponent = 16383;
inline constexpr std::uint64_t extendedTopBit = std::uint64_t(1) << 63;

[[noreturn]] inline void throwNotFinite(double value)
{
    throw Error(QStringLiteral("Cannot truncate %1 to a whole number: the value is not finite").arg(value));
}

[[noreturn]] inline void throwOutOfRange(double value)
{
    throw Error(QStringLiteral("Cannot truncate %1 to a whole number: it lies outside the signed 64-bit range")
                    .arg(value, 0, 'g', 17));
}

[[noreturn]] inline void throwInvalidParts()
{
    throw Error(QStringLiteral("An extended value was built from fields that do not form a normal 80-bit value"));
}

/// Refuses fields that do not describe a value both implementations hold exactly.
inline void checkParts(const ExtendedParts &p)
{
    if (p.kind == ExtendedParts::Kind::NonZero &&
        ((p.significand & extendedTopBit) == 0 || p.exponent < extendedMinExponent || p.exponent > extendedMaxExponent))
        throwInvalidParts();
}

/// Rounds to the nearest double, ties to even, in one step (as the x87 store does), subnormal results included.
inline double partsToDouble(const ExtendedParts &p) noexcept
{
    const std::uint64_t sign = p.negative ? extendedTopBit : 0;
    switch (p.kind) {
    case ExtendedParts::Kind::Zero:
        return std::bit_cast<double>(sign);
    case ExtendedParts::Kind::Infinity:
        return std::bit_cast<double>(sign | 0x7ff0000000000000u);
    case ExtendedParts::Kind::NaN:
        return std::numeric_limits<double>::quiet_NaN();
    case ExtendedParts::Kind::NonZero:
        break;
    }
    if (p.exponent > 1023)
        return std::bit_cast<double>(sign | 0x7ff0000000000000u);
    // A normal double keeps 53 of the 64 bits; below 2^-1022 it keeps fewer, down to none.
    const int drop = p.exponent >= -1022 ? 11 : 11 + (-1022 - p.exponent);
    std::uint64_t kept = 0;
    if (drop == 64) {
        // The value lies in [2^-1075, 2^-1074): exactly half the smallest subnormal is a tie that goes to zero.
        kept = p.significand > extendedTopBit ? 1 : 0;
    } else if (drop < 64) {
        kept = p.significand >> drop;
        const std::uint64_t rest = p.significand & ((std::uint64_t(1) << drop) - 1);
        const std::uint64_t half = std::uint64_t(1) << (drop - 1);
        if (rest > half || (rest == half && (kept & 1) != 0))
            ++kept;
    }
    if (drop > 11)
        return std::bit_cast<double>(sign | kept); // a carry into bit 52 lands on the smallest normal exponent
    // kept lies in [2^52, 2^53]; adding it to the exponent field one below lets a carry raise the exponent, and a
    // carry out of the largest exponent reaches the encoding of infinity.
    return std::bit_cast<double>(sign | ((std::uint64_t(p.exponent + 1022) << 52) + kept));
}

/// Truncates toward zero; -2^63 fits, +2^63 does not.
inline std::int64_t partsToInt64(const ExtendedParts &p)
{
    switch (p.kind) {
    case ExtendedParts::Kind::Zero:
        return 0;
    case ExtendedParts::Kind::Infinity:
    case ExtendedParts::Kind::NaN:
        throwNotFinite(partsToDouble(p));
    case ExtendedParts::Kind::NonZero:
        break;
    }
    if (p.exponent < 0)
        return 0;
    if (p.exponent < 63) {
        const auto magnitude = static_cast<std::int64_t>(p.significand >> (63 - p.exponent));
        return p.negative ? -magnitude : magnitude;
    }
    if (p.exponent == 63 && p.negative && p.significand == extendedTopBit)
        return std::numeric_limits<std::int64_t>::min();
    throwOutOfRange(partsToDouble(p));
}

/// The exact fields of a double, normalized to a 64-bit significand (subnormal doubles included).
inline ExtendedParts doubleToParts(double value) noexcept
{
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const bool negative = (bits >> 63) != 0;
    const auto field = static_cast<int>((bits >> 52) & 0x7ff);
    const std::uint64_t fraction = bits & 0xfffffffffffffu;
    if (field == 0x7ff)
        return fraction == 0 ? ExtendedParts{ExtendedParts::Kind::Infinity, negative, 0, 0}
                             : ExtendedParts{ExtendedParts::Kind::NaN, false, 0, 0};
    if (field == 0) {
        if (fraction == 0)
            return {ExtendedParts::Kind::Zero, negative, 0, 0};
        const int shift = std::countl_zero(fraction);
        return {ExtendedParts::Kind::NonZero, negative, -1074 + 63 - shift, fraction << shift};
    }
    return {ExtendedParts::Kind::NonZero, negative, field - 1023, (extendedTopBit | (fraction << 11))};
}

} // namespace detail

#ifdef ORVANE_NATIVE_EXTENDED_AVAILABLE

namespace detail {

/// `value` rounded to a whole number in the unit's current rounding mode, without the two changes of its control word
/// that a cast makes; `value` must lie within (-2^62, 2^62). Where the unit is not the x87, the cast itself.
inline std::int64_t roundedInCurrentMode(long double value) noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    std::int64_t rounded = 0;
    asm("fistpll %0" : "=m"(rounded) : "t"(value) : "st");
    return rounded;
#else
    return static_cast<std::int64_t>(value);
#endif
}

} // namespace detail

/// The hardware's own extended format (long double on x86 with GCC or Clang). Relies on the x87 precision control
/// being at 64 bits, the default on Linux; tst_extended checks it at run time.
class NativeExtended final
{
    static_assert(std::numeric_limits<long double>::digits == 64 &&
                      std::numeric_limits<long double>::max_exponent == 16384,
                  "long double is not the x87 80-bit format");

public:
    constexpr NativeExtended() noexcept = default;

    static NativeExtended fromInt64(std::int64_t value) noexcept
    {
        return NativeExtended(static_cast<long double>(value));
    }
    static NativeExtended fromDouble(double value) noexcept { return NativeExtended(value); }

    /// Builds the value that parts() describes; throws Error for fields outside the normal range.
    static NativeExtended fromParts(const ExtendedParts &p)
    {
        detail::checkParts(p);
        std::uint16_t signAndExponent = p.negative ? 0x8000 : 0;
        std::uint64_t significand = 0;
        switch (p.kind) {
        case ExtendedParts::Kind::Zero:
            break;
        case ExtendedParts::Kind::Infinity:
            signAndExponent |= 0x7fff;
            significand = detail::extendedTopBit;
            break;
        case ExtendedParts::Kind::NaN:
            return NativeExtended(std::numeric_limits<long double>::quiet_NaN());
        case ExtendedParts::Kind::NonZero:
            signAndExponent |= static_cast<std::uint16_t>(p.exponent + 16383);
            significand = p.significand;
            break;
        }
        long double value = 0;
        std::memcpy(&value, &significand, sizeof significand);
        std::memcpy(reinterpret_cast<unsigned char *>(&value) + 8, &signAndExponent, sizeof signAndExponent);
        return NativeExtended(value);
    }

    double toDouble() const noexcept { return static_cast<double>(m_value); }

    /// Truncates toward zero; throws Error when the value is not finite or outside [-2^63, 2^63).
    std::int64_t truncToInt64() const
    {
        if (!std::isfinite(m_value))
            detail::throwNotFinite(toDouble());
        // Both bounds are exact in this format, so the check itself cannot round.
        if (!(m_value >= -0x1p63L && m_value < 0x1p63L))
            detail::throwOutOfRange(toDouble());
        // A cast sets the unit's rounding to truncation and back, and each change of the control word stalls the
        // unit: a chain of resolutions spent most of its time there. Below 2^62 a value rounded in the current mode
        // is in range and at most one away; stepping back toward zero then gives the truncation in any mode.
        if (m_value > -0x1p62L && m_value < 0x1p62L) {
            std::int64_t rounded = detail::roundedInCurrentMode(m_value);
            if (rounded > 0 && static_cast<long double>(rounded) > m_value)
                --rounded;
            else if (rounded < 0 && static_cast<long double>(rounded) < m_value)
                ++rounded;
            return rounded;
        }
        return static_cast<std::int64_t>(m_value);
    }

    ExtendedParts parts() const noexcept
    {
        std::uint64_t significand = 0;
        std::uint16_t signAndExponent = 0;
        std::memcpy(&significand, &m_value, sizeof significand);
        std::memcpy(&signAndExponent, reinterpret_cast<const unsigned char *>(&m_value) + 8, sizeof signAndExponent);
        const bool negative = (signAndExponent & 0x8000) != 0;
        const int field = signAndExponent & 0x7fff;
        if (field == 0x7fff)
            return (significand << 1) == 0 ? ExtendedParts{ExtendedParts::Kind::Infinity, negative, 0, 0}
                                           : ExtendedParts{ExtendedParts::Kind::NaN, false, 0, 0};
        if (significand == 0)
            return {ExtendedParts::Kind::Zero, negative, 0, 0};
        // Subnormals share the exponent of the smallest normal; normalizing shows their true exponent.
        const int shift = std::countl_zero(significand);
        return {ExtendedParts::Kind::NonZero, negative, (field == 0 ? 1 : field) - 16383 - shift, significand << shift};
    }

    friend NativeExtended operator+(NativeExtended a, NativeExtended b) noexcept
    {
        return NativeExtended(a.m_value + b.m_value);
    }
    friend NativeExtended operator-(NativeExtended a, NativeExtended b) noexcept
    {
        return NativeExtended(a.m_value - b.m_value);
    }
    friend NativeExtended operator*(NativeExtended a, NativeExtended b) noexcept
    {
        return NativeExtended(a.m_value * b.m_value);
    }
    friend NativeExtended operator/(NativeExtended a, NativeExtended b) noexcept
    {
        return NativeExtended(a.m_value / b.m_value);
    }
    friend NativeExtended operator-(NativeExtended a) noexcept { return NativeExtended(-a.m_value); }

    friend bool operator==(NativeExtended a, NativeExtended b) noexcept { return a.m_value == b.m_value; }
    friend bool operator!=(NativeExtended a, NativeExtended b) noexcept { return a.m_value != b.m_value; }
    friend bool operator<(NativeExtended a, NativeExtended b) noexcept { return a.m_value < b.m_value; }
    friend bool operator<=(NativeExtended a, NativeExtended b) noexcept { return a.m_value <= b.m_value; }
    friend bool operator>(NativeExtended a, NativeExtended b) noexcept { return a.m_value > b.m_value; }
    friend bool operator>=(NativeExtended a, NativeExtended b) noexcept { return a.m_value >= b.m_value; }

private:
    explicit constexpr NativeExtended(long double value) noexcept : m_value(value) {}

    long double m_value = 0;
};

#endif // ORVANE_NATIVE_EXTENDED_AVAILABLE

} // namespace orvane

// The software type comes in only where it is used, so that Boost stays out of a build that does not need it.
#if defined(ORVANE_SOFT_EXTENDED) || !defined(ORVANE_NATIVE_EXTENDED_AVAILABLE)
#include "battle/extended_soft.h" // defines orvane::Extended as SoftExtended
#else
namespace orvane {
using Extended = NativeExtended;
inline constexpr const char *extendedImplementationName = "native x87";
} // namespace orvane
#endif
