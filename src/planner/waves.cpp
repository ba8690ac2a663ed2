#include "planner/waves.h"

#include "core/error.h"
#include "planner/bounds.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

// Why the search for the fewest units per wave returns the least n.
//
// Let F(n) say that fresh waves of the sheet's attack with n units of type t added meet the goal within W waves.
// F is not monotone: adding units of t can raise the defence's bonus terms against t faster than the attack's
// strength, so a wave may do less harm with more units. The search therefore never bisects on F; it bounds.
//
// Counts are whole numbers not below 0, unit values and bonuses too, so (as the single-type solver's note sets out)
// strengths are exact sums of terms, every bonus term moves the same way as (p × q) ÷ base, the defence's loss
// fraction never decreases in SA nor increases in SD (the attack's the other way round), and every fraction lies
// in [0, 1]. Two facts more carry the bounds from one wave to the next:
//  - a side's losses trunc(m × f) never decrease in m or f;
//  - the survivors g(m, f) = m − trunc(m × f) never decrease in m (for m < 2^31, f a double in [0, 1]). For f = 1
//    it is 0; for f < 1, f ≤ 1 − 2⁻⁵³: with k = trunc(m × f), m × f < k + 1, so (m + 1) × f < k + 2 − (1 − f).
//    If m(1 − f) < 1 then k = m − 1 and (m + 1)(1 − f) ≥ (m + 1)·2⁻⁵³, far more than half a unit in the last place
//    of m + 1 (2⁻⁶⁴ relative); otherwise 1 − f ≥ 1/m ≥ 2⁻³¹, more than half that unit below 2³² (2⁻³³). Either way
//    (m + 1) × f rounds below k + 2: losses grow by at most one unit per unit, and the survivors never fall.
//
// So for n in [lo, hi], a box of defence counts [Dlo, Dhi] at the start of a wave gives: powers and base totals
// between their values at the box's corners; SA and SD between sums of terms taken at their extreme corners; the
// fractions between their values at (SA, SD) corners; the next box [g(Dlo, fD max), g(Dhi, fD min)]; and the
// measured side's losses between sound bounds. A chain whose next wave does not take place (a base total is 0) has
// ended: its last test of the goal was at the wave before, so the box after a wave need only hold the chains that
// fought it. For those both base totals, and so both strengths, are at least 1, and the fractions are taken between
// the box's strengths with their lower ends raised to 1. (Taking 0 as the least fractions instead, as if a stopped
// chain went on losing nothing, kept every such box from shrinking: a search for the attack's own losses, whose
// chains below the answer end when the defence is wiped out, then had to run nearly every interval to the last
// wave.)
//
// The search walks [0, limit] from the left: it drops an interval only when the bounds prove that no n in it meets
// the goal in any wave up to W, takes its left end when they prove that every n meets it at some wave (no n
// stopping before), and runs the chain itself for every n of a short interval. So the first n it returns has every
// smaller n proven not to meet the goal: it is the least. A final check runs the chain at n and n − 1.
//
// A chain run and a bound each cost a budget of waves; a type whose search would need more is answered undecided
// rather than guessed.

