// CPosDeviceWnd without its window: the devices of the POS device library, one CPosDeviceRecord
// per kind, opened and claimed as each comes on line; the card reader enabled and disabled for the
// engine, its swipe held raw until the engine asks for the tracks; every step in the event log.
// The hidden window that the key view creates around it (shell_window) hands it the library's
// events on the window thread, between the bridge's requests: HandleArrivedEvents.
//
// Card data never leaves this object but as the tracks the caller asks for: no log line carries
// track text, and the raw buffer is wiped after each split and at destruction.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "terminal/shell/devices/pos_device_library.h"
#include "terminal/shell/devices/pos_library.h"

namespace pos::shell {

// One device that came on line.
struct CPosDeviceRecord {
    std::string device_class;  // the library's class of the device ("PosMsr" ...)
    std::string display_name;  // the program's name for it ("TKV MSR" ...)
    int handle = 0;            // from PosOpen; 0 before
    std::uint8_t type = 0;
    std::uint8_t subtype = 0;
    std::uint8_t device_number = 0;
    std::uint8_t slot = 0;
    std::uint8_t port = 0;
    int locked = 0;
    int acquired = 0;
    std::string text;  // always empty
};

// The event log's list box.
class DeviceLogListBox {
  public:
    virtual ~DeviceLogListBox() = default;
    virtual int line_count() const = 0;
    virtual void delete_first_line() = 0;
    // Appends the line at the end and scrolls it into view.
    virtual void add_line(std::string_view line) = 0;
};

class CPosDeviceWnd {
  public:
    static constexpr int kSlots = 12;
    static constexpr int kMaxLogLines = 1000;
    static constexpr int kLastEventNumber = 999;

    // `wake` is called from whatever thread the library posts on, when an event arrived while
    // none waited: it must make the window thread call HandleArrivedEvents soon.
    CPosDeviceWnd(PosDeviceLibrary& library, std::function<void()> wake);
    ~CPosDeviceWnd();
    CPosDeviceWnd(const CPosDeviceWnd&) = delete;
    CPosDeviceWnd& operator=(const CPosDeviceWnd&) = delete;

    // Starts the library with this window as its queue; `list_box` null: nothing is logged.
    int PosInitialize(DeviceLogListBox* list_box);
    int MSROnline();
    int EnableMsr();
    int DisableMsr();
    // Request 25: 1 when card data was waiting; each track is kept within its size.
    int CheckMSRForData(char* track1, int size1, int* count1, char* track2, int size2, int* count2,
                        char* track3, int size3, int* count3);

    // The window thread: handles the library's events that have arrived, in order.
    void HandleArrivedEvents();
    // The window's message handlers (always 0).
    int OnSysDeviceOnline(std::uintptr_t wparam, std::intptr_t lparam);
    int OnSysDeviceOffline(std::uintptr_t wparam, std::intptr_t lparam);
    int OnMsrDataAvail(std::uintptr_t wparam, std::intptr_t lparam);

    int OpenDevice(CPosDeviceRecord* record);
    void CloseDevice(CPosDeviceRecord* record);
    int AquireDevice(CPosDeviceRecord* record);
    void ReleaseDevice(CPosDeviceRecord* record);
    int LockDevice(CPosDeviceRecord* record);
    int UnlockDevice(CPosDeviceRecord* record);
    void LogEvent(std::string_view text);

    // The record in a slot (0 card reader ... 11 touch screen); null when free.
    const CPosDeviceRecord* slot(int index) const { return slots_[static_cast<std::size_t>(index)].get(); }
    int event_counter() const { return event_counter_; }
    int card_data_count() const { return card_data_count_; }
    PosDeviceLibrary& library() { return library_; }

  private:
    void log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void wipe_card_data();

    PosDeviceLibrary& library_;
    int event_counter_ = 0;
    DeviceLogListBox* list_box_ = nullptr;
    std::array<std::unique_ptr<CPosDeviceRecord>, kSlots> slots_;
    int card_data_count_ = 0;
    std::array<std::uint8_t, POS_CARD_DATA_SIZE> card_data_{};
};

}  // namespace pos::shell
