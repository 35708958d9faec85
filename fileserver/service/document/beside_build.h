// The one report at a time that the file server builds beside its requests
// (ServerContext::build_beside): its build runs on a thread of its own, and once it is done its
// finish runs on the server's thread, which learns of it by a descriptor it polls with the link.
#pragma once

#include <functional>
#include <thread>

namespace pos::fs {

class BesideBuild {
  public:
    BesideBuild();
    // Waits for a build still running; its finish is dropped.
    ~BesideBuild();
    BesideBuild(const BesideBuild&) = delete;
    BesideBuild& operator=(const BesideBuild&) = delete;

    // Starts `build`; false (nothing started) while another is under way or without a thread.
    bool start(std::function<void()> build, std::function<void()> finish);
    // A build started whose finish has not been taken yet.
    bool busy() const { return busy_; }
    // Readable once the build is done.
    int fd() const { return done_pipe_[0]; }
    // The finish of a build that is done (its thread joined); empty while none is done. With
    // `wait`, waits for the build under way.
    std::function<void()> take_finish(bool wait = false);

  private:
    int done_pipe_[2] = {-1, -1};
    std::thread thread_;
    std::function<void()> finish_;
    bool busy_ = false;
};

}  // namespace pos::fs
