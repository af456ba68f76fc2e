// How a benchmark reports the figures it is judged on. row() prints one human
// line and, when NH_BENCH_ROWS names a file (./dev bench sets it), appends the
// same figure as a tab-separated line to it; ./dev bench prints every row in
// one table at the end, where the ratio and the verdict are worked out.
// best() is the shared best-of-runs timer. GoogleBenchmarks runs the registered Google Benchmark cases with their
// usual output and hands back their times, so a case can become a row.
// Depends on Google Benchmark only; it measures nothing itself.
#pragma once

#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace benchreport {

inline constexpr double kNoBaseline = std::numeric_limits<double>::quiet_NaN();

// A number as the rows show it: more digits for smaller values.
inline std::string number(double v) {
    if (std::isnan(v)) return "-";
    char buf[64];
    const double a = std::fabs(v);
    std::snprintf(buf, sizeof buf, a >= 1000 ? "%.0f" : a >= 100 ? "%.1f" : a >= 1 ? "%.2f" : "%#.3g", v);
    return buf;
}

inline std::string field(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return out;
}

// Best of several runs of f, in seconds: the run least disturbed by the
// rest of the machine.
template <class F>
double best(F&& f, int runs = 7) {
    double t = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        t = std::min(t, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return t;
}

// One figure: our value and the baseline's from the same run, in `unit`
// (kNoBaseline where there is none). `target` is "none", a bound on the
// ratio ours / baseline ("ratio <= 1.5", "ratio >= 0.8"), or a bound on our
// value in the row's unit ("< 2", "<= 200").
inline void row(std::string_view figure, double ours, double baseline, std::string_view unit,
                std::string_view target = "none") {
    const std::string u(unit);
    std::string line = field(figure) + ": " + number(ours) + " " + u;
    if (!std::isnan(baseline)) {
        line += ", baseline " + number(baseline) + " " + u;
        char ratio[32];
        std::snprintf(ratio, sizeof ratio, ", ratio %.2fx", ours / baseline);
        if (baseline != 0) line += ratio;
    }
    if (target != "none") line += "  (target " + std::string(target) + ")";
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    const char* path = std::getenv("NH_BENCH_ROWS");
    if (!path || !*path) return;
    if (std::FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s\t%.9g\t%.9g\t%s\t%s\n", field(figure).c_str(), ours, baseline, field(unit).c_str(),
                     field(target).c_str());
        std::fclose(f);
    }
}

// Runs the registered cases (command-line flags as usual) and keeps each
// one's real time per iteration; a case that was skipped or failed has none.
class GoogleBenchmarks {
public:
    GoogleBenchmarks(int& argc, char** argv) {
        benchmark::Initialize(&argc, argv);
        Recorder recorder(seconds_);
        benchmark::RunSpecifiedBenchmarks(&recorder);
        benchmark::Shutdown();
    }
    // Seconds per iteration of the case named `name`, NaN when it has none.
    double seconds(const std::string& name) const {
        auto it = seconds_.find(name);
        return it == seconds_.end() ? std::numeric_limits<double>::quiet_NaN() : it->second;
    }

private:
    class Recorder : public benchmark::ConsoleReporter {
    public:
        explicit Recorder(std::map<std::string, double>& out)
            : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular), out_(out) {}
        void ReportRuns(const std::vector<Run>& runs) override {
            for (const Run& r : runs)
                if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                    out_[r.run_name.function_name] =
                        r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
            ConsoleReporter::ReportRuns(runs);
        }

    private:
        std::map<std::string, double>& out_;
    };
    std::map<std::string, double> seconds_;
};

}  // namespace benchreport
