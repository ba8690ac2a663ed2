#include "planner/solver.h"

#include "battle/extended.h"
#include "core/error.h"
#include "planner/bounds.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>

// Why the search returns the least n.
//
// All counts are whole numbers that are not negative (negative ones are refused). Adding n units of type t to the
// reinforced side ("own"; the other side is "other") moves only type t's count. For an interval [lo, hi] of n,
// BattleBounds (src/planner/bounds.h) bounds the strengths, the measured side's loss fraction, its losses and its
// units over every n of the interval from a few corners of it, and says whether they prove that no n meets the goal
// (None) or that every n does (All); the note at the top of bounds.cpp says why each bound holds. For one type:
//  - the own strength never decreases in n; the other side's strength is its base total plus the terms that weigh
//    type t's share of the own base total ("inc", growing with n) and those that weigh the other types' shares
//    ("dec", shrinking), so it lies in [base + inc(lo) + dec(hi), base + inc(hi) + dec(lo)];
//  - the measured side's fraction lies between its values at the two corners of those strengths, [fMin, fMax];
//  - when the other side is measured, its counts do not move: its losses lie between those at fMin and fMax;
//  - when the reinforced side is measured, its count of t moves too. The box bound takes its losses from
//    Σ trunc(m(lo)·fMin) to Σ trunc(m(hi)·fMax), the resolution's own truncated losses, and its units from U(lo) to
//    U(hi), compared as whole numbers: an interval with 100·Lmin > N·U(hi) holds no n meeting "at most", one with
//    100·Lmax < N·U(lo) none meeting "at least". The affine bound, trunc(m·f) ∈ (m·f − 1, m·f·(1 + 2⁻⁶⁴)], serves
//    on wide intervals, where the box gives away N·(m(hi) − m(lo)); but it gives away the whole unit of the
//    truncation. With "at most 0 %" it proved a loss only where m·f > 1.01, so within about 1 % below the answer
//    (some 800,000 counts when the answer is 82 million "Ополченец") it dropped nothing, and the search ran out of
//    its budget trying counts one by one ("не определено"). The box proves the loss exactly where
//    trunc(m(lo)·fMin) ≥ 1, so the intervals it drops reach up to the least answer, halving as they approach it:
//    such a search now takes a few hundred resolutions.
// The search walks [0, limit] from the left, dropping an interval only when the bounds prove that no n in it meets
// the goal, taking its left end when they prove that every n does, and trying every n of short intervals; so the
// first n it returns has every smaller n proven not to meet the goal: it is the least. A final check runs the
// resolution itself at n and n − 1.
//
// When the measured side is the reinforced one its count grows with n too, and where the fraction is the same over
// an interval (rules c and d give 0.2, a and b give 1, a type without power changes nothing) the losses of type t,
// trunc(m × φ) with m its count, decide alone. With q = 100 / gcd(N, 100) and a = N·q / 100 (whole), φ ≥ N/100 gives
// trunc(round(y)) ≥ trunc(round(x)) + a whenever y ≥ x + a (the rounding to 64 bits is monotone, the spacing of the
// format only grows, and a tie at x + a goes the same way as at x), so 100·trunc(m·φ) − N·m never decreases from m
// to m + q: along each residue of m modulo q the goal is a threshold, found by bisection (at least) or at the first
// count (at most). For φ < N/100, trunc(m·φ) ≤ m·φ·(1 + 2⁻⁶⁴) and the distance of a double from N/100 settle the
// goal for every count at once.
//
// The search runs the resolution a bounded number of times per type; should it ever need more, the answer says
// that it is undecided rather than guess.

namespace orvane {

namespace {

using X = Extended;

constexpr std::int64_t int32Max = std::numeric_limits<std::int32_t>::max();
/// Intervals at most this long are tried count by count.
constexpr std::int64_t shortInterval = 16;

struct BudgetExceeded
{};

/// The cancel flag and the progress callback of one solve, as each type's search sees them.
class Watch
{
public:
    Watch(const SolveOptions &options, int types) : m_options(options) { m_progress.typesTotal = types; }

    void begin(int ordinal)
    {
        checkCancel();
        m_progress.ordinal = ordinal;
        m_progress.resolutions = 0;
        m_progress.answer = nullptr;
    }

