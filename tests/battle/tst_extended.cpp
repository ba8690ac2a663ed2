/*
 * Checks that the native and the software extended-precision types agree field for field on
 * arithmetic, conversion to and from double, truncation to 64-bit integers, comparisons and
 * refusal of malformed fields. Every case is written as exact sign, exponent and significand parts
 * through v(). Each data function lists operands and expected parts, and its test function runs
 * the row through both NativeExtended and SoftExtended and compares each result with the table,
 * not only with the other implementation. A seeded random sweep then compares the two across many
 * operands and reports its first mismatches.
 */
#include "battle/extended.h"
#include "battle/extended_soft.h"
#include "extended_sweep.h"

#include <QTest>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

using namespace orvane;
using Kind = ExtendedParts::Kind;

// Registers ExtendedParts as a metatype so it can be a QTest data column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(orvane::ExtendedParts)

namespace orvane {
// Lets QCOMPARE print the fields of a value that differs.
char *toString(const ExtendedParts &p)
{
    // QTest frees the returned string with delete[], hence the qstrdup copy of the description.
    return qstrdup(extsweep::describe(p).c_str());
}
} // namespace orvane

namespace {

// The significand's leading bit, 2^63; as the m of v(m, 0), top + n is the integer 2^63 + n.
constexpr std::uint64_t top = std::uint64_t(1) << 63;

/// m × 2^k as fields, so that every expected value below is written exactly.
ExtendedParts v(std::uint64_t m, int k)
{
    // Normalises m: shifting its leading one into bit 63 and raising the exponent by the same
    // amount keeps the value, so the exponent field is that of the leading bit and the value is
    // significand × 2^(exponent − 63). Example: v(3, -3) = 0.375 gives shift 62, exponent −2,
    // significand 3 << 62. Every call passes a nonzero m; zeros come from the constants below.
    const int shift = std::countl_zero(m);
    return {Kind::NonZero, false, k + 63 - shift, m << shift};
}

ExtendedParts neg(ExtendedParts p)
{
    // Only the sign flips, so neg(zero) is −0 and neg(inf) is −infinity with the other fields
    // unchanged.
    p.negative = !p.negative;
    return p;
}

// Zero, infinity and NaN carry exponent and significand 0.
const ExtendedParts zero{Kind::Zero, false, 0, 0};
const ExtendedParts inf{Kind::Infinity, false, 0, 0};
const ExtendedParts notANumber{Kind::NaN, false, 0, 0};
// All 64 significand bits set at exponent 16383, since v computes 16383 − 63 + 63 − 0: the largest
// finite value.
const ExtendedParts largest = v(~std::uint64_t(0), 16383 - 63);

template <typename T> ExtendedParts apply(char op, const ExtendedParts &a, const ExtendedParts &b)
{
    const T x = T::fromParts(a);
    const T y = T::fromParts(b);
    // Both operands pass through fromParts first, so a malformed field throws before any operation
    // runs.
    switch (op) {
    case '+':
        return (x + y).parts();
    case '-':
        return (x - y).parts();
    case '*':
        return (x * y).parts();
    case '/':
        return (x / y).parts();
    default:
        // Any other op, 'n' in the tables, negates a and ignores b.
        return (-x).parts();
    }
}

template <typename T> QString truncated(const ExtendedParts &p, std::int64_t *result)
{
    // On success the truncated value is written and an empty string returned; on an Error the
    // message is returned and *result keeps what it held.
    try {
        *result = T::fromParts(p).truncToInt64();
    } catch (const Error &e) {
        return e.message();
    }
    return {};
}

template <typename T> int order(const ExtendedParts &a, const ExtendedParts &b)
{
    const T x = T::fromParts(a);
    const T y = T::fromParts(b);
    // Maps the relations to −1, 0 or 1, or to 2 when none of <, == or > holds, as with a NaN
    // operand.
    const int result = x < y ? -1 : x == y ? 0 : x > y ? 1 : 2;
    // The other three operators must agree with the first three.
    const bool consistent =
        (x != y) == (result != 0) && (x <= y) == (result <= 0) && (x >= y) == (result == 0 || result == 1);
    // 99 flags operators that disagree, a value no table expects. For NaN, != must be true and <=
    // and >= false, matching result 2.
    return consistent ? result : 99;
}

} // namespace

