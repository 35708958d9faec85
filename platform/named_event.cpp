/*
 * Keeps events either in memory (unnamed) or in a small locked file (named), and lets threads wait
 * on several at once. Creating and opening both go through attach, which settles under the state
 * lock whether the event already lives. Setting and resetting go through store, while waits and
 * queries go through check, the one place where an automatic reset happens. A wait alternates
 * between checking its events and sleeping on a condition variable shared by the whole process,
 * which a local set signals; for named events the sleep is also cut into short polls.
 */
#include "platform/named_event.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "platform/named_objects.h"

namespace pos::platform {
namespace {

constexpr const char* kSuffix = ".event";

// The event file: its state, written whole with one pwrite under the state lock.
struct EventFile {
    std::uint8_t magic[4];
    std::uint8_t signaled;      // 0 or 1
    std::uint8_t manual_reset;  // 0 or 1
    std::uint8_t reserved[2];
};
// The struct's bytes are the file's contents, shared between processes, so its size must not
// drift: 4 + 1 + 1 + 2 = 8, with no padding.
static_assert(sizeof(EventFile) == 8);
constexpr std::uint8_t kMagic[4] = {'P', 'E', 'V', '1'};

// Lock bytes of the event file (locks need no data under them).
constexpr off_t kStateLock = 0;   // exclusive while the state is changed, shared while it is read
constexpr off_t kHandleLock = 1;  // shared, held by every open handle for its whole life

// How often a wait looks at the state of events that other processes may set.
constexpr auto kPollInterval = std::chrono::milliseconds(10);

// Wakes this process's waits when one of its threads sets any event.
struct LocalWake {
    std::mutex mu;
    std::condition_variable cv;
    // Counts the sets made in this process, so a waiter can tell that one happened after it last
    // looked.
    std::uint64_t generation = 0;
};

LocalWake& local_wake() {
    static LocalWake w;
    return w;
}

void wake_local_waiters() {
    LocalWake& w = local_wake();
    {
        std::lock_guard lk(w.mu);
        ++w.generation;
    }
    // All waiters share one condition variable whatever event they wait for, so each must wake and
    // check its own.
    w.cv.notify_all();
}

// False also for a file just created: it reads 0 bytes instead of 8.
bool read_state(int fd, EventFile* st) {
    ssize_t n;
    do {
        n = ::pread(fd, st, sizeof *st, 0);
    } while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t>(sizeof *st) && std::memcmp(st->magic, kMagic, sizeof kMagic) == 0;
}

bool write_state(int fd, const EventFile& st) {
    ssize_t n;
    do {
        n = ::pwrite(fd, &st, sizeof st, 0);
    } while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t>(sizeof st);
}

EventFile fresh_state(bool manual_reset, bool signaled) {
    EventFile st{};
    std::memcpy(st.magic, kMagic, sizeof kMagic);
    st.signaled = signaled ? 1 : 0;
    st.manual_reset = manual_reset ? 1 : 0;
    return st;
}

const std::string& empty_string() {
    static const std::string s;
    return s;
}

}  // namespace

class NamedEvent::Impl {
public:
    ~Impl() { close(); }

    bool attach(const std::string& name, bool create, bool manual_reset, bool initially_set, bool* existed);
    void close();
    // 1 signalled (and taken when `take` and automatic reset), 0 not, -1 error.
    int check(bool take);
    bool store(bool signaled);

    bool open = false;
    std::string name;
    std::string error;

private:
    bool fail(const std::string& what);

