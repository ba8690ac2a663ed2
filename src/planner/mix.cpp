#include "planner/mix.h"

#include "core/error.h"
#include "planner/solver.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <queue>

// Why the mix returned is the cheapest, and why the lower bound holds.
//
// The search covers the set of every mix within the limits, 0 ≤ x_t ≤ H_t for each allowed type t, by boxes. It
// starts from the whole set and takes boxes in the order of a lower bound on what their mixes that meet the goal
// cost: at first their cheapest mix (with prices w_t ≥ 0, as COST, UPK and T are whole numbers not below 0, a box's
// cheapest mix is its low corner, costing Σ w_t·lo_t, then Σ lo_t units), raised by the strength bound below.
// Each box taken leaves the search in one of these ways, or is split in two along one count, the halves covering it:
//  - the bounds prove that no mix in it meets the goal (BattleBounds::verdict gives None; why that is sound is the
//    note at the top of bounds.cpp, which bounds every strength, fraction and loss over a box from a few corners and
//    never assumes that more units help: a side's bonus terms weigh the other side's mix, so adding a unit can
//    break a goal that held, and the bounds take the other side's terms at the corners where each is least and
//    largest);
//  - every mix in it leaves the reinforced side with a base total of 0, so every battle in it stops and meets no
//    goal;
//  - the bounds prove that every mix in it meets the goal: its low corner is then its cheapest mix that does, and
//    becomes the best so far if it beats it;
//  - it holds few mixes, and each is tried by the resolution itself;
//  - its cheapest mix costs no less than the best so far (objective, then units added): no mix in it is better;
//  - every mix in it cheaper than the best so far misses the goal: the goal needs a strength that the bounds give
//    (BattleBounds::ownStrengthNeeded), the strength is at most a linear function of the counts
//    (ownStrengthRates), and the cheapest way to that linear strength within the box, allowing fractions of units
//    (a knapsack filled cheapest rate first, whose real cost every whole mix reaching it pays at least), costs no
//    less than the best so far. The same bound, when no mix of the box reaches the strength, drops it; and it is a
//    lower bound on every mix in the box that meets the goal, so the box's halves inherit it.
// Before a box is examined, the mixes in it whose objective exceeds the best so far are cut off (x_t above
// lo_t + (best − cheapest) ÷ w_t alone costs more): slabs of the box, each with no better mix.
// So at every moment every mix within the limits lies in a box still waiting or has been shown no better than the
// best so far. The boxes wait in the order of their bounds, so the least bound waiting bounds every mix not yet
// ruled out: min(best so far, least bound waiting) is a proven lower bound on the optimum, whenever the search stops.
// When no box waits below the best so far, the best is the optimum: "оптимум доказан". When none waits and nothing was
// found, no mix within the limits meets the goal. Every mix the search returns is run through the resolution once more
// before it is returned.

namespace orvane {

namespace {

constexpr std::int64_t int32Max = std::numeric_limits<std::int32_t>::max();
/// Boxes holding at most this many mixes are tried mix by mix.
constexpr std::int64_t smallBox = 8;

/// Objective and units added, compared in that order.
struct Cost
{
    std::int64_t objective = 0;
    std::int64_t units = 0;
    friend bool operator<(const Cost &a, const Cost &b)
    {
        return a.objective != b.objective ? a.objective < b.objective : a.units < b.units;
    }
    friend bool operator<=(const Cost &a, const Cost &b) { return !(b < a); }
};

struct Waiting
{
    Cost cheapest;
    std::int64_t order = 0; ///< first in, first out among equals: the search is the same every run
    AddedBox box;
};

struct Later
{
    bool operator()(const Waiting &a, const Waiting &b) const
    {
        if (a.cheapest.objective != b.cheapest.objective)
            return a.cheapest.objective > b.cheapest.objective;
        if (a.cheapest.units != b.cheapest.units)
            return a.cheapest.units > b.cheapest.units;
        return a.order > b.order;
    }
};

class MixSearch
{
public:
    MixSearch(const BattleInput &input, const MixRequest &request, const MixOptions &options)
        : m_work(input), m_request(request), m_options(options), m_bounds(input, request.reinforce, request.goal),
          m_slots(input.units.size())
    {
        for (const MixType &t : request.types) {
            const std::size_t u = std::size_t(t.ordinal - 1);
            m_weight.push_back(mixWeight(input.units[u], request.objective, request.turns));
            m_slotOf.push_back(u);
            m_current.push_back(amount(u));
        }
        for (std::size_t u = 0; u < m_slots; ++u)
            m_countAtZero.push_back(amount(u));
    }

