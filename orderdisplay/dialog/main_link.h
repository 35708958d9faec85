// What the console's window asks of its main link to the terminal server: the working
// directory at start, the first connection, and timer 1's follow-up of the order journal. The
// program gives the link itself; tests give one of their own.
#pragma once

namespace pos::od {

class MainLink {
  public:
    virtual ~MainLink() = default;
    // Whether the working directory exists or could be made.
    virtual bool PrepareWorkingDirectory() = 0;
    // The start-up connection, with its attempts; false: the program ends.
    virtual bool ConnectFirst() = 0;
    // Timer 1.
    virtual void Tick() = 0;
};

}  // namespace pos::od