class TestExtended : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formatAndChoice();
    void arithmetic_data();
    void arithmetic();
    void toDouble_data();
    void toDouble();
    void fromDoubleIsExact_data();
    void fromDoubleIsExact();
    void truncation_data();
    void truncation();
    void comparisons_data();
    void comparisons();
    void decimalQuotients_data();
    void decimalQuotients();
    void fromPartsRefusesInvalidFields_data();
    void fromPartsRefusesInvalidFields();
    void randomSweep();
};

void TestExtended::formatAndChoice()
{
    // 1 + 2^-63 needs all 64 bits: it fails where the x87 precision control was lowered to 53 bits. The operand is
    // volatile so that the sum is computed at run time, under the control word the program really gets.
    volatile double tiny = 0x1p-63;
    const ExtendedParts sum = (NativeExtended::fromInt64(1) + NativeExtended::fromDouble(tiny)).parts();
    // v(top | 1, -63) is (2^63 + 1) × 2^-63 = 1 + 2^-63 exactly; a 53-bit significand would round
    // it to 1.
    QCOMPARE(sum, v(top | 1, -63));
#ifdef ORVANE_SOFT_EXTENDED
    // Extended is chosen at build time by ORVANE_SOFT_EXTENDED, and the reported name must match
    // that choice.
    QCOMPARE(extendedImplementationName, "software");
    QVERIFY((std::is_same_v<Extended, SoftExtended>));
#else
    QCOMPARE(extendedImplementationName, "native x87");
    QVERIFY((std::is_same_v<Extended, NativeExtended>));
#endif
    // A default-constructed value must be +0.
    QCOMPARE(Extended().parts(), zero);
}

