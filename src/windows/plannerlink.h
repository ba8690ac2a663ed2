#pragma once

#include "planner/solver.h"

#include <QImage>

#include <functional>
#include <optional>

namespace orvane {

/// What the share features need of the planner's window, as three calls that its owner wires once the window is
/// there. Any of them may be left empty: the battle code then keeps the question it was last loaded with, and the
/// chart cannot be exported.
struct PlannerLink
{
    /// The question the planner's window holds now, if one is set.
    std::function<std::optional<PlanRequest>()> question;
    /// Puts a loaded question into the planner's window.
    std::function<void(const PlanRequest &)> setQuestion;
    /// The planner's chart as an image; a null image when there is none to show.
    std::function<QImage()> chartImage;
};

} // namespace orvane