    MixAnswer run()
    {
        MixAnswer answer;
        const std::size_t k = m_request.types.size();
        AddedBox root{std::vector<std::int64_t>(m_slots, 0), std::vector<std::int64_t>(m_slots, 0)};
        for (std::size_t i = 0; i < k; ++i) {
            const MixType &t = m_request.types[i];
            const std::size_t u = m_slotOf[i];
            const std::int64_t current = amount(u);
            const std::int64_t sheet = std::max<std::int64_t>(rowLimit(m_work.units[u]) - current, 0);
            root.hi[u] = t.limit ? std::min(*t.limit, sheet) : sheet;
            answer.ordinals.push_back(t.ordinal);
            answer.current.push_back(current);
            answer.maxAdded.push_back(root.hi[u]);
        }
        if (m_bounds.otherBase() == 0) {
            leaf(root, MixProofStep::Why::Stops);
            answer.proof = std::move(m_proof);
            answer.state = MixAnswer::State::Unreachable;
            answer.reason =
                QStringLiteral("сила %1 равна 0: битвы нет при любом составе")
                    .arg(m_request.reinforce == Side::Attack ? QStringLiteral("защиты") : QStringLiteral("атаки"));
            return answer;
        }

        push(root); // first: the lower bound reported with a single-type answer is then that of the whole set
        singleTypes(answer);
        bool finished = false;
        for (;;) {
            if (m_queue.empty() || (m_best && m_best->cost <= m_queue.top().cheapest)) {
                finished = true;
                break;
            }
            if (m_options.cancel && m_options.cancel->load(std::memory_order_relaxed)) {
                answer.stopped = true;
                answer.reason = QStringLiteral("поиск остановлен пользователем");
                break;
            }
            if (m_boxes >= m_options.boxBudget) {
                answer.reason =
                    QStringLiteral("поиск остановлен на пределе: проверено %1 областей").arg(m_options.boxBudget);
                break;
            }
            Waiting w = m_queue.top();
            m_queue.pop();
            ++m_boxes;
            examine(w.box, w.cheapest.objective);
            if (m_options.progress && m_boxes % std::max<std::int64_t>(m_options.progressEvery, 1) == 0)
                report();
        }
        const std::int64_t bound = lowerBound();
        if (m_options.recordProof && finished) {
            // What still waits costs no less than the answer. (A stopped search's proof stays open.)
            while (!m_queue.empty()) {
                const Waiting &w = m_queue.top();
                leaf(w.box, w.cheapest.objective > cheapest(w.box).objective ? MixProofStep::Why::CostBound
                                                                             : MixProofStep::Why::Objective);
                m_queue.pop();
            }
        }
        answer.boxes = m_boxes;
        answer.proof = std::move(m_proof);
        if (m_best) {
            // The proof above is the reason; this check guards the code that carries it out.
            if (!holds(m_best->added))
                throw Error(QStringLiteral("Подбор состава дал непроверенный ответ"));
            // Stopped with nothing cheaper waiting, only mixes of the same objective with fewer units: the objective
            // is proven all the same.
            const bool proven = finished || bound >= m_best->cost.objective;
            answer.state = proven ? MixAnswer::State::Optimal : MixAnswer::State::BestFound;
            answer.fewestUnits = finished;
            for (std::size_t i = 0; i < k; ++i) {
                const std::size_t u = m_slotOf[i];
                const std::int64_t n = m_best->added[u];
                answer.added.push_back(n);
                answer.hireCost += n * m_work.units[u].cost;
                answer.upkeep += n * m_work.units[u].upk;
                answer.unitsAdded += n;
            }
            answer.objective = m_best->cost.objective;
            answer.lowerBound = proven ? answer.objective : bound;
            setAdded(m_best->added);
            answer.value = battleValue(m_work);
            if (proven)
                answer.reason.clear();
        } else if (finished) {
            answer.state = MixAnswer::State::Unreachable;
            answer.reason = unreachableReason(answer);
        } else {
            answer.state = MixAnswer::State::NoneFound;
            answer.lowerBound = bound;
        }
        return answer;
    }

private:
    struct Best
    {
        Cost cost;
        std::vector<std::int64_t> added; ///< per slot
    };

