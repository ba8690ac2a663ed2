// The long differential sweep of the two extended implementations: extsweep [count] [start]
// Runs count operations (all kinds in turn) on random operands, prints the start value of the random sequence so that a
// run can be repeated, and exits with 1 when the software type differs from the x87 anywhere.

#include "extended_sweep.h"

#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

bool parse(const char *text, std::uint64_t *value)
{
    char *end = nullptr;
    *value = std::strtoull(text, &end, 0);
    return end != text && *end == '\0';
}

} // namespace

int main(int argc, char **argv)
{
    using orvane::extsweep::Op;
    std::uint64_t count = 100'000'000;
    std::uint64_t start = (std::uint64_t(std::random_device{}()) << 32) | std::random_device{}();
    if (argc > 3 || (argc > 1 && !parse(argv[1], &count)) || (argc > 2 && !parse(argv[2], &start))) {
        std::fprintf(stderr, "usage: extsweep [count] [start]\n");
        return 2;
    }
    std::printf("start value %" PRIu64 ", %" PRIu64 " operations\n", start, count);
    std::fflush(stdout);

    const auto began = std::chrono::steady_clock::now();
    orvane::extsweep::Sweep sweep(start);
    constexpr std::uint64_t progressEvery = 10'000'000;
    for (std::uint64_t i = 0; i < count; ++i) {
        sweep.run(static_cast<Op>(i % orvane::extsweep::opCount));
        if ((i + 1) % progressEvery == 0 && i + 1 < count) {
            std::printf("  %" PRIu64 " done, %" PRIu64 " mismatches\n", i + 1, sweep.mismatches());
            std::fflush(stdout);
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

    for (int op = 0; op < orvane::extsweep::opCount; ++op)
        std::printf("%-13s %" PRIu64 "\n", orvane::extsweep::opName(static_cast<Op>(op)),
                    sweep.count(static_cast<Op>(op)));
    std::printf("operations %" PRIu64 ", mismatches %" PRIu64 ", %.1f s\n", count, sweep.mismatches(), seconds);
    for (const std::string &line : sweep.firstMismatches())
        std::printf("  %s\n", line.c_str());
    return sweep.mismatches() == 0 ? 0 : 1;
}
