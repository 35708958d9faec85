// The data base start-up and shut-down of the file server, its registration with the terminal
// server and the closing test of the timer loop.
#include <cstdio>
#include <cstring>
#include <ctime>

#include "fileserver/service/document/fs_document.h"
#include "common/keyeddb/keyed_files.h"
#include "fileserver/service/queues/order_index.h"
#include "fileserver/service/queues/plu_file.h"
#include "fileserver/service/queues/posting_record.h"
#include "fileserver/service/queues/queue_rebuild.h"
#include "fileserver/service/queues/table_status.h"
#include "fileserver/service/shared/event_log.h"
#include "platform/clock.h"
#include "common/frames/little_endian.h"
#include "common/frames/message_bodies.h"

namespace pos::fs {

using namespace pos::shared;
using namespace pos::kdb;
using namespace pos::queues;

namespace {

// File names are passed as 11 characters, eight of name and three of extension, blank padded and
// without a dot: "POS-R   XXX" is the file POS-R.XXX.
constexpr char kDataFile[] = "POS-R      ";
constexpr char kIndexFile[] = "POS-R   XXX";
constexpr std::size_t kKeyBytes = 22;
// One character for each terminal number from 1 to 32; it is also the length of the logon message
// body.
constexpr std::size_t kMapChars = 32;

// Reads a record of POS-R by exact key (live keys only).
bool read_record(ServerContext& ctx, const char* key, std::uint8_t* record) {
    if (!ctx.keyed) return false;
    // The key is padded with blanks, so a short one such as "001601" is looked up as a full-width
    // key. It must not exceed 32 characters.
    std::uint8_t probe[32];
    std::memset(probe, ' ', sizeof probe);
    std::memcpy(probe, key, std::strlen(key));
    std::uint16_t n = 0;
    std::uint8_t tag = 0, found = 0;
    if (!ctx.keyed->cfind(1, 1, probe, &n, &tag, &found) || tag == kDeletedTag) return false;
    // Starts as a failure, so a call that leaves it untouched is not taken for a success.
    int status = 1;
    ctx.keyed->crdbk(ctx.pos_r_fcb, n, record, &status);
    return status == 0;
}

// Unlike read_record() it does not test ctx.keyed, which must be set; Initialize() has checked it
// before calling here.
bool key_present(ServerContext& ctx, const char* key) {
    std::uint8_t probe[32];
    std::memset(probe, ' ', sizeof probe);
    std::memcpy(probe, key, std::strlen(key));
    std::uint16_t n = 0;
    std::uint8_t tag = 0, found = 0;
    return ctx.keyed->cfind(1, 1, probe, &n, &tag, &found) && tag != kDeletedTag;
}

// The second item data base named in "001601" bytes 130-141 (8.3, blank padded).
void open_second_data_base(CDrovik32Doc& doc) {
    ServerContext& ctx = doc.ctx;
    const char* name = reinterpret_cast<const char*>(doc.location_record + location::kSecondDataBase);
    // A blank name, or POS-R itself, means there is no second data base, and db_mode stays 1.
    if (std::memcmp(name, "        ", 8) == 0 || std::memcmp(name, "POS-R   ", 8) == 0) return;
    char data[12];
    std::memcpy(data, name, 11);
    data[11] = 0;
    // The existence test needs the ordinary spelling: "ITEMS   DAT" becomes "ITEMS.DAT", and with
    // a blank extension just "ITEMS".
    std::string plain(name, 8);
    while (!plain.empty() && plain.back() == ' ') plain.pop_back();
    std::string ext(name + 8, 3);
    while (!ext.empty() && ext.back() == ' ') ext.pop_back();
    if (!ctx.fs.exists(ctx.resolve(ext.empty() ? plain : plain + "." + ext))) return;
    int status = 1;
    ctx.keyed->copfd(0, data, ctx.sku_fcb, &status);
    if (status != 0) return;
    char index[12];
    std::memcpy(index, name, 8);
    std::memcpy(index + 8, "XXX", 3);
    index[11] = 0;
    ctx.keyed->copfx(3, 0, index, &status);
    if (status != 0) {
        // Without its index the data file is closed again, because UnInitialize() closes this pair
        // only in mode 3.
        ctx.keyed->cclfd(ctx.sku_fcb, &status);
        return;
    }
    ctx.db_mode = 3;
}

}  // namespace

std::int16_t CDrovik32Doc::location_word(std::size_t offset) const {
    return frames::get_i16(location_record + offset);
}

// Opens POS-R, reads its header record, then loads the tables and replays the order queue.
// m_bInitialized is set only near the end, so after any failure the run loop finds it false and
// calls again.
bool CDrovik32Doc::Initialize() {
    m_bInitialized = false;
    failure = false;
    failure_reason.clear();
    auto fail = [this](const char* reason) {
        failure = true;
        failure_reason = reason;
        trace(std::string("[CDrovik32Doc::Initialize] ") + reason);
        return false;
    };

    // Comes before any data base file is opened, so a start does not build on a half-closed day.
    // With no routine set there is nothing to finish and the start goes on.
    closing_unfinished = finish_interrupted_closing && !finish_interrupted_closing();
    if (closing_unfinished) return fail("CLOSING UNFINISHED (Closing.Run)");
    start_run_journal();
    if (!m_strTextHost.empty()) {
        m_pTextSocket = std::make_unique<CTSocket2>(this);
        m_bTextLinked = m_pTextSocket->Connect(m_strTextHost, m_nTextPort);
        if (m_bTextLinked) {
            m_pTextSocket->set_address(m_nAddr);
        } else {
            // The text link is optional: a failed connect drops the socket and the start-up
            // continues without it.
            m_pTextSocket.reset();
        }
    }
    EventLog events(ctx.fs, ctx.resolve(""));
    evlog_set_name(events, "EVENT0.LOG");
    evlog_write(events, kEventStart, "DROVIK", "", {0, 0, 0, 0, 0}, "System Startup");
    init_table_status(ctx);
    transaction_cycle_request = false;
    cycle_override = false;
    m_nTermIndex = 0;

    if (!ctx.keyed) return fail("NO DATA BASE FOUND (POS-R)");
    if (!ctx.fs.exists(ctx.resolve("POS-R.XXX"))) return fail("NO DATA BASE FOUND (POS-R)");
    int status = 1;
    // Opening the files can repair them, so the count is taken before and compared after both
    // opens.
    const std::size_t repairs_before = ctx.keyed->repairs();
    ctx.keyed->copfd(0, kDataFile, ctx.pos_r_fcb, &status);
    if (status != 0) return fail("CANNOT OPEN DATA BASE (POS-R)");
    ctx.keyed->copfx(1, 0, kIndexFile, &status);
    if (status != 0) {
        ctx.keyed->cclfd(ctx.pos_r_fcb, &status);
        return fail("CANNOT OPEN DATA BASE INDEX (POS-R.XXX)");
    }
    // The repair's own lines go to the trace, which is off unless asked for: the event log
    // keeps a line that it ran (copies of the files as found lie beside them).
    if (ctx.keyed->repairs() != repairs_before) {
        evlog_write(events, kEventWarning, "DROVIK", "", {0, 0, 0, 0, 0}, "Data Base POS-R Repaired");
    }
    ctx.db_mode = 1;

    titles.reset();
    titles.load(ctx.resolve("titler.doc"));
    if (!read_record(ctx, "001601", location_record) || !load_queue_settings(ctx)) {
        // Both files are closed and db_mode goes back to 0, so the next attempt starts from closed
        // files.
        ctx.keyed->cclfx(1, &status);
        ctx.keyed->cclfd(ctx.pos_r_fcb, &status);
        ctx.db_mode = 0;
        return fail("Header record not found in data base");
    }
    std::memset(ctx.last_closing, ' ', sizeof ctx.last_closing);
    open_second_data_base(*this);
    std::memset(ctx.notice_flags, key_present(ctx, "008881") ? '1' : '0', sizeof ctx.notice_flags);

    // Each load step runs even when an earlier one failed; each reports its own failures.
    later.flsram();
    build_plu_file(ctx);
    later.open_fuel_data_base();
    post_order_record(ctx, 0, nullptr);
    // The replay state covers just the rebuild from ORDER.QUE; it must be live again before
    // terminals are served.
    ctx.posting_state = kPostingReplay;
    rebuild_from_order_que(ctx);
    ctx.posting_state = kPostingLive;
    records.load_constants();
    load_terminal_table(ctx);
    records.init_tokens();
    later.build_fuel_index_record();
    records.reset_record_service();

    open_order_files(ctx);
    if (ctx.totals) ctx.totals->update_nonset_totals(0, nullptr);
    if (ctx.business) ctx.business->update_dept_que(0, nullptr);

    m_bInitialized = true;
    // An unreadable header record leaves blanks instead of bytes from an earlier start.
    if (ctx.queue.read_order_que(1, m_orderQueHeader) != 1) std::memset(m_orderQueHeader, ' ', sizeof m_orderQueHeader);
    trace("[CDrovik32Doc::Initialize] System Initialized");
    return true;
}

// Also works after a start that failed part-way: db_mode tells which data base files are open, and
// the queue and totals are tested before use.
bool CDrovik32Doc::UnInitialize() {
    int status = 0;
    if (ctx.keyed && ctx.db_mode != 0) {
        ctx.keyed->cclfx(1, &status);
        ctx.keyed->cclfd(ctx.pos_r_fcb, &status);
        if (ctx.db_mode == 3) {
            ctx.keyed->cclfx(3, &status);
            ctx.keyed->cclfd(ctx.sku_fcb, &status);
        }
    }
    ctx.db_mode = 0;
    std::uint8_t record1[128];
    if (ctx.queue.is_open() && ctx.queue.read_order_que(1, record1) == 1) {
        char four[16];
        // Four digits are kept, with leading zeros: 7 is stored as "0007" and 12345 as "2345".
        std::snprintf(four, sizeof four, "%04d", ctx.order_number_counter % 10000);
        std::memcpy(record1 + oq::kR1OrderCounter.at, four, 4);
        // Counter and state must be written and synced before close_order_que() below, while the
        // queue is still open.
        std::memcpy(record1 + oq::kR1State.at, "CLOSE", 5);
        ctx.queue.write_order_que(1, record1);
        ctx.queue.sync();
    }
    close_order_index(ctx);
    ctx.queue.close_order_que();
    if (ctx.business) ctx.business->update_dept_que(3, nullptr);
    if (ctx.totals) {
        ctx.totals->update_nonset_totals(2, nullptr);
        ctx.totals->free_flash_totals();
    }
    m_bInitialized = false;
    trace("[CDrovik32Doc::UnInitialize] System UnInitialized");
    return true;
}

// ---- registration ----

std::string CDrovik32Doc::build_terminal_map(int n) {
    std::string map(static_cast<std::size_t>(n), '0');
    std::uint8_t record[256];
    for (int k = 1; k <= n; ++k) {
        if (k <= 3) {
            map[static_cast<std::size_t>(k - 1)] = '1';
            continue;
        }
        char key[kKeyBytes + 1];
        std::snprintf(key, sizeof key, "17%03d", k);
        if (read_record(ctx, key, record)) map[static_cast<std::size_t>(k - 1)] = '1';
    }
    return map;
}

void CDrovik32Doc::Register() {
    // Cleared first, so that LINK_WAIT_REPLY waits for the answer to this logon. The method does
    // not wait itself; without a socket nothing is sent and the run loop tries again after its
    // retry time.
    m_bRegistered = false;
    if (!m_pSocket) return;
    frames::CTermMsg msg;
    msg.m_addr = m_nAddr;
    // Header plus 32 map characters. The same count goes into the message length byte and the copy
    // below, so the three must change together.
    msg.m_length = static_cast<std::uint16_t>(frames::type2::kHeaderSize + kMapChars);
    std::uint8_t* b = msg.m_mesg;
    b[frames::type2::kDest] = 0;
    b[frames::type2::kSource] = static_cast<std::uint8_t>(m_nAddr);
    b[frames::type2::kFun] = frames::FUN_LOGON;
    b[frames::type2::kSubfun] = 0;
    b[frames::type2::kFlag] = 0;
    frames::put_u16(b + frames::type2::kRecNo, 0);
    b[frames::type2::kMsgLength] = kMapChars;
    std::string map = build_terminal_map(kMapChars);
    std::memcpy(b + frames::type2::kMessage, map.data(), kMapChars);
    m_pSocket->SendMsg(msg);
}

// ---- closing test ----

bool CDrovik32Doc::IsClosingDue() {
    if (m_bCloseRequested) return true;
    if (!closing_available || location_word(location::kAutomaticClosing) == 0) return false;
    // Reads two digits at an offset; a character that is not a digit counts as 0, so " 5" gives 5.
    auto two = [this](int at) {
        const char* s = ctx.last_closing + at;
        return (s[0] >= '0' && s[0] <= '9' ? s[0] - '0' : 0) * 10 + (s[1] >= '0' && s[1] <= '9' ? s[1] - '0' : 0);
    };
    // The stamp holds month, day, year, hour and minute, two digits each: "0315242330" is 15 March
    // 2024, 23:30. Years up to 69 belong to 2000, so 69 is 2069 and 70 is 1970.
    int yy = two(4);
    std::time_t last = platform::make_local_time(yy <= 69 ? 2000 + yy : 1900 + yy, two(0), two(2), two(6), two(8), 0);
    std::time_t now = platform::clock().now();
    // A stamp that gives no valid time (-1) does not start a closing.
    if (last == -1 || last + 86400 >= now) return false;
    char a[32], b[32];
    std::tm lt{}, nt{};
    localtime_r(&last, &lt);
    localtime_r(&now, &nt);
    std::strftime(a, sizeof a, "%d-%b-%Y %H%M", &lt);
    std::strftime(b, sizeof b, "%d-%b-%Y %H%M", &nt);
    trace(std::string("CLOSING INITIATED: Last Closed: ") + a + ", Time Now:: " + b);
    return true;
}

}  // namespace pos::fs
