#include "terminal/shell/devices/pos_device_wnd.h"

#include <string.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "platform/byte_order.h"

namespace pos::shell {

namespace {

constexpr char kApplication[] = "TKV";
constexpr char kQueueHandle[] = "queueHandle";
constexpr char kTouchMode[] = "touchMode";
constexpr int kTouchModeValue = 6;
constexpr int kCardReaderSlot = 0;

// The kinds of device, each in its slot.
struct DeviceKind {
    int type;
    int slot;
    const char* display_name;
    const char* device_class;
    const char* online_line;
    const char* duplicate_line;
};

constexpr DeviceKind kKinds[] = {
    {POS_DEV_MSR, 0, "TKV MSR", "PosMsr", "[OnSysDeviceOnline] MSR Online",
     "[OnSysDeviceOnline] Duplicate MSR, this one ignored"},
    {POS_DEV_DISPLAY, 1, "TKV Display", "PosDisplay", "[OnSysDeviceOnline] Display Online",
     "[OnSysDeviceOnline] Duplicate Display, this one ignored"},
    {POS_DEV_PRINTER, 2, "TKV Printer", "PosPrinter", "[OnSysDeviceOnline] Printer Online",
     "[OnSysDeviceOnline] Duplicate Printer, this one ignored"},
    {POS_DEV_SCANNER, 3, "TKV Scanner", "PosScanner", "[OnSysDeviceOnline]  Scanner Online",
     "[OnSysDeviceOnline] Duplicate Scanner, this one ignored"},
    {POS_DEV_DRAWER, 4, "TKV Drawer", "PosDrawer", "[OnSysDeviceOnline] Cash Drawer Online",
     "[OnSysDeviceOnline] Duplicate Cash Drawer, this one ignored"},
    {POS_DEV_ALARM, 5, "TKV Alarm", "PosAlarm", "[OnSysDeviceOnline] Alarm Online",
     "[OnSysDeviceOnline] Duplicate Alarm, this one ignored"},
    {POS_DEV_NVRAM, 6, "TKV NVRAM", "PosNvram", "[OnSysDeviceOnline] NVRAM Online",
     "[OnSysDeviceOnline] Duplicate NVRAM, this one ignored"},
    {POS_DEV_KEYBOARD, 7, "TKV KBD", "PosKeyboard", "[OnSysDeviceOnline]  Keyboard Online",
     "[OnSysDeviceOnline] Duplicate Keyboard, this one ignored"},
    {POS_DEV_RS232, 8, "TKV RS232", "PosRs232", "[OnSysDeviceOnline] RS232 Online",
     "[OnSysDeviceOnline] Duplicate RS232, this one ignored"},
    {POS_DEV_SCALE, 9, "TKV Scale", "PosScale", "[OnSysDeviceOnline] Scale Online",
     "[OnSysDeviceOnline] Duplicate Scale, this one ignored"},
    {POS_DEV_POWER, 10, "TKV Power", "PosPower", "[OnSysDeviceOnline] Power Online",
     "[OnSysDeviceOnline] Duplicate Power, this one ignored"},
    {POS_DEV_TOUCH, 11, "TKV Touch", "PosTouch", "[OnSysDeviceOnline] Touch Screen Online",
     "[OnSysDeviceOnline] Duplicate Touch Screen, this one ignored"},
};

const DeviceKind* kind_of(int type) {
    for (const DeviceKind& k : kKinds)
        if (k.type == type) return &k;
    return nullptr;
}

std::uint8_t byte_of(std::uintmax_t v, int n) {
    return static_cast<std::uint8_t>((v >> (8 * n)) & 0xFF);
}

// One record of card data: a 32-bit track id, 16 bits not used, a 16-bit byte count, the bytes.
constexpr std::size_t kTrackIdAt = 0;
constexpr std::size_t kByteCountAt = 6;
constexpr std::size_t kRecordHeader = 8;

struct TrackOut {
    std::uint32_t id;
    char base;  // the character of byte value 0
    char* text;
    int size;
    int* count;
};

}  // namespace

CPosDeviceWnd::CPosDeviceWnd(PosDeviceLibrary& library, std::function<void()> wake) : library_(library) {
    library_.events().attach(std::move(wake));
}

CPosDeviceWnd::~CPosDeviceWnd() {
    library_.events().detach();
    if (CPosDeviceRecord* msr = slots_[kCardReaderSlot].get()) {
        LockDevice(msr);
        ReleaseDevice(msr);
        CloseDevice(msr);
    }
    for (auto& s : slots_) s.reset();
    wipe_card_data();
}

void CPosDeviceWnd::log(const char* format, ...) {
    if (!list_box_) return;
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    LogEvent(line);
}

void CPosDeviceWnd::LogEvent(std::string_view text) {
    if (!list_box_) return;
    if (list_box_->line_count() >= kMaxLogLines) list_box_->delete_first_line();
    event_counter_ = event_counter_ >= kLastEventNumber ? 1 : event_counter_ + 1;
    char number[16];
    std::snprintf(number, sizeof number, "[%4.4d] ", event_counter_);
    list_box_->add_line(std::string(number).append(text));
}

void CPosDeviceWnd::wipe_card_data() {
    explicit_bzero(card_data_.data(), card_data_.size());
}

int CPosDeviceWnd::PosInitialize(DeviceLogListBox* list_box) {
    list_box_ = list_box;
    const PosParam params[] = {{kQueueHandle, library_.events().queue_handle()}};
    if (library_.PosInitialize(kApplication, kApplication, params, 1) < 0) {
        log("[PosInitialize] Error: %d", library_.last_error());
        return 0;
    }
    log("[PosInitialize] Success");
    return 1;
}

int CPosDeviceWnd::MSROnline() {
    const bool online = slots_[kCardReaderSlot] != nullptr;
    log(online ? "[MSROnline] Device Online" : "[MSROnline] Device Offline");
    return online ? 1 : 0;
}

int CPosDeviceWnd::EnableMsr() {
    return UnlockDevice(slots_[kCardReaderSlot].get());
}

int CPosDeviceWnd::DisableMsr() {
    return LockDevice(slots_[kCardReaderSlot].get());
}

void CPosDeviceWnd::HandleArrivedEvents() {
    for (const PosEvent& e : library_.events().take()) {
        switch (e.message) {
            case POS_MSG_DEVICE_ONLINE:
                OnSysDeviceOnline(e.wparam, e.lparam);
                break;
            case POS_MSG_DEVICE_OFFLINE:
                OnSysDeviceOffline(e.wparam, e.lparam);
                break;
            case POS_MSG_MSR_DATA:
                OnMsrDataAvail(e.wparam, e.lparam);
                break;
            default:
                break;
        }
    }
}

int CPosDeviceWnd::OnSysDeviceOnline(std::uintptr_t wparam, std::intptr_t lparam) {
    auto record = std::make_unique<CPosDeviceRecord>();
    record->type = byte_of(wparam, 0);
    record->device_number = byte_of(wparam, 1);
    record->port = byte_of(wparam, 2);
    record->slot = byte_of(wparam, 3);
    record->subtype = byte_of(static_cast<std::uintptr_t>(lparam), 0);
    log("[OnSysDeviceOnline] Type: %d, SubType: %d, Device Nbr: %d, Slot: %d, Port: %d", record->type,
        record->subtype, record->device_number, record->slot, record->port);
    const DeviceKind* kind = kind_of(record->type);
    if (!kind) {
        log("[OnSysDeviceOnline] Unknown Device Online, this one ignored");
        return 0;
    }
    auto& slot = slots_[static_cast<std::size_t>(kind->slot)];
    if (slot) {
        log("%s", kind->duplicate_line);
        return 0;
    }
    log("%s", kind->online_line);
    record->display_name = kind->display_name;
    record->device_class = kind->device_class;
    if (!OpenDevice(record.get())) return 0;
    slot = std::move(record);
    if (kind->type == POS_DEV_TOUCH) {
        const PosParam touch[] = {{kTouchMode, kTouchModeValue}};
        library_.PosIOCtl(slot->handle, POS_IOCTL_SET_PROPERTY, touch, 1);
    }
    return 0;
}

int CPosDeviceWnd::OnSysDeviceOffline(std::uintptr_t wparam, std::intptr_t) {
    log("%s", "");
    const DeviceKind* kind = kind_of(byte_of(wparam, 0));
    if (!kind) {
        log("[OnSysDeviceOffline] Unknown Device Offline, this one ignored");
        return 0;
    }
    auto& slot = slots_[static_cast<std::size_t>(kind->slot)];
    if (!slot) return 0;
    log("[OnSysDeviceOffline] %s Offline", slot->display_name.c_str());
    if (kind->slot == kCardReaderSlot) ReleaseDevice(slot.get());
    CloseDevice(slot.get());
    slot.reset();
    return 0;
}

int CPosDeviceWnd::OnMsrDataAvail(std::uintptr_t wparam, std::intptr_t lparam) {
    CPosDeviceRecord* msr = slots_[kCardReaderSlot].get();
    if (!msr) return 0;
    log("[OnMsrDataAvail] %d bytes MSR Data Available on Dev Nbr: %d, Param1: %8.8x, Param2: %8.8x",
        static_cast<int>(lparam & 0xFFFF), byte_of(wparam, 0), static_cast<unsigned>(wparam),
        static_cast<unsigned>(lparam));
    wipe_card_data();
    const int read = library_.PosRead(msr->handle, card_data_.data(), static_cast<int>(card_data_.size()));
    LockDevice(msr);
    // A failed read leaves nothing waiting.
    card_data_count_ = std::clamp(read, 0, static_cast<int>(card_data_.size()));
    return 0;
}

int CPosDeviceWnd::CheckMSRForData(char* track1, int size1, int* count1, char* track2, int size2, int* count2,
                                   char* track3, int size3, int* count3) {
    if (card_data_count_ == 0) {
        log("[CheckMSRForData] %d Bytes Avail", card_data_count_);
        return 0;
    }
    TrackOut tracks[] = {
        {1, 0x20, track1, size1, count1}, {2, 0x30, track2, size2, count2}, {4, 0x30, track3, size3, count3}};
    for (TrackOut& t : tracks) *t.count = 0;
    const auto end = static_cast<std::size_t>(card_data_count_);
    std::size_t at = 0;
    // A record that runs past the data read ends the walk.
    while (at + kRecordHeader <= end) {
        const std::uint32_t id = platform::get_u32(&card_data_[at + kTrackIdAt]);
        const std::size_t n = platform::get_u16(&card_data_[at + kByteCountAt]);
        const std::uint8_t* bytes = &card_data_[at + kRecordHeader];
        if (at + kRecordHeader + n > end) break;
        for (TrackOut& t : tracks) {
            if (t.id != id) continue;
            for (std::size_t j = 0; j < n && static_cast<int>(j) < t.size; ++j)
                t.text[j] = static_cast<char>(bytes[j] + t.base);
            *t.count = std::min(*t.count + static_cast<int>(n), std::max(t.size, 0));
        }
        at += kRecordHeader + n;
    }
    for (int i = 0; i < 3; ++i)
        if (*tracks[i].count != 0) log("[CheckMSRForData] %d bytes Track%d", *tracks[i].count, i + 1);
    card_data_count_ = 0;
    wipe_card_data();
    return 1;
}

int CPosDeviceWnd::OpenDevice(CPosDeviceRecord* record) {
    if (!record) {
        log("[OpenDevice] called with NULL Device");
        return 0;
    }
    log("[OpenDevice] Opening: %s, Device Class", record->display_name.c_str());
    const PosParam params[] = {{kQueueHandle, library_.events().queue_handle()},
                               {"slotNumber", record->slot},
                               {"portNumber", record->port},
                               {"deviceNumber", record->device_number}};
    const int handle =
        library_.PosOpen(record->display_name.c_str(), record->device_class.c_str(), params, 4);
    if (handle <= 0) {
        log("[OpenDevice] Error: %d Opening %s", library_.last_error(), record->display_name.c_str());
        return 0;
    }
    record->handle = handle;
    log("[OpenDevice] %s Opened", record->display_name.c_str());
    AquireDevice(record);
    return 1;
}

int CPosDeviceWnd::AquireDevice(CPosDeviceRecord* record) {
    if (!record) return 0;
    if (!record->acquired) {
        if (library_.PosIOCtl(record->handle, POS_IOCTL_CLAIM, nullptr, 0) == 0) {
            log("[AquireDevice] %s Aquired", record->display_name.c_str());
            record->acquired = 1;
        } else {
            log("[AquireDevice] Error: %d Aquiring %s", library_.last_error(), record->display_name.c_str());
        }
    }
    return record->acquired;
}

void CPosDeviceWnd::ReleaseDevice(CPosDeviceRecord* record) {
    if (!record) return;
    if (library_.PosIOCtl(record->handle, POS_IOCTL_RELEASE, nullptr, 0) == 0)
        log("[ReleaseDevice] %s Released", record->display_name.c_str());
    else
        log("[ReleaseDevice] Error: %d Releasing %s", library_.last_error(), record->display_name.c_str());
    record->acquired = 0;
}

int CPosDeviceWnd::LockDevice(CPosDeviceRecord* record) {
    if (!record) {
        log("[LockDevice] called with NULL Device");
        return 0;
    }
    if (library_.PosIOCtl(record->handle, POS_IOCTL_LOCK, nullptr, 0) != 0) {
        log("[LockDevice] Error: %d Locking %s", library_.last_error(), record->display_name.c_str());
        return 0;
    }
    record->locked = 1;
    log("[LockDevice] %s Locked", record->display_name.c_str());
    return 1;
}

int CPosDeviceWnd::UnlockDevice(CPosDeviceRecord* record) {
    if (!record) {
        log("[UnlockDevice] called with NULL Device");
        return 0;
    }
    if (!record->acquired && !AquireDevice(record)) return 0;
    if (library_.PosIOCtl(record->handle, POS_IOCTL_UNLOCK, nullptr, 0) != 0) {
        log("[UnLockDevice] Error: %d Unlocking %s", library_.last_error(), record->display_name.c_str());
        return 0;
    }
    record->locked = 0;
    log("[UnLockDevice] %s Unlocked", record->display_name.c_str());
    return 1;
}

void CPosDeviceWnd::CloseDevice(CPosDeviceRecord* record) {
    if (!record) return;
    if (record->acquired) ReleaseDevice(record);
    if (record->handle >= 1) {
        library_.PosClose(record->handle);
        log("[CloseDevice] %s Closed", record->display_name.c_str());
    }
}

}  // namespace pos::shell
