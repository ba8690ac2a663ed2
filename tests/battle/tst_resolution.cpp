#include "battle/extended.h"
#include "battle/resolution.h"
#include "battlefixture.h"
#include "builtininput.h"

#include <QTest>

#include "core/error.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <random>

using namespace orvane;

namespace {

/// Counts by ordinal and the four results expected for each ordinal that has units; every other row ends at zero.
struct Side
{
    int ordinal;
    qint64 attacking;
    qint64 defending;
    qint64 lostA, restA, lostD, restD;
};

BattleInput builtInInput(const QList<QPair<int, QPair<qint64, qint64>>> &counts, std::vector<int> order)
{
    BattleInput in = test::builtInUnits();
    for (const auto &c : counts) {
        in.units[std::size_t(c.first - 1)].amountA = c.second.first;
        in.units[std::size_t(c.first - 1)].amountD = c.second.second;
    }
    in.sheetOrder = std::move(order);
    return in;
}

} // namespace

/// Values typed into the unit table: ordinal, field, value.
using UnitValues = QList<QPair<int, QPair<QString, qint64>>>;

Q_DECLARE_METATYPE(QList<Side>)
Q_DECLARE_METATYPE(UnitValues)

class TestResolution : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void examples_data();
    void examples();
    void stopsLeaveRowsUnchanged_data();
    void stopsLeaveRowsUnchanged();
    void reorderingChangesNoResult();
    void unitsLostTruncatesTowardZero_data();
    void unitsLostTruncatesTowardZero();
    void quickArithmeticAgreesWithTheExtendedSteps_data();
    void quickArithmeticAgreesWithTheExtendedSteps();
    void refusalsChangeNothing_data();
    void refusalsChangeNothing();
    void openEditsCountAndUnitTableReadAfresh();
    void peekReadsWhatARunReads();
};

void TestResolution::examples_data()
{
    QTest::addColumn<QList<Side>>("sides");
    QTest::addColumn<char>("rule");
    QTest::newRow("spearmen against spearmen") << QList<Side>{{2, 100, 100, 80, 20, 20, 80}} << 'c';
    QTest::newRow("hussars against spearmen")
        << QList<Side>{{8, 100, 0, 28, 72, 0, 0}, {2, 0, 100, 0, 0, 20, 80}} << 'c';
    QTest::newRow("equal swordsmen") << QList<Side>{{6, 100, 100, 20, 80, 20, 80}} << 'd';
    QTest::newRow("cuirassiers wipe out militia")
        << QList<Side>{{9, 1000, 0, 0, 1000, 0, 0}, {1, 0, 100, 0, 0, 100, 0}} << 'a';
    // fD is the double nearest 0.09, which lies below it: 100 × fD truncates to 8.
    QTest::newRow("60 militia against 100") << QList<Side>{{1, 60, 100, 60, 0, 8, 92}} << 'b';
    QTest::newRow("exact 64-bit pair product")
        << QList<Side>{{8, 10000, 0, 4500, 5500, 0, 0}, {2, 0, 12500, 0, 0, 2500, 10000}} << 'c';
    // -7 militia weaken the attack to 293 against 297: the loss truncates toward zero.
    QTest::newRow("negative count") << QList<Side>{{6, 100, 100, 20, 80, 20, 80}, {1, -7, 0, -1, -6, 0, 0}} << 'c';
}

void TestResolution::examples()
{
    QFETCH(QList<Side>, sides);
    QFETCH(char, rule);
    BattleFixture f;
    QList<QPair<int, QPair<qint64, qint64>>> counts;
    for (const Side &s : sides) {
        f.setCounts(s.ordinal, s.attacking, s.defending);
        counts.append({s.ordinal, {s.attacking, s.defending}});
    }
    f.battle.Calculate();
    QCOMPARE(computeOutcome(builtInInput(counts, {9, 8, 7, 6, 5, 4, 3, 2, 1})).rule, rule);
    QCOMPARE(f.sheet.currentRow(), 8);
    for (int ordinal = 1; ordinal <= 9; ++ordinal) {
        const auto it = std::find_if(sides.begin(), sides.end(), [&](const Side &s) { return s.ordinal == ordinal; });
        const Side s = it != sides.end() ? *it : Side{ordinal, 0, 0, 0, 0, 0, 0};
        QCOMPARE(f.field(ordinal, u"LOST_A"_qs), s.lostA);
        QCOMPARE(f.field(ordinal, u"REST_A"_qs), s.restA);
        QCOMPARE(f.field(ordinal, u"LOST_D"_qs), s.lostD);
        QCOMPARE(f.field(ordinal, u"REST_D"_qs), s.restD);
        QCOMPARE(f.field(ordinal, u"AMOUNT_A"_qs), s.attacking);
    }
}