namespace orvane {

namespace {

constexpr std::int64_t int32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();
/// Intervals at most this long are tried count by count.
constexpr std::int64_t shortInterval = 4;
/// The most waves (of chains and of bounds) one type's search may work out.
constexpr std::int64_t waveBudget = 4'000'000;

struct BudgetExceeded
{};

/// A whole number as a player reads it: grouped the Russian way.
QString ru(std::int64_t n)
{
    static const QLocale locale(QLocale::Russian, QLocale::Russia);
    return locale.toString(qlonglong(n));
}
struct Cancelled
{};

std::int64_t checkedAdd(std::int64_t a, std::int64_t b)
{
    if ((b > 0 && a > int64Max - b) || (b < 0 && a < std::numeric_limits<std::int64_t>::min() - b))
        throw Error(QStringLiteral("Сумма потерь найма не помещается в 64-битное целое; волны не рассчитаны"));
    return a + b;
}

std::int64_t checkedProduct(std::int64_t count, std::int64_t cost)
{
    if (count != 0 && (cost > int64Max / std::abs(count) || cost < -(int64Max / std::abs(count))))
        throw Error(QStringLiteral("Сумма потерь найма не помещается в 64-битное целое; волны не рассчитаны"));
    return count * cost;
}

void checkLimit(int limit, const QString &what)
{
    if (limit < 1 || limit > maxWaveLimit)
        throw Error(QStringLiteral("%1 %2 вне допустимых значений от 1 до %3").arg(what, ru(limit), ru(maxWaveLimit)));
}

void checkCounts(const BattleInput &input)
{
    for (const int o : input.sheetOrder) {
        if (o < 1 || std::size_t(o) > input.units.size())
            throw Error(QStringLiteral("Неизвестный тип юнита %1").arg(o));
        const BattleInput::Unit &u = input.units[std::size_t(o - 1)];
        if (u.amountA < 0 || u.amountD < 0)
            throw Error(
                QStringLiteral("Количество «%1» отрицательно: подбор работает только с количествами от 0").arg(u.name));
    }
}

/// Whether `more` repeats of a wave that lost `side.lost` of `side.before` units bring the side's losses over the
/// chain (not meeting the goal now) to the goal: with m repeats, 100·(L + m·l) against N·(U + m·u), a comparison
/// that moves one way in m, so the last repeat decides.
bool repeatsMeet(const Goal &goal, const WaveSide &side, int more)
{
    if (more <= 0)
        return false;
    // Far inside 64 bits: the totals are at most 10,000 waves of nine 32-bit counts.
    const std::int64_t lost = side.lostTotal + std::int64_t(more) * side.lost;
    const std::int64_t units = side.engagedTotal + std::int64_t(more) * side.before;
    return lossesMeet(goal, lost, units);
}

/// How a chain run ended, for the chain itself and for a search that needs only the end.
struct ChainEnd
{
    ChainStop stop = ChainStop::Limit;
    int waves = 0;           ///< waves worked out
    BattleOutcome stopped;   ///< the outcome that stopped the next wave (Stopped only)
    std::int64_t unitsA = 0; ///< units of each side at the wave that did not take place (Stopped only)
    std::int64_t unitsD = 0;
};

/// Runs the chain on `work`, whose counts it changes wave by wave; `onWave(row)` sees each wave, with `leftA` and
/// `leftD` left empty unless `keepSurvivors`.
template <typename OnWave>
ChainEnd stepChain(BattleInput &work, ChainKind kind, const std::optional<Goal> &goal, int limit, bool keepSurvivors,
                   OnWave &&onWave)
{
    const std::size_t slots = work.units.size();
    std::vector<std::int64_t> freshA(slots, 0);
    std::int64_t startA = 0;
    std::int64_t startD = 0;
    for (const int o : work.sheetOrder) {
        const BattleInput::Unit &u = work.units[std::size_t(o - 1)];
        freshA[std::size_t(o - 1)] = u.amountA;
        startA += u.amountA;
        startD += u.amountD;
    }
    WaveRow row;
    row.attack.engagedTotal = 0;
    row.defence.engagedTotal = startD;
    ChainEnd end;
    for (int k = 1;; ++k) {
        std::int64_t unitsA = 0;
        std::int64_t unitsD = 0;
        for (const int o : work.sheetOrder) {
            unitsA += work.units[std::size_t(o - 1)].amountA;
            unitsD += work.units[std::size_t(o - 1)].amountD;
        }
        const BattleOutcome out = computeOutcome(work);
        if (out.stopped) {
            end.stop = ChainStop::Stopped;
            end.stopped = out;
            end.unitsA = unitsA;
            end.unitsD = unitsD;
            return end;
        }
        row.wave = k;
        row.rule = out.rule;
        row.sa = out.sa;
        row.sd = out.sd;
        row.attack.before = unitsA;
        row.defence.before = unitsD;
        row.attack.lost = row.defence.lost = 0;
        row.attack.hireLost = row.defence.hireLost = 0;
        if (keepSurvivors) {
            row.leftA.assign(slots, 0);
            row.leftD.assign(slots, 0);
        }
        for (const int o : work.sheetOrder) {
            // Row by row: a list of every row's results for every wave would be thousands of allocations.
            const std::size_t u = std::size_t(o - 1);
            BattleInput::Unit &unit = work.units[u];
            const RowResult r = rowResult(unit, out);
            row.attack.lost += r.lostA;
            row.defence.lost += r.lostD;
            row.attack.hireLost = checkedAdd(row.attack.hireLost, checkedProduct(r.lostA, unit.cost));
            row.defence.hireLost = checkedAdd(row.defence.hireLost, checkedProduct(r.lostD, unit.cost));
            if (keepSurvivors) {
                row.leftA[u] = r.restA;
                row.leftD[u] = r.restD;
            }
            unit.amountA = kind == ChainKind::FreshWaves ? freshA[u] : r.restA;
            unit.amountD = r.restD;
        }
        for (WaveSide *s : {&row.attack, &row.defence}) {
            s->left = s->before - s->lost;
            s->lostTotal += s->lost;
            s->hireLostTotal = checkedAdd(s->hireLostTotal, s->hireLost);
        }
        row.attack.engagedTotal = kind == ChainKind::FreshWaves ? row.attack.engagedTotal + unitsA : startA;
        row.goalMet =
            goal && lossesMeet(*goal, row.side(goal->measured).lostTotal, row.side(goal->measured).engagedTotal);
        onWave(std::as_const(row));
        end.waves = k;
        if (row.goalMet) {
            end.stop = ChainStop::GoalMet;
            return end;
        }
        // Fresh waves start from the sheet's attack again, so a wave that costs the defence nothing is repeated
        // forever; in a fight to the end nothing changes only when neither side loses. The losses measured then
        // stay as they are, but for the one case where the repeats still move them: the fresh attack's, whose
        // share over the chain draws toward the repeated wave's own.
        if (row.defence.lost == 0 && (kind == ChainKind::FreshWaves || row.attack.lost == 0) &&
            !(kind == ChainKind::FreshWaves && goal && goal->measured == Side::Attack &&
              repeatsMeet(*goal, row.attack, limit - k))) {
            end.stop = ChainStop::NoLosses;
            return end;
        }
        if (k >= limit) {
            end.stop = ChainStop::Limit;
            return end;
        }
    }
}

QString stopText(const ChainEnd &end, const std::optional<Goal> &goal)
{
    switch (end.stop) {
    case ChainStop::GoalMet:
        return QStringLiteral("цель достигнута после волны %1: %2").arg(ru(end.waves), goal ? goal->text() : QString());
    case ChainStop::Stopped: {
        QString why;
        if (end.unitsA == 0)
            why = QStringLiteral("у атаки нет юнитов");
        else if (end.unitsD == 0)
            why = QStringLiteral("у защиты не осталось юнитов");
        else
            why = stopReason(end.stopped);
        return QStringLiteral("волна %1 не состоится: %2").arg(ru(end.waves + 1), why);
    }
    case ChainStop::NoLosses:
        return QStringLiteral("волна не наносит потерь: следующие повторяли бы волну %1").arg(ru(end.waves));
    case ChainStop::Limit:
        return QStringLiteral("достигнут предел волн: %1").arg(ru(end.waves));
    }
    return {};
}

/// A bonus term's bounds over a box: p in [pLo, pHi], q in [qLo, qHi], base in [baseLo, baseHi], a base never below
/// q. The term grows with (p × q) ÷ base (bonus ≥ 0), and that ratio is at most p.
std::int64_t termHigh(std::int64_t pHi, std::int64_t qHi, std::int64_t baseLo, std::int64_t bonus)
{
    if (pHi == 0 || qHi == 0)
        return 0;
    if (baseLo == 0 || qHi >= baseLo)
        return bonusTerm(pHi, 1, 1.0, bonus);
    return bonusTerm(pHi, qHi, double(baseLo), bonus);
}

std::int64_t termLow(std::int64_t pLo, std::int64_t qLo, std::int64_t baseHi, std::int64_t bonus)
{
    if (pLo == 0 || qLo == 0 || baseHi == 0)
        return 0;
    return bonusTerm(pLo, qLo, double(baseHi), bonus);
}

enum class Verdict
{
    Never,  ///< no n of the interval meets the goal in any wave
    Always, ///< every n of the interval meets it at some wave
    Unknown
};

class PerWaveSearch
{
public:
    PerWaveSearch(const BattleInput &input, const Goal &goal, int waves, int ordinal, const SearchControl &control)
        : m_work(input), m_goal(goal), m_waves(waves), m_t(std::size_t(ordinal - 1)), m_control(control)
    {
        const BattleInput::Unit &u = m_work.units[m_t];
        m_current = u.amountA;
        std::int64_t limit = int32Max;
        m_limitReason = QStringLiteral("больше %1 нельзя: количество в строке — 32-битное целое").arg(ru(int32Max));
        const auto tighten = [&](std::int64_t perUnit, const QString &what) {
            perUnit = std::abs(perUnit);
            if (perUnit > 0 && int32Max / perUnit < limit) {
                limit = int32Max / perUnit;
                m_limitReason = QStringLiteral("больше %1 нельзя: %2 «%3» не поместится в 32-битное целое")
                                    .arg(ru(limit), what, u.name);
            }
        };
        tighten(u.att, QStringLiteral("сила атаки"));
        tighten(u.sheetCost, QStringLiteral("сумма найма"));
        tighten(u.sheetUpk, QStringLiteral("сумма содержания"));
        m_maxAdded = limit - m_current;
        // The bounds rest on values that are not negative; a table with others is searched count by count.
        m_canBound = true;
        for (const BattleInput::Unit &x : m_work.units) {
            if (x.att < 0 || x.def < 0 || std::any_of(x.bonus.begin(), x.bonus.end(), [](auto b) { return b < 0; }))
                m_canBound = false;
        }
    }

