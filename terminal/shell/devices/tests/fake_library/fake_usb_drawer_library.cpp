// A USB drawer library for tests: the four entries under their plain names (GetDrawerStatus left
// out when FAKE_WITHOUT_STATUS is defined), each call written down, with answers the test sets
// through fake_usb_set.
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "terminal/shell/devices/tests/fake_library/fake_calls.h"

namespace {

struct State {
    std::mutex mutex;
    std::string calls;
    int open_answer = 3;
    int status_answer = 2;
    int handles[2] = {0x11, 0x12};
};

State& state() {
    static State s;
    return s;
}

void note(const char* entry, int argument) {
    state().calls += std::string(entry) + ' ' + std::to_string(argument) + '\n';
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int OpenDrawer(int handle) {
    std::lock_guard lock(state().mutex);
    note("OpenDrawer", handle);
    return state().open_answer;
}

#ifndef FAKE_WITHOUT_STATUS
__attribute__((visibility("default"))) int GetDrawerStatus(int handle) {
    std::lock_guard lock(state().mutex);
    note("GetDrawerStatus", handle);
    return state().status_answer;
}
#endif

__attribute__((visibility("default"))) int ReleaseDrawerHandle(int handle) {
    std::lock_guard lock(state().mutex);
    note("ReleaseDrawerHandle", handle);
    return 0;
}

__attribute__((visibility("default"))) int GetDrawerHandle(int number) {
    std::lock_guard lock(state().mutex);
    note("GetDrawerHandle", number);
    return number == 0 || number == 1 ? state().handles[number] : 0;
}

// what: 0 OpenDrawer's answer, 1 GetDrawerStatus's answer, 2 drawer 0's handle, 3 drawer 1's
// handle. A negative `what` forgets the calls and sets the answers back.
__attribute__((visibility("default"))) void fake_usb_set(int what, int value) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    switch (what) {
        case 0:
            s.open_answer = value;
            break;
        case 1:
            s.status_answer = value;
            break;
        case 2:
            s.handles[0] = value;
            break;
        case 3:
            s.handles[1] = value;
            break;
        default:
            s.calls.clear();
            s.open_answer = 3;
            s.status_answer = 2;
            s.handles[0] = 0x11;
            s.handles[1] = 0x12;
    }
}

__attribute__((visibility("default"))) int fake_usb_take_calls(char* out, int size) {
    return pos::shell::testing::take_fake_calls(state().mutex, state().calls, out, size);
}
}