    /// Before each resolution, the type's `steps` counting it.
    void step(std::int64_t steps)
    {
        checkCancel();
        if (m_options.progress && steps % std::max<std::int64_t>(m_options.progressEvery, 1) == 0) {
            m_progress.resolutions = steps;
            m_options.progress(m_progress);
        }
    }

    void done(const PlanAnswer &answer)
    {
        ++m_progress.typesDone;
        m_progress.resolutions = answer.resolutions;
        if (m_options.progress) {
            m_progress.answer = &answer;
            m_options.progress(m_progress);
            m_progress.answer = nullptr;
        }
    }

private:
    void checkCancel() const
    {
        // Relaxed: the flag carries no data with it, and a late look only costs one more resolution.
        if (m_options.cancel && m_options.cancel->load(std::memory_order_relaxed))
            throw PlanCancelled();
    }

    const SolveOptions &m_options;
    PlanProgress m_progress;
};

QString limitText(std::int64_t limit, const QString &what)
{
    return QStringLiteral("больше %1 нельзя: %2").arg(limit).arg(what);
}

class TypeSearch
{
public:
    TypeSearch(const BattleInput &input, Side reinforce, const Goal &goal, int ordinal, Watch *watch = nullptr)
        : m_work(input), m_own(reinforce), m_goal(goal), m_t(std::size_t(ordinal - 1)), m_watch(watch),
          m_bounds(input, reinforce, goal)
    {
        const BattleInput::Unit &u = m_work.units[m_t];
        m_current = amount(m_t, m_own);
        m_perUnit = m_own == Side::Attack ? u.att : u.def;
        m_otherUnits = 0;
        m_ownUnits = 0;
        for (const int o : m_work.sheetOrder) {
            m_ownUnits += amount(std::size_t(o - 1), m_own);
            m_otherUnits += amount(std::size_t(o - 1), other(m_own));
        }
        computeLimit();
    }

    PlanAnswer run()
    {
        PlanAnswer answer;
        const BattleInput::Unit &u = m_work.units[m_t];
        answer.ordinal = int(m_t + 1);
        answer.name = u.name;
        answer.current = m_current;
        answer.maxAdded = std::max<std::int64_t>(m_maxAdded, 0);
        std::optional<std::int64_t> found;
        try {
            found = search();
            // The proof above is the reason; this check guards the code that carries it out.
            if (found && (!holds(*found) || (*found > 0 && holds(*found - 1))))
                throw Error(QStringLiteral("Подбор для «%1» дал непроверенный ответ %2").arg(u.name).arg(*found));
        } catch (const BudgetExceeded &) {
            answer.state = PlanAnswer::State::Undecided;
            answer.resolutions = planStepBudget;
            answer.reason = QStringLiteral("поиск остановлен после %1 расчётов, не доказав ответа").arg(planStepBudget);
            return answer;
        }
        answer.resolutions = m_steps;
        if (!found) {
            answer.state = PlanAnswer::State::Unreachable;
            answer.reason = m_unreachable.isEmpty()
                                ? QStringLiteral("ни одно количество от %1 до %2 не достигает цели; %3")
                                      .arg(m_current)
                                      .arg(m_current + answer.maxAdded)
                                      .arg(m_limitReason)
                                : m_unreachable;
            return answer;
        }
        answer.state = PlanAnswer::State::Found;
        answer.added = *found;
        answer.hireCost = *found * u.cost;
        answer.upkeep = *found * u.upk;
        setAdded(*found);
        answer.value = battleValue(m_work);
        return answer;
    }

    std::int64_t maxAdded() const { return m_maxAdded; }
    BattleInput &inputWith(std::int64_t n)
    {
        setAdded(n);
        return m_work;
    }

private:
    static Side other(Side s) { return s == Side::Attack ? Side::Defence : Side::Attack; }

    /// Counts one resolution, whole or up to the strengths, before it runs.
    void step()
    {
        if (++m_steps > planStepBudget)
            throw BudgetExceeded{};
        if (m_watch)
            m_watch->step(m_steps);
    }

    /// n from lo to hi of type t, every other count as it is.
    AddedBox intervalBox(std::int64_t lo, std::int64_t hi) const
    {
        AddedBox box{std::vector<std::int64_t>(m_work.units.size(), 0),
                     std::vector<std::int64_t>(m_work.units.size(), 0)};
        box.lo[m_t] = lo;
        box.hi[m_t] = hi;
        return box;
    }

