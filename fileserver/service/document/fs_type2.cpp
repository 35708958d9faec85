// The Type 2 file functions that reach the file server: link echo, delete a file, a file's
// checksum, one record of a queue file, journaling a record into the order and charge queues,
// and the terminal server's answer to the registration.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fileserver/service/document/fs_document.h"
#include "fileserver/service/document/fs_files.h"
#include "fileserver/service/document/fs_order_services.h"
#include "fileserver/service/queues/charge_queue.h"
#include "fileserver/service/queues/order_index.h"
#include "fileserver/service/queues/order_queue_control.h"
#include "fileserver/service/queues/order_queue_fields.h"
#include "common/records/closing_reports.h"
#include "common/records/held_files.h"
#include "platform/byte_order.h"
#include "platform/paths.h"
#include "common/frames/little_endian.h"
#include "common/frames/message_bodies.h"

namespace pos::fs {

using namespace pos::queues;

namespace {

using namespace frames::type2;

constexpr std::uint8_t FUN_JOURNAL_RECORD = 25;
constexpr std::size_t kMaxName = 260;
constexpr std::uint8_t kFill = 0x1A;
constexpr char kKindTime = '2';  // a time-and-attendance record
constexpr char kKindCheckout = '7';  // an employee's checkout at the end of the working day
constexpr char kReopenedMark = 'p';  // at 121 of a header: the order was re-opened

using platform::get_u32;
using platform::put_u32;

void swap(std::uint8_t* body) { std::swap(body[kDest], body[kSource]); }

void show(CDrovik32Doc& doc, const std::string& text) {
    doc.status().display_terminal_line(doc.ctx.requesting_address, 0, 0, text);
}

// The name the message carries, up to its first zero byte.
std::string message_name(const std::uint8_t* body, std::size_t room) {
    const char* p = reinterpret_cast<const char*>(body + kMessage);
    return std::string(p, ::strnlen(p, room));
}

// ---- 14 and 18: files named by the requester ----

// The files this server has open beyond the fixed names: where the queue and its journal were
// opened, the mailbox, and the second item data base the location record names.
std::vector<std::filesystem::path> open_files(CDrovik32Doc& doc) {
    ServerContext& ctx = doc.ctx;
    std::vector<std::filesystem::path> files = {ctx.queue.path(), ctx.queue.journal_path(), doc.mailbox.path()};
    auto trimmed = [](const std::uint8_t* p, std::size_t n) {
        std::string s(reinterpret_cast<const char*>(p), n);
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    };
    const std::uint8_t* second = doc.location_record + location::kSecondDataBase;
    const std::string name = trimmed(second, 8);
    if (!name.empty()) {
        const std::string ext = trimmed(second + 8, 3);
        files.push_back(ctx.resolve(ext.empty() ? name : name + "." + ext));
        files.push_back(ctx.resolve(name + ".XXX"));
    }
    return files;
}

// Function 14 answers nothing, done or not: a refusal leaves the file and says why in the trace.
void delete_file(CDrovik32Doc& doc) {
    std::string name = message_name(doc.ctx.message, frames::kMaxBody - kMessage);
    std::filesystem::path p = resolve_request_file(name);
    if (p.empty()) {
        doc.refuse(status_text("Function 14 (delete %s) refused from address %d: no file of the site's folders",
                               name.c_str(), doc.ctx.requesting_address));
        return;
    }
    if (shared::is_held_file(p, open_files(doc))) {
        doc.trace("[delete_file] refused, the server holds it open: " + name);
        return;
    }
    if (shared::is_protected_site_file(p)) {
        doc.trace("[delete_file] refused, the site cannot run without it: " + name);
        return;
    }
    // The last closing's report of the name stays the day's record (a terminal deletes the
    // report file it has shown).
    if (doc.ctx.fs.remove(p) && shared::put_back_closing_report(doc.ctx.fs, p))
        doc.trace("[delete_file] the closing's report put back: " + name);
}

void checksum(CDrovik32Doc& doc) {
    std::uint8_t* body = doc.ctx.message;
    swap(body);
    std::string name = message_name(body, frames::kMaxBody - kMessage);
    std::uint16_t crc = 0;
    if (!name.empty() && name.size() <= kMaxName) {
        std::filesystem::path p = resolve_request_file(name);
        if (p.empty()) {
            doc.refuse(status_text("Function 18 (checksum of %s) refused from address %d: no file of the site's folders",
                                   name.c_str(), doc.ctx.requesting_address));
        } else {
            crc = file_crc(doc.ctx.fs, p);
        }
    }
    show(doc, status_text("CRC: %-14s %04x", name.c_str(), static_cast<unsigned>(frames::get_u16(body + kRecNo))));
    body[kMsgLength] = 8;
    frames::put_u16(body + kRecNo, crc);
    doc.send_type2_reply(doc.current() ? doc.current()->message.m_length : static_cast<std::uint16_t>(kMessage));
}

// ---- 20: one record of a queue file ----

struct ReadPlan {
    std::string file;  // relative to the working folder
    std::size_t size = 128;
    std::string label;
    std::string open_error;
    std::string read_error;
};

bool plan_read(int subfun, long n, ReadPlan* plan) {
    char buf[64];
    if (subfun >= 1 && subfun <= 7) {
        std::snprintf(buf, sizeof buf, "ORDER%hd.QUE", static_cast<short>(subfun));
        plan->file = buf;
        std::snprintf(buf, sizeof buf, "ORDER%hd.QUE: Rec: %05ld", static_cast<short>(subfun), n);
        plan->label = buf;
        std::snprintf(buf, sizeof buf, "ORDER%hd.QUE: Open Error: ", static_cast<short>(subfun));
        plan->open_error = plan->read_error = buf;
        return true;
    }
    if (subfun == 10 || (subfun >= 11 && subfun <= 17)) {
        if (subfun == 10) {
            plan->file = "CHARGE.QUE";
        } else {
            std::snprintf(buf, sizeof buf, "CHARGE%d.QUE", subfun - 10);
            plan->file = buf;
        }
        std::snprintf(buf, sizeof buf, "%s: Rec: %05ld", plan->file.c_str(), n);
        plan->label = buf;
        plan->open_error = plan->file + " Open Error";
        plan->read_error = plan->file + " Read Error";
        return true;
    }
    if (subfun == 50 || subfun == 51) {
        plan->file = subfun == 50 ? "OrderQ.Seq" : "POS-Q.Seq";
        plan->size = subfun == 50 ? 128 : 258;
        std::snprintf(buf, sizeof buf, "OrderQ.Seq Rec: %05ld", n);
        plan->label = buf;
        plan->open_error = plan->file + " Open Error";
        plan->read_error = plan->file + " Read Error";
        return true;
    }
    return false;
}

void read_queue_record(CDrovik32Doc& doc) {
    ServerContext& ctx = doc.ctx;
    std::uint8_t* body = ctx.message;
    std::uint8_t* area = body + kMessage;
    const int subfun = body[kSubfun];
    const long n = static_cast<std::int32_t>(get_u32(area));
    std::memset(area, kFill, subfun == 51 ? 258 : 128);
    std::string text;
    ReadPlan plan;
    if (subfun == 0) {
        text = "ORDER.QUE";
        if (n >= 1) {
            std::uint8_t rec[128];
            if (ctx.queue.read_order_que(order_record_for_terminal(doc, n), rec) == 1) std::memcpy(area, rec, 128);
        }
    } else if (subfun >= 10 && subfun <= 17 && !doc.m_bServerRequest) {
        // The charge queues keep the day's cards for settlement; no terminal reads them. The
        // answer is the empty record of a read that found nothing.
        doc.refuse(status_text("Function 20 (charge queue record, sub-function %d) refused from address %d: it holds "
                               "card data",
                               subfun, ctx.requesting_address));
    } else if (n >= 1 && plan_read(subfun, n, &plan)) {
        text = plan.label;
        auto file = ctx.fs.open(ctx.resolve(plan.file), platform::OpenMode::kRead);
        if (!file) {
            text = plan.open_error + (subfun <= 7 ? std::to_string(errno) : "");
        } else {
            std::uint8_t rec[258];
            long got = file->read_at(static_cast<std::uint64_t>(n - 1) * plan.size, rec, plan.size);
            if (got == static_cast<long>(plan.size)) {
                std::memcpy(area, rec, plan.size);
            } else if (got < 0 || got > 0) {
                text = plan.read_error + (subfun <= 7 ? std::to_string(errno) : "");
            }
        }
    } else if (subfun == 52 || subfun == 53) {
        const char* file = subfun == 52 ? "OrderQ.Seq" : "POS-Q.Seq";
        auto f = ctx.fs.open(ctx.resolve(file), platform::OpenMode::kRead);
        long long size = f ? f->size() : -1;
        if (size < 0) {
            text = std::string(file) + " Stat Error";
            size = 0;
        }
        put_u32(area, static_cast<std::uint32_t>(size / (subfun == 52 ? 128 : 258)));
    }
    if (!text.empty()) show(doc, text);
    swap(body);
    std::uint16_t frame;
    if (subfun == 51) {
        body[kMsgLength] = 255;
        frame = 266;
    } else if (subfun == 52 || subfun == 53) {
        body[kMsgLength] = 4;
        frame = 12;
    } else {
        body[kMsgLength] = 128;
        frame = 136;
    }
    doc.send_type2_reply(frame);
}

// ---- 25: journal a record ----

long write_numbered(CDrovik32Doc& doc, const std::string& name, long q, std::uint8_t* rec, bool order_file) {
    ServerContext& ctx = doc.ctx;
    auto file = ctx.fs.open(ctx.resolve(name), platform::OpenMode::kReadWrite);
    if (!file) return -1;
    if (q == 0) {
        if (order_file) {
            // The first record never written is the next free one.
            std::uint8_t probe[128];
            q = -1;
            for (long n = 1;; ++n) {
                long got = file->read_at(static_cast<std::uint64_t>(n - 1) * 128, probe, 128);
                if (got < 1) break;
                if (probe[0] == kFill) {
                    q = n;
                    break;
                }
            }
            if (q < 0) return -1;
        } else {
            std::uint8_t head[128];
            if (file->read_at(0, head, 128) != 128) return -1;
            q = field_number(head, cq::kCounter) + 1;
            set_line_end(rec);
            // The record first, then the counter that names it.
            if (!file->write_at(static_cast<std::uint64_t>(q - 1) * 128, rec, 128)) return -1;
            put_field_digits(head, cq::kCounter, q);
            if (!file->write_at(0, head, 128)) return -1;
            file->sync();
            return q;
        }
    }
    if (order_file) order_link_field(1, q, rec);
    set_line_end(rec);
    if (!file->write_at(static_cast<std::uint64_t>(q - 1) * 128, rec, 128)) return -1;
    file->sync();
    return q;
}

// Function 25 writes into the day's queues, and the site's books are in them: it is taken only
// from the senders that write with it. The credit program journals each processor exchange: it
// appends (record number 0) to ORDER.QUE and CHARGE.QUE. A terminal's manager corrects a
// time-and-attendance record (kind '2') of ORDER.QUE in place: record number q names a written
// record of that kind, and the record sent is one too. An employee's checkout (kind '7') takes the
// record of the order that the terminal opened for its number and handed back empty (entry state
// '2', no lines). Nothing else: never the queue's header record, another order's header or lines,
// a control record, nor the archives of earlier days. The refusal's reason, or nullptr.
const char* journal_refusal(CDrovik32Doc& doc, int subfun, long q, const std::uint8_t* record) {
    ServerContext& ctx = doc.ctx;
    const int a = ctx.requesting_address;
    if (a == frames::kAddrCreditProgram) {
        if (q != 0 || (subfun != 0 && subfun != 10 && subfun != 20))
            return "the credit program only appends its journal to ORDER.QUE and CHARGE.QUE";
        return nullptr;
    }
    if (a < frames::kFirstTerminalAddr || a > frames::kLastTerminalAddr)
        return "no sender of that address writes queue records";
    if (subfun != 0) return "a terminal writes no record but into ORDER.QUE";
    if (q < 2 || q >= ctx.queue.next_free) return "a terminal rewrites only a written record, never record 1";
    std::uint8_t stored[oq::kRecordBytes];
    if (ctx.queue.read_order_que(q, stored) != 1) return "the record cannot be read";
    if (stored[oq::kKind] == oq::kKindHeader && record[oq::kKind] == kKindCheckout) {
        const bool empty =
            std::all_of(stored + oq::kHdrCounts.at, stored + oq::kHdrCounts.at + oq::kHdrCounts.len,
                        [](std::uint8_t c) { return c == '0' || c == ' '; });
        if (stored[oq::kHdrPending] != '2' || !empty)
            return "a checkout takes only the record of an empty order handed back";
        return nullptr;
    }
    if (stored[oq::kKind] == oq::kKindHeader) {
        // The re-open marks the order it reversed, so that it is never re-opened again.
        if (record[oq::kKind] != oq::kKindHeader || record[oq::kHdrHold] != kReopenedMark ||
            std::memcmp(record + oq::kOrderNumber.at, stored + oq::kOrderNumber.at, oq::kOrderNumber.len) != 0)
            return "a terminal writes an order's header only to mark that order re-opened";
        return nullptr;
    }
    if (stored[oq::kKind] != kKindTime) return "the record is no time-and-attendance record";
    if (record[oq::kKind] != kKindTime) return "the record sent is no time-and-attendance record";
    return nullptr;
}

// A re-open's mark on the header it reversed: the stored header keeps everything but its line
// counts and the mark ('p' at 121), so no terminal can change what the order sold or who owns it.
void take_reopen_mark(CDrovik32Doc& doc, long q, std::uint8_t* rec) {
    std::uint8_t stored[oq::kRecordBytes];
    if (doc.ctx.queue.read_order_que(q, stored) != 1 || stored[oq::kKind] != oq::kKindHeader) return;
    std::memcpy(stored + oq::kHdrCounts.at, rec + oq::kHdrCounts.at, oq::kHdrCounts.len);
    stored[oq::kHdrHold] = kReopenedMark;
    std::memcpy(rec, stored, oq::kRecordBytes);
}

void refuse_journal_record(CDrovik32Doc& doc, int subfun, long q, const char* why) {
    std::uint8_t* body = doc.ctx.message;
    doc.refuse(status_text("Function 25 (write queue record %ld, sub-function %d) refused from address %d: %s", q,
                           subfun, doc.ctx.requesting_address, why));
    show(doc, status_text("ORDER.QUE: refused %05ld", q));
    swap(body);
    body[kFlag] = frames::kFlagLastBlock;  // refused
    body[kMsgLength] = 128;
    doc.send_type2_reply(136);
}

void journal_record(CDrovik32Doc& doc) {
    ServerContext& ctx = doc.ctx;
    std::uint8_t* body = ctx.message;
    const int b = body[kSubfun];
    const long requested = static_cast<std::int32_t>(get_u32(body + kMessage));
    std::uint8_t* record = body + kMessage + 4;
    if (const char* why = journal_refusal(doc, b, requested, record)) {
        refuse_journal_record(doc, b, requested, why);
        return;
    }
    char text[64];
    if (b == 0 || b == 20) {
        std::uint8_t rec[128];
        std::memcpy(rec, record, 128);
        long q = requested;
        if (q == 0) {
            q = append_order_record(ctx, rec);
        } else {
            if (rec[oq::kKind] == oq::kKindHeader) take_reopen_mark(doc, q, rec);
            order_link_field(1, q, rec);  // the record's own number, whatever was sent
            if (ctx.queue.write_order_que(q, rec) != 1) q = 0;
        }
        std::snprintf(text, sizeof text, "ORDER.QUE:  %05ld     ", q);
        show(doc, text);
    }
    if ((b >= 1 && b <= 7) || (b >= 21 && b <= 27)) {
        const int d = b > 20 ? b - 20 : b;
        std::uint8_t rec[128];
        std::memcpy(rec, record, 128);
        long q = write_numbered(doc, "ORDER" + std::to_string(d) + ".QUE", requested, rec, true);
        std::snprintf(text, sizeof text, "ORDER%d.QUE:  %05ld     ", d, q);
        show(doc, text);
    }
    if (b == 10 || b == 20) {
        long q = append_charge_record(ctx, record);
        std::snprintf(text, sizeof text, "CHARGE.QUE:  %05ld     ", q);
        show(doc, text);
    }
    if ((b >= 11 && b <= 17) || (b >= 21 && b <= 27)) {
        const int g = b > 20 ? b - 20 : b - 10;
        std::uint8_t rec[128];
        std::memcpy(rec, record, 128);
        long q = write_numbered(doc, "CHARGE" + std::to_string(g) + ".QUE", requested, rec, false);
        std::snprintf(text, sizeof text, "CHARGE%d.QUE:  %05ld     ", g, q);
        show(doc, text);
    }
    sync_queue_request(ctx);
    swap(body);
    body[kMsgLength] = 128;
    doc.send_type2_reply(136);
}

}  // namespace

bool CDrovik32Doc::SvMesg2() {
    std::uint8_t* body = ctx.message;
    if (std::memcmp(body, ":::", 3) == 0) return false;
    if (body[2] == 0 && body[3] == frames::transaction::kLength) return false;
    switch (body[kFun]) {
        case frames::FUN_READ_PROGRAM: {
            const int subfun = body[kSubfun];
            if (subfun == 6 || subfun == 7 || subfun == 10) return true;
            send_type2_reply(static_cast<std::uint16_t>(frames::kMaxBody));
            return true;
        }
        case frames::FUN_ECHO:
        case frames::FUN_SEND_FILE:
        case frames::FUN_RECEIVE_FILE:
            return true;
        case frames::FUN_DELETE_FILE:
            delete_file(*this);
            return true;
        case FUN_FILE_CRC:
            checksum(*this);
            return true;
        case FUN_READ_QUEUE_RECORD:
            read_queue_record(*this);
            return true;
        case FUN_JOURNAL_RECORD:
            journal_record(*this);
            return true;
        case frames::FUN_LOGON:
            m_bRegistered = true;
            return true;
        default:
            return false;
    }
}

}  // namespace pos::fs
