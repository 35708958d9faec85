// The POS device window's devices against a fake library: what each event and request does, as
// the library saw it (its calls) and as the event log tells it (its lines, numbers left off).
#include "terminal/shell/devices/pos_device_wnd.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/testsupport/temp_site.h"
#include "terminal/shell/devices/tests/fake_library/fake_libraries.h"

namespace pos::shell {
namespace {

using Lines = std::vector<std::string>;

// Stands in for the window's list box and keeps the lines in memory, so that a test can compare
// the log after the window itself has gone.
class RecordingListBox : public DeviceLogListBox {
  public:
    int line_count() const override { return static_cast<int>(lines.size()); }
    void delete_first_line() override { lines.erase(lines.begin()); }
    void add_line(std::string_view line) override { lines.emplace_back(line); }
    // The lines without their "[nnnn] " numbers.
    Lines texts() const {
        Lines t;
        // The prefix is seven characters, as in "[0999] ". A logged empty line is therefore
        // exactly seven long and comes back as "", which the off line case expects.
        for (const auto& l : lines) t.push_back(l.substr(7));
        return t;
    }
    Lines lines;
};

// Message parameters packed as the library packs them.
std::uintptr_t online_w(int type, int number, int port, int slot) {
    // One byte for each value, the type lowest: type 5, number 1, port 2 and slot 3 give
    // 0x03020105. A value over 255 would spill into its neighbour.
    return static_cast<std::uintptr_t>(type | number << 8 | port << 16 | slot << 24);
}

// A card data record: 32-bit track id, 16 bits not used, 16-bit count, the bytes.
std::string card_record(int id, const std::string& bytes) {
    // The count is stored low byte first. For 200 bytes, r[6] is 0xC8 and r[7] is 0, and the whole
    // record is 208 bytes long. The id fills just its lowest byte, the rest staying zero.
    std::string r(8, '\0');
    r[0] = static_cast<char>(id);
    r[6] = static_cast<char>(bytes.size() & 0xFF);
    r[7] = static_cast<char>(bytes.size() >> 8);
    return r + bytes;
}

// One window with its library, list box and control of the fake. Destruction runs from the last
// member up: the window goes first, while the library it refers to and the list box it logs to
// still exist. The wake callback captures this, so a Rig has to stay where it was built.
struct Rig {
    explicit Rig(const std::string& file = testing::kFakePosLibrary)
        : library(std::make_unique<PosDeviceLibrary>(file)),
          wnd(std::make_unique<CPosDeviceWnd>(*library, [this] { ++wakes; })) {}

    // Posting an event does not handle it; this call does, in place of the window thread. The
    // helpers below post and then handle, so their effects are visible as soon as they return.
    void handle_events() { wnd->HandleArrivedEvents(); }
    void online(int type, int number = 1, int port = 2, int slot = 3, int subtype = 0) {
        fake.post(POS_MSG_DEVICE_ONLINE, online_w(type, number, port, slot), subtype);
        handle_events();
    }
    void offline(int type) {
        fake.post(POS_MSG_DEVICE_OFFLINE, static_cast<std::uintptr_t>(type));
        handle_events();
    }
    void swipe(const std::string& data, int number = 1) {
        // The event carries only the reader's number and the size. The bytes are fetched by a
        // PosRead while the event is handled, so they must be in place before it is posted.
        fake.set_card_data(data);
        fake.post(POS_MSG_MSR_DATA, static_cast<std::uintptr_t>(number),
                  static_cast<std::intptr_t>(data.size()));
        handle_events();
    }
    // Starts over with the log and the calls, the reader (if any) left as it is.
    void forget() {
        box.lines.clear();
        fake.take_calls();
    }

