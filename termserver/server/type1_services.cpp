// The Type 1 requests and order lines that the terminal server answers itself.
#include <cstring>
#include <filesystem>

#include "platform/paths.h"
#include "common/frames/display_record.h"
#include "common/frames/frame_builders.h"
#include "common/frames/little_endian.h"
#include "common/frames/message_bodies.h"
#include "termserver/server/frame_files.h"
#include "termserver/server/ts_document.h"

namespace pos::ts {

using namespace pos::frames;

namespace {

constexpr const char* kSvMesg1 = "[CVORKDoc::SvMesg1]";
constexpr const char* kItemFile = "C:\\TDRIVE\\PLUFILE.DAT";
constexpr std::uint16_t kFirstHeaderBlock = 0xFFFF;
constexpr std::uint16_t kSecondHeaderBlock = 0xFFFE;
constexpr std::size_t kItemBlockSize = 445;
constexpr std::size_t kSecondHeaderSize = 205;
// Items begin behind both headers: 445 + 205 = 650.
constexpr std::size_t kFirstItemBlock = 650;
constexpr int kItemsPerBlock = 4;

constexpr std::uint16_t kCommandReport51 = 51;
constexpr std::uint16_t kCommandBatch = 98;
constexpr std::uint16_t kFirstBatchJob = 101;
constexpr std::uint16_t kCommandShutdown = 100;

// Room from the start of the payload to the end of the largest body; it bounds the card number
// scan in verify_card.
constexpr std::size_t kPayloadBytes = kMaxBody - type1::kPayload;
constexpr std::uint16_t kQueryInUse = 1;
constexpr std::uint16_t kQueryNotConfigured = 3;
constexpr std::size_t kQueryNameSize = 17;
constexpr std::size_t kQueryNameShown = 16;

// "%126.126s" of the payload, as the order-line traces show it.
std::string payload_text(const CTermMsg& msg) {
    const char* p = reinterpret_cast<const char*>(msg.m_mesg + type1::kPayload);
    // The text ends at the first NUL or after 126 bytes, so a payload without a terminator is not
    // read further. Shorter text is padded on the left.
    std::string s(p, strnlen(p, 126));
    s.insert(0, 126 - s.size(), ' ');
    return s;
}

}  // namespace

// A request may have no connection behind it, as with the build request that item_file_block
// queues with a null socket. Its work is still done and just the answer is dropped.
void CVORKDoc::reply(CTerminalSocket* socket, CTermMsg& msg) {
    if (socket) SendMsg(socket, msg);
}

void CVORKDoc::empty_reply(CTerminalSocket* socket, std::uint16_t addr) {
    if (socket) SendMsg(socket, make_empty_answer(addr));
}

// A handler returns 1 when the request is settled here, which includes being put back in the queue
// or left unanswered on purpose. It returns 0 when the message is to go on to the file server,
// possibly after the handler has changed msg, so the caller must pass on the same object.
int CVORKDoc::SvMesg1(CTermMsg& msg, CTerminalSocket* socket) {
    const BodyKind kind = classify(msg);
    if (kind != BodyKind::kType1 && kind != BodyKind::kTransaction) return 0;
    if (kind == BodyKind::kTransaction) trace("[CVORKDoc::istrans] TRUE");
    switch (function_number(msg)) {
        case LCODE_PLU_LOAD:
            return item_file_block(msg, socket);
        case LCODE_START_ORDER:
            return start_order(msg, socket);
        case LCODE_COMMAND:
            return command(msg, socket);
        case LCODE_TRANSACTION_STATUS:
            return order_status(msg, socket);
        case LCODE_STATUS_DISPLAY:
            return status_display(msg, socket);
        case LCODE_SEND_ORDER_FILE_25:
            return remove_order_file(msg);
        case LCODE_VERIFY_CARD:
            return verify_card(msg, socket);
        case LCODE_TERMINAL_QUERY:
            return terminal_query(msg, socket);
        case LCODE_TRANSACTION:
            return order_line(msg, socket);
        default:
            return 0;
    }
}

// The item file holds ready-made replies; the file server builds it. While it is missing the
// request waits in the queue, and the file server is asked once to build it.
int CVORKDoc::item_file_block(CTermMsg& msg, CTerminalSocket* socket) {
    auto file = fs_.open(platform::resolve_path(kItemFile), platform::OpenMode::kRead);
    if (file) {
        // Cleared once the file opens, so that if it goes missing again later a new build request
        // is sent.
        item_file_requested_ = false;
        const std::uint16_t w1 = type1_word(msg, 1);
        std::uint64_t offset = 0;
        std::size_t count = kItemBlockSize;
        if (w1 == kSecondHeaderBlock) {
            offset = kItemBlockSize;
            count = kSecondHeaderSize;
        } else if (w1 != kFirstHeaderBlock) {
            // Item n lies in block (n - 1) / 4, truncated toward zero: 0 reads the first block.
            const int block = (static_cast<int>(w1) - 1) / kItemsPerBlock;
            // Item 6 gives (6 - 1) / 4 = block 1, at 445 + 650 = 1095; items 1 to 4 share block 0
            // at 650. The cast to int matters for item 0: -1 / 4 is 0 in signed arithmetic.
            offset = static_cast<std::uint64_t>(block) * kItemBlockSize + kFirstItemBlock;
        }
        std::uint8_t buf[kItemBlockSize];
        // A short read, such as a block past the end of the file, sends nothing to the terminal
        // and lets the request go on.
        if (file->read_at(offset, buf, count) != static_cast<long>(count)) return 0;
        CTermMsg out;
        out.m_addr = msg.m_addr;
        out.set_body({buf, count});
        reply(socket, out);
        return 1;
    }
    if (!item_file_requested_) {
        item_file_requested_ = true;
        queue(nullptr, make_item_file_build_request());
    }
    // The same request comes round again after the retry time and finds the file or is queued once
    // more. The flag above keeps these rounds from asking for another build.
    queue(socket, msg, now() + kItemFileRetryMs);
    return 1;
}

int CVORKDoc::start_order(CTermMsg& msg, CTerminalSocket* socket) {
    trace("Type 1 Fun 4 - Rcv Order Header Record");
    // The low byte of the address picks the terminal's bit; order_line must use the same mask to
    // find it.
    const std::size_t who = msg.m_addr & 0xFF;
    const std::uint8_t* header = msg.m_mesg + type1::kPayload;
    // A header whose count digits are "000" has no lines to spool, and addActiveTrans is not even
    // called for it. A header that could not be added takes the same way out, to the file server.
    if (std::memcmp(header + spool::kCountOffset, "000", spool::kCountDigits) != 0 && spools_.addActiveTrans(msg)) {
        // Clears what an earlier forwarded order of this terminal may have left; otherwise
        // order_line would pass the new order's lines on instead of spooling them.
        header_forwarded_.reset(who);
        empty_reply(socket, msg.m_addr);
        return 1;
    }
    // The file server takes the order itself (with its lines, see order_line).
    trace("Type 1 Fun 4 - No Transactions");
    header_forwarded_.set(who);
    return 0;
}

int CVORKDoc::command(CTermMsg& msg, CTerminalSocket* socket) {
    // Without its number word a command names nothing to run here; the file server refuses it.
    if (msg.m_length < type1::kPayload + 2) return 0;
    // The words and the address are taken out first, because to_command_answer turns msg itself
    // into the reply.
    const std::uint16_t w1 = type1_word(msg, 1);
    const std::uint16_t w2 = type1_word(msg, 2);
    const std::string addr = std::to_string(msg.m_addr);
    if (w1 == kCommandReport51) {
        run_pos_program("rpt51.exe", {addr});
        to_command_answer(msg, true);
        reply(socket, msg);
        return 1;
    }
    if (w1 == kCommandBatch && w2 >= kFirstBatchJob) {
        to_command_answer(msg, true);
        char name[32];
        // The number carries two values: 305 runs bat05.bat with the argument 3, and 101, the
        // lowest accepted, runs bat01.bat with 1. A lower number falls through and is not handled
        // here.
        std::snprintf(name, sizeof name, "bat%02d.bat", w2 % 100);
        if (pos_folder_program(name).empty()) {
            // Marks the answer when the batch file is not found. It has to follow
            // to_command_answer, which writes the answer into this same buffer.
            msg.m_mesg[5] = '1';
        } else {
            run_pos_program(name, {addr, std::to_string(w2 / 100)});
        }
        reply(socket, msg);
        return 1;
    }
    if (w1 == kCommandShutdown) {
        if (!may_control(socket, "Command 100 (shut-down)")) {
            // Refused as a request that cannot be served: two NUL bytes, and the site stays up.
            SendMsg(socket, make_no_file_server_answer(msg.m_addr));
            // Counts as handled, so the refused command is not passed on to the file server.
            return 1;
        }
        request_shutdown();
        to_command_answer(msg, false);
        reply(socket, msg);
        return 1;
    }
    return 0;
}

// Answers "X" just while the order is still arriving here, that is with lines outstanding, a
// working spool and a matching order id. In the other cases the file server is the one to know the
// state, so the request goes on with 0.
int CVORKDoc::order_status(CTermMsg& msg, CTerminalSocket* socket) {
    tracef("%sFunction 14", kSvMesg1);
    CTransList* t = spools_.findActiveTrans(msg);
    if (!t) {
        tracef("%sNo Active Transaction, send to TKV_FS", kSvMesg1);
        return 0;
    }
    if (t->remaining() <= 0) {
        tracef("%sFile already sent to TKV_FS", kSvMesg1);
        return 0;
    }
    if (!t->set_open()) {
        // A line of this order could not be spooled: it is not arriving any more.
        tracef("%sSpool failed, send to TKV_FS", kSvMesg1);
        return 0;
    }
    // The list is searched by the message, not by order id, so a terminal may be asking about a
    // different order from the one being spooled.
    if (std::memcmp(msg.m_mesg + type1::kPayload, t->order_id().data(), spool::kOrderIdSize) != 0) {
        tracef("%sNot this Order, send to TKV_FS", kSvMesg1);
        return 0;
    }
    CTermMsg out;
    make_type1_reply(out, msg.m_addr, type1_reply::kAnswered, std::string_view("X"));
    reply(socket, out);
    tracef("%sReceived 14 Status Req while tran count is %d", kSvMesg1, t->remaining());
    return 1;
}

int CVORKDoc::status_display(CTermMsg& msg, CTerminalSocket* socket) {
    DisplayRecord rec;
    // A record that cannot be read is not shown, but the terminal still gets its empty answer.
    if (display_record_from_frame(msg, rec)) show(rec);
    empty_reply(socket, msg.m_addr);
    return 1;
}

// Returns 0 whatever happens to the file, so the file server sees the request as well. Address 7
// names Ord07.Dat; the width is a minimum, so 123 names Ord123.Dat.
int CVORKDoc::remove_order_file(CTermMsg& msg) {
    char name[48];
    std::snprintf(name, sizeof name, "C:\\TDrive\\Ord%02d.Dat", msg.m_addr);
    std::filesystem::path p = platform::resolve_path(name);
    if (!fs_.exists(p)) {
        tracef("%s%s Does not exist", kSvMesg1, name);
    } else if (fs_.remove(p)) {
        tracef("%sRemoved %s", kSvMesg1, name);
    } else {
        tracef("%sError %d Removing %s", kSvMesg1, errno, name);
    }
    return 0;
}

// The answer is three bytes: the accepted flag and a two-character card type. "ER" with 0 stands
// when the service is off, the number has no end or its type is unknown. A known type that is not
// accepted sends its own code with 0.
int CVORKDoc::verify_card(CTermMsg& msg, CTerminalSocket* socket) {
    std::string code = "ER";
    std::uint8_t accepted = 0;
    if (credit_.service) {
        char* number = reinterpret_cast<char*>(msg.m_mesg + type1::kPayload);
        std::size_t end = 0;
        while (end < kPayloadBytes && number[end] != '\0' && number[end] != ' ') ++end;
        // Without a NUL or blank inside the payload there is no room for a terminator, so the
        // number is not looked up.
        if (end == kPayloadBytes) {
            tracef("%sCredit Card Number Not Null Terminated", kSvMesg1);
        } else {
            // Cuts the number at its first blank, in the message itself, because GetCardType is
            // given a plain C string.
            number[end] = '\0';
            std::string type;
            if (card_types_.GetCardType(number, type)) {
                code = type;
                if (is_card_accepted(credit_, type)) accepted = 1;
            }
        }
    }
    std::uint8_t data[3] = {accepted, 0, 0};
    // A type shorter than two characters leaves the zero bytes in place, and a longer one is cut.
    std::memcpy(data + 1, code.data(), std::min<std::size_t>(code.size(), 2));
    CTermMsg out;
    make_type1_reply(out, msg.m_addr, type1_reply::kAnswered, std::span<const std::uint8_t>(data, 3));
    reply(socket, out);
    return 1;
}

int CVORKDoc::terminal_query(CTermMsg& msg, CTerminalSocket* socket) {
    std::uint8_t data[2 + kQueryNameSize] = {};
    std::uint16_t answer = 0;
    // Another connection found here takes precedence over the configuration check; with neither
    // finding, the answer stays 0.
    const CTerminalSocket* other = socket ? FindOtherSocket(socket) : nullptr;
    if (other) {
        answer = kQueryInUse;
        const std::string& name = other->peer_name();
        // At most 16 characters go into the zeroed 17-byte field, so the name in the reply always
        // ends in a NUL.
        std::memcpy(data + 2, name.data(), std::min(name.size(), kQueryNameShown));
    } else if (msg.m_addr >= kFirstTerminalAddr && msg.m_addr <= kLastTerminalAddr &&
               !terminal_configured(msg.m_addr)) {
        answer = kQueryNotConfigured;
    }
    put_u16(data, answer);
    CTermMsg out;
    make_type1_reply(out, msg.m_addr, type1_reply::kAnswered, std::span<const std::uint8_t>(data, sizeof data));
    reply(socket, out);
    return 1;
}

// One line of an order. A line that was not spooled is never acknowledged: the terminal's own
// time-out then sends the order again.
int CVORKDoc::order_line(CTermMsg& msg, CTerminalSocket* socket) {
    trace("Type 1 Fun 256 - Transaction");
    // Must come before the list is searched: the lines have to follow their header, and an order
    // that was forwarded is not to be looked for among the spools here.
    if (header_forwarded_.test(msg.m_addr & 0xFF)) {
        // The header went to the file server, which takes the lines that follow it.
        tracef("Type 1 Fun 256 - Order Header went to TKV_FS |%s|", payload_text(msg).c_str());
        return 0;
    }
    CTransList* t = spools_.findActiveTrans(msg);
    if (!t) {
        tracef("Type 1 Fun 256 - Transaction not found in list |%s|", payload_text(msg).c_str());
        empty_reply(socket, msg.m_addr);
        return 1;
    }
    if (t->remaining() <= 0) {
        tracef("Type 1 Fun 256 - Unexpected Transaction |%s|", payload_text(msg).c_str());
        empty_reply(socket, msg.m_addr);
        return 1;
    }
    // AddTransaction both spools the line and tells whether the order is now complete, which
    // decides who answers the terminal.
    switch (t->AddTransaction(msg)) {
        case CTransList::AddResult::kAdded:
            tracef("Type 1 Fun 256 - Transaction Added Not Last |%s|", payload_text(msg).c_str());
            empty_reply(socket, msg.m_addr);
            return 1;
        case CTransList::AddResult::kLast:
            tracef("Type 1 Fun 256 - Last Transaction Added |%s|", payload_text(msg).c_str());
            trace("Converting last Transaction message to a Type 1 Function 16 Message for TKV_FS");
            // HandOver rewrites msg into the request for the file server, and returning 0 sends it
            // on in place of the last line. No empty answer goes out here, unlike for the earlier
            // lines.
            t->HandOver(msg);
            return 0;
        case CTransList::AddResult::kError:
            break;
    }
    tracef("Type 1 Fun 256 - Transaction not spooled, no answer |%s|", payload_text(msg).c_str());
    // Returning 1 without a reply also keeps the unspooled line from reaching the file server.
    return 1;
}

}  // namespace pos::ts