    static std::int64_t rowLimitOf(std::int64_t perUnit, std::int64_t limit)
    {
        perUnit = perUnit < 0 ? -perUnit : perUnit;
        return perUnit > 0 ? std::min(limit, int32Max / perUnit) : limit;
    }

    /// The largest count the sheet and the resolution accept in the row: the single-type planner's limits.
    std::int64_t rowLimit(const BattleInput::Unit &u) const
    {
        std::int64_t limit = int32Max;
        limit = rowLimitOf(m_request.reinforce == Side::Attack ? u.att : u.def, limit);
        limit = rowLimitOf(u.sheetCost, limit);
        return rowLimitOf(u.sheetUpk, limit);
    }

    std::int64_t amount(std::size_t u) const
    {
        return m_request.reinforce == Side::Attack ? m_work.units[u].amountA : m_work.units[u].amountD;
    }

    void setAdded(const std::vector<std::int64_t> &added)
    {
        for (std::size_t i = 0; i < m_slotOf.size(); ++i) {
            const std::size_t u = m_slotOf[i];
            BattleInput::Unit &unit = m_work.units[u];
            (m_request.reinforce == Side::Attack ? unit.amountA : unit.amountD) = m_current[i] + added[u];
        }
    }

    /// The goal with `added` (per slot) entered: the resolution itself, as "Результат" would run it.
    bool holds(const std::vector<std::int64_t> &added)
    {
        setAdded(added);
        return goalHolds(m_request.goal, battleValue(m_work));
    }

    Cost cheapest(const AddedBox &box) const
    {
        Cost c;
        for (std::size_t i = 0; i < m_slotOf.size(); ++i) {
            c.objective += m_weight[i] * box.lo[m_slotOf[i]];
            c.units += box.lo[m_slotOf[i]];
        }
        return c;
    }

    /// Queues a box whose mixes cost at least `floor` in the objective (a bound proven for a box holding it).
    void push(const AddedBox &box, std::int64_t floor = 0)
    {
        Cost c = cheapest(box);
        const bool bounded = floor > c.objective; // the bound of the strength needed, not the box's cheapest mix
        c.objective = std::max(c.objective, floor);
        if (m_best && m_best->cost <= c) {
            leaf(box, bounded ? MixProofStep::Why::CostBound : MixProofStep::Why::Objective);
            return;
        }
        m_queue.push({c, m_order++, box});
    }

    void offer(const std::vector<std::int64_t> &added)
    {
        AddedBox point{added, added};
        const Cost c = cheapest(point);
        if (m_best && m_best->cost <= c)
            return;
        m_best = Best{c, added};
        report();
    }

    void leaf(const AddedBox &box, MixProofStep::Why why)
    {
        if (m_options.recordProof)
            m_proof.push_back({box, why});
    }

    /// Cuts from the box every mix whose objective exceeds the best so far: with prices w ≥ 0, a mix with
    /// x_t > lo_t + (best − cheapest) ÷ w_t costs more than the best. What is cut is recorded as slabs.
    AddedBox trimmed(const AddedBox &box)
    {
        if (!m_best)
            return box;
        const std::int64_t room = m_best->cost.objective - cheapest(box).objective; // ≥ 0: the box was not dropped
        AddedBox kept = box;
        for (std::size_t i = 0; i < m_slotOf.size(); ++i) {
            const std::size_t u = m_slotOf[i];
            if (m_weight[i] <= 0 || box.hi[u] - box.lo[u] <= room / m_weight[i])
                continue;
            if (m_options.recordProof) {
                AddedBox cut = kept;
                cut.lo[u] = box.lo[u] + room / m_weight[i] + 1;
                m_proof.push_back({cut, MixProofStep::Why::Objective});
            }
            kept.hi[u] = box.lo[u] + room / m_weight[i];
        }
        return kept;
    }

