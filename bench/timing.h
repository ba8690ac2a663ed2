#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

namespace orvane::bench {

/// Written with every result that nothing else reads, so the compiler cannot drop the work.
inline volatile double sink = 0;

/// Median, lowest and highest time of one call, in nanoseconds.
struct Timing
{
    double median;
    double low;
    double high;
};

/// Per-call time of f: the loop length is set so that one round lasts about `round`, then `rounds` rounds are
/// timed; a call longer than a round is timed alone.
inline Timing timePerCall(const std::function<void()> &f, int rounds,
                          std::chrono::milliseconds round = std::chrono::milliseconds(50))
{
    using Clock = std::chrono::steady_clock;
    std::uint64_t calls = 1;
    for (;;) {
        const auto began = Clock::now();
        for (std::uint64_t i = 0; i < calls; ++i)
            f();
        if (Clock::now() - began >= round * 2 / 5)
            break;
        calls *= 2;
    }
    calls = std::max<std::uint64_t>(calls * 5 / 2, 1);

    std::vector<double> ns;
    for (int r = 0; r < rounds; ++r) {
        const auto began = Clock::now();
        for (std::uint64_t i = 0; i < calls; ++i)
            f();
        const std::chrono::duration<double, std::nano> spent = Clock::now() - began;
        ns.push_back(spent.count() / double(calls));
    }
    std::sort(ns.begin(), ns.end());
    return {ns[ns.size() / 2], ns.front(), ns.back()};
}

} // namespace orvane::bench