void TestResolution::stopsLeaveRowsUnchanged_data()
{
    QTest::addColumn<QList<Side>>("sides");
    QTest::newRow("no defenders") << QList<Side>{{8, 100, 0}};
    QTest::newRow("no attackers") << QList<Side>{{8, 0, 100}};
    QTest::newRow("counts cancel out") << QList<Side>{{4, 10, 5}, {1, -20, 0}};
    // A0 = 20 and D0 = 10, but the archers' bonus against the negative militia brings SA to 0.
    QTest::newRow("strength 0 after bonuses") << QList<Side>{{4, 10, 10}, {1, 0, -5}};
}

void TestResolution::stopsLeaveRowsUnchanged()
{
    QFETCH(QList<Side>, sides);
    BattleFixture f;
    f.setCounts(6, 100, 100);
    f.battle.Calculate(); // results to keep: 20 lost on each side
    f.setCounts(6, 0, 0);
    for (const Side &s : sides)
        f.setCounts(s.ordinal, s.attacking, s.defending);
    const auto before = f.dump();
    f.battle.Calculate();
    QCOMPARE(f.dump(), before);
    QCOMPARE(f.field(6, u"LOST_A"_qs), 20);
}

void TestResolution::reorderingChangesNoResult()
{
    std::mt19937 random(20261212);
    std::uniform_int_distribution<int> count(0, 5000);
    for (int round = 0; round < 200; ++round) {
        QList<QPair<int, QPair<qint64, qint64>>> counts;
        for (int ordinal = 1; ordinal <= 9; ++ordinal)
            counts.append({ordinal, {count(random), count(random)}});
        std::vector<int> order{9, 8, 7, 6, 5, 4, 3, 2, 1};
        const BattleOutcome reference = computeOutcome(builtInInput(counts, order));
        std::shuffle(order.begin(), order.end(), random);
        const BattleOutcome shuffled = computeOutcome(builtInInput(counts, order));
        // Exactly equal: QCOMPARE would let doubles differ in their last places.
        QVERIFY(shuffled.sa == reference.sa);
        QVERIFY(shuffled.sd == reference.sd);
        QVERIFY(shuffled.fA == reference.fA);
        QVERIFY(shuffled.fD == reference.fD);
    }
}

void TestResolution::unitsLostTruncatesTowardZero_data()
{
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<double>("fraction");
    QTest::addColumn<qint64>("lost");
    QTest::newRow("-7 at 0.2") << qint64(-7) << 0.2 << qint64(-1);
    QTest::newRow("100 at 0.2") << qint64(100) << 0.2 << qint64(20);
    QTest::newRow("all") << qint64(2147483647) << 1.0 << qint64(2147483647);
    QTest::newRow("all negative") << qint64(-2147483648LL) << 1.0 << qint64(-2147483648LL);
    QTest::newRow("below 0.09") << qint64(100) << 0.09 << qint64(8);
}

void TestResolution::unitsLostTruncatesTowardZero()
{
    QFETCH(qint64, amount);
    QFETCH(double, fraction);
    QFETCH(qint64, lost);
    QCOMPARE(unitsLost(amount, fraction), lost);
}

