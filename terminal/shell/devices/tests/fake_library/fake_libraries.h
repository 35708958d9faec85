// The tests' hold on the fake device libraries: the same file the program under test loads
// (through the site's "Libraries" or by its path), opened here too to reach its controls.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dynlib.h"
#include "platform/registry.h"
#include "terminal/shell/devices/pos_device_library.h"

namespace pos::shell::testing {

// The build supplies these paths as macros; each must expand to a string literal, since an array
// is initialised from it.
inline constexpr char kFakePosLibrary[] = FAKE_POS_LIBRARY;
inline constexpr char kFakePosLibraryWithoutTerm[] = FAKE_POS_LIBRARY_WITHOUT_TERM;
inline constexpr char kFakeUsbDrawerLibrary[] = FAKE_USB_DRAWER_LIBRARY;
inline constexpr char kFakeUsbDrawerLibraryWithoutStatus[] = FAKE_USB_DRAWER_LIBRARY_WITHOUT_STATUS;

// Shares its state with the program under test as long as both open the same file, for the loader
// then gives them one copy. The library without PosTerm is a separate file with calls and answers
// of its own.
class FakePosLibrary {
  public:
    // Make this object before the program calls PosInitialize: the reset also forgets the sink,
    // and events posted after that would reach nobody. It restarts the handles at 1 and drops
    // calls, card data and a planned failure left by an earlier test.
    explicit FakePosLibrary(const char* file = kFakePosLibrary) {
        lib_.open(file);
        reset_ = lib_.function<void (*)()>("fake_pos_reset");
        fail_ = lib_.function<void (*)(int, int)>("fake_pos_fail_next");
        card_ = lib_.function<void (*)(const void*, int)>("fake_pos_set_card_data");
        at_init_ = lib_.function<void (*)(std::uint32_t, std::uintptr_t, std::intptr_t)>(
            "fake_pos_post_at_initialize");
        post_ = lib_.function<int (*)(std::uint32_t, std::uintptr_t, std::intptr_t, int)>("fake_pos_post");
        calls_ = lib_.function<int (*)(char*, int)>("fake_pos_take_calls");
        if (reset_) reset_();
    }
    // Check this first: the methods below call through their pointers without a test for null.
    bool ok() const { return reset_ && fail_ && card_ && at_init_ && post_ && calls_; }

    // The next PosOpen (0) or PosIOCtl with the control code fails with `error`.
    void fail_next(int what, int error) { fail_(what, error); }
    // The library keeps its own copy and PosRead does not use it up, so the same data is read
    // again until it is replaced or reset.
    void set_card_data(const std::string& bytes) { card_(bytes.data(), static_cast<int>(bytes.size())); }
    // Events add up over several calls, and each PosInitialize posts the whole list again until a
    // reset.
    void post_at_initialize(std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam = 0) {
        at_init_(message, wparam, lparam);
    }
    // False when there is no sink, that is before PosInitialize or after PosTerm. With
    // `from_thread` the posting thread has ended by the return, so the event has been handed over
    // in both cases.
    bool post(std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam = 0,
              bool from_thread = false) {
        return post_(message, wparam, lparam, from_thread ? 1 : 0) != 0;
    }
    // The calls since the last take, a line each.
    std::string take_calls() {
        // Holds 8191 characters and the end mark; a longer record is cut and its rest lost,
        // because taking empties the list.
        char text[8192];
        calls_(text, sizeof text);
        return text;
    }

  private:
    platform::DynamicLibrary lib_;
    void (*reset_)() = nullptr;
    void (*fail_)(int, int) = nullptr;
    void (*card_)(const void*, int) = nullptr;
    void (*at_init_)(std::uint32_t, std::uintptr_t, std::intptr_t) = nullptr;
    int (*post_)(std::uint32_t, std::uintptr_t, std::intptr_t, int) = nullptr;
    int (*calls_)(char*, int) = nullptr;
};

class FakeUsbDrawerLibrary {
  public:
    explicit FakeUsbDrawerLibrary(const char* file = kFakeUsbDrawerLibrary) {
        lib_.open(file);
        set_ = lib_.function<void (*)(int, int)>("fake_usb_set");
        calls_ = lib_.function<int (*)(char*, int)>("fake_usb_take_calls");
        if (set_) set_(-1, 0);
    }
    bool ok() const { return set_ && calls_; }

    void open_answer(int v) { set_(0, v); }
    void status_answer(int v) { set_(1, v); }
    // Selectors 0 and 1 belong to the two answers above, so drawers start at 2: drawer 1 is set
    // through 3. A negative number would change an answer instead.
    void drawer_handle(int drawer, int handle) { set_(2 + drawer, handle); }
    std::string take_calls() {
        char text[4096];
        calls_(text, sizeof text);
        return text;
    }

  private:
    platform::DynamicLibrary lib_;
    void (*set_)(int, int) = nullptr;
    int (*calls_)(char*, int) = nullptr;
};

// Names the library file in the site's "Libraries".
inline bool name_device_library(const std::string& name, const std::string& file) {
    // Call it before the program first uses the library: PosDeviceLibrary, for one, tries its file
    // a single time.
    return platform::Registry::machine().write_string("Libraries", name, file);
}

}  // namespace pos::shell::testing
