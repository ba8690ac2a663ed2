#pragma once

#include "share/savedbattle.h"

#include <QRandomGenerator>

#include <limits>

namespace orvane::test {

/// Every letter of the Russian alphabet, Ё and ё included, 66 in all: more than one name holds.
inline QString cyrillicLetters()
{
    QString s;
    for (char16_t c = u'А'; c <= u'я'; ++c)
        s += QChar(c);
    return s + QStringLiteral("Ёё");
}

/// Names that a code or file must carry unchanged, the longest allowed included.
inline QStringList awkwardNames()
{
    const QString letters = cyrillicLetters();
    return {letters.left(50),
            letters.mid(50),
            QStringLiteral("«Кирасир» \"тяжёлый\" 'конный'"),
            QStringLiteral("[b]Гусар[/b] [COLOR=red]"),
            QStringLiteral("\\ / { } : , ] [ = ."),
            QString(49, u'Ж') + QString::fromUtf16(u"\U0001F40E"), // 50 characters, the last outside the BMP
            QString(),
            QStringLiteral("  пробелы  ")};
}

/// A random battle. With `loadable`, counts stay small enough that every count times a cost fits 32 bits, as the
/// sheet requires when the battle is typed in.
inline SavedBattle randomBattle(QRandomGenerator &rng, bool loadable)
{
    const QStringList names = awkwardNames();
    SavedBattle b = SavedBattle::builtIn();
    const auto chance = [&](int percent) { return int(rng.bounded(100)) < percent; };
    if (chance(80)) {
        for (SavedUnit &u : b.units) {
            u.name = chance(10) ? std::nullopt : std::optional<QString>(names[rng.bounded(int(names.size()))]);
            for (SavedCell &c : u.numbers) {
                const int kind = int(rng.bounded(10));
                c = kind == 0 ? SavedCell() : kind == 1 ? SavedCell(65535) : SavedCell(rng.bounded(65536));
            }
        }
    }
    const qint64 limit = loadable ? 32767 : std::numeric_limits<qint32>::max();
    const auto count = [&]() -> SavedCell {
        const int kind = int(rng.bounded(10));
        if (kind == 0)
            return std::nullopt;
        if (kind == 1)
            return loadable ? -limit : std::numeric_limits<qint32>::min();
        return qint64(rng.bounded(2 * limit + 1)) - limit;
    };
    for (SavedRow &r : b.rows) {
        r.amountA = count();
        r.amountD = count();
        for (auto &s : r.sums) {
            const int kind = int(rng.bounded(6));
            s = kind == 0 ? std::optional<SavedCell>(SavedCell())
                : kind == 1
                    ? std::optional<SavedCell>(qint64(rng.bounded(std::numeric_limits<qint32>::max())) - (1ll << 30))
                    : std::nullopt;
        }
    }
    if (chance(70)) {
        PlanRequest q;
        q.reinforce = chance(50) ? Side::Attack : Side::Defence;
        q.goal.measured = chance(50) ? Side::Attack : Side::Defence;
        q.goal.bound = chance(50) ? Goal::Bound::AtMost : Goal::Bound::AtLeast;
        q.goal.percent = int(rng.bounded(101));
        for (int o = 1; o <= unitTypeCount; ++o) {
            if (chance(50))
                q.ordinals.push_back(o);
        }
        b.question = q;
    }
    return b;
}

} // namespace orvane::test
