// The Type 1 request dispatch of the file server: records, numbers, commands and reports (the
// order functions are in fs_order_services.cpp).
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "fileserver/service/document/fs_document.h"
#include "fileserver/service/document/fs_order_services.h"
#include "common/keyeddb/keyed_files.h"
#include "fileserver/service/queues/order_index.h"
#include "fileserver/service/queues/order_queue_control.h"
#include "fileserver/service/queues/plu_file.h"
#include "fileserver/service/queues/queue_events.h"
#include "common/frames/little_endian.h"
#include "common/frames/message_bodies.h"

namespace pos::fs {

using namespace pos::queues;

namespace {

using frames::LCODE_ASSIGN_ORDER_NUMBER;
using frames::LCODE_NO_ACTION;
using frames::LCODE_NONSET_NUMBER;
using frames::LCODE_RECEIVE_SBASE;
using frames::LCODE_SEND_SBASE;

constexpr std::size_t kKeyBytes = 22;

// Command numbers that leave no control record in ORDER.QUE.
bool command_leaves_no_record(int number) {
    switch (number) {
        case 52: case 53: case 55: case 56: case 57: case 58: case 60:
        case 64: case 65: case 66: case 67: case 68: case 98:
            return true;
        default:
            return false;
    }
}

std::int16_t payload_word(const ServerContext& ctx, int n) {
    return frames::get_i16(ctx.message + frames::type1::kPayload + 2 * (n - 1));
}

}  // namespace

// The terminal's own line on the status view.
static void show_line(CDrovik32Doc& doc, int column, const std::string& text) {
    doc.status().display_terminal_line(doc.ctx.requesting_address, 0, column, text);
}

static void plu_load(CDrovik32Doc& doc) {
    show_line(doc, 0, status_text("[%u]  %.4x", kLabelPluLoading, static_cast<unsigned>(payload_word(doc.ctx, 1)) & 0xFFFF));
    doc.records.send_plu_block();
}

// A terminal's PLU editor has saved records: the item file is built again from them now, so that
// the next download (its own reload, the others' hourly refresh) carries them; then answered.
static void plu_saved(CDrovik32Doc& doc) {
    show_line(doc, 0, status_text("[%u]", kLabelNewPluIndex));
    build_plu_file(doc.ctx);
    doc.answer_zero();
}

static void record_read(CDrovik32Doc& doc) {
    ServerContext& ctx = doc.ctx;
    const int mode = payload_word(ctx, 1);
    std::uint8_t key[kKeyBytes];
    std::memcpy(key, ctx.message + frames::type1::kPayload + 2, kKeyBytes);
    std::uint16_t read_status = 0;
    if (key[0] == '1' && key[1] == '9') {
        // An employee who holds an order open at some terminal reads with status 3.
        for (const ConcurrencySlot& slot : ctx.concurrency) {
            if (slot.state != 0 && std::memcmp(slot.operator_number, key + 2, 4) == 0) read_status = 3;
        }
    }
    int status = doc.records.send_sbase_record(key, mode, read_status);
    const std::uint8_t* rec = doc.records.last_record();
    const char* k = reinterpret_cast<const char*>(key);
    if (status == 0 && rec && rec[0] == '1' && rec[1] == '9') {
        show_line(doc, 0, status_text("[%u] %10.10s", kLabelLogServer, reinterpret_cast<const char*>(rec + 46)));
    } else if (ctx.requesting_address == frames::kAddrCreditProgram) {
        if (std::memcmp(key, "21000", 5) != 0) show_line(doc, 0, status_text("S %-22.22s", k));
    } else {
        show_line(doc, 0, status_text("S %c %22.22s", static_cast<char>('0' + mode), k));
    }
}

// A write that was not stored is never acknowledged: the terminal's write routine counts any
// answer as stored and only a request without one as failed, which it sends again. It is noted in
// the event log, which is written also when the trace log is off.
static void write_not_stored(CDrovik32Doc& doc, const std::string& why) {
    ServerContext& ctx = doc.ctx;
    const char* key = reinterpret_cast<const char*>(ctx.message + frames::type1::kPayload);
    report_fault(ctx, "[receive_sbase_record] ", status_text("Record %-22.22s not stored: %s", key, why.c_str()),
                 "RCV REC", status_text("Write not stored: %-22.22s", key));
}

static void record_write(CDrovik32Doc& doc) {
    ServerContext& ctx = doc.ctx;
    // A frame shorter than its length word would be stored with the missing bytes as zeros.
    const std::uint16_t declared = frames::get_u16(ctx.message + frames::type1::kMslng);
    const std::size_t received = doc.current() ? doc.current()->message.m_length : declared;
    if (received < declared) {
        write_not_stored(doc, status_text("frame of %zu bytes shorter than its length %u", received,
                                          static_cast<unsigned>(declared)));
        return;
    }
    if (doc.records.receive_sbase_record() != 0) {
        write_not_stored(doc, "refused or not written");
        return;
    }
    const char* key = reinterpret_cast<const char*>(ctx.message + frames::type1::kPayload);
    // The terminal counts a write as done once it is answered: it must be on disk by then. Served
    // in a batch on the link, the answer waits for the batch's one sync of the data base.
    if (ctx.keyed && ctx.batch.open && doc.transport == kTransportLink) {
        doc.answer_once_synced(key);
        if (std::memcmp(key, "21000", 5) != 0) show_line(doc, 0, status_text("R %-22.22s", key));
        return;
    }
    if (ctx.keyed) {
        int status = 0;
        ctx.keyed->csync(&status);
        if (status != 0) {
            write_not_stored(doc, "data base not synced");
            return;
        }
    }
    doc.send_to_terminal(ctx.requesting_address, nullptr, 0);
    if (std::memcmp(key, "21000", 5) != 0) show_line(doc, 0, status_text("R %-22.22s", key));
}

// Whether an order number is taken: its header key is in the order index, or it was handed to
// another terminal that has not asked again since. `closed_counts` says whether a closed index
// counts as taken (the random draw treats it so).
static bool order_number_in_use(ServerContext& ctx, long n, bool closed_counts) {
    for (int s = 0; s < kTerminalSlots; ++s) {
        if (s != ctx.terminal_slot && ctx.assigned_order[static_cast<std::size_t>(s)] == n) return true;
    }
    if (!ctx.keyed || !ctx.keyed->get_index(kOrderIndexSlot)) return closed_counts;
    char number[16];
    std::snprintf(number, sizeof number, "%06ld", n % 1000000);
    long record = 0;
    return setinx(ctx, 2, ' ', number, "      ", &record) != SX_NOT_FOUND;
}

static long next_sequential(const ServerContext& ctx, long last) {
    const long base = ctx.settings.order_number_base;
    if (last < 1000 || last > 9999) last = base;
    return last + 1;
}

// A number that no open order holds: drawn at random with the base 9999 (then every number
// tried once), else the next after the last one given out. False when every number is held:
// handing one out again would merge two orders.
static bool free_order_number(ServerContext& ctx, long* out) {
    if (ctx.settings.order_number_base == 9999) {
        static std::mt19937 draw(std::random_device{}());
        for (int i = 0; i < 10000; ++i) {
            *out = 1000 + static_cast<long>(draw() % 9000);
            if (!order_number_in_use(ctx, *out, true)) return true;
        }
        const long start = static_cast<long>(draw() % 9000);
        for (long i = 0; i < 9000; ++i) {
            *out = 1000 + (start + i) % 9000;
            if (!order_number_in_use(ctx, *out, true)) return true;
        }
        return false;
    }
    // The numbers run round from the base; once round is every number there is. A last number
    // below the base reaches the round after at most 9000 steps.
    const long first = next_sequential(ctx, ctx.order_number_counter);
    long n = first;
    for (int step = 0; step < 20000; ++step) {
        if (!order_number_in_use(ctx, n, false)) {
            *out = n;
            return true;
        }
        n = next_sequential(ctx, n);
        if (n == first) break;
    }
    return false;
}

static void assign_order_number(CDrovik32Doc& doc) {
    ServerContext& ctx = doc.ctx;
    long n = 0;
    if (!free_order_number(ctx, &n)) {
        answer_not_served(doc);
        show_line(doc, 0, status_text("[%u]%6.6s", kLabelAssign, "NONE"));
        report_fault(ctx, "[CDrovik32Doc::SvMesg1] ", "Every order number is held by an open order: none assigned",
                     "ORDER #", "Every order number in use, none assigned");
        return;
    }
    ctx.order_number_counter = static_cast<int>(n);
    if (ctx.terminal_slot >= 0 && ctx.terminal_slot < kTerminalSlots) {
        ctx.assigned_order[static_cast<std::size_t>(ctx.terminal_slot)] = n;
    }
    char digits[16];
    std::snprintf(digits, sizeof digits, "%06ld", n % 1000000);
    std::memcpy(doc.current_order, digits, 6);

    std::uint8_t reply[11] = {3};
    frames::put_u16(reply + 1, 1);
    frames::put_u16(reply + 3, 6);
    std::memcpy(reply + 5, digits, 6);
    doc.MSND(ctx.requesting_address, reply, sizeof reply);
    show_line(doc, 0, status_text("[%u]%6.6s", kLabelAssign, digits));

    // The last number survives a restart in ORDER.QUE record 1.
    std::uint8_t record1[128];
    if (ctx.queue.is_open() && ctx.queue.read_order_que(1, record1) == 1) std::memcpy(doc.m_orderQueHeader, record1, 128);
    char four[16];
    std::snprintf(four, sizeof four, "%04ld", n % 10000);
    std::memcpy(doc.m_orderQueHeader + oq::kR1OrderCounter.at, four, 4);
    if (ctx.queue.is_open() && ctx.queue.write_order_que(1, doc.m_orderQueHeader) == 1) ctx.queue.sync();
}

// A command without its number word: nothing in the frame says what to run.
static bool command_too_short(CDrovik32Doc& doc) {
    const std::size_t length = doc.current() ? doc.current()->message.m_length : frames::kMaxBody;
    if (length >= frames::type1::kPayload + 2) return false;
    const std::string text = status_text("Function 12 from address %d with %d payload bytes refused",
                                         doc.ctx.requesting_address,
                                         static_cast<int>(length) - static_cast<int>(frames::type1::kPayload));
    doc.ctx.show_error(text);
    doc.trace("[CDrovik32Doc::SvMesg1] " + text);
    doc.answer_zero();
    return true;
}

// The numbers this dispatch carries out itself (step 3); every other number is a report's.
static bool is_command_number(int number) {
    return number == 91 || number == 92 || number == 96 || number == 97 || number == 98;
}

// The request's control record in ORDER.QUE: one per requester and command a day (RequestRecords),
// none in the room kept for the day's orders.
static void note_request(CDrovik32Doc& doc, int addr, int number, int sub) {
    ServerContext& ctx = doc.ctx;
    switch (doc.request_records.note(ctx, addr, number, sub)) {
        case RequestRecords::Noted::kAppended:
        case RequestRecords::Noted::kRewritten:
            ctx.queue.sync();
            break;
        case RequestRecords::Noted::kNoRoom:
            doc.refuse(status_text("Function 12 (report %d) from address %d: no control record, the rest of "
                                   "ORDER.QUE is kept for orders",
                                   number, addr));
            break;
        case RequestRecords::Noted::kKept:
        case RequestRecords::Noted::kFailed:
            break;
    }
}

static void command(CDrovik32Doc& doc) {
    ServerContext& ctx = doc.ctx;
    if (command_too_short(doc)) return;
    const int number = payload_word(ctx, 1);
    const int sub = payload_word(ctx, 2);
    const int addr = ctx.requesting_address;
    show_line(doc, 0, status_text("[%u] %d %d", kLabelReport, number, sub));
    // A number that names no report and no command of this dispatch is refused before it leaves
    // anything in the day's queue; the report dispatch answers it with the empty report.
    if (number < 0 || (!is_command_number(number) && !doc.later.names_report(number))) {
        doc.refuse(status_text("Function 12 (report %d, %d) refused from address %d: no report of that number",
                               number, sub, addr));
        doc.later.report_dispatch();
        return;
    }
    if (!command_leaves_no_record(number)) note_request(doc, addr, number, sub);
    switch (number) {
        case 91: {
            show_line(doc, 0, status_text("[%u]", kLabelTrCycle));
            frames::put_i16(ctx.message + frames::type1::kPayload, 0);  // no report for it
            int setting = doc.location_word(location::kTransactionCycle);
            if (setting == 9 || (setting == 1 && addr == frames::kAddrTerminalServer)) doc.transaction_cycle_request = true;
            break;
        }
        case 92:
        case 96:
            if (addr == frames::kAddrTerminalServer) {
                show_line(doc, 0, status_text("[%u]", kLabelNewPluIndex));
                build_plu_file(ctx);
            }
            break;
        case 97:
            if (addr == frames::kAddrTerminalServer) {
                show_line(doc, 0, status_text("[%u]", kLabelCycleOverride));
                doc.cycle_override = true;
            }
            break;
        case 98:
            switch (sub) {
                case 0:
                    show_line(doc, 0, status_text("[%u] POS-R => POS-B", kLabelCopy));
                    doc.later.copy_pos_r_to_pos_b();
                    break;
                case 1:
                    show_line(doc, 0, status_text("[%u] SKU-R => SKU-B", kLabelCopy));
                    doc.later.copy_sku_r_to_sku_b();
                    break;
                case 3: {
                    show_line(doc, 0, "Single Release Conc.");
                    if (addr == frames::kAddrTerminalServer) {
                        int index = doc.find_terminal_index(payload_word(ctx, 3));
                        if (index >= 0) doc.release_concurrency(index);
                    } else if (doc.m_nTermIndex >= 4) {
                        doc.release_concurrency(doc.m_nTermIndex);
                    }
                    break;
                }
                case 4:
                    show_line(doc, 0, status_text("[%u]", kLabelReleaseConcurrency));
                    doc.release_concurrency(-1);
                    break;
                case 7:
                    show_line(doc, 0, status_text("[%u]", kLabelCopyOrderw));
                    ctx.queue.write_orderw_que(ctx.resolve("orderw.que"));
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
    // A terminal's service of command 98 is answered with a short reply once the service is done:
    // the terminal waits for it before it looks for the file the service prepared.
    if (number == 98 && addr >= frames::kFirstTerminalAddr && addr <= frames::kLastTerminalAddr) {
        doc.answer_zero();
    } else {
        doc.later.report_dispatch();
    }
    if (doc.transaction_cycle_request) doc.later.write_commun_log(-1);
}

static void nonset_number(CDrovik32Doc& doc) {
    std::uint8_t reply[9] = {3};
    frames::put_u16(reply + 1, 1);
    frames::put_u16(reply + 3, 4);
    char field[4] = {' ', ' ', ' ', ' '};
    if (doc.ctx.totals) doc.ctx.totals->assign_nonset_number(field);
    std::memcpy(reply + 5, field, 4);
    doc.MSND(doc.ctx.requesting_address, reply, sizeof reply);
}

bool CDrovik32Doc::SvMesg1() {
    if (std::memcmp(ctx.message, ":::", frames::type1::kMarkTested) != 0) return false;
    const std::uint16_t lcode = frames::get_u16(ctx.message + frames::type1::kLcode);
    switch (lcode) {
        case frames::LCODE_PLU_LOAD:
            plu_load(*this);
            return true;
        case LCODE_SEND_SBASE:
            record_read(*this);
            return true;
        case LCODE_RECEIVE_SBASE:
            record_write(*this);
            return true;
        case frames::LCODE_PLU_SAVED:
            plu_saved(*this);
            return true;
        case LCODE_NO_ACTION:
        case frames::LCODE_TRANSACTION:
            return true;
        case frames::LCODE_COMMAND:
            command(*this);
            return true;
        case LCODE_ASSIGN_ORDER_NUMBER:
        case LCODE_NONSET_NUMBER:
            if (m_bServerRequest) {
                answer_zero();
            } else if (lcode == LCODE_ASSIGN_ORDER_NUMBER) {
                assign_order_number(*this);
            } else {
                nonset_number(*this);
            }
            return true;
        default:
            if (!is_order_function(lcode)) return false;
            if (m_bServerRequest) {
                answer_zero();
            } else {
                serve_order_function(*this, lcode);
            }
            return true;
    }
}

}  // namespace pos::fs
