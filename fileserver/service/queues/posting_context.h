// The file server's shared areas, as one object that the queue, posting, table and totals
// routines take: the request being served (message buffer, requesting address, transport), the
// order header buffer, the terminal table and concurrency slots, the date and time fields, the
// settings loaded from the data base, and the queue state. One context serves one thread.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fileserver/service/queues/business_hooks.h"
#include "fileserver/service/queues/order_queue.h"
#include "fileserver/service/queues/posting_links.h"
#include "fileserver/service/queues/table_status_table.h"

namespace pos::kdb {
class KeyedFiles;
}

namespace pos::queues {

inline constexpr int kTerminalSlots = 40;
inline constexpr int kTerminalAddresses = 70;
inline constexpr std::size_t kMessageBufferBytes = 1040;

// Posting state: the start-up replay of ORDER.QUE, or live postings of orders received.
inline constexpr int kPostingReplay = 1;
inline constexpr int kPostingLive = 2;

// The shared 132-byte order-header buffer: number (the header's first four characters), status,
// then the 128-byte header.
struct OrderHeaderBuffer {
    std::uint16_t number = 0;
    std::uint16_t status = 0;
    QueueRecord header = {};
};

struct ConcurrencySlot {
    std::uint8_t state = 0;  // 0 free, 0xFF holds the order, index + 1 receiving
    char order[6] = {' ', ' ', ' ', ' ', ' ', ' '};
    char operator_number[4] = {' ', ' ', ' ', ' '};
};

struct TerminalTable {
    struct Slot {
        int address = 0;  // 0 free
        std::uint16_t value = 0;
    };
    std::array<Slot, kTerminalSlots> slots{};
    int in_use = 0;
    std::array<int, kTerminalAddresses + 1> slot_of{};  // -1 none
    bool loaded = false;
    TerminalTable() { slot_of.fill(-1); }
};

// set_date_time_fields: the date and time that the queue routines stamp.
struct DateTimeFields {
    char date[6] = {'0', '1', '0', '1', '7', '0'};  // MMDDYY
    char time[6] = {'0', '0', '0', '0', '0', '0'};  // HHMMSS
    int weekday = 0;
    char date_text[16] = {};
    void refresh();
};

// Values of the data base's records "001600" and "001601" that the queues use, loaded by the
// data base start-up (load_queue_settings).
struct QueueSettings {
    std::uint32_t order_queue_size = 0;  // "001601" bytes 198-199; fewer than 10000 means 10000
    int order_number_base = 0;           // 202-203
    int closing_date_setting = 0;        // 208-209; 0 gives "010170"
    int closing_time = 0;                // 210-211, HHMM
    bool item_counts = false;            // "001600" bytes 234-235 = 1
    bool server_number_second = false;   // 222-223 not 0: line bytes 94-97 name the server
    std::uint32_t allocation() const {
        return order_queue_size < oq::kMinAllocation ? oq::kMinAllocation : order_queue_size;
    }
};

// The syncs that the requests served together share (group commit). While the file server
// serves the requests that have arrived, a routine that would sync the queue or the data base
// notes it here instead; the server makes each sync once after the last of them and only then
// sends their answers. Outside a batch (start-up, closing, tools, tests of a routine) the
// routines sync at once.
struct SyncBatch {
    bool open = false;   // the server is serving a batch of requests
    bool queue = false;  // ORDER.QUE and the totals are to be synced
    bool keyed = false;  // the keyed data base is to be synced
    // Notes that must be on disk before any other file of the batch is synced (the kitchen's
    // owed tickets, which the orders' records rely on): synced alone, before the others (false:
    // that sync failed, which the routine reports).
    std::vector<std::function<bool()>> ahead;
    // Further files to sync, beside ORDER.QUE's and the totals' (false: as above).
    std::vector<std::function<bool()>> syncs;
    // Run once everything noted is on disk (spools removed once their posting is durable).
    std::vector<std::function<void()>> after_sync;
    bool pending() const { return queue || keyed || !ahead.empty() || !syncs.empty() || !after_sync.empty(); }
};

struct ServerContext {
    explicit ServerContext(platform::FileSystem& file_system = platform::default_fs());

    platform::FileSystem& fs;
    kdb::KeyedFiles* keyed = nullptr;  // POS-R in the data file table, POS-R.XXX in slot 1
    char pos_r_fcb[12] = {};
    char sku_fcb[12] = {};
    int db_mode = 0;  // 3 when the SKU data base is open beside POS-R

    TerminalTransport* transport = nullptr;
    StatusDisplay* status = nullptr;
    BusinessHooks* business = nullptr;
    TotalsHooks* totals = nullptr;
    std::function<void(std::string_view)> trace;  // the trace log; write_log_line by default
    // Whether trace lines are written now; lines made per frame are not even formatted while
    // not. Unset: always.
    std::function<bool()> trace_wanted;

    // The request being served.
    std::uint8_t message[kMessageBufferBytes] = {};
    std::size_t message_length = 0;  // the bytes of it received
    int requesting_address = 0;
    int terminal_slot = 0;  // the requester's slot in the terminal table

    OrderHeaderBuffer order;
    int posting_state = kPostingLive;
    // During the replay: the stored header of the record being posted (posting's "header").
    const std::uint8_t* replay_header = nullptr;

    DateTimeFields clock;
    QueueSettings settings;
    TerminalTable terminals;
    std::array<ConcurrencySlot, kTerminalSlots> concurrency{};
    char notice_flags[30];  // out-of-stock notice per terminal address 1-30
    int order_number_counter = 1000;
    // The order number last handed to each terminal slot (0 none): held for that terminal until
    // it asks again, so that a number it has not opened yet is not handed to another terminal.
    std::array<long, kTerminalSlots> assigned_order{};
    char last_closing[12];

    OrderQueue queue;
    // A report built beside the server reads ORDER.QUE from this image of it, taken at the
    // report's start, instead of the file that the postings go on writing.
    const QueueImage* queue_image = nullptr;
    // Runs `build` beside the requests that follow the one being served (on a worker thread:
    // it may touch nothing of this context), then `finish` on the server's thread, as the rest
    // of that request. Unset: both at once, as the request is served.
    std::function<void(std::function<void()> build, std::function<void()> finish)> build_beside;
    SyncBatch batch;
    std::unique_ptr<platform::RandomFile> charge_que;  // CHARGE.QUE while an append runs
    TableStatusTable tables{};
    std::array<std::uint8_t, 640> plu_positions{};

    // The server's working folder: "C:\Pos\". Relative names of the queue files are taken in
    // it; a name with a drive or a UNC path stands as it is.
    std::string work_folder = "C:\\Pos\\";
    std::filesystem::path resolve(std::string_view name) const;

    // The header that posting reads beside the record: the order being received, or during the
    // replay the record's own stored header.
    const std::uint8_t* posting_header() const {
        return posting_state == kPostingReplay && replay_header ? replay_header : order.header;
    }

    void log(std::string_view line) const;
    bool tracing() const { return trace && (!trace_wanted || trace_wanted()); }
    void show(int kind, std::string_view text) const;
    void show_error(std::string_view text) const { show(kErrorText, text); }
};

}  // namespace pos::queues