void TestExtended::arithmetic_data()
{
    QTest::addColumn<char>("op");
    QTest::addColumn<ExtendedParts>("a");
    QTest::addColumn<ExtendedParts>("b");
    QTest::addColumn<ExtendedParts>("expected");

    const ExtendedParts one = v(1, 0);
    const ExtendedParts five = v(5, 0);
    // In [2^64, 2^65) one place is 2, so adding 1 lands halfway and the even 2^64 wins; 2^64 + 3
    // lies halfway between 2^64 + 2, whose significand is odd, and 2^64 + 4 = v(2^62 + 1, 2).
    QTest::newRow("2^64 + 1: tie, down to even") << '+' << v(1, 64) << one << v(1, 64);
    QTest::newRow("2^64 + 3: tie, up to even") << '+' << v(1, 64) << v(3, 0) << v((1ull << 62) + 1, 2);
    QTest::newRow("2^64 + 1.5: above the tie") << '+' << v(1, 64) << v(3, -1) << v(top + 1, 1);
    QTest::newRow("-2^64 - 3: negative tie") << '+' << neg(v(1, 64)) << neg(v(3, 0)) << neg(v((1ull << 62) + 1, 2));
    // Below 2^64 a place is 1, so 2^64 − 0.5 ties between 2^64 − 1, whose significand is odd, and
    // 2^64.
    QTest::newRow("2^64 - 0.5: tie below a power of two") << '-' << v(1, 64) << v(1, -1) << v(1, 64);
    // Exponents 63 and −2: the exact 2^63 + 0.625 is more than half a place above 2^63, so it
    // rounds to 2^63 + 1, and the subtrahend lies wholly below the result's last place.
    QTest::newRow("2^63+1 - 0.375: exponents 65 apart") << '-' << v(top + 1, 0) << v(3, -3) << v(top + 1, 0);
    QTest::newRow("-0.375 + (2^63+1): exponents 65 apart") << '+' << neg(v(3, -3)) << v(top + 1, 0) << v(top + 1, 0);
    QTest::newRow("0.375 - (2^63+1): exponents 65 apart") << '-' << v(3, -3) << v(top + 1, 0) << neg(v(top + 1, 0));
    QTest::newRow("2^63+2 - 0.375: exponents 65 apart, even") << '-' << v(top + 2, 0) << v(3, -3) << v(top + 2, 0);
    // Crossing below 2^63 halves the place to 0.5: 2^63 − 0.375 is 0.125 from 2^63 − 0.5 = v(~0,
    // −1) and 0.375 from 2^63; in the next row 2^63 − 0.25 ties and goes to the even 2^63.
    QTest::newRow("2^63 - 0.375: power of two, 65 apart") << '-' << v(1, 63) << v(3, -3) << v(~std::uint64_t(0), -1);
    QTest::newRow("2^63 - 0.25: power of two, tie") << '-' << v(1, 63) << v(1, -2) << v(1, 63);
    QTest::newRow("2^63+1 - 0.1875: exponents 66 apart") << '-' << v(top + 1, 0) << v(3, -4) << v(top + 1, 0);
    QTest::newRow("2^63 - 0.1875: power of two, 66 apart") << '-' << v(1, 63) << v(3, -4) << v(1, 63);
    QTest::newRow("50000 * 50000") << '*' << v(50000, 0) << v(50000, 0) << v(2500000000, 0);
    QTest::newRow("INT32_MIN * INT32_MIN") << '*' << neg(v(1, 31)) << neg(v(1, 31)) << v(1, 62);
    QTest::newRow("INT32_MAX * INT32_MAX") << '*' << v(0x7fffffff, 0) << v(0x7fffffff, 0) << v(4611686014132420609, 0);
    // (2^32 + 1)^2 = 2^64 + 2^33 + 1; with a place of 2 the trailing 1 is a tie, and 2^64 + 2^33
    // has the even significand.
    QTest::newRow("(2^32+1)^2: tie, down to even")
        << '*' << v((1ull << 32) + 1, 0) << v((1ull << 32) + 1, 0) << v(top + (1ull << 32), 1);
    QTest::newRow("(2^32+1)(2^32+3): tie, up to even")
        << '*' << v((1ull << 32) + 1, 0) << v((1ull << 32) + 3, 0) << v(top + (1ull << 33) + 2, 1);
    // (2^63 − 1)^2 = 2^126 − 2^64 + 1; the +1 is far below half the place 2^62, leaving (2^64 − 4)
    // × 2^62.
    QTest::newRow("INT64_MAX^2") << '*' << v(0x7fffffffffffffff, 0) << v(0x7fffffffffffffff, 0)
                                 << v(0xfffffffffffffffc, 62);
    QTest::newRow("-0 * 5") << '*' << neg(zero) << five << neg(zero);
    QTest::newRow("1 / 3") << '/' << one << v(3, 0) << v(0xaaaaaaaaaaaaaaab, -65);
    QTest::newRow("-2 / 3") << '/' << neg(v(2, 0)) << v(3, 0) << neg(v(0xaaaaaaaaaaaaaaab, -64));
    QTest::newRow("1 / 10") << '/' << one << v(10, 0) << v(0xcccccccccccccccd, -67);
    QTest::newRow("18 / 200") << '/' << v(18, 0) << v(200, 0) << v(0xb851eb851eb851ec, -67);
    QTest::newRow("0 / -5") << '/' << zero << neg(five) << neg(zero);
    QTest::newRow("1 / -0") << '/' << one << neg(zero) << neg(inf);
    QTest::newRow("0 / 0") << '/' << zero << zero << notANumber;
    // Zeros of opposite sign sum to +0 and x − x gives +0, while −0 + −0 and −0 − +0 keep the
    // negative sign.
    QTest::newRow("+0 + -0") << '+' << zero << neg(zero) << zero;
    QTest::newRow("-0 + -0") << '+' << neg(zero) << neg(zero) << neg(zero);
    QTest::newRow("-0 - +0") << '-' << neg(zero) << zero << neg(zero);
    QTest::newRow("5 - 5") << '-' << five << five << zero;
    QTest::newRow("-5 + 5") << '+' << neg(five) << five << zero;
    QTest::newRow("-(+0)") << 'n' << zero << zero << neg(zero);
    QTest::newRow("-(2^63+1)") << 'n' << v(top + 1, 0) << zero << neg(v(top + 1, 0));
    // Results past exponent 16383 overflow to infinity carrying the result's sign.
    QTest::newRow("largest * 2: overflow") << '*' << largest << v(2, 0) << inf;
    QTest::newRow("largest + largest: overflow") << '+' << largest << largest << inf;
    QTest::newRow("-largest - largest: overflow") << '-' << neg(largest) << largest << neg(inf);
    QTest::newRow("inf - inf") << '-' << inf << inf << notANumber;
    QTest::newRow("0 * inf") << '*' << zero << inf << notANumber;
    QTest::newRow("5 - inf") << '-' << five << inf << neg(inf);
}

