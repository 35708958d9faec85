// The window's main link (MainLink) over the console's link to the terminal server.
#pragma once

#include "orderdisplay/console/console_link.h"
#include "orderdisplay/dialog/console_state.h"
#include "orderdisplay/dialog/main_link.h"

namespace pos::od {

class ConsoleMainLink : public MainLink {
  public:
    ConsoleMainLink(ConsoleLinkEnv env, ConsoleLinkSettings settings, ConsoleState& state)
        : link_(std::move(env), std::move(settings), state.history, state.recall_rows) {}

    bool PrepareWorkingDirectory() override { return link_.PrepareWorkingDirectory(); }
    bool ConnectFirst() override { return link_.ConnectFirst(); }
    void Tick() override { link_.Tick(); }

    const ConsoleLink& link() const { return link_; }

  private:
    ConsoleLink link_;
};

}  // namespace pos::od
