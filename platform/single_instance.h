// The programs' single-instance semaphores ("OnlyOneTKV_FS", "OnlyOnePELMORA"): an exclusive lock
// on $POS_ROOT/run/<name>.lock that the kernel releases when the holder dies, so a killed program
// never keeps the next one from starting. Other programs ask whether it is held without taking it
// (the terminal server checks that no file server or credit program is left), and asking never
// blocks or displaces the holder.
//
// The lock belongs to the open file, not the process: a child made with fork() and no exec would
// share it; programs we start never get it (close-on-exec).
#pragma once

#include <string>

namespace pos::platform {

class SingleInstance {
public:
    SingleInstance() = default;
    ~SingleInstance() { release(); }
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the lock of `name`. False when another holder has it (error() empty) or when the lock
    // file cannot be opened (error() says why). Taking it again while held here is a no-op.
    bool acquire(const std::string& name);
    void release();
    bool held() const { return fd_ >= 0; }
    const std::string& error() const { return error_; }

    // True while anyone (this process included) holds the lock of `name`. Never takes it, never
    // waits, never creates the file.
    static bool is_held(const std::string& name);

private:
    int fd_ = -1;
    std::string name_;
    std::string error_;
};

}  // namespace pos::platform