    WaveAnswer run()
    {
        WaveAnswer answer;
        const BattleInput::Unit &u = m_work.units[m_t];
        answer.ordinal = int(m_t + 1);
        answer.name = u.name;
        answer.current = m_current;
        answer.maxAdded = std::max<std::int64_t>(m_maxAdded, 0);
        std::optional<std::int64_t> found;
        try {
            found = search();
            if (found && (!holds(*found) || (*found > 0 && holds(*found - 1))))
                throw Error(QStringLiteral("Подбор волн для «%1» дал непроверенный ответ %2").arg(u.name).arg(*found));
        } catch (const BudgetExceeded &) {
            answer.state = PlanAnswer::State::Undecided;
            answer.reason =
                QStringLiteral("поиск остановлен после %1 рассчитанных волн, не доказав ответа").arg(ru(waveBudget));
            return answer;
        } catch (const Cancelled &) {
            answer.state = PlanAnswer::State::Undecided;
            answer.reason = QStringLiteral("поиск прерван");
            return answer;
        }
        if (!found) {
            answer.state = PlanAnswer::State::Unreachable;
            answer.reason = m_unreachable.isEmpty()
                                ? QStringLiteral("ни одно количество от %1 до %2 не достигает цели за %3 волн; %4")
                                      .arg(ru(m_current), ru(m_current + answer.maxAdded), ru(m_waves), m_limitReason)
                                : m_unreachable;
            return answer;
        }
        answer.state = PlanAnswer::State::Found;
        answer.added = *found;
        answer.hireCost = *found * u.cost;
        holds(*found); // the check above ran n − 1 last

        answer.waves = m_lastWaves.value_or(0);
        return answer;
    }

private:
    void setAdded(std::int64_t n) { m_work.units[m_t].amountA = m_current + n; }