void TestExtended::arithmetic()
{
    QFETCH(char, op);
    QFETCH(ExtendedParts, a);
    QFETCH(ExtendedParts, b);
    QFETCH(ExtendedParts, expected);
    // The same row must give the expected fields in both implementations.
    QCOMPARE(apply<NativeExtended>(op, a, b), expected);
    QCOMPARE(apply<SoftExtended>(op, a, b), expected);
}

void TestExtended::toDouble_data()
{
    QTest::addColumn<ExtendedParts>("value");
    QTest::addColumn<double>("expected");

    // A double keeps 53 bits, so above 2^53 a place is 2: 2^53 + 1 ties to the even 2^53 and 2^53
    // + 3 to 2^53 + 4; the extra 2^-10 in the third row lifts it past the tie.
    QTest::newRow("2^53 + 1: tie, down to even") << v((1ull << 53) + 1, 0) << 0x1p53;
    QTest::newRow("2^53 + 3: tie, up to even") << v((1ull << 53) + 3, 0) << 0x1.0000000000002p53;
    QTest::newRow("2^53 + 1 + 2^-10: above the tie") << v(top | (1ull << 10) | 1, -10) << 0x1.0000000000001p53;
    QTest::newRow("-(2^53 + 3)") << neg(v((1ull << 53) + 3, 0)) << -0x1.0000000000002p53;
    QTest::newRow("0.2 in 64 bits") << v(0xcccccccccccccccd, -66) << 0.2;
    QTest::newRow("0.09 in 64 bits") << v(0xb851eb851eb851ec, -67) << 0.09;
    // The largest double is (2^53 − 1) × 2^971; adding half its place, 2^970, gives (2^54 − 1) ×
    // 2^970, a tie whose even neighbour 2^1024 overflows; one 2^960 less rounds down to the
    // largest double.
    QTest::newRow("largest double + half a place: tie, to infinity")
        << v((1ull << 54) - 1, 970) << std::numeric_limits<double>::infinity();
    QTest::newRow("just below that tie") << v((((1ull << 54) - 1) << 10) - 1, 960) << 0x1.fffffffffffffp1023;
    QTest::newRow("2^1024") << v(1, 1024) << std::numeric_limits<double>::infinity();
    QTest::newRow("-largest extended") << neg(largest) << -std::numeric_limits<double>::infinity();
    QTest::newRow("2^-1074") << v(1, -1074) << 0x1p-1074;
    // 2^-1075 is half the smallest subnormal, a tie whose even neighbour is zero; 3 × 2^-1075 ties
    // between one and two units of 2^-1074 and goes to two.
    QTest::newRow("2^-1075: tie, down to zero") << v(1, -1075) << 0.0;
    QTest::newRow("-2^-1075: tie, down to -0") << neg(v(1, -1075)) << -0.0;
    QTest::newRow("1.5 * 2^-1075") << v(3, -1076) << 0x1p-1074;
    QTest::newRow("3 * 2^-1075: tie, up to even") << v(3, -1075) << 0x1p-1073;
    // (2^53 − 1) × 2^-1075 is the largest subnormal, (2^52 − 1) × 2^-1074, plus half a unit; the
    // tie goes to the even 2^-1022.
    QTest::newRow("largest subnormal + half a place: to the smallest normal")
        << v((1ull << 53) - 1, -1075) << 0x1p-1022;
    QTest::newRow("2^-1200") << v(1, -1200) << 0.0;
    QTest::newRow("-0") << neg(zero) << -0.0;
    QTest::newRow("-inf") << neg(inf) << -std::numeric_limits<double>::infinity();
    QTest::newRow("nan") << notANumber << std::numeric_limits<double>::quiet_NaN();
}

