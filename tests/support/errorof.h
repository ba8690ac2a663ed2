#pragma once

#include "core/error.h"

#include <functional>

namespace orvane::test {

/// The message of the error that `f` throws, or empty text when it throws none.
inline QString errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const Error &e) {
        return e.message();
    }
    return {};
}

} // namespace orvane::test
