// The simulated POS device library: a shared object exporting the nine entries of the POS device
// library, driven by devicesim over its library link (tools/devicesim/library_link.h). Devicesim
// brings devices on line and off line and swipes cards; this library posts them to the event
// sink that "queueHandle" carries, from its own thread, and asks devicesim about each call it
// gets (devicesim shows the call and may refuse an open or a control call). Track text is
// never sent back or logged: devicesim is told byte counts only.
//
// Without devicesim PosInitialize still succeeds and no device comes on line; the library's
// thread keeps trying to reach devicesim (every half second), so that a devicesim started
// later brings its devices on line. When the link is lost the devices it brought on line go
// off line. A call while there is no link is answered by the library alone (done).
//
// Safe in the terminal's process: nothing is done before PosInitialize, no error ends the
// process, and PosTerm stops the thread.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "terminal/shell/devices/pos_device_library.h"
#include "tools/devicesim/library_link.h"

#define POS_SIM_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using pos::tools::link::LineReader;

// The library's own error numbers (devicesim's refusals carry theirs).
constexpr int kErrNotStarted = 1;  // an entry before PosInitialize
constexpr int kErrNoQueue = 2;     // PosInitialize without a "queueHandle"
constexpr int kErrBadHandle = 3;   // a handle that is not open

constexpr int kRetryMs = 500;
constexpr int kAnswerMs = 2000;  // devicesim answers at once; a link that does not is dropped

struct Device {
    std::string name, device_class;
    bool locked = false;
};

struct Answer {
    bool ok = true;
    long value = 0;
};

class PosLibrary {
  public:
    explicit PosLibrary(PosEventSink* sink) : sink_(sink) {
        if (::pipe2(wake_, O_CLOEXEC) != 0) wake_[0] = wake_[1] = -1;
    }
    ~PosLibrary() {
        stop();
        for (int fd : wake_)
            if (fd >= 0) ::close(fd);
        std::fill(card_.begin(), card_.end(), 0);
    }

    void start() {
        thread_ = std::thread([this] { run(); });
    }
    void stop() {
        {
            std::lock_guard lock(mu_);
            stopping_ = true;
        }
        if (wake_[1] >= 0) (void)!::write(wake_[1], "x", 1);
        if (thread_.joinable()) thread_.join();
    }

    void set_sink(PosEventSink* sink) {
        std::lock_guard lock(mu_);
        if (sink) sink_ = sink;
    }

    // Asks devicesim about a call; nullopt when there is no link (or no answer).
    std::optional<Answer> call(std::vector<std::string> fields) {
        std::unique_lock calls(call_mu_);
        std::unique_lock lock(mu_);
        if (fd_ < 0) return std::nullopt;
        const long id = ++next_id_;
        fields.insert(fields.begin(), {"call", std::to_string(id)});
        answer_id_ = id;
        answer_.reset();
        const int fd = fd_;
        lock.unlock();
        if (!send(fd, fields)) return std::nullopt;
        lock.lock();
        const bool got = answer_cv_.wait_for(lock, std::chrono::milliseconds(kAnswerMs),
                                             [&] { return answer_.has_value() || fd_ != fd; });
        answer_id_ = 0;
        if (!got || !answer_) {
            if (!got && fd_ == fd) ::shutdown(fd_, SHUT_RDWR);  // the thread drops the link
            return std::nullopt;
        }
        return answer_;
    }

    void note(const std::string& text) {
        std::lock_guard lock(mu_);
        if (fd_ >= 0) send(fd_, {"note", text});
    }

    int open(const std::string& name, const std::string& device_class, const std::string& params) {
        int handle;
        {
            std::lock_guard lock(mu_);
            handle = next_handle_++;
        }
        std::optional<Answer> a = call({"PosOpen", std::to_string(handle), name, device_class, params});
        if (a && !a->ok) return fail(static_cast<int>(a->value));
        std::lock_guard lock(mu_);
        devices_[handle] = Device{name, device_class, false};
        return handle;
    }

    int control(int handle, int code, const std::string& params) {
        if (!known(handle)) return fail(kErrBadHandle);
        std::optional<Answer> a = call({"PosIOCtl", std::to_string(handle), std::to_string(code), params});
        if (a && !a->ok) return fail(static_cast<int>(a->value));
        std::lock_guard lock(mu_);
        auto it = devices_.find(handle);
        if (it != devices_.end()) {
            if (code == POS_IOCTL_LOCK) it->second.locked = true;
            if (code == POS_IOCTL_UNLOCK) it->second.locked = false;
        }
        return 0;
    }

