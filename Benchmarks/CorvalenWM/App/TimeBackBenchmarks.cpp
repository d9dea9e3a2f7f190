/*
 * Times saving and loading a full TimeBack record through TimeBackFile, and computing a week's
 * tally from it. fullRecord counts every action on each of the kept days, one day apart going back
 * from a fixed instant. The file benchmarks work in a fresh temporary folder named with a random
 * number and remove it afterwards.
 */
#include <filesystem>
#include <random>

#include <benchmark/benchmark.h>

#include "CorvalenWM/TimeBackFile.h"

using namespace corvalen;

namespace {

// A full record: 90 days, every action counted on each.
TimeBack fullRecord() {
    TimeBack record;
    const Calendar calendar = Calendar::utc();
    const double day = 86400;
    for (int i = 0; i < TimeBack::keptDays; ++i)
        for (TimeBackAction action : allCases<TimeBackAction>())
            record.count(action, 1 + i, 1796385600 - i * day, calendar);
    return record;
}

void writeTimeBackFile(benchmark::State& state) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("corvalen-bench-" + std::to_string(std::random_device{}()));
    TimeBackFile file(folder, "timeback");
    const TimeBack record = fullRecord();
    for (auto _ : state)
        if (file.write(record)) state.SkipWithError("write failed");
    std::filesystem::remove_all(folder);
}
BENCHMARK(writeTimeBackFile)->Unit(benchmark::kMicrosecond);

void readTimeBackFile(benchmark::State& state) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("corvalen-bench-" + std::to_string(std::random_device{}()));
    TimeBackFile file(folder, "timeback");
    if (file.write(fullRecord())) state.SkipWithError("write failed");
    for (auto _ : state) benchmark::DoNotOptimize(file.read());
    std::filesystem::remove_all(folder);
}
BENCHMARK(readTimeBackFile)->Unit(benchmark::kMicrosecond);

void weekTally(benchmark::State& state) {
    const TimeBack record = fullRecord();
    const Calendar calendar = *Calendar::inTimeZone("Europe/Berlin");
    for (auto _ : state) benchmark::DoNotOptimize(record.week(1796385600, calendar));
}
BENCHMARK(weekTally)->Unit(benchmark::kMicrosecond);

}  // namespace