    void examine(const AddedBox &whole, std::int64_t floor)
    {
        const AddedBox box = trimmed(whole);
        const BoxStrengths s = m_bounds.strengths(box);
        if (!s.bounded) {
            // The reinforced side's base total is 0 at the low corner: split off the counts that give it power.
            for (std::size_t i = 0; i < m_slotOf.size(); ++i) {
                const std::size_t u = m_slotOf[i];
                if (powerPerUnit(u) > 0 && box.lo[u] < box.hi[u]) {
                    AddedBox none = box;
                    none.hi[u] = box.lo[u];
                    AddedBox some = box;
                    some.lo[u] = box.lo[u] + 1;
                    push(none, floor);
                    push(some, floor);
                    return;
                }
            }
            leaf(box, MixProofStep::Why::Stops);
            return;
        }
        switch (m_bounds.verdict(box, s)) {
        case BoxVerdict::None:
            leaf(box, MixProofStep::Why::GoalBound);
            return;
        case BoxVerdict::All:
            leaf(box, MixProofStep::Why::AllMeet);
            offer(box.lo);
            return;
        case BoxVerdict::Open:
            break;
        }
        std::int64_t volume = 1;
        // Split the widest count that moves the battle: a type without power on the reinforced side changes no
        // strength, and its count matters only when the reinforced side's losses are measured.
        std::size_t widest = m_slotOf.front();
        std::int64_t widestLength = -1;
        for (const std::size_t u : m_slotOf) {
            const std::int64_t length = box.hi[u] - box.lo[u] + 1;
            volume = std::min(volume * length, smallBox + 1); // both at most 2^31: no overflow
            const bool moves = powerPerUnit(u) > 0 || m_request.goal.measured == m_request.reinforce;
            const std::int64_t weight = moves ? length : (length > 1 ? 1 : 0); // idle counts last
            if (weight > widestLength) {
                widest = u;
                widestLength = weight;
            }
        }
        if (volume <= smallBox) {
            tryEvery(box);
            leaf(box, MixProofStep::Why::Tried);
            return;
        }
        // The strength the goal needs, and the cheapest way to it over the box.
        const std::optional<std::int64_t> reaching = cheapestReaching(box, m_bounds.ownStrengthNeeded(box, s));
        if (!reaching) {
            leaf(box, MixProofStep::Why::CostBound);
            return;
        }
        floor = std::max(floor, *reaching);
        if (m_best && m_best->cost <= Cost{floor, cheapest(box).units}) {
            leaf(box, MixProofStep::Why::CostBound);
            return;
        }
        // The low corner is the box's cheapest mix: when it meets the goal, nothing else in the box can beat it.
        if (holds(box.lo)) {
            leaf(box, MixProofStep::Why::CornerMeets);
            offer(box.lo);
            return;
        }
        const std::int64_t mid = box.lo[widest] + (box.hi[widest] - box.lo[widest]) / 2;
        AddedBox left = box;
        left.hi[widest] = mid;
        AddedBox right = box;
        right.lo[widest] = mid + 1;
        push(left, floor);
        push(right, floor);
    }

    /// A lower bound on the objective of every mix in the box whose strength reaches `need`, or none when no mix
    /// in it does: the least cost of the fractional knapsack Σ c_t·y_t ≥ need − (strength bound at lo) over
    /// 0 ≤ y_t ≤ hi_t − lo_t, by the rates of BattleBounds::ownStrengthRates, cheapest rate first.
    std::optional<std::int64_t> cheapestReaching(const AddedBox &box, std::int64_t need) const
    {
        const std::vector<long double> &rate = m_bounds.ownStrengthRates();
        long double atLo = 0;
        for (std::size_t u = 0; u < rate.size(); ++u)
            atLo += rate[u] * static_cast<long double>(m_countAtZero[u] + box.lo[u]);
        // A strength of at least `need` gives (1 + 2⁻⁵⁰)·Σ c·count ≥ need; the margin of 1 covers the roundings here.
        long double missing = static_cast<long double>(need) / (1 + 0x1p-50L) - atLo - 1;
        const std::int64_t base = cheapest(box).objective;
        if (missing <= 0)
            return base;
        std::vector<std::size_t> order;
        for (std::size_t i = 0; i < m_slotOf.size(); ++i) {
            if (rate[m_slotOf[i]] > 0 && box.hi[m_slotOf[i]] > box.lo[m_slotOf[i]])
                order.push_back(i);
        }
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return static_cast<long double>(m_weight[a]) * rate[m_slotOf[b]] <
                   static_cast<long double>(m_weight[b]) * rate[m_slotOf[a]];
        });
        long double cost = 0;
        for (const std::size_t i : order) {
            const std::size_t u = m_slotOf[i];
            const long double room = rate[u] * static_cast<long double>(box.hi[u] - box.lo[u]);
            const long double take = std::min(room, missing);
            cost += static_cast<long double>(m_weight[i]) * (take / rate[u]);
            missing -= take;
            if (missing <= 0)
                break;
        }
        if (missing > 0)
            return std::nullopt;
        // Every mix costs a whole number at least the knapsack's real cost; 1 − 2⁻⁴⁰ covers its roundings.
        return base + static_cast<std::int64_t>(std::ceil(cost * (1 - 0x1p-40L)));
    }

