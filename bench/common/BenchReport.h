#pragma once

// What every benchmark program shares: a monotonic clock, medians, figures
// written with their unit, and the rows of the one table `make bench` prints.
//
// A program prints each result as one line on stdout:
//   ROW<TAB>benchmark<TAB>ours<TAB>reference<TAB>ratio<TAB>target<TAB>met?
// bench/run-all.sh gathers these lines from all programs into the table.
// Everything else a program says (single runs, set-up notes) goes to stderr.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace bench {

inline std::int64_t monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

inline std::string format(const char *fmt, double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, fmt, value);
    return buffer;
}

// A duration given in nanoseconds, in the unit that suits it.
inline std::string duration(double ns)
{
    if (ns < 1e3)
        return format(ns < 10 ? "%.2f ns" : "%.1f ns", ns);
    if (ns < 1e6)
        return format("%.1f µs", ns / 1e3);
    if (ns < 1e9)
        return format(ns < 1e7 ? "%.2f ms" : "%.1f ms", ns / 1e6);
    return format("%.2f s", ns / 1e9);
}

// The median of the ratios of paired samples, each pair taken back to back:
// a change of machine load between pairs cancels out.
inline double pairedRatio(const std::vector<double> &ours, const std::vector<double> &reference)
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < ours.size() && i < reference.size(); ++i)
        ratios.push_back(ours[i] / reference[i]);
    return median(ratios);
}

// A quantile (0 .. 1) of the values, interpolated between neighbours.
inline double quantile(std::vector<double> values, double q)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const double at = q * double(values.size() - 1);
    const std::size_t below = std::size_t(at);
    const std::size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (at - double(below));
}

// The ratio of each pair of samples taken in the same round.
inline std::vector<double> roundRatios(const std::vector<double> &ours, const std::vector<double> &reference)
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < ours.size() && i < reference.size(); ++i)
        ratios.push_back(ours[i] / reference[i]);
    return ratios;
}

// "1.023× (IQR 0.991–1.060)": the median of per-round ratios and the range
// that holds the middle half of them.
inline std::string ratioWithSpread(const std::vector<double> &ratios)
{
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%.3f× (IQR %.3f–%.3f)", median(ratios), quantile(ratios, 0.25),
                  quantile(ratios, 0.75));
    return buffer;
}

// A count of instructions, in millions.
inline std::string instructions(double count)
{
    return format("%.1f M instr.", count / 1e6);
}

inline std::string kibibytes(double kib)
{
    return format("%.1f MiB", kib / 1024.0);
}

inline std::string ratio(double ours, double reference)
{
    if (reference <= 0)
        return "-";
    const double r = ours / reference;
    if (r < 0.1)
        return format("%.3g×", r);
    return format(r < 10 ? "%.3f×" : "%.0f×", r);
}

inline void row(const std::string &benchmark, const std::string &ours, const std::string &reference,
                const std::string &ratioText, const std::string &target, const std::string &met)
{
    std::printf("ROW\t%s\t%s\t%s\t%s\t%s\t%s\n", benchmark.c_str(), ours.c_str(), reference.c_str(),
                ratioText.c_str(), target.c_str(), met.c_str());
    std::fflush(stdout);
}

inline const char *yesNo(bool met)
{
    return met ? "yes" : "NO";
}

// Keeps the compiler from dropping or hoisting work whose result is unused.
template<typename T>
inline void keep(T &value)
{
    asm volatile("" : "+m"(value) : : "memory");
}

} // namespace bench
