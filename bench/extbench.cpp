// Times the two extended implementations per operation and for a mix shaped like the battle resolution (products of
// counts, quotients, a bonus factor, sums back to double, truncated counts). Only informative: the resolution as a
// whole is measured elsewhere.

#include "battle/extended.h"
#include "battle/extended_soft.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>

namespace {

// Every case walks all 1024 entries per pass, and the mix wraps its neighbour indices with % size
// so they stay in range.
constexpr int size = 1024;

/// Keeps the compiler from dropping or hoisting work whose results nothing reads.
template <typename T> void keep(T &value)
{
    // The empty asm takes the address and clobbers memory, so the compiler must assume the array
    // is read and cannot drop stores into it.
    asm volatile("" : : "g"(&value) : "memory");
}

template <typename T> class Bench final
{
public:
    // Both types are built from the same start value, so they time the same operands. Each m_a
    // entry is a quotient of two counts from 1 to 200000 (about 5e-6 to 2e5), and each m_b entry
    // is a double from 10 to 990.
    explicit Bench(std::uint64_t start)
    {
        std::mt19937_64 random(start);
        std::uniform_int_distribution<std::int64_t> count(1, 200000);
        std::uniform_real_distribution<double> fraction(0.01, 0.99);
        for (int i = 0; i < size; ++i) {
            m_counts[i] = count(random);
            m_doubles[i] = fraction(random) * 1000;
            m_a[i] = T::fromInt64(count(random)) / T::fromInt64(count(random));
            m_b[i] = T::fromDouble(m_doubles[i]);
        }
    }

    /// Nanoseconds per call of f(i), over about a fifth of a second.
    template <typename F> double time(F f)
    {
        using Clock = std::chrono::steady_clock;
        // Whole passes of 1024 calls run until 200 ms have gone, and the clock is read once a
        // pass, so its cost is spread over 1024 calls. For example, 200 ms over 50,000,000 calls
        // gives 4 ns a call.
        std::uint64_t calls = 0;
        const auto began = Clock::now();
        Clock::duration spent{};
        do {
            for (int i = 0; i < size; ++i)
                f(i);
            keep(m_out);
            calls += size;
            spent = Clock::now() - began;
        } while (spent < std::chrono::milliseconds(200));
        return std::chrono::duration<double, std::nano>(spent).count() / static_cast<double>(calls);
    }

    struct Result
    {
        const char *name;
        double ns;
    };

    // main pairs the native and software results by index and takes the mix as the last entry, so
    // this order and that position must hold.
    std::array<Result, 9> run()
    {
        return {{
            {"+", time([this](int i) { m_out[i] = m_a[i] + m_b[i]; })},
            {"-", time([this](int i) { m_out[i] = m_a[i] - m_b[i]; })},
            {"*", time([this](int i) { m_out[i] = m_a[i] * m_b[i]; })},
            {"/", time([this](int i) { m_out[i] = m_a[i] / m_b[i]; })},
            {"fromInt64", time([this](int i) { m_out[i] = T::fromInt64(m_counts[i]); })},
            {"fromDouble", time([this](int i) { m_out[i] = T::fromDouble(m_doubles[i]); })},
            {"toDouble", time([this](int i) {
                 m_sinkDouble[i] = m_a[i].toDouble();
                 keep(m_sinkDouble);
             })},
            {"truncToInt64", time([this](int i) {
                 m_sinkInt[i] = m_b[i].truncToInt64();
                 keep(m_sinkInt);
             })},
            {"mix of 16", time([this](int i) { mix(i); })},
        }};
    }

private:
    /// Sixteen operations in the shape of one step of the resolution.
    void mix(int i)
    {
        const T product = T::fromInt64(m_counts[i]) * T::fromInt64(m_counts[(i + 1) % size]);
        const T quotient = product / T::fromDouble(m_doubles[i]);
        const T scaled = quotient * T::fromInt64(125) / T::fromInt64(100);
        m_sinkDouble[i] = (T::fromDouble(m_doubles[(i + 3) % size]) + scaled).toDouble();
        m_sinkInt[i] = (T::fromInt64(m_counts[i]) * T::fromDouble(m_doubles[i] / 1000)).truncToInt64();
        keep(m_sinkDouble);
        keep(m_sinkInt);
    }

    std::array<std::int64_t, size> m_counts{};
    std::array<double, size> m_doubles{};
    std::array<T, size> m_a{};
    std::array<T, size> m_b{};
    std::array<T, size> m_out{};
    std::array<double, size> m_sinkDouble{};
    std::array<std::int64_t, size> m_sinkInt{};
};

} // namespace

int main()
{
    constexpr std::uint64_t start = 12345;
    const auto native = Bench<orvane::NativeExtended>(start).run();
    const auto soft = Bench<orvane::SoftExtended>(start).run();
    std::printf("%-14s %12s %12s %8s\n", "operation", "native ns", "software ns", "ratio");
    for (std::size_t i = 0; i < native.size(); ++i)
        std::printf("%-14s %12.2f %12.2f %8.1f\n", native[i].name, native[i].ns, soft[i].ns, soft[i].ns / native[i].ns);
    // The estimate is the mix time divided by 16, times 200. For example, a mix of 80 ns gives 5
    // ns an operation, so about 1000 ns.
    std::printf("(a resolution of about 200 operations: about %.0f ns native, %.0f ns software)\n",
                native.back().ns / 16 * 200, soft.back().ns / 16 * 200);
    return 0;
}