    void tryEvery(const AddedBox &box)
    {
        std::vector<std::int64_t> x = box.lo;
        for (;;) {
            if (holds(x))
                offer(x);
            std::size_t i = 0;
            for (; i < m_slotOf.size(); ++i) {
                const std::size_t u = m_slotOf[i];
                if (x[u] < box.hi[u]) {
                    ++x[u];
                    break;
                }
                x[u] = box.lo[u];
            }
            if (i == m_slotOf.size())
                return;
        }
    }

    std::int64_t powerPerUnit(std::size_t u) const
    {
        return m_request.reinforce == Side::Attack ? m_work.units[u].att : m_work.units[u].def;
    }

    std::int64_t lowerBound() const
    {
        std::int64_t bound = m_best ? m_best->cost.objective : std::numeric_limits<std::int64_t>::max();
        if (!m_queue.empty())
            bound = std::min(bound, m_queue.top().cheapest.objective);
        return bound == std::numeric_limits<std::int64_t>::max() ? 0 : bound;
    }

    void report()
    {
        if (!m_options.progress)
            return;
        MixProgress p;
        p.boxes = m_boxes;
        p.lowerBound = lowerBound();
        std::vector<std::int64_t> mix;
        if (m_best) {
            p.best = m_best->cost.objective;
            for (const std::size_t u : m_slotOf)
                mix.push_back(m_best->added[u]);
            p.mix = &mix;
        } else {
            p.mix = nullptr;
        }
        m_options.progress(p);
    }

    /// The single-type planner's answers for the allowed types: the best within its limit is the first best mix.
    void singleTypes(MixAnswer &answer)
    {
        PlanRequest plan{m_request.reinforce, m_request.goal, {}};
        for (const MixType &t : m_request.types)
            plan.ordinals.push_back(t.ordinal);
        SolveOptions options;
        options.cancel = m_options.cancel;
        std::vector<PlanAnswer> answers;
        try {
            answers = solvePlan(m_work, plan, options);
        } catch (const PlanCancelled &) {
            return; // the search itself sees the flag next
        }
        for (const PlanAnswer &a : answers) {
            if (a.state != PlanAnswer::State::Found)
                continue;
            const auto i = std::size_t(std::find(answer.ordinals.begin(), answer.ordinals.end(), a.ordinal) -
                                       answer.ordinals.begin());
            if (a.added > answer.maxAdded[i])
                continue;
            const std::int64_t objective = a.added * m_weight[i];
            if (!answer.bestSingleObjective || objective < *answer.bestSingleObjective) {
                answer.bestSingleObjective = objective;
                answer.bestSingleOrdinal = a.ordinal;
            }
            std::vector<std::int64_t> added(m_slots, 0);
            added[m_slotOf[i]] = a.added;
            offer(added);
        }
    }

    QString unreachableReason(const MixAnswer &answer) const
    {
        QStringList limits;
        for (std::size_t i = 0; i < answer.ordinals.size(); ++i)
            limits << QStringLiteral("«%1» до %2").arg(m_work.units[m_slotOf[i]].name).arg(answer.maxAdded[i]);
        return QStringLiteral("ни один состав в пределах (%1) не достигает цели")
            .arg(limits.join(QStringLiteral(", ")));
    }

    BattleInput m_work;
    MixRequest m_request;
    const MixOptions &m_options;
    BattleBounds m_bounds;
    std::size_t m_slots;
    std::vector<std::int64_t> m_weight; ///< per request type
    std::vector<std::size_t> m_slotOf;  ///< per request type
    std::vector<std::int64_t> m_current;
    std::vector<std::int64_t> m_countAtZero; ///< per slot: the reinforced side's counts now
    std::priority_queue<Waiting, std::vector<Waiting>, Later> m_queue;
    std::int64_t m_order = 0;
    std::int64_t m_boxes = 0;
    std::optional<Best> m_best;
    std::vector<MixProofStep> m_proof;
};