    void spend(std::int64_t waves)
    {
        m_spent += waves;
        if (m_spent > waveBudget)
            throw BudgetExceeded{};
        if (m_control.cancelled())
            throw Cancelled{};
    }

    /// The chain itself with n added: whether it meets the goal within the waves.
    bool holds(std::int64_t n)
    {
        // The last counts tried are asked again by the final check: their chains are not run twice.
        for (const auto &[m, waves] : m_tried) {
            if (m == n) {
                m_lastWaves = waves;
                return waves.has_value();
            }
        }
        setAdded(n);
        BattleInput work = m_work;
        const ChainEnd end = stepChain(work, ChainKind::FreshWaves, m_goal, m_waves, false, [](const WaveRow &) {});
        spend(std::max(end.waves, 1));
        m_lastWaves = end.stop == ChainStop::GoalMet ? std::optional<int>(end.waves) : std::nullopt;
        m_tried[m_triedNext] = {n, m_lastWaves};
        m_triedNext = (m_triedNext + 1) % m_tried.size();
        return end.stop == ChainStop::GoalMet;
    }

    std::optional<std::int64_t> search()
    {
        if (m_maxAdded < 0) {
            m_unreachable =
                QStringLiteral("уже введённое количество %1 за пределом: %2").arg(ru(m_current), m_limitReason);
            return std::nullopt;
        }
        return leftmost(0, m_maxAdded);
    }