    std::int64_t amount(std::size_t u, Side s) const
    {
        return s == Side::Attack ? m_work.units[u].amountA : m_work.units[u].amountD;
    }

    void setAdded(std::int64_t n)
    {
        BattleInput::Unit &u = m_work.units[m_t];
        (m_own == Side::Attack ? u.amountA : u.amountD) = m_current + n;
    }

    /// The largest count the sheet and the resolution accept for type t on the reinforced side, and which limit
    /// stops it.
    void computeLimit()
    {
        const BattleInput::Unit &u = m_work.units[m_t];
        std::int64_t limit = int32Max;
        m_limitReason = limitText(int32Max, QStringLiteral("количество в строке — 32-битное целое"));
        const auto tighten = [&](std::int64_t perUnit, const QString &what) {
            perUnit = perUnit < 0 ? -perUnit : perUnit;
            if (perUnit > 0 && int32Max / perUnit < limit) {
                limit = int32Max / perUnit;
                m_limitReason =
                    limitText(limit, QStringLiteral("%1 «%2» не поместится в 32-битное целое").arg(what, u.name));
            }
        };
        tighten(m_perUnit, m_own == Side::Attack ? QStringLiteral("сила атаки") : QStringLiteral("сила защиты"));
        tighten(u.sheetCost, QStringLiteral("сумма найма"));
        tighten(u.sheetUpk, QStringLiteral("сумма содержания"));
        m_maxAdded = limit - m_current;
    }

    /// Whether the goal holds with n added: the resolution itself, then the losses as "Результат" writes them.
    bool holds(std::int64_t n)
    {
        step();
        setAdded(n);
        const BattleOutcome out = computeOutcome(m_work);
        if (out.stopped)
            return false;
        const double f = m_goal.measured == Side::Attack ? out.fA : out.fD;
        std::int64_t lost = 0;
        std::int64_t units = 0;
        for (const int o : m_work.sheetOrder) {
            const std::int64_t a = amount(std::size_t(o - 1), m_goal.measured);
            lost += unitsLost(a, f);
            units += a;
        }
        return lossesMeet(m_goal, lost, units);
    }

    /// Losses of the measured side at fraction f, the count of type t left out when `withoutT`.
    std::int64_t lossesAt(double f, bool withoutT) const
    {
        std::int64_t lost = 0;
        for (const int o : m_work.sheetOrder) {
            const std::size_t u = std::size_t(o - 1);
            if (!(withoutT && u == m_t))
                lost += unitsLost(amount(u, m_goal.measured), f);
        }
        return lost;
    }

    std::optional<std::int64_t> search()
    {
        if (m_maxAdded < 0) {
            m_unreachable =
                QStringLiteral("уже введённое количество %1 за пределом: %2").arg(m_current).arg(m_limitReason);
            return std::nullopt;
        }
        if (holds(0))
            return 0;
        if (m_maxAdded == 0)
            return std::nullopt;
        if (m_perUnit == 0) {
            // Its power stays 0 whatever its count: the strengths and the fractions are those of n = 0.
            step();
            const BoxStrengths p = m_bounds.strengths(intervalBox(0, 0));
            const QString why = QStringLiteral("у «%1» %2 0: добавленные юниты не меняют силы сторон")
                                    .arg(m_work.units[m_t].name, m_own == Side::Attack ? QStringLiteral("сила атаки")
                                                                                       : QStringLiteral("сила защиты"));
            if (!p.bounded || m_goal.measured != m_own) {
                m_unreachable = why;
                return std::nullopt;
            }
            const auto r = sameFraction(1, m_maxAdded, p.fMin); // one point: fMin = fMax, the fraction at n = 0
            if (!r)
                m_unreachable = why + QStringLiteral(", а доля потерь при любом их числе не даёт цели");
            return r;
        }
        // The other side's base total does not depend on n: without one there is never a battle.
        std::int64_t otherBase = 0;
        for (const int o : m_work.sheetOrder) {
            const BattleInput::Unit &u = m_work.units[std::size_t(o - 1)];
            otherBase += m_own == Side::Attack ? u.def * u.amountD : u.att * u.amountA;
        }
        if (otherBase == 0) {
            m_unreachable = QStringLiteral("сила %1 равна 0: битвы нет при любом количестве")
                                .arg(m_own == Side::Attack ? QStringLiteral("защиты") : QStringLiteral("атаки"));
            return std::nullopt;
        }
        // From n = 1 on the own base total is at least the type's power, so no battle stops.
        return leftmost(1, m_maxAdded);
    }

