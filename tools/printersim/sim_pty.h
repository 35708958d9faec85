// A pseudo-terminal for a simulated device: the port under test opens the slave by its path; the
// simulator reads and writes the master. The slave is kept open (and raw) between the port's opens.
#pragma once

#include <cstddef>
#include <string>

namespace pos::tools {

class SimPty {
  public:
    SimPty();
    ~SimPty();
    SimPty(const SimPty&) = delete;
    SimPty& operator=(const SimPty&) = delete;

    bool ok() const { return master_ >= 0; }
    const std::string& error() const { return error_; }
    const std::string& slave_path() const { return slave_path_; }
    int master_fd() const { return master_; }

    // What the port has written, without waiting; appended to `out`. The count taken.
    std::size_t take(std::string* out);
    // The bytes written to the master that the port has not read yet (those the kernel still
    // hands over to the slave side not counted: a moment after a write).
    std::size_t unread_by_port() const;
    // Closes the master side: the port's writes then fail, as on a line whose device is gone.
    void close_master();

  private:
    int master_ = -1;
    int slave_keep_ = -1;
    std::string slave_path_;
    std::string error_;
};

}  // namespace pos::tools
