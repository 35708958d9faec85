/*
 * Runs devicesim's end of the library link: a Unix socket under the site root to which the
 * simulated libraries connect, each call they make being shown and then answered. The owner's loop
 * has poll_fds fill the poll array, polls, and hands the same entries to serve, which reads each
 * client's lines and passes them to take and answer_call. Typed commands go to command, which
 * changes the devices, drawers and refusal flags and tells the connected POS libraries. These
 * threads share their state under mu_: the entry points lock it, the helpers they call expect it
 * held, and start runs without it because its failure paths call stop.
 */
#include "tools/devicesim/library_host.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "platform/paths.h"
#include "terminal/shell/devices/pos_device_library.h"

namespace pos::tools {

namespace {

// The table starts at type 2, so the index is type - 2: type 5 gives kNames[3], "card reader". A
// name added at the end needs the upper bound of 13 raised with it.
const char* type_name(int type) {
    static const char* const kNames[] = {"display",     "printer", "scanner", "card reader",
                                         "cash drawer", "alarm",   "NVRAM",   "keyboard",
                                         "RS-232 port", "scale",   "power",   "touch screen"};
    return type >= 2 && type <= 13 ? kNames[type - 2] : "unknown device";
}

// Serves the shown text only; the caller prints the number beside the name, so a code that falls
// to "control" can still be told apart.
const char* control_name(int code) {
    switch (code) {
        case 301:
            return "claim";
        case 303:
            return "lock";
        case 304:
            return "release";
        case 305:
            return "set property";
        case 306:
            return "unlock";
        default:
            return "control";
    }
}

// Gives 0 for empty text or text that starts with no number, so a field left out of a call counts
// as 0.
int number_of(const std::string& s) {
    return static_cast<int>(std::strtol(s.c_str(), nullptr, 10));
}

// The length is checked before the conversion, so the number is at most 999 and cannot overflow.
// "007" gives 7; "300" returns false although out has been set to 300, so out counts only when the
// result is true.
bool byte_field(const std::string& s, int& out) {
    if (s.empty() || s.size() > 3 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    out = number_of(s);
    return out <= 255;
}

}  // namespace

// Reads comma-separated devices of one to five colon-separated numbers, the ones left out being 0:
// "5:1,3" gives 5,1,0,0,0 and 3,0,0,0,0. "none" is a valid empty list, while empty text is an
// error. After a failure out may still hold the devices read before the bad one.
bool parse_pos_devices(const std::string& text, std::vector<PosDeviceSpec>& out) {
    out.clear();
    if (text == "none") return true;
    std::istringstream in(text);
    for (std::string item; std::getline(in, item, ',');) {
        std::istringstream parts(item);
        int fields[5] = {0, 0, 0, 0, 0};
        int n = 0;
        for (std::string part; std::getline(parts, part, ':');) {
            // The count is tested first, so a sixth number is refused before fields[5] would be
            // touched.
            if (n == 5 || !byte_field(part, fields[n])) return false;
            ++n;
        }
        if (n == 0) return false;
        out.push_back({fields[0], fields[1], fields[2], fields[3], fields[4]});
    }
    return !out.empty();
}

// Listens first and writes the socket's name to the registry last, so the name is not given out
// before a connection can succeed. A failure after the socket step goes through stop, which undoes
// what was done.
bool LibraryHost::start(std::string& error) {
    const std::filesystem::path root = platform::site_root();
    const std::filesystem::path path = root / link::kLinkSocket;
    socket_path_ = path.string();
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // A path exactly as long as sun_path is refused too, since the copy below includes the closing
    // null.
    if (socket_path_.size() >= sizeof addr.sun_path) {
        error = "the library link's socket path is too long: " + socket_path_;
        return false;
    }
    std::memcpy(addr.sun_path, socket_path_.c_str(), socket_path_.size() + 1);
    std::error_code ec;
    // Errors of these two steps are not checked here: bind fails when the directory is missing or
    // the path still exists, and reports it.
    std::filesystem::create_directories(path.parent_path(), ec);
    std::filesystem::remove(path, ec);  // one devicesim runs for a site: a socket left is stale
    // Non-blocking, because serve accepts in a loop until nothing is waiting; a blocking accept
    // would stop there with mu_ held.
    listen_fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listen_fd_ < 0 || ::bind(listen_fd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listen_fd_, 8) != 0) {
        // The message is built before stop, whose own system calls may change errno.
        error = "cannot listen on " + socket_path_ + ": " + std::strerror(errno);
        stop();
        return false;
    }
    if (!naming_.set(link::kLinkValue, link::kLinkSocket)) {
        error = "cannot write the registry of " + root.string();
        stop();
        return false;
    }
    return true;
}

// Can be called again, or after a start that got only part of the way. The device list, the
// drawers and the calls shown are kept.
void LibraryHost::stop() {
    std::lock_guard lock(mu_);
    for (Client& c : clients_) ::close(c.fd);
    clients_.clear();
    if (listen_fd_ >= 0) {
        ::close(listen_fd_);
        // Marks the socket as closed, so a second stop does not close a descriptor number that has
        // since been given to something else.
        listen_fd_ = -1;
        std::error_code ec;
        std::filesystem::remove(socket_path_, ec);
    }
    naming_.give_back();
}

// Appends the listening socket and then the clients in their order; serve depends on this, taking
// entry i for client i - 1. Clients that failed are only marked dead elsewhere and are closed and
// removed here, so the positions hold between this call and serve.
void LibraryHost::poll_fds(std::vector<pollfd>& fds) {
    std::lock_guard lock(mu_);
    // The test closes the descriptor itself; erase_if applies it once to each client, so none is
    // closed twice.
    std::erase_if(clients_, [](Client& c) {
        if (c.dead) ::close(c.fd);
        return c.dead;
    });
    fds.push_back({listen_fd_, POLLIN, 0});
    for (const Client& c : clients_) fds.push_back({c.fd, POLLIN, 0});
}

// Expects fds to begin at the listening socket's entry, with count including it. The notice
// callback runs with mu_ held, so it must not wait for a thread that needs this lock.
void LibraryHost::serve(const pollfd* fds, std::size_t count, const Notice& notice) {
    std::lock_guard lock(mu_);
    // The clients polled are the first count - 1 (new ones come after them).
    for (std::size_t i = 1; i < count && i - 1 < clients_.size(); ++i) {
        Client& c = clients_[i - 1];
        // poll reports POLLHUP and POLLERR without being asked; they are let through so that the
        // read finds the end of the link.
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)) || c.dead) continue;
        const bool up = c.reader.read_from(c.fd);
        // Lines are taken before the result of the read is looked at, so what a library sent just
        // before it closed is still handled.
        for (std::string line; c.reader.next(line);) take(c, line, notice);
        if (!up) {
            c.dead = true;
            notice(c.kind == "usb"   ? "USB drawer library: disconnected"
                   : c.kind == "pos" ? "POS device library: disconnected"
                                     : "a library disconnected");
        }
    }
    // Accepting comes after the reading because push_back may move the clients and the polled
    // entries match only the older ones. New clients are polled from the next round.
    if (count > 0 && (fds[0].revents & POLLIN)) {
        for (;;) {
            const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) break;
            // The kind stays empty until the client's hello, and until then to_pos_libraries
            // passes it over.
            clients_.push_back(Client{fd, "", {}, false});
        }
    }
}