void TestExtended::toDouble()
{
    QFETCH(ExtendedParts, value);
    QFETCH(double, expected);
    const double native = NativeExtended::fromParts(value).toDouble();
    const double soft = SoftExtended::fromParts(value).toDouble();
    // NaN equals nothing, so only its kind is checked, not its bits.
    if (std::isnan(expected)) {
        QVERIFY(std::isnan(native));
        QVERIFY(std::isnan(soft));
        return;
    }
    // Bits, not values: the sign of a zero counts.
    QCOMPARE(std::bit_cast<std::uint64_t>(native), std::bit_cast<std::uint64_t>(expected));
    QCOMPARE(std::bit_cast<std::uint64_t>(soft), std::bit_cast<std::uint64_t>(expected));
}

void TestExtended::fromDoubleIsExact_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<ExtendedParts>("expected");

    QTest::newRow("0.2") << 0.2 << v(0x1999999999999a, -55);
    QTest::newRow("-0.09") << -0.09 << neg(v(0x170a3d70a3d70a, -56));
    QTest::newRow("largest double") << 0x1.fffffffffffffp1023 << v((1ull << 53) - 1, 971);
    QTest::newRow("smallest subnormal") << 0x1p-1074 << v(1, -1074);
    QTest::newRow("a subnormal") << -0x0.123456789abcdp-1022 << neg(v(0x123456789abcd, -1074));
    QTest::newRow("-0") << -0.0 << neg(zero);
    QTest::newRow("-inf") << -std::numeric_limits<double>::infinity() << neg(inf);
}

void TestExtended::fromDoubleIsExact()
{
    QFETCH(double, value);
    QFETCH(ExtendedParts, expected);
    QCOMPARE(NativeExtended::fromDouble(value).parts(), expected);
    QCOMPARE(SoftExtended::fromDouble(value).parts(), expected);
    // Converting back must restore the double's exact bits, the sign of zero and subnormals
    // included.
    QCOMPARE(std::bit_cast<std::uint64_t>(SoftExtended::fromDouble(value).toDouble()),
             std::bit_cast<std::uint64_t>(value));
}

void TestExtended::truncation_data()
{
    QTest::addColumn<ExtendedParts>("value");
    QTest::addColumn<qint64>("expected");
    QTest::addColumn<QString>("error"); // a part of the message, empty when the value fits

    constexpr qint64 max = std::numeric_limits<qint64>::max();
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    const QString outside = QStringLiteral("outside the signed 64-bit range");
    const QString notFinite = QStringLiteral("not finite");
    QTest::newRow("2^63 - 1: 63 bits, exact") << v(0x7fffffffffffffff, 0) << max << QString();
    // 2^63 − 0.5 truncates to INT64_MAX; 2^63 itself does not fit while −2^63 does.
    QTest::newRow("2^63 - 0.5") << v(~std::uint64_t(0), -1) << max << QString();
    QTest::newRow("-(2^63 - 0.5)") << neg(v(~std::uint64_t(0), -1)) << -max << QString();
    QTest::newRow("2^63") << v(1, 63) << qint64(0) << outside;
    QTest::newRow("-2^63") << neg(v(1, 63)) << min << QString();
    QTest::newRow("-(2^63 + 1)") << neg(v(top + 1, 0)) << qint64(0) << outside;
    QTest::newRow("2^64") << v(1, 64) << qint64(0) << outside;
    QTest::newRow("2^61 + 0.25") << v(top + 1, -2) << (qint64(1) << 61) << QString();
    QTest::newRow("12345.75") << v(49383, -2) << qint64(12345) << QString();
    QTest::newRow("-12345.75") << neg(v(49383, -2)) << qint64(-12345) << QString();
    // (2^64 − 1) × 2^-64 lies just below 1 and truncates to 0.
    QTest::newRow("1 - 2^-64") << v(~std::uint64_t(0), -64) << qint64(0) << QString();
    // Below 2^62 the native type rounds to nearest and steps back toward zero: ties either way, and the edge.
    QTest::newRow("2.5, a tie rounded down") << v(5, -1) << qint64(2) << QString();
    QTest::newRow("3.5, a tie rounded up") << v(7, -1) << qint64(3) << QString();
    QTest::newRow("-3.5") << neg(v(7, -1)) << qint64(-3) << QString();
    QTest::newRow("2^62 - 0.25") << v(~std::uint64_t(0), -2) << (qint64(1) << 62) - 1 << QString();
    QTest::newRow("-(2^62 - 0.25)") << neg(v(~std::uint64_t(0), -2)) << 1 - (qint64(1) << 62) << QString();
    // (2^63 + 1) × 2^-1 = 2^62 + 0.5; the half is dropped.
    QTest::newRow("2^62 + 0.5") << v(top + 1, -1) << (qint64(1) << 62) << QString();
    QTest::newRow("-0.5") << neg(v(1, -1)) << qint64(0) << QString();
    QTest::newRow("-0") << neg(zero) << qint64(0) << QString();
    QTest::newRow("inf") << inf << qint64(0) << notFinite;
    QTest::newRow("-inf") << neg(inf) << qint64(0) << notFinite;
    QTest::newRow("nan") << notANumber << qint64(0) << notFinite;
}

