// devicesim's side of the library link (library_link.h): the socket that the simulated POS
// device library and USB cash-drawer library of a terminal connect to, named for the site in the
// registry while devicesim runs. It brings the POS devices on line as a library connects, takes
// the console's device commands (on line, off line, a swipe, a refused open or control call, a
// USB drawer opened or closed), answers the libraries' calls and shows each call it got. A
// swipe's track text is sent to the POS library only: it is never shown.
#pragma once

#include <poll.h>

#include <cstddef>
#include <istream>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "tools/devicesim/library_link.h"
#include "tools/devicesim/sim_devices.h"
#include "tools/printersim/port_naming.h"

namespace pos::tools {

// A POS device as its on-line event announces it.
struct PosDeviceSpec {
    int type = 0, number = 0, port = 0, slot = 0, subtype = 0;
};

// "5,13" or "5:1:2:3:0,13" (TYPE[:NUMBER:PORT:SLOT:SUBTYPE], the fields left out 0); "none" is
// an empty list. False for anything else.
bool parse_pos_devices(const std::string& text, std::vector<PosDeviceSpec>& out);

class LibraryHost {
  public:
    explicit LibraryHost(std::vector<PosDeviceSpec> on_line) : on_line_(std::move(on_line)) {}
    ~LibraryHost() { stop(); }
    LibraryHost(const LibraryHost&) = delete;
    LibraryHost& operator=(const LibraryHost&) = delete;

    // Listens on the site's socket and names it in the registry; false with `error`.
    bool start(std::string& error);
    // Closes every link, removes the socket and gives the registry value back.
    void stop();

    // The sockets to wait on, appended to `fds`; then what arrived on them (`fds` from the
    // first one appended), on the simulator's thread.
    void poll_fds(std::vector<pollfd>& fds);
    void serve(const pollfd* fds, std::size_t count, const Notice& notice);

    // The console's link commands; false when `verb` is none of them.
    bool command(const std::string& verb, std::istream& in, std::ostream& out);
    void show(std::ostream& out);

    bool drawer_open(int drawer);
    // The calls got, as shown, oldest first.
    std::vector<std::string> calls();

  private:
    struct Client {
        int fd = -1;
        std::string kind;  // "pos", "usb"; empty before its hello
        link::LineReader reader;
        bool dead = false;
    };
    void take(Client& c, const std::string& line, const Notice& notice);
    void answer_call(Client& c, const std::vector<std::string>& f, const Notice& notice);
    void shown_call(const std::string& line, const Notice& notice);
    // Sends to every POS library; the number reached.
    int to_pos_libraries(const std::vector<std::string>& fields);
    std::string device_name(int handle);

    std::mutex mu_;
    std::vector<PosDeviceSpec> on_line_;
    std::vector<Client> clients_;
    std::vector<std::pair<int, std::string>> names_;  // open handle -> display name
    std::vector<std::string> calls_;
    bool fail_open_ = false;
    bool fail_control_ = false;
    bool drawer_open_[2] = {false, false};
    int listen_fd_ = -1;
    std::string socket_path_;
    PortNaming naming_{link::kLibrariesKey};
};

}  // namespace pos::tools