namespace {

// The arithmetic as defined: every step in the extended type, rounded to its 64-bit significand. The resolution
// takes shorter ways where they are sure to give the same; these are what they must give.
std::int64_t extendedTerm(std::int64_t p, std::int64_t q, double base, std::int64_t bonus)
{
    const Extended quotient = Extended::fromInt64(p * q) / Extended::fromDouble(base);
    return (quotient * Extended::fromInt64(bonus) / Extended::fromInt64(100)).truncToInt64();
}

std::int64_t extendedLost(std::int64_t amount, double f)
{
    return (Extended::fromInt64(amount) * Extended::fromDouble(f)).truncToInt64();
}

double extendedSum(double total, std::int64_t term)
{
    return (Extended::fromDouble(total) + Extended::fromInt64(term)).toDouble();
}

/// Whole numbers wide enough for p × q × bonus exactly (a compiler extension, said as one).
__extension__ typedef __int128 Wide;

/// The distance from (p × q × bonus) ÷ (100 × base) to the nearest whole number, relative to the ratio; for a whole
/// base only.
double relativeGap(std::int64_t p, std::int64_t q, std::int64_t base, std::int64_t bonus)
{
    const Wide num = Wide(p) * q * bonus;
    const Wide den = Wide(base) * 100;
    const Wide rest = num % den;
    const Wide gap = std::min(rest, den - rest);
    return num == 0 ? 1.0 : double(gap) / double(num);
}

} // namespace

void TestResolution::quickArithmeticAgreesWithTheExtendedSteps_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("bonus terms of armies of every size") << 0;
    QTest::newRow("bonus terms on or next to a whole number") << 1;
    QTest::newRow("units lost at every fraction") << 2;
    QTest::newRow("units lost on or next to a whole number") << 3;
    QTest::newRow("sums of whole and other numbers") << 4;
}

void TestResolution::quickArithmeticAgreesWithTheExtendedSteps()
{
    QFETCH(int, kind);
    std::mt19937_64 rng(20261213 + std::uint64_t(kind));
    const auto below = [&rng](std::int64_t n) { return std::int64_t(rng() % std::uint64_t(n)); };
    constexpr std::int64_t int32Top = std::int64_t(1) << 31;
    int close = 0; // cases within the quick path's margin of a whole number, where it must decline
    for (int i = 0; i < 200'000; ++i) {
        switch (kind) {
        case 0: {
            const std::int64_t q = below(int32Top >> below(31));
            const std::int64_t base = q + below(int32Top >> below(31)) * (1 + below(8)) + 1;
            const std::int64_t p = below(int32Top >> below(31));
            const std::int64_t bonus = i % 50 == 0 ? below(std::int64_t(1) << 40) : below(400);
            // A term beyond 64 bits is refused either way.
            const auto refusedOr = [](auto f) -> std::optional<std::int64_t> {
                try {
                    return f();
                } catch (const Error &) {
                    return std::nullopt;
                }
            };
            QCOMPARE(refusedOr([&] { return bonusTerm(p, q, double(base), bonus); }),
                     refusedOr([&] { return extendedTerm(p, q, double(base), bonus); }));
            break;
        }
        case 1: {
            // p chosen so that the ratio lands on a whole number k, or a step either side of it: with a small q
            // and a large base the steps are a tiny fraction of k.
            const std::int64_t q = 1 + below(i % 2 == 0 ? 1000 : int32Top - 1);
            const std::int64_t base = q + (i % 3 == 0 ? 0 : below(std::int64_t(1) << 34));
            const std::int64_t bonus = 1 + below(300);
            const std::int64_t k = 1 + below(std::int64_t(1) << (10 + below(24)));
            const Wide exact = Wide(k) * 100 * base / (Wide(q) * bonus);
            const std::int64_t p = std::clamp<std::int64_t>(std::int64_t(exact) + below(5) - 2, 0, int32Top - 1);
            close += relativeGap(p, q, base, bonus) < 0x1p-45;
            QCOMPARE(bonusTerm(p, q, double(base), bonus), extendedTerm(p, q, double(base), bonus));
            break;
        }
        case 2: {
            const std::int64_t amount = below(int32Top >> below(31));
            double f = std::ldexp(double(rng() >> 11), -53 - int(below(20)));
            if (i % 10 == 0)
                f = i % 20 == 0 ? 0.2 : 1.0;
            QCOMPARE(unitsLost(amount, f), extendedLost(amount, f));
            break;
        }
        case 3: {
            // The fraction j ÷ m of m units, and 0.2 of a multiple of 5: products on a whole number or a hair off.
            const std::int64_t m = 1 + below(int32Top - 1);
            const double f = i % 4 == 0 ? 0.2 : double(below(m)) / double(m);
            const std::int64_t amount = i % 4 == 0 ? 5 * below(int32Top / 5) : m + below(3) - 1;
            close += std::abs(double(amount) * f - std::round(double(amount) * f)) < 1e-6;
            QCOMPARE(unitsLost(amount, f), extendedLost(amount, f));
            break;
        }
        case 4: {
            std::int64_t term =
                i % 7 == 0 ? std::int64_t(rng() >> 1) : below(std::int64_t(1) << 54) - (std::int64_t(1) << 53);
            double total = double(below(std::int64_t(1) << 54) - (std::int64_t(1) << 53));
            if (i % 5 == 0)
                total += 0.5 * double(below(4)) + std::ldexp(1.0, -int(below(60)));
            if (i % 11 == 0) {
                // Just past a tie of doubles above 2⁵³, by less than the extended type keeps: rounded twice, the
                // sum falls back on the tie and goes to even; rounded once, it goes up.
                term = (std::int64_t(1) << 53) - 2 * below(1000);
                total = double(2001 + 2 * below(100)) + std::ldexp(1.0, -int(11 + below(30)));
            }
            // Bit for bit: QCOMPARE would let doubles differ in the last places.
            const double quick = addRounded(total, term);
            const double extended = extendedSum(total, term);
            QVERIFY2(std::bit_cast<std::uint64_t>(quick) == std::bit_cast<std::uint64_t>(extended),
                     qPrintable(QStringLiteral("%1 + %2: %3, not %4")
                                    .arg(total, 0, 'g', 17)
                                    .arg(term)
                                    .arg(quick, 0, 'g', 17)
                                    .arg(extended, 0, 'g', 17)));
            break;
        }
        }
    }
    if (kind == 1 || kind == 3)
        QVERIFY2(close > 1000, qPrintable(QStringLiteral("only %1 cases next to a whole number").arg(close)));
}