    int read(int handle, void* buffer, int size) {
        if (!known(handle)) return fail(kErrBadHandle);
        if (!buffer || size < 0) return fail(kErrBadHandle);
        int n;
        {
            std::lock_guard lock(mu_);
            n = static_cast<int>(std::min<std::size_t>(card_.size(), static_cast<std::size_t>(size)));
            std::memcpy(buffer, card_.data(), static_cast<std::size_t>(n));
            std::fill(card_.begin(), card_.end(), 0);
            card_.clear();
        }
        call({"PosRead", std::to_string(handle), std::to_string(n)});
        return n;
    }

    int write(int handle, int size) {
        if (!known(handle)) return fail(kErrBadHandle);
        call({"PosWrite", std::to_string(handle), std::to_string(size)});
        return size;
    }

    int close(int handle) {
        if (!known(handle)) return fail(kErrBadHandle);
        call({"PosClose", std::to_string(handle)});
        std::lock_guard lock(mu_);
        devices_.erase(handle);
        return 0;
    }

    int fail(int error) {
        std::lock_guard lock(mu_);
        last_error_ = error;
        return -1;
    }
    int last_error() {
        std::lock_guard lock(mu_);
        return last_error_;
    }

  private:
    // Whole lines, one writer at a time (taken inside mu_ where both are held).
    bool send(int fd, const std::vector<std::string>& fields) {
        std::lock_guard lock(write_mu_);
        return pos::tools::link::send_line(fd, fields);
    }

    bool known(int handle) {
        std::lock_guard lock(mu_);
        return devices_.count(handle) != 0;
    }

    void post(std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam) {
        PosEventSink* sink;
        {
            std::lock_guard lock(mu_);
            sink = sink_;
        }
        if (sink && sink->post) sink->post(sink, message, wparam, lparam);
    }

    static unsigned byte_of(const std::string& s) {
        return static_cast<unsigned>(std::strtoul(s.c_str(), nullptr, 10)) & 0xFF;
    }

    // One line from devicesim, on the library's thread.
    void take(std::string& line) {
        std::vector<std::string> f = pos::tools::link::split_fields(line);
        if (f[0] == "re" && f.size() >= 4) {
            std::lock_guard lock(mu_);
            if (std::strtol(f[1].c_str(), nullptr, 10) == answer_id_) {
                answer_ = Answer{f[2] == "ok", std::strtol(f[3].c_str(), nullptr, 10)};
                answer_cv_.notify_all();
            }
        } else if (f[0] == "online" && f.size() >= 6) {
            const unsigned type = byte_of(f[1]);
            {
                std::lock_guard lock(mu_);
                online_.insert(type);
            }
            const std::uintptr_t wparam = type | byte_of(f[2]) << 8 | byte_of(f[3]) << 16 |
                                          static_cast<std::uintptr_t>(byte_of(f[4])) << 24;
            post(POS_MSG_DEVICE_ONLINE, wparam, static_cast<std::intptr_t>(byte_of(f[5])));
        } else if (f[0] == "offline" && f.size() >= 2) {
            const unsigned type = byte_of(f[1]);
            {
                std::lock_guard lock(mu_);
                online_.erase(type);
            }
            post(POS_MSG_DEVICE_OFFLINE, type, 0);
        } else if (f[0] == "swipe" && f.size() >= 5) {
            swipe(byte_of(f[1]), f[2], f[3], f[4]);
        }
        std::fill(line.begin(), line.end(), '\0');
        for (auto& s : f) std::fill(s.begin(), s.end(), '\0');
    }

    void swipe(unsigned number, const std::string& t1, const std::string& t2, const std::string& t3) {
        std::size_t bytes;
        {
            std::lock_guard lock(mu_);
            for (const auto& [handle, d] : devices_)
                if (d.device_class == "PosMsr" && d.locked) {
                    if (fd_ >= 0) send(fd_, {"note", "swipe dropped: the card reader is locked"});
                    return;
                }
            std::fill(card_.begin(), card_.end(), 0);
            card_ = pos::tools::link::pack_card_data(t1, t2, t3, POS_CARD_DATA_SIZE);
            bytes = card_.size();
            if (fd_ >= 0)
                send(fd_, {"note", "swipe: " + std::to_string(bytes) + " bytes of card data waiting"});
        }
        post(POS_MSG_MSR_DATA, number, static_cast<std::intptr_t>(bytes & 0xFFFF));
    }

