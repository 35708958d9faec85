// The document's pause between two tries of the main link. In the program the window loop keeps
// running meanwhile, so the engine still gets its requests answered (the link-lost key among
// them); tests count the pauses instead of waiting them out.
#pragma once

namespace pos::shell {

class ShellPause {
  public:
    virtual ~ShellPause() = default;
    virtual void pause_ms(int ms) = 0;
};

}  // namespace pos::shell