    std::optional<std::int64_t> leftmost(std::int64_t lo, std::int64_t hi)
    {
        if (hi - lo < shortInterval) {
            for (std::int64_t n = lo; n <= hi; ++n) {
                if (holds(n))
                    return n;
            }
            return std::nullopt;
        }
        // The bounds read the battle at the interval's corners: about two resolutions' work.
        step();
        step();
        const AddedBox box = intervalBox(lo, hi);
        const BoxStrengths s = m_bounds.strengths(box); // from n = 1 on no battle stops: always bounded
        if (m_goal.measured == m_own && s.fMin == s.fMax)
            return sameFraction(lo, hi, s.fMin);
        switch (m_bounds.verdict(box, s)) {
        case BoxVerdict::None:
            return std::nullopt;
        case BoxVerdict::All:
            return lo;
        case BoxVerdict::Open:
            break;
        }
        const std::int64_t mid = lo + (hi - lo) / 2;
        if (const auto r = leftmost(lo, mid))
            return r;
        return leftmost(mid + 1, hi);
    }

    /// Least n in [lo, hi] meeting the goal, where the measured side is the reinforced one and its fraction is φ for
    /// every n in the range (so no battle in it stops); see the note at the top.
    std::optional<std::int64_t> sameFraction(std::int64_t lo, std::int64_t hi, double phi)
    {
        const std::int64_t n100 = m_goal.percent;
        const bool atLeast = m_goal.bound == Goal::Bound::AtLeast;
        // With m the count of type t: the goal is D(m) = 100·τ(m) − N·m ≥ R (at least) or ≤ R (at most).
        const std::int64_t R = n100 * (m_ownUnits - m_current) - 100 * lossesAt(phi, true);
        const auto meets = [&](std::int64_t m) {
            step();
            const std::int64_t d = 100 * unitsLost(m, phi) - n100 * m;
            return atLeast ? d >= R : d <= R;
        };
        const std::int64_t mLo = m_current + lo;
        const std::int64_t mHi = m_current + hi;
        // φ × 100 needs at most 60 bits: the comparison is exact.
        const bool rising = X::fromDouble(phi) * X::fromInt64(100) >= X::fromInt64(n100);
        std::optional<std::int64_t> best;
        if (rising) {
            const std::int64_t q = 100 / std::gcd<std::int64_t>(n100, 100);
            for (std::int64_t first = mLo; first < mLo + q && first <= mHi; ++first) {
                if (best && first >= *best)
                    break;
                if (!atLeast) {
                    // A count that meets the goal is followed, q counts on, by one that meets it no better.
                    if (meets(first))
                        best = first;
                    continue;
                }
                // Along first, first + q, … the goal, once met, stays met: bisect for the first count meeting it.
                std::int64_t steps = (mHi - first) / q;
                if (!meets(first + steps * q))
                    continue;
                std::int64_t a = -1; // known not to meet it (or before the start)
                std::int64_t b = steps;
                while (b - a > 1) {
                    const std::int64_t c = a + (b - a) / 2;
                    (meets(first + c * q) ? b : a) = c;
                }
                if (!best || first + b * q < *best)
                    best = first + b * q;
            }
        } else {
            // Every loss of the side is trunc(count × φ) ≤ count × φ × (1 + 2⁻⁶⁴), so 100·L ≤ 100·φ·U·(1 + 2⁻⁶⁴);
            // and a double φ = M·2⁻ᵉ below N/100 lies at least 2⁻ᵉ/100 > 2⁻⁶⁰·φ below it. So 100·L < N·U for
            // every count: "at least" is never met, "at most" always.
            if (atLeast)
                return std::nullopt;
            best = mLo;
        }
        if (!best)
            return std::nullopt;
        return *best - m_current;
    }

