// A POS device library for tests: the nine entries under their plain names (PosTerm left out when
// FAKE_WITHOUT_TERM is defined), each call written down, with answers the test sets through the
// fake_pos_* entries. Events go to the sink that PosInitialize was given, from the calling thread
// or from a thread of the library's own.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "terminal/shell/devices/pos_device_library.h"
#include "terminal/shell/devices/tests/fake_library/fake_calls.h"

namespace {

struct Event {
    uint32_t message;
    uintptr_t wparam;
    intptr_t lparam;
};

struct State {
    std::mutex mutex;
    std::string calls;
    PosEventSink* sink = nullptr;
    int next_handle = 1;
    int error = 0;
    int fail_what = -1;  // 0: the next PosOpen; a control code: the next PosIOCtl with it
    int fail_error = 0;
    std::vector<unsigned char> card_data;
    std::vector<Event> at_initialize;
};

State& state() {
    static State s;
    return s;
}

void note(const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    state().calls += line;
    state().calls += '\n';
}

std::string params_text(const PosParam* params, int count) {
    std::string t;
    for (int i = 0; params && i < count; ++i) {
        t += ' ';
        t += params[i].name;
        if (std::strcmp(params[i].name, "queueHandle") != 0) t += '=' + std::to_string(params[i].value);
    }
    return t;
}

bool failing(int what) {
    State& s = state();
    if (s.fail_what != what) return false;
    s.fail_what = -1;
    s.error = s.fail_error;
    return true;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int PosInitialize(const char* application, const char* vendor, int,
                                                         int, const PosParam* params, int count) {
    std::vector<Event> events;
    PosEventSink* sink = nullptr;
    {
        std::lock_guard lock(state().mutex);
        note("PosInitialize %s %s%s", application, vendor, params_text(params, count).c_str());
        for (int i = 0; i < count; ++i)
            if (std::strcmp(params[i].name, "queueHandle") == 0)
                state().sink = reinterpret_cast<PosEventSink*>(params[i].value);
        events = state().at_initialize;
        sink = state().sink;
    }
    for (const Event& e : events)
        if (sink) sink->post(sink, e.message, e.wparam, e.lparam);
    return 0;
}

__attribute__((visibility("default"))) int PosOpen(const char* display_name, const char* device_class,
                                                   const PosParam* params, int count) {
    std::lock_guard lock(state().mutex);
    note("PosOpen %s %s%s", display_name, device_class, params_text(params, count).c_str());
    if (failing(0)) return -1;
    return state().next_handle++;
}

__attribute__((visibility("default"))) int PosIOCtl(int handle, int code, const PosParam* params, int count) {
    std::lock_guard lock(state().mutex);
    note("PosIOCtl %d %d%s", handle, code, params_text(params, count).c_str());
    return failing(code) ? -1 : 0;
}

__attribute__((visibility("default"))) int PosRead(int handle, void* buffer, int size) {
    std::lock_guard lock(state().mutex);
    note("PosRead %d %d", handle, size);
    const int n =
        static_cast<int>(state().card_data.size()) < size ? static_cast<int>(state().card_data.size()) : size;
    std::memcpy(buffer, state().card_data.data(), static_cast<std::size_t>(n));
    return n;
}

__attribute__((visibility("default"))) int PosWrite(int, const void*, int) {
    return 0;
}

__attribute__((visibility("default"))) int PosVersion(int, char*, int) {
    return 0;
}

__attribute__((visibility("default"))) int PosClose(int handle) {
    std::lock_guard lock(state().mutex);
    note("PosClose %d", handle);
    return 0;
}

__attribute__((visibility("default"))) int PosErrno(void) {
    std::lock_guard lock(state().mutex);
    return state().error;
}

#ifndef FAKE_WITHOUT_TERM
__attribute__((visibility("default"))) int PosTerm(void) {
    std::lock_guard lock(state().mutex);
    note("PosTerm");
    state().sink = nullptr;
    return 0;
}
#endif

// ---- the test's controls ----

__attribute__((visibility("default"))) void fake_pos_reset(void) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.calls.clear();
    s.sink = nullptr;
    s.next_handle = 1;
    s.error = 0;
    s.fail_what = -1;
    s.card_data.clear();
    s.at_initialize.clear();
}

// The next PosOpen (what 0) or the next PosIOCtl with the control code `what` fails with `error`.
__attribute__((visibility("default"))) void fake_pos_fail_next(int what, int error) {
    std::lock_guard lock(state().mutex);
    state().fail_what = what;
    state().fail_error = error;
}

__attribute__((visibility("default"))) void fake_pos_set_card_data(const void* bytes, int size) {
    std::lock_guard lock(state().mutex);
    const auto* p = static_cast<const unsigned char*>(bytes);
    state().card_data.assign(p, p + size);
}

// An event posted while PosInitialize runs, before it returns.
__attribute__((visibility("default"))) void fake_pos_post_at_initialize(uint32_t message, uintptr_t wparam,
                                                                        intptr_t lparam) {
    std::lock_guard lock(state().mutex);
    state().at_initialize.push_back(Event{message, wparam, lparam});
}

// Posts an event to the sink now: from a thread of the library's own (joined before this returns)
// when `from_thread`, else from the caller's. 0 when no sink was given.
__attribute__((visibility("default"))) int fake_pos_post(uint32_t message, uintptr_t wparam, intptr_t lparam,
                                                         int from_thread) {
    PosEventSink* sink = nullptr;
    {
        std::lock_guard lock(state().mutex);
        sink = state().sink;
    }
    if (!sink) return 0;
    if (from_thread) {
        std::thread t([=] { sink->post(sink, message, wparam, lparam); });
        t.join();
    } else {
        sink->post(sink, message, wparam, lparam);
    }
    return 1;
}

// The calls so far, a line each; empties the list.
__attribute__((visibility("default"))) int fake_pos_take_calls(char* out, int size) {
    return pos::shell::testing::take_fake_calls(state().mutex, state().calls, out, size);
}
}
