#pragma once
// The rows every benchmark program prints for the summary table of
// scripts/bench.sh: one line per ratio, "ratio<TAB>name<TAB>min<TAB>median
// <TAB>max<TAB>note", the ratios taken pair by pair from interleaved runs on
// the same data. Anything else a program prints is its own detail.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

struct Spread {
    double min = 0, median = 0, max = 0;
};

inline Spread SpreadOf(std::vector<double> values)
{
    Spread s;
    if (values.empty())
        return s;
    std::sort(values.begin(), values.end());
    s.min = values.front();
    s.max = values.back();
    size_t n = values.size();
    s.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return s;
}

inline void PrintRatioRow(const char* name, const std::vector<double>& ratios, const char* note)
{
    Spread s = SpreadOf(ratios);
    printf("ratio\t%s\t%.3f\t%.3f\t%.3f\t%s\n", name, s.min, s.median, s.max, note);
    fflush(stdout);
}

inline double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