    std::optional<std::int64_t> leftmost(std::int64_t lo, std::int64_t hi)
    {
        if (hi - lo < shortInterval || !m_canBound) {
            for (std::int64_t n = lo; n <= hi; ++n) {
                if (holds(n))
                    return n;
            }
            return std::nullopt;
        }
        switch (bound(lo, hi)) {
        case Verdict::Never:
            return std::nullopt;
        case Verdict::Always:
            return lo;
        case Verdict::Unknown:
            break;
        }
        const std::int64_t mid = lo + (hi - lo) / 2;
        if (const auto r = leftmost(lo, mid))
            return r;
        return leftmost(mid + 1, hi);
    }

    /// What the bounds prove for every n in [lo, hi] over the waves; see the note at the top.
    Verdict bound(std::int64_t lo, std::int64_t hi)
    {
        const std::size_t slots = m_work.units.size();
        const std::vector<BattleInput::Unit> &units = m_work.units;
        const std::vector<int> &order = m_work.sheetOrder;
        // The attack is the same in every wave; only type t's count moves with n.
        std::vector<std::int64_t> aLo(slots, 0), aHi(slots, 0), paLo(slots, 0), paHi(slots, 0);
        std::int64_t a0Lo = 0, a0Hi = 0, attackOthers = 0;
        std::vector<std::int64_t> dLo(slots, 0), dHi(slots, 0);
        std::int64_t startD = 0;
        for (const int o : order) {
            const std::size_t u = std::size_t(o - 1);
            aLo[u] = aHi[u] = units[u].amountA;
            if (u == m_t) {
                aLo[u] = m_current + lo;
                aHi[u] = m_current + hi;
            } else {
                attackOthers += units[u].amountA;
            }
            paLo[u] = units[u].att * aLo[u];
            paHi[u] = units[u].att * aHi[u];
            a0Lo += paLo[u];
            a0Hi += paHi[u];
            dLo[u] = dHi[u] = units[u].amountD;
            startD += units[u].amountD;
        }
        const bool atLeast = m_goal.bound == Goal::Bound::AtLeast;
        const long double n100 = m_goal.percent;
        bool allNever = true;
        bool mayHaveStopped = false;
        // The attack's losses up to this wave: from the other types, and the sums of type t's fractions.
        std::int64_t restLo = 0, restHi = 0;
        long double sumFLo = 0, sumFHi = 0;
        std::vector<std::int64_t> pdLo(slots), pdHi(slots);
        double fAMin = 0, fAMax = 0, fDMin = 0, fDMax = 0;
        bool mayStop = false;
        bool same = false; // the box did not change in the last wave: the same bounds hold again
        for (int k = 1; k <= m_waves; ++k) {
            spend(1);
            if (!same) {
                std::int64_t d0Lo = 0, d0Hi = 0;
                for (const int o : order) {
                    const std::size_t u = std::size_t(o - 1);
                    pdLo[u] = units[u].def * dLo[u];
                    pdHi[u] = units[u].def * dHi[u];
                    d0Lo += pdLo[u];
                    d0Hi += pdHi[u];
                }
                if (a0Hi == 0 || d0Hi == 0)
                    break; // no n of the interval has this wave: nothing more can be met
                std::int64_t saLo = a0Lo, saHi = a0Hi, sdLo = d0Lo, sdHi = d0Hi;
                for (const int o : order) {
                    const std::size_t u = std::size_t(o - 1);
                    const std::vector<std::int64_t> &bonus = units[u].bonus;
                    for (std::size_t j = 0; j < slots; ++j) {
                        if (bonus[j] == 0)
                            continue;
                        saLo += termLow(paLo[u], pdLo[j], d0Hi, bonus[j]);
                        saHi += termHigh(paHi[u], pdHi[j], d0Lo, bonus[j]);
                        sdLo += termLow(pdLo[u], paLo[j], a0Hi, bonus[j]);
                        sdHi += termHigh(pdHi[u], paHi[j], a0Lo, bonus[j]);
                    }
                }
                if (saHi == 0 || sdHi == 0)
                    break;
                // Only the n whose wave takes place go on, and for them both strengths are at least 1.
                mayStop = a0Lo == 0 || d0Lo == 0 || saLo == 0 || sdLo == 0;
                const std::int64_t saRun = std::max<std::int64_t>(saLo, 1);
                const std::int64_t sdRun = std::max<std::int64_t>(sdLo, 1);
                fDMax = fractions(saHi, sdRun).second;
                fAMax = fractions(saRun, sdHi).first;
                fDMin = fractions(saRun, sdHi).second;
                fAMin = fractions(saHi, sdRun).first;
            }
            mayHaveStopped = mayHaveStopped || mayStop;
            bool changed = false;
            for (const int o : order) {
                const std::size_t u = std::size_t(o - 1);
                const std::int64_t lo2 = dLo[u] - unitsLost(dLo[u], fDMax);
                const std::int64_t hi2 = dHi[u] - unitsLost(dHi[u], fDMin);
                changed = changed || lo2 != dLo[u] || hi2 != dHi[u];
                dLo[u] = lo2;
                dHi[u] = hi2;
            }
            same = !changed;

            bool never = false;
            bool always = false;
            if (m_goal.measured == Side::Defence) {
                std::int64_t leftLo = 0, leftHi = 0;
                for (const int o : order) {
                    leftLo += dLo[std::size_t(o - 1)];
                    leftHi += dHi[std::size_t(o - 1)];
                }
                const std::int64_t lostLo = startD - leftHi;
                const std::int64_t lostHi = startD - leftLo;
                const std::int64_t need = std::int64_t(m_goal.percent) * startD;
                never = atLeast ? 100 * lostHi < need : 100 * lostLo > need;
                always = atLeast ? 100 * lostLo >= need : 100 * lostHi <= need;
            } else {
                for (const int o : order) {
                    const std::size_t u = std::size_t(o - 1);
                    if (u == m_t)
                        continue;
                    restLo += unitsLost(aLo[u], fAMin);
                    restHi += unitsLost(aHi[u], fAMax);
                }
                sumFLo += fAMin;
                sumFHi += fAMax;
                // With m type t's count: trunc(m·f) lies in (m·f − 1, m·f·(1 + 2⁻⁶⁴)], so 100·L − N·U is bounded
                // by functions affine in m, largest and smallest at the ends. The factors 1 ± 2⁻⁴⁰ and the margins
                // cover the roundings made here.
                never = true;
                always = true;
                for (const std::int64_t m : {m_current + lo, m_current + hi}) {
                    const long double lm = static_cast<long double>(m);
                    const long double engaged =
                        static_cast<long double>(k) * static_cast<long double>(attackOthers + m);
                    const long double need = n100 * engaged;
                    const long double most =
                        100.0L * static_cast<long double>(restHi) + 100.0L * lm * sumFHi * (1 + 0x1p-40L);
                    const long double least =
                        100.0L * static_cast<long double>(restLo) + 100.0L * (lm * sumFLo * (1 - 0x1p-40L) - k);
                    const long double margin = 2 + need * 0x1p-40L;
                    if (atLeast) {
                        never = never && most - need < -margin;
                        always = always && least - need > margin;
                    } else {
                        never = never && least - need > margin;
                        always = always && most - need < -margin;
                    }
                }
            }
            if (always && !mayHaveStopped)
                return Verdict::Always;
            allNever = allNever && never;
            // Once some n of the interval may have stopped, no later wave can prove that every n meets the goal,
            // and once one wave may meet it, no proof that none does can follow: the answer is settled.
            if (!allNever && mayHaveStopped)
                return Verdict::Unknown;
        }
        return allNever ? Verdict::Never : Verdict::Unknown;
    }