    testing::FakePosLibrary fake;
    RecordingListBox box;
    int wakes = 0;
    std::unique_ptr<PosDeviceLibrary> library;
    std::unique_ptr<CPosDeviceWnd> wnd;
};

struct TrackRead {
    int status;
    std::string text[3];
    int count[3];
};

// The preset goes into the three counts before the call, so a test can tell a count that was left
// alone from one that was written.
TrackRead read_tracks(CPosDeviceWnd& wnd, int preset = 0) {
    char t[3][121] = {};
    int n[3] = {preset, preset, preset};
    TrackRead r;
    r.status = wnd.CheckMSRForData(t[0], 120, &n[0], t[1], 120, &n[1], t[2], 120, &n[2]);
    for (int i = 0; i < 3; ++i) {
        r.count[i] = n[i];
        // The count is held to 0 through 120 before it is used as a length, so a wrong count shows
        // as a failed comparison and not as a read outside the buffer.
        r.text[i] = std::string(t[i], static_cast<std::size_t>(std::max(0, std::min(n[i], 120))));
    }
    return r;
}

// What the library sees when online(5) runs with its default arguments: an open, then request 301,
// which claims the device. This and the log below must be defined before kCases, whose entries are
// built from them in order of definition.
const std::string kMsrOnLine =
    "PosOpen TKV MSR PosMsr queueHandle slotNumber=3 portNumber=2 deviceNumber=1\nPosIOCtl 1 301\n";
const Lines kMsrOnLineLog = {"[OnSysDeviceOnline] Type: 5, SubType: 0, Device Nbr: 1, Slot: 3, Port: 2",
                             "[OnSysDeviceOnline] MSR Online", "[OpenDevice] Opening: TKV MSR, Device Class",
                             "[OpenDevice] TKV MSR Opened", "[AquireDevice] TKV MSR Aquired"};

// The left list is taken by value, so the shared constant is copied and stays as it was for the
// next case.
Lines operator+(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One scenario and its two expected records. Requests made inside run leave their own lines too:
// asking MSROnline adds a line to the log without a library call.
struct Case {
    const char* name;
    std::function<void(Rig&)> run;  // after PosInitialize with the list box
    Lines log;                      // the log's texts after PosInitialize's line
    std::string calls;              // the library's calls after PosInitialize
};

const Case kCases[] = {
    {"a device on line is opened and claimed",
     [](Rig& r) {
         // Type 5, number 1, port 2, slot 3, subtype 4. The subtype travels in the second message
         // parameter, not in the packed one.
         r.online(5, 1, 2, 3, 4);
         EXPECT_EQ(r.wnd->MSROnline(), 1);
         EXPECT_EQ(r.wnd->slot(0)->handle, 1);
         EXPECT_EQ(r.wnd->slot(0)->subtype, 4);
     },
     Lines{"[OnSysDeviceOnline] Type: 5, SubType: 4, Device Nbr: 1, Slot: 3, Port: 2",
           "[OnSysDeviceOnline] MSR Online", "[OpenDevice] Opening: TKV MSR, Device Class",
           "[OpenDevice] TKV MSR Opened", "[AquireDevice] TKV MSR Aquired", "[MSROnline] Device Online"},
     kMsrOnLine},
    {"a second card reader is ignored, the first stays",
     [](Rig& r) {
         // The second reader differs in number, port and slot, so keeping device number 1 proves
         // the first was not replaced. The ignored one causes no library call.
         r.online(5);
         r.online(5, 2, 4, 6);
         EXPECT_EQ(r.wnd->slot(0)->device_number, 1);
     },
     kMsrOnLineLog + Lines{"[OnSysDeviceOnline] Type: 5, SubType: 0, Device Nbr: 2, Slot: 6, Port: 4",
                           "[OnSysDeviceOnline] Duplicate MSR, this one ignored"},
     kMsrOnLine},
    {"types 1 and 14 are unknown and dropped",
     [](Rig& r) {
         // Neither type may fill a slot or reach the library, hence the walk over all the slots
         // and the empty call list.
         r.online(1);
         r.online(14);
         for (int i = 0; i < CPosDeviceWnd::kSlots; ++i) EXPECT_EQ(r.wnd->slot(i), nullptr);
     },
     Lines{"[OnSysDeviceOnline] Type: 1, SubType: 0, Device Nbr: 1, Slot: 3, Port: 2",
           "[OnSysDeviceOnline] Unknown Device Online, this one ignored",
           "[OnSysDeviceOnline] Type: 14, SubType: 0, Device Nbr: 1, Slot: 3, Port: 2",
           "[OnSysDeviceOnline] Unknown Device Online, this one ignored"},
     ""},
    {"the touch screen gets its touch mode 6",
     [](Rig& r) {
         // Type 13 lands in slot 11, while the card reader's type 5 uses slot 0. Setting the touch
         // mode is a library call after the claim and leaves no line in the log.
         r.online(13);
         EXPECT_NE(r.wnd->slot(11), nullptr);
     },
     Lines{"[OnSysDeviceOnline] Type: 13, SubType: 0, Device Nbr: 1, Slot: 3, Port: 2",
           "[OnSysDeviceOnline] Touch Screen Online", "[OpenDevice] Opening: TKV Touch, Device Class",
           "[OpenDevice] TKV Touch Opened", "[AquireDevice] TKV Touch Aquired"},
     "PosOpen TKV Touch PosTouch queueHandle slotNumber=3 portNumber=2 deviceNumber=1\nPosIOCtl 1 301\n"
     "PosIOCtl 1 305 touchMode=6\n"},
    {"a failed open leaves the kind free for a later one",
     [](Rig& r) {
         // Makes the next open fail with 106. The slot must be empty again afterwards, or the
         // second online would be turned away as a duplicate; that one then gets handle 1.
         r.fake.fail_next(0, 106);
         r.online(5);
         EXPECT_EQ(r.wnd->slot(0), nullptr);
         r.online(5);
         EXPECT_EQ(r.wnd->slot(0)->handle, 1);
     },
     Lines{"[OnSysDeviceOnline] Type: 5, SubType: 0, Device Nbr: 1, Slot: 3, Port: 2",
           "[OnSysDeviceOnline] MSR Online", "[OpenDevice] Opening: TKV MSR, Device Class",
           "[OpenDevice] Error: 106 Opening TKV MSR"} +
         kMsrOnLineLog,
     "PosOpen TKV MSR PosMsr queueHandle slotNumber=3 portNumber=2 deviceNumber=1\n" + kMsrOnLine},
    {"off line releases and closes the card reader and frees its kind",
     [](Rig& r) {
         // The release, request 304, has to reach the library before PosClose, as the handle is
         // still needed for it. The log starts this part with an empty line.
         r.online(5);
         r.offline(5);
         EXPECT_EQ(r.wnd->MSROnline(), 0);
     },
     kMsrOnLineLog + Lines{"", "[OnSysDeviceOffline] TKV MSR Offline", "[ReleaseDevice] TKV MSR Released",
                           "[CloseDevice] TKV MSR Closed", "[MSROnline] Device Offline"},
     kMsrOnLine + "PosIOCtl 1 304\nPosClose 1\n"},
    {"a swipe with no card reader is ignored",
     [](Rig& r) {
         // With no reader in its slot the event ends early: no read, no lock, no log line and no
         // bytes kept.
         r.swipe(card_record(2, "\x0B\x04\x01"));
         EXPECT_EQ(r.wnd->card_data_count(), 0);
     },
     Lines{}, ""},
    {"a swipe is read, the reader locked, and split into tracks",
     [](Rig& r) {
         r.online(5);
         // Two records, track 2 before track 1, 11 + 9 = 20 bytes, logged as 0x14. The id picks
         // the track, not the order. Track 2 bytes are raised by 0x30, so 0x0B, 0x04, 0x01 read
         // ";41"; track 1 bytes by 0x20, so 0x25 reads "E".
         r.swipe(card_record(2, std::string("\x0B\x04\x01", 3)) + card_record(1, "\x25"));
         EXPECT_EQ(r.wnd->slot(0)->locked, 1);
         const TrackRead t = read_tracks(*r.wnd);
         EXPECT_EQ(t.status, 1);
         EXPECT_EQ(t.text[1], ";41");
         EXPECT_EQ(t.count[1], 3);
         EXPECT_EQ(t.text[0], "E");
         EXPECT_EQ(t.count[0], 1);
         EXPECT_EQ(t.count[2], 0);
         // Handing the tracks over empties the store, so a card is given out once.
         EXPECT_EQ(r.wnd->card_data_count(), 0);
         // Read once: the next ask finds nothing.
         EXPECT_EQ(read_tracks(*r.wnd, 5).status, 0);
     },
     kMsrOnLineLog +
         Lines{
             "[OnMsrDataAvail] 20 bytes MSR Data Available on Dev Nbr: 1, Param1: 00000001, Param2: 00000014",
             "[LockDevice] TKV MSR Locked", "[CheckMSRForData] 1 bytes Track1",
             "[CheckMSRForData] 3 bytes Track2", "[CheckMSRForData] 0 Bytes Avail"},
     kMsrOnLine + "PosRead 1 256\nPosIOCtl 1 303\n"},
    {"request 25 with nothing waiting answers 0 and leaves the counts",
     [](Rig& r) {
         // The preset of 7 must survive: with status 0 the counts are not even set to zero, so a
         // caller has to look at the status first.
         const TrackRead t = read_tracks(*r.wnd, 7);
         EXPECT_EQ(t.status, 0);
         EXPECT_EQ(t.count[0], 7);
         EXPECT_EQ(t.count[1], 7);
         EXPECT_EQ(t.count[2], 7);
     },
     Lines{"[CheckMSRForData] 0 Bytes Avail"}, ""},
    {"enabling unlocks, claiming first when the reader is not claimed",
     [](Rig& r) {
         // Set before the reader comes on line, so the claim made during opening is the one
         // refused. The reader stays open but unclaimed.
         r.fake.fail_next(301, 5);
         r.online(5);
         EXPECT_EQ(r.wnd->slot(0)->acquired, 0);
         // The swipe is still read and the reader locked, although it was never claimed. That
         // gives EnableMsr both a claim (301) and an unlock (306) to do.
         r.swipe(card_record(2, "\x01"));
         EXPECT_EQ(r.wnd->EnableMsr(), 1);
         EXPECT_EQ(r.wnd->slot(0)->locked, 0);
         EXPECT_EQ(r.wnd->slot(0)->acquired, 1);
         // Claimed now: the next enable only unlocks.
         EXPECT_EQ(r.wnd->EnableMsr(), 1);
     },
     Lines{"[OnSysDeviceOnline] Type: 5, SubType: 0, Device Nbr: 1, Slot: 3, Port: 2",
           "[OnSysDeviceOnline] MSR Online", "[OpenDevice] Opening: TKV MSR, Device Class",
           "[OpenDevice] TKV MSR Opened", "[AquireDevice] Error: 5 Aquiring TKV MSR",
           "[OnMsrDataAvail] 9 bytes MSR Data Available on Dev Nbr: 1, Param1: 00000001, Param2: 00000009",
           "[LockDevice] TKV MSR Locked", "[AquireDevice] TKV MSR Aquired", "[UnLockDevice] TKV MSR Unlocked",
           "[UnLockDevice] TKV MSR Unlocked"},
     kMsrOnLine + "PosRead 1 256\nPosIOCtl 1 303\nPosIOCtl 1 301\nPosIOCtl 1 306\nPosIOCtl 1 306\n"},
    {"a refused lock keeps the flag and disabling answers 0",
     [](Rig& r) {
         r.online(5);
         // Set after the reader is on line, so it hits the lock request and not the claim. The
         // locked flag follows what the library accepted, not what was asked for.
         r.fake.fail_next(303, 12);
         EXPECT_EQ(r.wnd->DisableMsr(), 0);
         EXPECT_EQ(r.wnd->slot(0)->locked, 0);
     },
     kMsrOnLineLog + Lines{"[LockDevice] Error: 12 Locking TKV MSR"}, kMsrOnLine + "PosIOCtl 1 303\n"},
    {"a 200-byte track gives 120 bytes, the caller's buffer kept beyond them",
     [](Rig& r) {
         r.online(5);
         r.swipe(card_record(1, std::string(200, '\x21')));
         char t1[130], t2[120], t3[120];
         // The buffer is ten bytes longer than the size passed and filled with '#', so a write
         // past 120 shows. Not even a terminating zero is put at t1[120]; the text's end is known
         // from the count alone.
         std::fill(std::begin(t1), std::end(t1), '#');
         int n1 = 0, n2 = 0, n3 = 0;
         EXPECT_EQ(r.wnd->CheckMSRForData(t1, 120, &n1, t2, 120, &n2, t3, 120, &n3), 1);
         EXPECT_EQ(n1, 120);
         EXPECT_EQ(std::string(t1, 120), std::string(120, 'A'));
         EXPECT_EQ(std::string(t1 + 120, 10), std::string(10, '#'));
     },
     kMsrOnLineLog + Lines{"[OnMsrDataAvail] 208 bytes MSR Data Available on Dev Nbr: 1, Param1: 00000001, "
                           "Param2: 000000d0",
                           "[LockDevice] TKV MSR Locked", "[CheckMSRForData] 120 bytes Track1"},
     kMsrOnLine + "PosRead 1 256\nPosIOCtl 1 303\n"},
    {"a record running past the data read ends the walk",
     [](Rig& r) {
         r.online(5);
         // The second record says 9 bytes but only 2 came.
         std::string data = card_record(2, "\x01\x02") + card_record(4, "\x03");
         // Adds a header without its bytes. The data is then 10 + 9 + 8 = 27 long, so size - 2 is
         // index 25, the low byte of that header's count. It must be changed before the two bytes
         // are appended, or the index would point elsewhere.
         data = data + card_record(1, "\x21\x22").substr(0, 8);
         data[data.size() - 2] = 9;
         data += "\x21\x22";
         r.swipe(data);
         const TrackRead t = read_tracks(*r.wnd);
         // The whole records ahead of the broken one are still delivered; ids 2 and 4 are tracks 2
         // and 3. Track 1, whose record is cut short, gives nothing.
         EXPECT_EQ(t.text[1], "12");
         EXPECT_EQ(t.text[2], "3");
         EXPECT_EQ(t.count[0], 0);
     },
     kMsrOnLineLog +
         Lines{
             "[OnMsrDataAvail] 29 bytes MSR Data Available on Dev Nbr: 1, Param1: 00000001, Param2: 0000001d",
             "[LockDevice] TKV MSR Locked", "[CheckMSRForData] 2 bytes Track2",
             "[CheckMSRForData] 1 bytes Track3"},
     kMsrOnLine + "PosRead 1 256\nPosIOCtl 1 303\n"},
    {"an event posted from the library's own thread wakes the window and waits for it",
     [](Rig& r) {
         // The last argument posts from another thread. The callback then counts one wake and no
         // more: the device is opened when the window handles its events.
         EXPECT_TRUE(r.fake.post(POS_MSG_DEVICE_ONLINE, online_w(5, 1, 2, 3), 0, true));
         EXPECT_EQ(r.wakes, 1);
         EXPECT_EQ(r.wnd->slot(0), nullptr);  // not handled until the window thread takes it
         r.handle_events();
         EXPECT_NE(r.wnd->slot(0), nullptr);
     },
     kMsrOnLineLog, kMsrOnLine},
    {"the window's end locks, releases and closes the reader; the library ends after it",
     [](Rig& r) {
         // A display is on line beside the reader to show that the window's end locks, releases
         // and closes the reader and makes no call for handle 2.
         r.online(5);
         r.online(2);
         // The window refers to the library, so it must go first; PosTerm comes as the last call,
         // from the library's own end.
         r.wnd.reset();
         r.library.reset();
     },
     kMsrOnLineLog + Lines{"[OnSysDeviceOnline] Type: 2, SubType: 0, Device Nbr: 1, Slot: 3, Port: 2",
                           "[OnSysDeviceOnline] Display Online",
                           "[OpenDevice] Opening: TKV Display, Device Class",
                           "[OpenDevice] TKV Display Opened", "[AquireDevice] TKV Display Aquired",
                           "[LockDevice] TKV MSR Locked", "[ReleaseDevice] TKV MSR Released",
                           "[CloseDevice] TKV MSR Closed"},
     kMsrOnLine + "PosOpen TKV Display PosDisplay queueHandle slotNumber=3 portNumber=2 "
                  "deviceNumber=1\nPosIOCtl 2 301\n"
                  "PosIOCtl 1 303\nPosIOCtl 1 304\nPosClose 1\nPosTerm\n"},
};

TEST(PosDeviceWndTest, EventsAndRequestsAsTheLibraryAndTheLogSeeThem) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A fresh Rig for each case, so handles start at 1 again and no slot, log line or waiting
        // card data carries over.
        Rig r;
        ASSERT_TRUE(r.fake.ok());
        ASSERT_EQ(r.wnd->PosInitialize(&r.box), 1);
        EXPECT_EQ(r.box.texts(), Lines{"[PosInitialize] Success"});
        // Taking the calls here also sets the starting point: the expected calls of a case begin
        // after PosInitialize, just as its log begins after the clear below.
        EXPECT_EQ(r.fake.take_calls(), "PosInitialize TKV TKV queueHandle\n");
        r.box.lines.clear();
        c.run(r);
        EXPECT_EQ(r.box.texts(), c.log);
        // Compared while the Rig still lives, so what its destruction sends is not part of the
        // expected calls, except where a case ended the window itself.
        EXPECT_EQ(r.fake.take_calls(), c.calls);
    }
}

// No library, a file that is none, or a library without its ninth entry: the start fails with
// 337, the reader is offline and nothing reaches the card reader.
TEST(PosDeviceWndTest, AMissingLibraryOrEntryFailsWith337AndLeavesTheReaderOffline) {
    testsupport::TempSiteRoot site;
    const std::string missing = (site.path() / "aiplib32.so").string();
    for (const std::string& file :
         {std::string(), missing, std::string(testing::kFakePosLibraryWithoutTerm)}) {
        SCOPED_TRACE(file);
        // Opened on the library that lacks an entry, so the last check can show that even this
        // one, which does exist, was never called.
        testing::FakePosLibrary fake(testing::kFakePosLibraryWithoutTerm);
        Rig r(file);
        EXPECT_EQ(r.wnd->PosInitialize(&r.box), 0);
        // The order of these three requests is the order of the log lines expected below, one line
        // for each.
        EXPECT_EQ(r.wnd->MSROnline(), 0);
        EXPECT_EQ(r.wnd->EnableMsr(), 0);
        EXPECT_EQ(read_tracks(*r.wnd).status, 0);
        EXPECT_EQ(r.box.texts(),
                  (Lines{"[PosInitialize] Error: 337", "[MSROnline] Device Offline",
                         "[UnlockDevice] called with NULL Device", "[CheckMSRForData] 0 Bytes Avail"}));
        EXPECT_EQ(r.library->last_error(), 337);
        EXPECT_EQ(fake.take_calls(), "");
    }
}

TEST(PosDeviceWndTest, TheLogNumbersItsLinesUpTo999AndKeepsAThousand) {
    Rig r;
    r.wnd->PosInitialize(&r.box);
    for (int i = 2; i <= 999; ++i) r.wnd->LogEvent("line " + std::to_string(i));
    EXPECT_EQ(r.box.lines.back(), "[0999] line 999");
    r.wnd->LogEvent("line 1000");
    EXPECT_EQ(r.box.lines.back(), "[0001] line 1000");
    ASSERT_EQ(r.box.lines.size(), 1000u);
    EXPECT_EQ(r.box.lines.front(), "[0001] [PosInitialize] Success");
    // The list holds a thousand lines, so this one pushes out the oldest, the PosInitialize line.
    // The numbers repeat after the wrap: the first and the last line both carry 0002 here.
    r.wnd->LogEvent("line 1001");
    ASSERT_EQ(r.box.lines.size(), 1000u);
    EXPECT_EQ(r.box.lines.front(), "[0002] line 2");
    EXPECT_EQ(r.box.lines.back(), "[0002] line 1001");
    // Without a list box nothing is numbered.
    Rig quiet;
    quiet.wnd->PosInitialize(nullptr);
    quiet.wnd->LogEvent("unseen");
    EXPECT_EQ(quiet.wnd->event_counter(), 0);
}

}  // namespace
}  // namespace pos::shell
