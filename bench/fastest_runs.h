// What both benchmark programs report beside Google Benchmark's console
// output: each case's time per frame from the fastest of its repetitions
// (on a shared machine other work only ever adds time). A case states the
// frames one iteration processes in its counter "frames", and asks for the
// fastest repetition with ->ComputeStatistics("min", fastest).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace bench {

inline double fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

class FastestRunsReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool best = run.run_type == Run::RT_Aggregate && run.aggregate_name == "min";
            if (run.run_type == Run::RT_Aggregate && !best) continue;
            const auto frames = run.counters.find("frames");
            if (frames == run.counters.end()) continue;
            // A single run stands for its case until the fastest arrives.
            const std::string name = run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
            if (best || !nsPerFrame_.count(name)) {
                if (!nsPerFrame_.count(name)) cases_.push_back(name);
                nsPerFrame_[name] = run.GetAdjustedCPUTime() / frames->second.value;
            }
        }
    }

protected:
    // The cases in the order they ran, named "function/arguments".
    const std::vector<std::string>& cases() const { return cases_; }
    // A case's nanoseconds per frame, or nullptr where it did not run.
    const double* nsPerFrame(const std::string& name) const {
        const auto found = nsPerFrame_.find(name);
        return found == nsPerFrame_.end() ? nullptr : &found->second;
    }

private:
    std::map<std::string, double> nsPerFrame_;
    std::vector<std::string> cases_;
};

}  // namespace bench
