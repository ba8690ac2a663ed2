#pragma once

#include <QLocale>
#include <QString>

#include <cstdint>

namespace orvane {

// Numbers a player reads outside the specified sheet: digit groups and a decimal comma from the Russian locale.
// The sheet's own footer keeps its fixed format; everything the program adds beside it goes through here.

/// The locale every formatted number uses.
QLocale playerLocale();
/// A whole number with digit groups: "26 629 177".
QString groupedNumber(std::int64_t n);
/// A number with a fixed count of decimals and digit groups: "0,412".
QString decimalNumber(double value, int decimals);
/// A percentage with two decimals and its sign: "19,59 %".
QString percentText(double percent);
/// A short label for an axis: whole numbers below ten thousand as they are, larger ones in "тыс." and "млн",
/// with as many decimals as `step` needs to tell neighbouring ticks apart: "26,6 млн".
QString compactNumber(double value, double step);

} // namespace orvane
