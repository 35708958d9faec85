// Fakes for the file operations' tests: a clock whose pauses only count (and may change the
// world meanwhile), and a program starter that records what it was asked to start and answers
// from a script. Header-only, as the shell's other fakes.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "terminal/shell/files/file_ops_env.h"

namespace pos::shell::testing {

class CountingFileClock : public FileOpsClock {
  public:
    explicit CountingFileClock(std::time_t start = 1100000000) : now_(start) {}
    std::time_t now() const override { return now_; }
    void sleep_ms(int ms) override {
        sleeps.push_back(ms);
        slept_ms += ms;
        elapsed_ += ms;
        if (on_sleep) on_sleep(static_cast<int>(sleeps.size()));
    }
    std::int64_t elapsed_ms() const override { return elapsed_; }
    void advance(std::time_t seconds) {
        now_ += seconds;
        elapsed_ += static_cast<std::int64_t>(seconds) * 1000;
    }
    // Moves only the millisecond count (a poll's pause passing without anyone sleeping).
    void advance_ms(std::int64_t ms) { elapsed_ += ms; }

    std::vector<int> sleeps;
    long long slept_ms = 0;
    std::function<void(int)> on_sleep;  // with the count of pauses so far

  private:
    std::time_t now_;
    std::int64_t elapsed_ = 0;
};

class ScriptedPrograms : public ProgramStarter {
  public:
    bool installed(std::string_view program) override { return present.count(std::string(program)) != 0; }
    Run run(const platform::ProcessOptions& options, std::int64_t timeout_ms) override {
        started.push_back(options);
        timeouts.push_back(timeout_ms);
        auto it = outcomes.find(options.program);
        Run r = it == outcomes.end() ? Run{Outcome::kExited, 0, ""} : it->second;
        if (on_run) on_run(options);
        return r;
    }
    void end_own_programs() override { ++ends; }

    std::map<std::string, int> present;   // programs installed (the value is not used)
    std::map<std::string, Run> outcomes;  // by program; others exit with 0
    std::function<void(const platform::ProcessOptions&)> on_run;
    std::vector<platform::ProcessOptions> started;
    std::vector<std::int64_t> timeouts;
    int ends = 0;
};

}  // namespace pos::shell::testing
