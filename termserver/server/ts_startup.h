// The application's part of the terminal server's start-up, before its document exists: the
// single-instance lock "OnlyOneTKV_TS" and the check that no file server or credit program of an
// earlier run is still up.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/single_instance.h"

namespace pos::ts {

inline constexpr int kSiblingProbes = 21;
inline constexpr int kSiblingProbeIntervalMs = 500;

struct SiblingProbe {
    int tries = kSiblingProbes;
    int interval_ms = kSiblingProbeIntervalMs;
    std::function<void(int ms)> sleep;  // std::this_thread::sleep_for when empty
};

// Takes "OnlyOneTKV_TS"; the message to show when the program must end.
std::optional<std::string> take_single_instance(platform::SingleInstance& lock);

// Probes "OnlyOne" + program (TKV_FS, TKV_CR) until it is free, at most `tries` times; the
// message to show when it is still held after the last probe.
std::optional<std::string> wait_for_sibling_exit(const std::string& program, const SiblingProbe& probe = {});

// The test mode switch: the command line contains "-TEST".
bool has_test_switch(const std::vector<std::string>& args);

}  // namespace pos::ts
