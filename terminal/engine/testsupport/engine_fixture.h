// An engine on a scripted bridge and a pinned clock, with helpers to load messages and read the
// requests it made.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "terminal/engine/core/engine.h"
#include "terminal/engine/testsupport/fake_engine_clock.h"
#include "terminal/engine/testsupport/fake_host.h"
#include "terminal/engine/testsupport/scripted_bridge.h"
#include "terminal/engine/loop/seam_install.h"

namespace pos::engine {

class EngineTest : public ::testing::Test {
  protected:
    // The tests read the seams' calls of a whole script.
    EngineTest() : clock(2024, 3, 1, 10, 0, 0), engine(bridge, clock) { engine.seams.log.keep_all(true); }

    // Message N := text, blank padded over as many 20-character records as it needs.
    void set_message(int number, const std::string& text) {
        std::string t = text;
        t.resize(((t.size() + 19) / 20) * 20, ' ');
        if (t.empty()) t.assign(20, ' ');
        for (std::size_t part = 0; part * 20 < t.size(); ++part)
            engine.state.tables.write(Role::kMessages, number + static_cast<int>(part), t.data() + part * 20);
    }

    std::string texts_of(shell::RequestCode code) const {
        std::string out;
        for (const auto& c : bridge.calls_of(code)) out += "[" + c.text + "]";
        return out;
    }

    static std::string field(const char* f, std::size_t n) { return std::string(f, n); }

    testing::ScriptedBridge bridge;
    testing::FakeEngineClock clock;
    InstalledEngine engine;
};

}  // namespace pos::engine