    // Locks of one open file never conflict with each other, so the file locks cannot separate two
    // threads using the same handle; this mutex does. It is taken before the state lock.
    std::mutex mu_;  // one handle may be used by several threads
    int fd_ = -1;    // named events only
    EventFile local_{};  // the state of an unnamed event
};

// Called with mu_ held. Closing the descriptor also drops the state lock, so attach can leave
// through here at any step without unlocking.
bool NamedEvent::Impl::fail(const std::string& what) {
    error = what;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    open = false;
    return false;
}

bool NamedEvent::Impl::attach(const std::string& event_name, bool create, bool manual_reset, bool initially_set,
                              bool* existed) {
    // Must come before the guard below, since close() takes the same non-recursive mutex. It also
    // lets go of the handle's previous event, which therefore does not count as another holder
    // when the same name is attached again.
    close();
    std::lock_guard lk(mu_);
    error.clear();
    name = event_name;
    if (name.empty()) {
        if (!create) return fail("an unnamed event cannot be opened");
        local_ = fresh_state(manual_reset, initially_set);
        if (existed) *existed = false;
        open = true;
        return true;
    }
    fd_ = open_named_object(named_object_path(name, kSuffix), &error);
    if (fd_ < 0) return fail(error);
    if (!ofd_lock(fd_, kStateLock, 1, LockKind::kExclusive))
        return fail(std::string("cannot lock event: ") + std::strerror(errno));
    // Probes as an exclusive locker because the other handles hold shared locks, which a shared
    // probe would not conflict with. This descriptor does not hold the byte yet.
    int others = ofd_conflicts(fd_, kHandleLock, 1, LockKind::kExclusive);
    if (others < 0) return fail(std::string("cannot probe event: ") + std::strerror(errno));
    if (!others && !create) return fail("no event named " + name);
    EventFile st;
    // With no other holder, whatever the file contains is left from an event that has ended, so it
    // is overwritten.
    if (!others || !read_state(fd_, &st)) {
        if (!write_state(fd_, fresh_state(manual_reset, initially_set)))
            return fail(std::string("cannot write event: ") + std::strerror(errno));
    }
    // Only shared locks are ever placed on this byte, so this cannot be refused.
    if (!ofd_try_lock(fd_, kHandleLock, 1, LockKind::kShared))
        return fail(std::string("cannot hold event: ") + std::strerror(errno));
    // Released only after the handle lock is held. The other way round, a second creator could
    // slip in between, find no holder and overwrite the state just written.
    ofd_unlock(fd_, kStateLock, 1);
    if (existed) *existed = others != 0;
    open = true;
    return true;
}

void NamedEvent::Impl::close() {
    std::lock_guard lk(mu_);
    if (fd_ >= 0) ::close(fd_);  // drops the handle lock: the last close ends the event
    fd_ = -1;
    open = false;
}

int NamedEvent::Impl::check(bool take) {
    std::lock_guard lk(mu_);
    if (!open) return -1;
    // Open without a descriptor means an unnamed event, for which mu_ alone is enough.
    if (fd_ < 0) {
        if (!local_.signaled) return 0;
        if (take && !local_.manual_reset) local_.signaled = 0;
        return 1;
    }
    // Taking needs the exclusive lock from the read to the write-back: of two waits on one
    // automatic-reset event, the first reads 1 and writes 0, and the second then reads 0.
    if (!ofd_lock(fd_, kStateLock, 1, take ? LockKind::kExclusive : LockKind::kShared)) return -1;
    EventFile st;
    int r = read_state(fd_, &st) ? st.signaled != 0 : -1;
    if (r == 1 && take && !st.manual_reset) {
        st.signaled = 0;
        if (!write_state(fd_, st)) r = -1;
    }
    ofd_unlock(fd_, kStateLock, 1);
    return r;
}

bool NamedEvent::Impl::store(bool signaled) {
    {
        std::lock_guard lk(mu_);
        if (!open) return false;
        if (fd_ < 0) {
            local_.signaled = signaled ? 1 : 0;
        } else {
            if (!ofd_lock(fd_, kStateLock, 1, LockKind::kExclusive)) return false;
            EventFile st;
            // The old state is read first so that the reset mode survives the rewrite.
            bool ok = read_state(fd_, &st);
            if (ok) {
                st.signaled = signaled ? 1 : 0;
                ok = write_state(fd_, st);
            }
            ofd_unlock(fd_, kStateLock, 1);
            if (!ok) return false;
        }
    }
    // Comes after the new state is stored, so that a woken waiter finds it, and after mu_ is
    // released, since that waiter needs mu_ in check.
    if (signaled) wake_local_waiters();
    return true;
}

NamedEvent::NamedEvent() : impl_(std::make_unique<Impl>()) {}
NamedEvent::~NamedEvent() = default;
NamedEvent::NamedEvent(NamedEvent&&) noexcept = default;
NamedEvent& NamedEvent::operator=(NamedEvent&&) noexcept = default;

bool NamedEvent::create(const std::string& name, bool manual_reset, bool initially_set, bool* existed) {
    // A moved-from handle has no Impl; creating or opening through it gives it a new one.
    if (!impl_) impl_ = std::make_unique<Impl>();
    return impl_->attach(name, true, manual_reset, initially_set, existed);
}

bool NamedEvent::open(const std::string& name) {
    if (!impl_) impl_ = std::make_unique<Impl>();
    return impl_->attach(name, false, false, false, nullptr);
}

void NamedEvent::close() {
    if (impl_) impl_->close();
}

bool NamedEvent::is_open() const { return impl_ && impl_->open; }
bool NamedEvent::set() { return impl_ && impl_->store(true); }
bool NamedEvent::reset() { return impl_ && impl_->store(false); }
bool NamedEvent::is_set() { return impl_ && impl_->check(false) == 1; }

WaitResult NamedEvent::wait(std::int64_t timeout_ms) {
    NamedEvent* self = this;
    std::size_t index;
    return wait_any(std::span<NamedEvent* const>(&self, 1), timeout_ms, &index);
}

const std::string& NamedEvent::name() const { return impl_ ? impl_->name : empty_string(); }
const std::string& NamedEvent::error() const { return impl_ ? impl_->error : empty_string(); }

WaitResult wait_any(std::span<NamedEvent* const> events, std::int64_t timeout_ms, std::size_t* index) {
    using Clock = std::chrono::steady_clock;
    // An empty list could never be signalled, so it fails at once instead of sleeping.
    if (events.empty()) return WaitResult::kFailed;
    bool any_named = false;
    for (NamedEvent* e : events) {
        if (!e || !e->is_open()) return WaitResult::kFailed;
        any_named |= !e->name().empty();
    }
    const bool forever = timeout_ms < 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(forever ? 0 : timeout_ms);
    LocalWake& w = local_wake();
    for (;;) {
        std::uint64_t seen;
        {
            std::lock_guard lk(w.mu);
            // Noted before the events are checked. A local set that lands between the check and
            // the sleep changes the generation, so the sleep ends immediately and the signal is
            // not missed.
            seen = w.generation;
        }
        // Returns at the first signalled event, so automatic-reset events later in the list keep
        // their signal.
        for (std::size_t i = 0; i < events.size(); ++i) {
            int r = events[i]->impl_->check(true);
            if (r < 0) return WaitResult::kFailed;
            if (r > 0) {
                *index = i;
                return WaitResult::kSignaled;
            }
        }
        const auto now = Clock::now();
        // Tested after the events, so a time-out of 0 still gets one look and a signal present at
        // the deadline wins.
        if (!forever && now >= deadline) return WaitResult::kTimeout;
        // Only named events need polling. With a time-out of 25 ms they are checked at about 0,
        // 10, 20 and 25 ms, while unnamed ones sleep until a local set or the deadline.
        auto wake_at = any_named ? now + kPollInterval : Clock::time_point::max();
        if (!forever) wake_at = std::min(wake_at, deadline);
        std::unique_lock lk(w.mu);
        if (wake_at == Clock::time_point::max())
            w.cv.wait(lk, [&] { return w.generation != seen; });
        else
            w.cv.wait_until(lk, wake_at, [&] { return w.generation != seen; });
    }
}

}  // namespace pos::platform