    BattleInput m_work;
    Goal m_goal;
    int m_waves;
    std::size_t m_t;
    SearchControl m_control;
    std::int64_t m_current = 0;
    std::int64_t m_maxAdded = 0;
    std::int64_t m_spent = 0;
    bool m_canBound = true;
    std::optional<int> m_lastWaves;
    std::array<std::pair<std::int64_t, std::optional<int>>, 4> m_tried{{{-1, {}}, {-1, {}}, {-1, {}}, {-1, {}}}};
    std::size_t m_triedNext = 0;
    QString m_limitReason;
    QString m_unreachable;
};

} // namespace

QString chainKindText(ChainKind kind)
{
    return kind == ChainKind::FreshWaves ? QStringLiteral("Свежие волны") : QStringLiteral("Бой до конца");
}

std::optional<double> WaveSide::lossPercent() const
{
    if (before == 0)
        return std::nullopt;
    return 100.0 * double(lost) / double(before);
}

std::optional<double> WaveSide::lossPercentTotal() const
{
    if (engagedTotal == 0)
        return std::nullopt;
    return 100.0 * double(lostTotal) / double(engagedTotal);
}

std::optional<int> WaveChain::goalWave() const
{
    if (stop != ChainStop::GoalMet || rows.empty())
        return std::nullopt;
    return rows.back().wave;
}

WaveChain runChain(const BattleInput &input, const ChainRequest &request)
{
    checkLimit(request.limit, QStringLiteral("Предел волн"));
    if (request.goal)
        checkGoal(*request.goal);
    checkCounts(input);
    WaveChain chain;
    chain.kind = request.kind;
    chain.rows.reserve(std::size_t(request.limit));
    BattleInput work = input;
    const ChainEnd end = stepChain(work, request.kind, request.goal, request.limit, true,
                                   [&chain](const WaveRow &row) { chain.rows.push_back(row); });
    chain.stop = end.stop;
    chain.stopText = stopText(end, request.goal);
    return chain;
}

FewestWaves fewestWaves(const BattleInput &input, const Goal &goal, int limit)
{
    checkLimit(limit, QStringLiteral("Предел волн"));
    checkGoal(goal);
    checkCounts(input);
    BattleInput work = input;
    const ChainEnd end = stepChain(work, ChainKind::FreshWaves, goal, limit, false, [](const WaveRow &) {});
    FewestWaves answer;
    if (end.stop == ChainStop::GoalMet)
        answer.waves = end.waves;
    else
        answer.reason = stopText(end, goal);
    return answer;
}

FewestWaves fewestWaves(const WaveChain &chain, const BattleInput &input, const Goal &goal, int limit)
{
    checkGoal(goal);
    for (const WaveRow &r : chain.rows) {
        if (lossesMeet(goal, r.side(goal.measured).lostTotal, r.side(goal.measured).engagedTotal))
            return {r.wave, QString()};
    }
    // A wave that cost the defence nothing ends a chain without a goal, while a goal on the attack's own losses
    // may still be met by its repeats (see stepChain); any other end is the same with the goal, and so is its text.
    if (chain.stop == ChainStop::NoLosses && goal.measured == Side::Attack)
        return fewestWaves(input, goal, limit);
    return {std::nullopt, chain.stopText};
}

std::vector<WaveAnswer> fewestPerWave(const BattleInput &input, const WavePlanRequest &request,
                                      const SearchControl &control)
{
    checkGoal(request.goal);
    checkLimit(request.waves, QStringLiteral("Число волн"));
    if (request.ordinals.empty())
        throw Error(QStringLiteral("Не выбран ни один тип юнита: подбирать нечего"));
    checkCounts(input);
    for (const int o : request.ordinals) {
        if (std::find(input.sheetOrder.begin(), input.sheetOrder.end(), o) == input.sheetOrder.end())
            throw Error(QStringLiteral("Тип юнита %1 не найден в таблице битвы").arg(o));
    }
    (void)computeOutcome(input); // a refused battle is refused here with the resolution's own message
    std::vector<WaveAnswer> answers;
    int done = 0;
    const int total = int(request.ordinals.size());
    for (const int o : request.ordinals) {
        if (std::none_of(answers.begin(), answers.end(), [o](const WaveAnswer &a) { return a.ordinal == o; }))
            answers.push_back(PerWaveSearch(input, request.goal, request.waves, o, control).run());
        if (control.progress)
            control.progress(++done, total);
    }
    std::stable_sort(answers.begin(), answers.end(), [](const WaveAnswer &a, const WaveAnswer &b) {
        const bool af = a.state == PlanAnswer::State::Found;
        const bool bf = b.state == PlanAnswer::State::Found;
        if (af != bf)
            return af;
        if (af && a.hireCost != b.hireCost)
            return a.hireCost < b.hireCost;
        return a.ordinal < b.ordinal;
    });
    return answers;
}

} // namespace orvane