    // The link's thread: connects (again and again while there is none) and takes devicesim's lines.
    void run() {
        LineReader reader;
        for (;;) {
            {
                std::lock_guard lock(mu_);
                if (stopping_) break;
            }
            const int fd = pos::tools::link::connect_link(pos::tools::link::link_socket_path());
            if (fd < 0) {
                pollfd p{wake_[0], POLLIN, 0};
                ::poll(&p, 1, kRetryMs);
                continue;
            }
            {
                std::lock_guard lock(mu_);
                fd_ = fd;
                send(fd_, {"hello", "pos"});
            }
            reader.clear();
            bool up = true;
            while (up) {
                pollfd p[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
                if (::poll(p, 2, -1) < 0) continue;
                if (p[1].revents) break;
                if (p[0].revents) {
                    up = reader.read_from(fd);
                    for (std::string line; reader.next(line);) take(line);
                }
            }
            reader.clear();
            std::set<unsigned> gone;
            {
                std::lock_guard lock(mu_);
                fd_ = -1;
                gone.swap(online_);
                answer_cv_.notify_all();
            }
            ::close(fd);
            // devicesim is gone: so are the devices it brought on line.
            for (unsigned type : gone) post(POS_MSG_DEVICE_OFFLINE, type, 0);
        }
    }

    std::mutex call_mu_;  // one call at a time
    std::mutex mu_;
    std::mutex write_mu_;
    std::condition_variable answer_cv_;
    PosEventSink* sink_ = nullptr;
    int fd_ = -1;
    int wake_[2] = {-1, -1};
    bool stopping_ = false;
    long next_id_ = 0;
    long answer_id_ = 0;
    std::optional<Answer> answer_;
    int next_handle_ = 1;
    std::map<int, Device> devices_;
    std::set<unsigned> online_;
    std::vector<std::uint8_t> card_;
    int last_error_ = 0;
    std::thread thread_;
};

std::mutex g_mu;  // guards g_library and the error number before PosInitialize
PosLibrary* g_library = nullptr;
int g_error = 0;

PosLibrary* library() {
    std::lock_guard lock(g_mu);
    if (!g_library) g_error = kErrNotStarted;
    return g_library;
}

PosEventSink* queue_of(const PosParam* params, int count) {
    for (int i = 0; params && i < count; ++i)
        if (params[i].name && std::strcmp(params[i].name, "queueHandle") == 0)
            return reinterpret_cast<PosEventSink*>(params[i].value);
    return nullptr;
}

// The parameters as devicesim shows them ("slotNumber=0,..."), the event sink left out.
std::string shown(const PosParam* params, int count) {
    std::string out;
    for (int i = 0; params && i < count; ++i) {
        if (!params[i].name || std::strcmp(params[i].name, "queueHandle") == 0) continue;
        if (!out.empty()) out += ',';
        out += params[i].name;
        out += '=' + std::to_string(params[i].value);
    }
    return out;
}

std::string text_of(const char* s) {
    std::string out = s ? s : "";
    std::replace(out.begin(), out.end(), '\t', ' ');
    std::replace(out.begin(), out.end(), '\n', ' ');
    return out;
}

}  // namespace

POS_SIM_EXPORT int PosInitialize(const char*, const char*, int, int, const PosParam* params, int count) {
    PosEventSink* sink = queue_of(params, count);
    std::lock_guard lock(g_mu);
    if (!sink) {
        g_error = kErrNoQueue;
        return -1;
    }
    if (g_library) {
        g_library->set_sink(sink);
        return 0;
    }
    g_library = new PosLibrary(sink);
    g_library->start();
    return 0;
}

POS_SIM_EXPORT int PosOpen(const char* display_name, const char* device_class, const PosParam* params,
                           int count) {
    PosLibrary* lib = library();
    if (!lib) return -1;
    lib->set_sink(queue_of(params, count));
    return lib->open(text_of(display_name), text_of(device_class), shown(params, count));
}

POS_SIM_EXPORT int PosIOCtl(int handle, int code, const PosParam* params, int count) {
    PosLibrary* lib = library();
    return lib ? lib->control(handle, code, shown(params, count)) : -1;
}

POS_SIM_EXPORT int PosRead(int handle, void* buffer, int size) {
    PosLibrary* lib = library();
    return lib ? lib->read(handle, buffer, size) : -1;
}

POS_SIM_EXPORT int PosWrite(int handle, const void*, int size) {
    PosLibrary* lib = library();
    return lib ? lib->write(handle, size) : -1;
}

POS_SIM_EXPORT int PosClose(int handle) {
    PosLibrary* lib = library();
    return lib ? lib->close(handle) : -1;
}

POS_SIM_EXPORT int PosErrno(void) {
    std::lock_guard lock(g_mu);
    return g_library ? g_library->last_error() : g_error;
}

POS_SIM_EXPORT int PosVersion(int, char* buffer, int size) {
    static const char kVersion[] = "devicesim POS device library 1";
    if (!buffer || size <= 0) return 0;
    const int n = std::min<int>(size - 1, static_cast<int>(sizeof kVersion - 1));
    std::memcpy(buffer, kVersion, static_cast<std::size_t>(n));
    buffer[n] = '\0';
    return n;
}

POS_SIM_EXPORT int PosTerm(void) {
    PosLibrary* lib;
    {
        std::lock_guard lock(g_mu);
        lib = g_library;
        g_library = nullptr;
    }
    delete lib;  // stops the thread
    return 0;
}