    BattleInput m_work;
    Side m_own;
    Goal m_goal;
    std::size_t m_t;
    Watch *m_watch;
    std::int64_t m_current = 0;
    std::int64_t m_perUnit = 0;
    std::int64_t m_ownUnits = 0;
    std::int64_t m_otherUnits = 0;
    std::int64_t m_maxAdded = 0;
    std::int64_t m_steps = 0;
    QString m_limitReason;
    QString m_unreachable;
    BattleBounds m_bounds;
};

/// Refuses what no search can answer, before anything is searched.
void checkInput(const BattleInput &input, const std::vector<int> &ordinals)
{
    if (ordinals.empty())
        throw Error(QStringLiteral("Не выбран ни один тип юнита: подбирать нечего"));
    for (const int o : ordinals) {
        if (std::find(input.sheetOrder.begin(), input.sheetOrder.end(), o) == input.sheetOrder.end())
            throw Error(QStringLiteral("Тип юнита %1 не найден в таблице битвы").arg(o));
    }
    for (const int o : input.sheetOrder) {
        const BattleInput::Unit &u = input.units[std::size_t(o - 1)];
        if (u.amountA < 0 || u.amountD < 0)
            throw Error(
                QStringLiteral("Количество «%1» отрицательно: подбор работает только с количествами от 0").arg(u.name));
    }
    (void)computeOutcome(input); // a refused battle is refused here with the resolution's own message
}

} // namespace

QString answerStateText(PlanAnswer::State state)
{
    switch (state) {
    case PlanAnswer::State::Found:
        return QStringLiteral("найдено");
    case PlanAnswer::State::Unreachable:
        return QStringLiteral("недостижимо");
    case PlanAnswer::State::Undecided:
        return QStringLiteral("не определено");
    }
    return {};
}

const char *PlanCancelled::what() const noexcept
{
    return "planner: the solve was cancelled";
}

std::vector<PlanAnswer> solvePlan(const BattleInput &input, const PlanRequest &request)
{
    return solvePlan(input, request, SolveOptions{});
}

std::vector<PlanAnswer> solvePlan(const BattleInput &input, const PlanRequest &request, const SolveOptions &options)
{
    checkGoal(request.goal);
    checkInput(input, request.ordinals);
    std::vector<int> ordinals;
    for (const int o : request.ordinals) {
        if (std::find(ordinals.begin(), ordinals.end(), o) == ordinals.end())
            ordinals.push_back(o);
    }
    Watch watch(options, int(ordinals.size()));
    std::vector<PlanAnswer> answers;
    for (const int o : ordinals) {
        watch.begin(o);
        answers.push_back(TypeSearch(input, request.reinforce, request.goal, o, &watch).run());
        watch.done(answers.back());
    }
    std::stable_sort(answers.begin(), answers.end(), [](const PlanAnswer &a, const PlanAnswer &b) {
        const bool af = a.state == PlanAnswer::State::Found;
        const bool bf = b.state == PlanAnswer::State::Found;
        if (af != bf)
            return af;
        if (af && a.hireCost != b.hireCost)
            return a.hireCost < b.hireCost;
        if (af && a.upkeep != b.upkeep)
            return a.upkeep < b.upkeep;
        return a.ordinal < b.ordinal;
    });
    return answers;
}

std::vector<ChartPoint> chartSeries(const BattleInput &input, Side reinforce, int ordinal, std::int64_t lastAdded,
                                    int points)
{
    checkInput(input, {ordinal});
    TypeSearch search(input, reinforce, Goal{}, ordinal);
    const std::int64_t last = std::clamp<std::int64_t>(lastAdded, 0, std::max<std::int64_t>(search.maxAdded(), 0));
    const std::int64_t spans = std::max(1, points - 1);
    std::vector<ChartPoint> series;
    std::int64_t previous = -1;
    for (std::int64_t i = 0; i <= spans; ++i) {
        const std::int64_t n = (last * i + spans / 2) / spans; // last < 2^31, i ≤ points: no overflow
        if (n == previous)
            continue;
        previous = n;
        const BattleValue v = battleValue(search.inputWith(n));
        ChartPoint p;
        p.added = n;
        p.state = v.state;
        p.lossPercentA = v.attack.unitsLostPercent().value_or(0);
        p.lossPercentD = v.defence.unitsLostPercent().value_or(0);
        p.hireLostA = v.attack.hireLost;
        p.hireLostD = v.defence.hireLost;
        series.push_back(p);
    }
    return series;
}

std::int64_t chartEnd(const PlanAnswer &answer)
{
    const std::int64_t wanted = answer.state == PlanAnswer::State::Found
                                    ? std::max<std::int64_t>(2 * answer.added, 20)
                                    : std::max<std::int64_t>(2 * answer.current, 20);
    return std::min(wanted, answer.maxAdded);
}

} // namespace orvane