void LibraryHost::take(Client& c, const std::string& line, const Notice& notice) {
    const std::vector<std::string> f = link::split_fields(line);
    if (f[0] == "hello" && f.size() >= 2) {
        c.kind = f[1];
        if (c.kind == "pos") {
            notice("POS device library: connected");
            // A library that connects late is told of the devices already on line, so it ends up
            // with the same ones as a library that was there when they were brought on line.
            for (const PosDeviceSpec& d : on_line_) {
                if (!link::send_line(
                        c.fd, {"online", std::to_string(d.type), std::to_string(d.number),
                               std::to_string(d.port), std::to_string(d.slot), std::to_string(d.subtype)}))
                    c.dead = true;
                notice(std::string("POS devices: ") + type_name(d.type) + " (type " + std::to_string(d.type) +
                       ") brought on line");
            }
        } else {
            notice("USB drawer library: connected");
        }
    } else if (f[0] == "call" && f.size() >= 3) {
        answer_call(c, f, notice);
    } else if (f[0] == "note" && f.size() >= 2) {
        notice("POS device library: " + f[1]);
    }
}

// A handle may have no name here: the POS library hands out handles by itself while there is no
// link, and those show as "handle 3".
std::string LibraryHost::device_name(int handle) {
    for (const auto& [h, name] : names_)
        if (h == handle) return name;
    return "handle " + std::to_string(handle);
}

void LibraryHost::shown_call(const std::string& line, const Notice& notice) {
    calls_.push_back(line);
    // Keeps the latest 200 calls; the 201st pushes out the oldest.
    if (calls_.size() > 200) calls_.erase(calls_.begin());
    notice(line);
}

