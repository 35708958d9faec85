// CBumpBarReader: the bump bar on its serial port, one for the program's life. Until it is
// built on the serial port, opening it is only recorded and it stays closed: the console runs
// on its screen buttons, as it does when the port cannot be opened.
#pragma once

#include <string>
#include <vector>

namespace pos::od {

class CBumpBarReader {
  public:
    virtual ~CBumpBarReader() = default;

    // Opens the bump bar on COM`port`; true when it is open.
    virtual bool Open(int port) {
        calls_.push_back("Open " + std::to_string(port));
        return open_;
    }
    virtual bool IsOpen() const { return open_; }

    const std::vector<std::string>& calls() const { return calls_; }

  private:
    std::vector<std::string> calls_;
    bool open_ = false;
};

}  // namespace pos::od