void TestResolution::refusalsChangeNothing_data()
{
    QTest::addColumn<UnitValues>("unitValues");
    QTest::addColumn<QList<Side>>("sides");
    QTest::addColumn<QStringList>("errorParts");
    // 65535 × 40000 leaves 32 bits while the hire sums still fit.
    QTest::newRow("attack power beyond 32 bits") << UnitValues{{9, {u"ATT"_qs, 65535}}} << QList<Side>{{9, 40000, 0}}
                                                 << QStringList{u"Сила атаки"_qs, u"65535 × 40000"_qs};
    QTest::newRow("defence power beyond 32 bits") << UnitValues{{1, {u"DEF"_qs, 65535}}} << QList<Side>{{1, 0, 40000}}
                                                  << QStringList{u"Сила защиты"_qs, u"65535 × 40000"_qs};
    // Negative counts bring the base defence total down to 1 against two-billion powers (free spearmen, so that their
    // sums fit).
    QTest::newRow("bonus term beyond 64 bits")
        << UnitValues{{9, {u"ATT"_qs, 65535}}, {9, {u"B1"_qs, 65535}}, {1, {u"DEF"_qs, 65535}},
                      {2, {u"DEF"_qs, 1}},     {2, {u"COST"_qs, 0}},   {2, {u"UPK"_qs, 0}}}
        << QList<Side>{{9, 32000, 0}, {1, 0, 32000}, {2, 0, -(65535LL * 32000 - 1)}}
        << QStringList{u"Бонус"_qs, u"Кирасир"_qs, u"Ополченец"_qs};
}