void checkRequest(const BattleInput &input, const MixRequest &request)
{
    checkGoal(request.goal);
    if (request.types.empty())
        throw Error(QStringLiteral("Не выбран ни один тип юнита: составлять нечего"));
    std::vector<int> seen;
    for (const MixType &t : request.types) {
        if (std::find(input.sheetOrder.begin(), input.sheetOrder.end(), t.ordinal) == input.sheetOrder.end())
            throw Error(QStringLiteral("Тип юнита %1 не найден в таблице битвы").arg(t.ordinal));
        if (std::find(seen.begin(), seen.end(), t.ordinal) != seen.end())
            throw Error(QStringLiteral("Тип юнита %1 выбран дважды").arg(t.ordinal));
        seen.push_back(t.ordinal);
        if (t.limit && *t.limit < 0)
            throw Error(QStringLiteral("Предел «%1» отрицателен").arg(input.units[std::size_t(t.ordinal - 1)].name));
    }
    if (request.turns < 0 || request.turns > 1000)
        throw Error(QStringLiteral("Число ходов %1 вне допустимых значений от 0 до 1000").arg(request.turns));
    for (const int o : input.sheetOrder) {
        const BattleInput::Unit &u = input.units[std::size_t(o - 1)];
        if (u.amountA < 0 || u.amountD < 0)
            throw Error(
                QStringLiteral("Количество «%1» отрицательно: подбор работает только с количествами от 0").arg(u.name));
    }
    (void)computeOutcome(input); // a refused battle is refused here with the resolution's own message
}

} // namespace

std::optional<double> MixAnswer::gapPercent() const
{
    if (state == State::Optimal)
        return 0.0;
    if (state != State::BestFound || objective <= 0)
        return std::nullopt;
    return 100.0 * double(objective - lowerBound) / double(objective);
}

QString mixStateText(MixAnswer::State state)
{
    switch (state) {
    case MixAnswer::State::Optimal:
        return QStringLiteral("оптимум доказан");
    case MixAnswer::State::BestFound:
        return QStringLiteral("лучший найденный");
    case MixAnswer::State::NoneFound:
        return QStringLiteral("не найден");
    case MixAnswer::State::Unreachable:
        return QStringLiteral("недостижимо");
    }
    return {};
}

std::int64_t mixWeight(const BattleInput::Unit &unit, MixObjective objective, std::int64_t turns)
{
    switch (objective) {
    case MixObjective::HireCost:
        return unit.cost;
    case MixObjective::Upkeep:
        return unit.upk;
    case MixObjective::HireAndUpkeep:
        return unit.cost + turns * unit.upk;
    case MixObjective::UnitsAdded:
        return 1;
    }
    return 1;
}

MixAnswer solveMix(const BattleInput &input, const MixRequest &request, const MixOptions &options)
{
    checkRequest(input, request);
    return MixSearch(input, request, options).run();
}

std::vector<MixCurvePoint> mixCurve(const BattleInput &input, const MixRequest &request, int points,
                                    const MixOptions &options)
{
    checkRequest(input, request);
    // The level the battle meets now, as a whole percent rounded toward the goal (or the goal itself when it
    // stops: then it meets none, and the curve is its one point).
    const BattleValue now = battleValue(input);
    const SideValue &side = now.side(request.goal.measured);
    const bool atLeast = request.goal.bound == Goal::Bound::AtLeast;
    int from = request.goal.percent;
    if (now.state == BattleValue::State::Decided && side.units > 0) {
        const std::int64_t lost = 100 * side.unitsLost;
        from = int(atLeast ? lost / side.units : (lost + side.units - 1) / side.units);
        from = atLeast ? std::min(from, request.goal.percent) : std::max(from, request.goal.percent);
    }
    const int to = request.goal.percent;
    const int span = std::abs(to - from);
    const int count = std::max(1, std::min(points, span + 1));
    MixOptions each = options;
    each.boxBudget = std::max<std::int64_t>(1, options.boxBudget / count);
    std::vector<MixCurvePoint> curve;
    int previous = -1;
    for (int i = 0; i < count; ++i) {
        const int step = count == 1 ? span : (span * i + (count - 1) / 2) / (count - 1);
        const int percent = from + (to >= from ? step : -step);
        if (percent == previous)
            continue;
        previous = percent;
        MixRequest at = request;
        at.goal.percent = percent;
        curve.push_back({percent, MixSearch(input, at, each).run()});
        if (curve.back().answer.stopped)
            break;
    }
    return curve;
}

} // namespace orvane