void TestExtended::truncation()
{
    QFETCH(ExtendedParts, value);
    QFETCH(qint64, expected);
    QFETCH(QString, error);
    std::int64_t native = 0;
    std::int64_t soft = 0;
    const QString nativeError = truncated<NativeExtended>(value, &native);
    const QString softError = truncated<SoftExtended>(value, &soft);
    // Both implementations must produce the same message text, not just both fail.
    QCOMPARE(softError, nativeError);
    if (error.isEmpty()) {
        QCOMPARE(nativeError, QString());
        QCOMPARE(native, expected);
        QCOMPARE(soft, expected);
    } else {
        // On failure the integer is not checked; truncated leaves it at its initial 0.
        QVERIFY2(nativeError.contains(error), qPrintable(nativeError));
        QVERIFY2(nativeError.startsWith(QStringLiteral("Cannot truncate")), qPrintable(nativeError));
    }
}

void TestExtended::comparisons_data()
{
    QTest::addColumn<ExtendedParts>("a");
    QTest::addColumn<ExtendedParts>("b");
    QTest::addColumn<int>("expected"); // -1 less, 0 equal, 1 greater, 2 unordered

    QTest::newRow("1 < 2") << v(1, 0) << v(2, 0) << -1;
    QTest::newRow("-1 > -2") << neg(v(1, 0)) << neg(v(2, 0)) << 1;
    QTest::newRow("+0 == -0") << zero << neg(zero) << 0;
    QTest::newRow("2^63 < 2^63 + 1: the last bit") << v(1, 63) << v(top + 1, 0) << -1;
    QTest::newRow("1 < 1 + 2^-63") << v(1, 0) << v(top + 1, -63) << -1;
    QTest::newRow("-(2^63 + 1) < -2^63") << neg(v(top + 1, 0)) << neg(v(1, 63)) << -1;
    QTest::newRow("0.5 > 2^-1000") << v(1, -1) << v(1, -1000) << 1;
    QTest::newRow("-inf < -largest") << neg(inf) << neg(largest) << -1;
    QTest::newRow("inf == inf") << inf << inf << 0;
    QTest::newRow("nan, 1") << notANumber << v(1, 0) << 2;
    QTest::newRow("nan, nan") << notANumber << notANumber << 2;
}

void TestExtended::comparisons()
{
    QFETCH(ExtendedParts, a);
    QFETCH(ExtendedParts, b);
    QFETCH(int, expected);
    QCOMPARE(order<NativeExtended>(a, b), expected);
    QCOMPARE(order<SoftExtended>(a, b), expected);
}

