// The program's shell around an engine of the test's own, on a window loop the test runs by hand.
#pragma once

#include <utility>

#include "terminal/shell/document/pelmora_shell.h"
#include "terminal/shell/document/tests/document_fixture.h"

namespace pos::shell::testing {

class ShellFixture : public DocumentTest {
  protected:
    ShellParts parts(EngineEntry engine) {
        ShellParts p(manual, trace, std::move(engine));
        p.window = &window;
        p.pause = &pause;
        p.clock_setter = &clock;
        p.computer_name = "TERM04";
        return p;
    }

    ManualLoop manual;
    FakeClockSetter clock;
};

}  // namespace pos::shell::testing
