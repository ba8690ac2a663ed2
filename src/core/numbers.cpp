/*
 * Formats numbers in the Russian locale; compactNumber scales axis labels to thousands or millions
 * and picks decimals from the tick step.
 */
#include "core/numbers.h"

#include <algorithm>
#include <cmath>

namespace orvane {

QLocale playerLocale()
{
    return QLocale(QLocale::Russian, QLocale::Russia);
}

QString groupedNumber(std::int64_t n)
{
    return playerLocale().toString(qlonglong(n));
}

QString decimalNumber(double value, int decimals)
{
    return playerLocale().toString(value, 'f', decimals);
}

QString percentText(double percent)
{
    return decimalNumber(percent, 2) + QStringLiteral(" %");
}

QString compactNumber(double value, double step)
{
    if (value == 0)
        return QStringLiteral("0");
    // Scaling by the larger of value and step keeps an axis in one unit: value 5000 with step
    // 20000 reads "5 тыс.".
    const double magnitude = std::max(std::fabs(value), std::fabs(step));
    double unit = 1;
    QString suffix;
    if (magnitude >= 1e6) {
        unit = 1e6;
        suffix = QStringLiteral(" млн");
    } else if (magnitude >= 1e4) {
        unit = 1e3;
        suffix = QStringLiteral(" тыс.");
    }
    // Enough decimals for the step between ticks: a step of 0.5 million needs one, of 0.25 million two.
    int decimals = 0;
    // Adds decimals until the scaled step is whole, at most three: a step of 0.25 million gives
    // two.
    for (double s = step / unit; decimals < 3 && s > 0 && std::fabs(s - std::round(s)) > 1e-9; s *= 10)
        ++decimals;
    return decimalNumber(value / unit, decimals) + suffix;
}

} // namespace orvane