void TestExtended::decimalQuotients_data()
{
    QTest::addColumn<double>("k");
    QTest::addColumn<double>("factor");
    QTest::addColumn<double>("divisor");
    QTest::addColumn<ExtendedParts>("quotient");
    QTest::addColumn<double>("nearest");
    QTest::addColumn<qint64>("hundredfold"); // 100 × nearest, truncated

    // ((k × factor × factor) / divisor) / divisor, rounded at every step, then to a double.
    QTest::newRow("1 * 60 * 60 / 200 / 200 = 0.09")
        << 1.0 << 60.0 << 200.0 << v(0xb851eb851eb851ec, -67) << 0x1.70a3d70a3d70ap-4 << qint64(8);
    QTest::newRow("0.2 * 200 * 200 / 60 / 60")
        << 0.2 << 200.0 << 60.0 << v(0x8e38e38e38e39072, -62) << 0x1.1c71c71c71c72p+1 << qint64(222);
    QTest::newRow("0.2 * 60 * 60 / 200 / 200 = 0.018")
        << 0.2 << 60.0 << 200.0 << v(0x9374bc6a7ef9dd71, -69) << 0x1.26e978d4fdf3cp-6 << qint64(1);
    QTest::newRow("1 * 200 * 200 / 60 / 60")
        << 1.0 << 200.0 << 60.0 << v(0xb1c71c71c71c71c7, -60) << 0x1.638e38e38e38ep+3 << qint64(1111);
}

template <typename T>
static void checkDecimalQuotient(double k, double factor, double divisor, const ExtendedParts &quotient, double nearest,
                                 qint64 hundredfold)
{
    const T t = T::fromDouble(factor);
    const T b = T::fromDouble(divisor);
    // Each step rounds to 64 bits in the order of the data comment, so the expected quotient holds
    // only for that order.
    const T q = (((T::fromDouble(k) * t) * t) / b) / b;
    QCOMPARE(q.parts(), quotient);
    // Bits, as QCOMPARE on doubles forgives a difference in the last places.
    QCOMPARE(std::bit_cast<std::uint64_t>(q.toDouble()), std::bit_cast<std::uint64_t>(nearest));
    // The hundredfold comes from the rounded double, not the 64-bit quotient; for the 0.09 row it
    // truncates to 8, not 9.
    QCOMPARE((T::fromInt64(100) * T::fromDouble(q.toDouble())).truncToInt64(), hundredfold);
}

void TestExtended::decimalQuotients()
{
    QFETCH(double, k);
    QFETCH(double, factor);
    QFETCH(double, divisor);
    QFETCH(ExtendedParts, quotient);
    QFETCH(double, nearest);
    QFETCH(qint64, hundredfold);
    checkDecimalQuotient<NativeExtended>(k, factor, divisor, quotient, nearest, hundredfold);
    checkDecimalQuotient<SoftExtended>(k, factor, divisor, quotient, nearest, hundredfold);
}

void TestExtended::fromPartsRefusesInvalidFields_data()
{
    QTest::addColumn<ExtendedParts>("parts");
    // Bit 63 of the significand must be set; 16384 is one past the exponent of largest; −16383
    // lies below the accepted normal exponents.
    QTest::newRow("top bit clear") << ExtendedParts{Kind::NonZero, false, 0, 1};
    QTest::newRow("exponent above the range") << ExtendedParts{Kind::NonZero, false, 16384, top};
    QTest::newRow("exponent below the normal range") << ExtendedParts{Kind::NonZero, true, -16383, top};
}

void TestExtended::fromPartsRefusesInvalidFields()
{
    QFETCH(ExtendedParts, parts);
    // Both implementations must throw Error for every row.
    QVERIFY_THROWS_EXCEPTION(Error, NativeExtended::fromParts(parts));
    QVERIFY_THROWS_EXCEPTION(Error, SoftExtended::fromParts(parts));
}

void TestExtended::randomSweep()
{
    using extsweep::Op;
    // A fixed seed makes the sweep reproducible, so a failure repeats with the same operands.
    extsweep::Sweep sweep(20240917);
    constexpr int perKind = 100000;
    // Operations are interleaved, each run perKind times.
    for (int i = 0; i < perKind; ++i)
        for (int op = 0; op < extsweep::opCount; ++op)
            sweep.run(static_cast<Op>(op));
    QString report;
    for (const std::string &line : sweep.firstMismatches())
        report += QString::fromStdString(line) + u'\n';
    QVERIFY2(sweep.mismatches() == 0,
             qPrintable(QString::number(sweep.mismatches()) + QStringLiteral(" mismatches:\n") + report));
    // The Divide counter must equal perKind, so every requested division run was counted.
    QCOMPARE(sweep.count(Op::Divide), std::uint64_t(perKind));
}

QTEST_GUILESS_MAIN(TestExtended)
#include "tst_extended.moc"