// Builds the shown text and the answer "re", id, ok or fail, value; the id is sent back unchanged
// because the library matches its waiting call by it. take has checked that f[1] and f[2] exist;
// later fields go through field, which gives empty text when one is missing. OpenDrawer for drawer
// 1 with id 7 is answered re, 7, ok, 3.
void LibraryHost::answer_call(Client& c, const std::vector<std::string>& f, const Notice& notice) {
    const std::string& id = f[1];
    const std::string& entry = f[2];
    auto field = [&](std::size_t i) { return i < f.size() ? f[i] : std::string(); };
    bool ok = true;
    long value = 0;
    std::string shown;
    if (c.kind == "usb") {
        // Whatever is not 1 counts as drawer 0, which keeps the index within the two drawers.
        const int drawer = number_of(field(3)) == 1 ? 1 : 0;
        shown = "USB drawer library: " + entry + " drawer " + std::to_string(drawer);
        if (entry == "OpenDrawer") {
            drawer_open_[drawer] = true;
            value = 3;
            shown += ": opened, it stands open";
        } else if (entry == "GetDrawerStatus") {
            value = drawer_open_[drawer] ? 2 : 1;
            shown += drawer_open_[drawer] ? ": open" : ": closed";
        }
    } else {
        const int handle = number_of(field(3));
        shown = "POS device library: " + entry + " ";
        if (entry == "PosOpen") {
            shown += field(4) + " (" + field(5) + (field(6).empty() ? "" : ", " + field(6)) + ")";
            // The flag is cleared as it is used, so one failopen refuses one open. A refused
            // handle gets no name, as the library does not keep it either.
            if (fail_open_) {
                fail_open_ = false;
                ok = false;
                value = link::kOpenRefused;
            } else {
                names_.emplace_back(handle, field(4));
                shown += ": handle " + std::to_string(handle);
            }
        } else if (entry == "PosIOCtl") {
            const int code = number_of(field(4));
            shown += device_name(handle) + " " + std::to_string(code) + " (" + control_name(code) +
                     (field(5).empty() ? "" : " " + field(5)) + ")";
            if (fail_control_) {
                fail_control_ = false;
                ok = false;
                value = link::kControlRefused;
            } else {
                shown += ": done";
            }
        } else if (entry == "PosRead" || entry == "PosWrite") {
            shown += device_name(handle) + ": " + field(4) + " bytes";
        } else if (entry == "PosClose") {
            // The name is put into the text before the next line forgets it.
            shown += device_name(handle);
            std::erase_if(names_, [&](const auto& n) { return n.first == handle; });
        } else {
            // An entry without a case of its own is still shown and answered ok with 0, so the
            // library does not wait out its time limit.
            shown += field(3);
        }
        if (!ok) shown += ": refused, error " + std::to_string(value);
    }
    shown_call(shown, notice);  // shown before the library has its answer
    if (!link::send_line(c.fd, {"re", id, ok ? "ok" : "fail", std::to_string(value)})) c.dead = true;
}

// Returns how many libraries the line could be sent to. A client whose send fails is marked dead
// and goes at the next poll_fds.
int LibraryHost::to_pos_libraries(const std::vector<std::string>& fields) {
    int reached = 0;
    for (Client& c : clients_) {
        if (c.kind != "pos" || c.dead) continue;
        if (link::send_line(c.fd, fields))
            ++reached;
        else
            c.dead = true;
    }
    return reached;
}

