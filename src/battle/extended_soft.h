#pragma once

// The software extended type, for platforms whose long double is not the x87 format (MSVC, AArch64) and for comparing
// against the hardware. Include extended.h to use `Extended`; include this one directly only to name SoftExtended.

#include "battle/extended.h"

#include <boost/multiprecision/cpp_bin_float.hpp>

#include <climits>
#include <cstdint>

namespace orvane {

/// 64-bit significand and the x87 exponent range in software: the same bits as NativeExtended for every operation
/// on normal values. Results whose magnitude falls below 2^-16382 become zero (signed for a product or quotient, +0 for
/// a sum), where the x87 gives a subnormal; the battle values never come near that. Kept on the stack: no operation
/// allocates.
class SoftExtended final
{
public:
    /// Precision 64 bits and exponents [-16382, 16383] in Boost's convention (value in [2^e, 2^(e+1))): exactly the
    /// normal range of the 80-bit format. Expression templates are off so that every operation rounds on its own.
    using Number =
        boost::multiprecision::number<boost::multiprecision::cpp_bin_float<64, boost::multiprecision::digit_base_2,
                                                                           void, std::int16_t, -16382, 16383>,
                                      boost::multiprecision::et_off>;

    SoftExtended() noexcept = default;

    static SoftExtended fromInt64(std::int64_t value) { return SoftExtended(Number(value)); }
    static SoftExtended fromDouble(double value) { return fromValidParts(detail::doubleToParts(value)); }

    /// Builds the value that parts() describes; throws Error for fields outside the normal range.
    static SoftExtended fromParts(const ExtendedParts &p)
    {
        detail::checkParts(p);
        return fromValidParts(p);
    }

    double toDouble() const noexcept { return detail::partsToDouble(parts()); }

    /// Truncates toward zero; throws Error when the value is not finite or outside [-2^63, 2^63).
    std::int64_t truncToInt64() const { return detail::partsToInt64(parts()); }

    ExtendedParts parts() const noexcept
    {
        const Backend &b = m_value.backend();
        switch (b.exponent()) {
        case Backend::exponent_zero:
            return {ExtendedParts::Kind::Zero, b.sign(), 0, 0};
        case Backend::exponent_infinity:
            return {ExtendedParts::Kind::Infinity, b.sign(), 0, 0};
        case Backend::exponent_nan:
            return {ExtendedParts::Kind::NaN, false, 0, 0};
        default:
            return {ExtendedParts::Kind::NonZero, b.sign(), b.exponent(), significandOf(b)};
        }
    }

    friend SoftExtended operator+(const SoftExtended &a, const SoftExtended &b) { return addOrSubtract(a, b, false); }
    friend SoftExtended operator-(const SoftExtended &a, const SoftExtended &b) { return addOrSubtract(a, b, true); }
    friend SoftExtended operator*(const SoftExtended &a, const SoftExtended &b)
    {
        return SoftExtended(a.m_value * b.m_value);
    }
    friend SoftExtended operator/(const SoftExtended &a, const SoftExtended &b)
    {
        return SoftExtended(a.m_value / b.m_value);
    }
    friend SoftExtended operator-(const SoftExtended &a) { return SoftExtended(-a.m_value); }

    friend bool operator==(const SoftExtended &a, const SoftExtended &b) { return a.m_value == b.m_value; }
    friend bool operator!=(const SoftExtended &a, const SoftExtended &b) { return a.m_value != b.m_value; }
    friend bool operator<(const SoftExtended &a, const SoftExtended &b) { return a.m_value < b.m_value; }
    friend bool operator<=(const SoftExtended &a, const SoftExtended &b) { return a.m_value <= b.m_value; }
    friend bool operator>(const SoftExtended &a, const SoftExtended &b) { return a.m_value > b.m_value; }
    friend bool operator>=(const SoftExtended &a, const SoftExtended &b) { return a.m_value >= b.m_value; }

private:
    using Backend = Number::backend_type;
    static_assert(Backend::bit_count == 64 && Backend::min_exponent == detail::extendedMinExponent &&
                      Backend::max_exponent == detail::extendedMaxExponent,
                  "the software type must have the precision and exponent range of the 80-bit format");

    explicit SoftExtended(const Number &value) noexcept : m_value(value) {}

    static std::uint64_t significandOf(const Backend &b) noexcept
    {
        // Limbs are 64 bits wide where the compiler has a 128-bit integer, 32 bits elsewhere (MSVC).
        constexpr unsigned limbBits = sizeof(boost::multiprecision::limb_type) * CHAR_BIT;
        std::uint64_t significand = 0;
        for (unsigned i = 0; i < b.bits().size(); ++i)
            significand |= static_cast<std::uint64_t>(b.bits().limbs()[i]) << (i * limbBits);
        return significand;
    }

    static SoftExtended fromValidParts(const ExtendedParts &p)
    {
        Backend b;
        b.sign() = p.negative;
        switch (p.kind) {
        case ExtendedParts::Kind::Zero:
            break;
        case ExtendedParts::Kind::Infinity:
            b.exponent() = Backend::exponent_infinity;
            break;
        case ExtendedParts::Kind::NaN:
            b.exponent() = Backend::exponent_nan;
            b.sign() = false;
            break;
        case ExtendedParts::Kind::NonZero:
            b.bits() = static_cast<boost::ulong_long_type>(p.significand);
            b.exponent() = static_cast<Backend::exponent_type>(p.exponent);
            break;
        }
        return SoftExtended(Number(b));
    }

    static SoftExtended addOrSubtract(const SoftExtended &a, const SoftExtended &b, bool subtract)
    {
        // Boost 1.74 rounds a difference wrongly (its issue 251) when the exponents lie exactly 65 apart (one more than
        // the significand width). The smaller magnitude is then below half a unit in the last place of the larger, so
        // the result is the larger operand, unless that is a power of two, whose lower neighbour lies closer (a case
        // Boost gets right).
        const Backend &x = a.m_value.backend();
        const Backend &y = b.m_value.backend();
        const bool cancels = (x.sign() != y.sign()) != subtract;
        if (cancels && x.exponent() <= Backend::max_exponent && y.exponent() <= Backend::max_exponent) {
            const int gap = static_cast<int>(x.exponent()) - static_cast<int>(y.exponent());
            if (gap == 65 && significandOf(x) != detail::extendedTopBit)
                return a;
            if (gap == -65 && significandOf(y) != detail::extendedTopBit)
                return subtract ? -b : b;
        }
        return SoftExtended(subtract ? a.m_value - b.m_value : a.m_value + b.m_value);
    }

    Number m_value;
};

} // namespace orvane

#if defined(ORVANE_SOFT_EXTENDED) || !defined(ORVANE_NATIVE_EXTENDED_AVAILABLE)
namespace orvane {
using Extended = SoftExtended;
inline constexpr const char *extendedImplementationName = "software";
} // namespace orvane
#endif