void TestResolution::refusalsChangeNothing()
{
    QFETCH(UnitValues, unitValues);
    QFETCH(QList<Side>, sides);
    QFETCH(QStringList, errorParts);
    BattleFixture f;
    for (const auto &[ordinal, value] : unitValues) {
        f.units.moveTo(ordinal - 1);
        f.units.setInteger(value.first, value.second);
        f.units.post();
    }
    f.battle.RebuildSheet(); // hire costs and upkeeps reach the sheet
    f.setCounts(6, 100, 100);
    f.battle.Calculate(); // results to keep: 20 lost on each side
    f.setCounts(6, 0, 0);
    for (const Side &s : sides)
        f.setCounts(s.ordinal, s.attacking, s.defending);
    const auto before = f.dump();
    const QString error = errorOf([&] { f.battle.Calculate(); });
    for (const QString &part : errorParts)
        QVERIFY2(error.contains(part), qPrintable(error));
    QCOMPARE(f.dump(), before);
    QCOMPARE(f.field(6, u"LOST_A"_qs), 20);
}

void TestResolution::openEditsCountAndUnitTableReadAfresh()
{
    BattleFixture f;
    f.setCounts(2, 100, 100);
    // Attack values typed into the unit table since the last rebuild count, even left in edit.
    f.units.moveTo(1);
    f.units.setText(u"ATT"_qs, u"4"_qs); // spearmen attack with 4
    f.goToUnit(6);
    f.sheet.setText(u"AMOUNT_A"_qs, u"100"_qs); // an open sheet edit is committed by the walk and counts
    f.battle.Calculate();
    QCOMPARE(f.units.state(), TableState::Browse);
    QCOMPARE(f.sheet.state(), TableState::Browse);
    // 400 spearmen and 300 swordsmen (+50 % against spearmen: 850) against 400: the defence loses 90 %.
    QCOMPARE(f.field(6, u"AMOUNT_A"_qs), 100);
    QCOMPARE(f.field(6, u"LOST_A"_qs), 20);
    QCOMPARE(f.field(2, u"LOST_A"_qs), 20);
    QCOMPARE(f.field(2, u"LOST_D"_qs), 90);
}

void TestResolution::peekReadsWhatARunReads()
{
    BattleFixture f;
    f.setCounts(8, 100, 0);
    f.setCounts(2, 0, 125);
    // Open, uncommitted edits in both tables: a typed count and a typed attack value.
    f.goToUnit(2);
    f.sheet.setInteger(QStringLiteral("AMOUNT_D"), 130);
    f.units.moveTo(7);
    f.units.setInteger(QStringLiteral("ATT"), 9);
    f.units.setInteger(QStringLiteral("COST"), 55); // the sheet keeps its copy, 50, until a rebuild
    const QList<QVariantList> before = f.dump();

    const BattleInput peeked = f.battle.PeekInput();
    QVERIFY(f.sheet.isEditing());
    QVERIFY(f.units.isEditing());
    QCOMPARE(f.dump(), before);

    const BattleInput read = f.battle.ReadInput();
    QVERIFY(!f.sheet.isEditing());
    QCOMPARE(peeked.sheetOrder, read.sheetOrder);
    QCOMPARE(peeked.units.size(), read.units.size());
    for (std::size_t u = 0; u < read.units.size(); ++u) {
        QCOMPARE(peeked.units[u].name, read.units[u].name);
        QCOMPARE(peeked.units[u].att, read.units[u].att);
        QCOMPARE(peeked.units[u].def, read.units[u].def);
        QCOMPARE(peeked.units[u].bonus, read.units[u].bonus);
        QCOMPARE(peeked.units[u].amountA, read.units[u].amountA);
        QCOMPARE(peeked.units[u].amountD, read.units[u].amountD);
        QCOMPARE(peeked.units[u].cost, read.units[u].cost);
        QCOMPARE(peeked.units[u].upk, read.units[u].upk);
        QCOMPARE(peeked.units[u].sheetCost, read.units[u].sheetCost);
        QCOMPARE(peeked.units[u].sheetUpk, read.units[u].sheetUpk);
    }
    QCOMPARE(read.units[1].amountD, 130);
    QCOMPARE(read.units[7].att, 9);
    QCOMPARE(read.units[7].cost, 55);
    QCOMPARE(read.units[7].sheetCost, 50);
    QCOMPARE(read.units[7].upk, 25);
    QCOMPARE(read.units[7].sheetUpk, 25);
}

QTEST_GUILESS_MAIN(TestResolution)
#include "tst_resolution.moc"