// Returns false only for a verb it does not know. Wrong arguments print the usage and return true,
// since the verb was handled.
bool LibraryHost::command(const std::string& verb, std::istream& in, std::ostream& out) {
    std::lock_guard lock(mu_);
    if (verb == "online") {
        std::string type, rest[4];
        in >> type >> rest[0] >> rest[1] >> rest[2] >> rest[3];
        PosDeviceSpec d;
        int* fields[5] = {&d.type, &d.number, &d.port, &d.slot, &d.subtype};
        if (!byte_field(type, d.type)) {
            out << "online TYPE [NUMBER PORT SLOT SUBTYPE]: numbers 0 to 255\n";
            return true;
        }
        // A number left out keeps the value PosDeviceSpec starts with; the index is i + 1 because
        // fields[0] is the type, already read.
        for (int i = 0; i < 4; ++i)
            if (!rest[i].empty() && !byte_field(rest[i], *fields[i + 1])) {
                out << "online TYPE [NUMBER PORT SLOT SUBTYPE]: numbers 0 to 255\n";
                return true;
            }
        // Listing and telling happen under one lock, so a library gets the device once: here if it
        // has said hello, otherwise from the list when it does. The same type can be listed more
        // than once.
        on_line_.push_back(d);
        const int reached =
            to_pos_libraries({"online", std::to_string(d.type), std::to_string(d.number),
                              std::to_string(d.port), std::to_string(d.slot), std::to_string(d.subtype)});
        out << "POS devices: " << type_name(d.type) << " (type " << d.type << ") on line, number " << d.number
            << ", port " << d.port << ", slot " << d.slot << ", subtype " << d.subtype << " (" << reached
            << " POS device libraries told)\n";
    } else if (verb == "offline") {
        std::string type;
        in >> type;
        int t = 0;
        if (!byte_field(type, t)) {
            out << "offline TYPE: a number 0 to 255\n";
            return true;
        }
        // Only the type counts: after "online 5 1" and "online 5 2", "offline 5" removes both.
        std::erase_if(on_line_, [&](const PosDeviceSpec& d) { return d.type == t; });
        const int reached = to_pos_libraries({"offline", std::to_string(t)});
        out << "POS devices: " << type_name(t) << " (type " << t << ") off line (" << reached
            << " POS device libraries told)\n";
    } else if (verb == "swipe") {
        std::string text;
        // Takes the rest of the line whole, because track 1 may contain spaces.
        std::getline(in >> std::ws, text);
        std::vector<std::string> tracks;
        std::size_t from = 0;
        // Splits at each bar and keeps empty parts: "A||C" gives "A", "" and "C".
        for (;;) {
            const std::size_t bar = text.find('|', from);
            tracks.push_back(text.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
            if (bar == std::string::npos) break;
            from = bar + 1;
        }
        // Counted before the resize, which makes it three in every case; with two tracks given,
        // the third becomes empty.
        bool fits = tracks.size() == 2 || tracks.size() == 3;
        tracks.resize(3);
        // Tracks 2 and 3 share one character set, so both are checked as track 2.
        for (int t = 0; t < 3 && fits; ++t) fits = link::track_fits(t == 0 ? 1 : 2, tracks[t]);
        std::fill(text.begin(), text.end(), '\0');
        if (!fits) {
            out << "swipe TRACK1|TRACK2|TRACK3: track 1 of the characters space to _, tracks 2 and 3 of 0 to "
                   "?"
                   " (a track left empty is not on the card)\n";
        } else {
            // The swipe carries the number of the first card reader on line, or 0 when there is
            // none; it is sent in both cases.
            int number = 0;
            for (const PosDeviceSpec& d : on_line_)
                if (d.type == POS_DEV_MSR) {
                    number = d.number;
                    break;
                }
            const int reached =
                to_pos_libraries({"swipe", std::to_string(number), tracks[0], tracks[1], tracks[2]});
            out << "card reader: a card swiped (track 1: " << tracks[0].size()
                << ", track 2: " << tracks[1].size() << ", track 3: " << tracks[2].size() << " characters; "
                << reached << " POS device libraries told)\n";
        }
        for (auto& t : tracks) std::fill(t.begin(), t.end(), '\0');
    } else if (verb == "failopen") {
        // Stays set until answer_call meets the next PosOpen; giving the command twice before that
        // still refuses only one open.
        fail_open_ = true;
        out << "POS devices: the next open is refused (error " << link::kOpenRefused << ")\n";
    } else if (verb == "failcontrol") {
        fail_control_ = true;
        out << "POS devices: the next control call is refused (error " << link::kControlRefused << ")\n";
    } else if (verb == "usbopen" || verb == "usbclose") {
        std::string n;
        in >> n;
        if (n != "0" && n != "1") {
            out << verb << " DRAWER: 0 or 1\n";
            return true;
        }
        // OpenDrawer only ever opens a drawer, so usbclose is what makes GetDrawerStatus answer 1
        // again.
        drawer_open_[n == "1"] = verb == "usbopen";
        out << "USB drawer " << n << ": " << (verb == "usbopen" ? "open" : "closed") << "\n";
    } else {
        return false;
    }
    return true;
}

void LibraryHost::show(std::ostream& out) {
    std::lock_guard lock(mu_);
    out << "POS devices on line:";
    if (on_line_.empty()) out << " none";
    for (const PosDeviceSpec& d : on_line_)
        out << " [" << type_name(d.type) << ", type " << d.type << ", number " << d.number << ", port "
            << d.port << ", slot " << d.slot << ", subtype " << d.subtype << "]";
    out << "\nUSB drawers: 0 " << (drawer_open_[0] ? "open" : "closed") << ", 1 "
        << (drawer_open_[1] ? "open" : "closed") << "\n";
    // The number is that of the calls kept, so it stops at 200.
    out << "calls got (" << calls_.size() << "):\n";
    for (const std::string& c : calls_) out << "  " << c << "\n";
}

bool LibraryHost::drawer_open(int drawer) {
    std::lock_guard lock(mu_);
    return drawer_open_[drawer == 1];
}

// Returns a copy, which the caller can read without the lock while new calls come in.
std::vector<std::string> LibraryHost::calls() {
    std::lock_guard lock(mu_);
    return calls_;
}

}  // namespace pos::tools
