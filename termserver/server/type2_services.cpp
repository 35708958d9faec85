// The Type 2 file and command requests that the terminal server answers from its own disk, and
// the file server's logon. Every file name a frame carries goes through resolve_frame_file; a
// name it refuses, or a record number 0, gets the function's failure answer.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "common/records/closing_reports.h"
#include "common/records/held_files.h"
#include "common/frames/little_endian.h"
#include "common/frames/message_bodies.h"
#include "termserver/server/frame_files.h"
#include "termserver/server/ts_document.h"

namespace pos::ts {

using namespace pos::frames;

namespace {

constexpr std::size_t kNameMax = 80;
constexpr std::size_t kQueueNameMax = 20;
constexpr std::size_t kProgramBlock = 128;
constexpr std::size_t kProgramRead = 1024;
constexpr std::uint8_t kEndOfFile = 0x1A;
constexpr std::size_t kFileBlock = 512;
constexpr std::size_t kRecord = 128;
constexpr std::uint16_t kAnswerHeaderOnly = 8;
constexpr std::uint16_t kOrderAnswerLength = 520;
constexpr std::uint16_t kQueueRecordAnswer = 136;
constexpr std::size_t kQueueRecordData = 28;  // function 24: the record follows a 20-character name
constexpr std::size_t kQueueNumber = 17;      // decimal record number, 4 characters
constexpr std::uint8_t kLogonAnswerMsgLength = 58;
constexpr std::uint16_t kLogonAnswerLength = 62;
constexpr std::uint8_t kSubfunProgramBlock = 10;
constexpr std::uint8_t kSubfunShutdown = 6;

std::uint8_t* message(CTermMsg& msg) {
    return msg.m_mesg + type2::kMessage;
}

// The message up to its first blank or NUL, at most 80 characters; the byte that ends it becomes
// NUL in place. A name never runs on past its message (msg_length, when given) into the data that
// follows it.
std::string message_name(CTermMsg& msg) {
    char* m = reinterpret_cast<char*>(message(msg));
    const std::size_t msg_length = msg.m_mesg[type2::kMsgLength];
    const std::size_t limit = msg_length > 0 ? std::min(msg_length, kNameMax) : kNameMax;
    std::size_t n = 0;
    while (n < limit && m[n] != '\0' && m[n] != ' ') ++n;
    m[n] = '\0';
    return std::string(m, n);
}

// The message as text, cut to at most 20 characters (time-queue files).
std::string queue_file_name(const CTermMsg& msg) {
    const char* m = reinterpret_cast<const char*>(msg.m_mesg + type2::kMessage);
    return std::string(m, strnlen(m, kQueueNameMax));
}

std::uint64_t block_offset(std::uint16_t rec_no, std::size_t size) {
    return static_cast<std::uint64_t>(rec_no - 1) * size;
}

// 8.3 form with blanks ("QUELTAR COM") to "QUELTAR.COM".
std::string dotted_name(const std::uint8_t* name83) {
    std::string s;
    for (int i = 0; i < 8 && name83[i] != ' ' && name83[i] != '.'; ++i) s += static_cast<char>(name83[i]);
    s += '.';
    for (int i = 8; i < 11 && name83[i] != ' '; ++i) s += static_cast<char>(name83[i]);
    return s;
}

int queue_record_number(const std::uint8_t* record) {
    int i = 0, n = 0;
    while (i < 4 && record[kQueueNumber + i] == ' ') ++i;
    for (; i < 4 && record[kQueueNumber + i] >= '0' && record[kQueueNumber + i] <= '9'; ++i) {
        n = n * 10 + (record[kQueueNumber + i] - '0');
    }
    return n;
}

std::string fmt(const char* f, auto... args) {
    char buf[256];
    std::snprintf(buf, sizeof buf, f, args...);
    return buf;
}

}  // namespace

int CVORKDoc::SvMesg2(CTermMsg& msg, CTerminalSocket* socket, std::int64_t queued_ms) {
    if (is_type1(msg)) return 1;
    if (msg.m_mesg[type2::kFun] == 0 && msg.m_mesg[type2::kSubfun] == transaction::kLength) return 1;
    switch (msg.m_mesg[type2::kFun]) {
        case FUN_READ_PROGRAM:
            return read_program(msg, socket);
        case FUN_ECHO:
            return echo(msg, socket);
        case FUN_SEND_FILE:
            return send_file(msg, socket, queued_ms);
        case FUN_RECEIVE_FILE:
            return receive_file(msg, socket);
        case FUN_DELETE_FILE:
            return delete_file(msg, socket);
        case FUN_COMMAND_REQUEST:
            return command_request(msg, socket);
        case FUN_SEND_ORDER:
            return send_order(msg, socket, queued_ms);
        case FUN_SEND_TIME_QUEUE:
            return send_time_queue(msg, socket);
        case FUN_RECEIVE_TIME_QUEUE:
            return receive_time_queue(msg, socket);
        case FUN_LOGON:
            return logon(msg, socket);
        default:
            return 1;
    }
}

bool CVORKDoc::run_pos_program(const std::string& program, const std::vector<std::string>& args) {
    if (pos_folder_program(program).empty()) {
        tracef("Program refused, not in the Pos folder: %s", program.c_str());
        return false;
    }
    platform::ProcessOptions o;
    o.program = std::string(kPosFolder) + "\\" + program;
    o.args = args;
    o.working_dir = std::string(kPosFolder) + "\\";
    std::string error;
    if (runner_.start_detached(o, &error)) return true;
    tracef("Cannot start %s: %s", program.c_str(), error.c_str());
    return false;
}

// A program image block: 1024 bytes from (rec_no - 1) x 128, padded with end-of-file marks.
int CVORKDoc::read_program(CTermMsg& msg, CTerminalSocket* socket) {
    const std::uint8_t subfun = msg.m_mesg[type2::kSubfun];
    msg.m_length = kMaxBody;
    if (subfun != kSubfunProgramBlock) {
        // A refused shut-down request is answered as any other sub-function is, and does nothing.
        const bool shutdown = subfun == kSubfunShutdown && may_control(socket, "Function 10/6 (shut-down)");
        reply(socket, msg);
        if (shutdown) request_shutdown();
        return 0;
    }
    const int source = msg.m_mesg[type2::kSource];
    std::uint8_t* name83 = message(msg) + 1;
    if (std::memcmp(name83, "PROGRAM COM", 11) == 0) {
        std::memcpy(name83, "QUELTAR COM", 11);
        echo_counter_ = 0;
    }
    const std::string name = dotted_name(name83);
    std::memcpy(message(msg), name.c_str(), name.size() + 1);
    swap_dest_source(msg);
    msg.m_mesg[type2::kFlag] = kFlagNotRead;
    const std::uint16_t rec_no = type2_rec_no(msg);
    ShowTerminalLine(source, 0, fmt("[%u] %s, %d", 774u, name.c_str(), rec_no));

    std::filesystem::path path = resolve_frame_file(name);
    if (!path.empty() && shared::is_card_data_file(path)) {
        refusalf("File: %s refused ... Function: 10 from terminal %d, it holds card data", name.c_str(), source);
        path.clear();
    }
    auto file = (rec_no == 0 || path.empty()) ? nullptr : fs_.open(path, platform::OpenMode::kRead);
    if (file) {
        std::memset(message(msg), kEndOfFile, kProgramRead);
        long n = file->read_at(block_offset(rec_no, kProgramBlock), message(msg), kProgramRead);
        msg.m_mesg[type2::kFlag] = n > 0 ? kFlagFullBlock : kFlagNotRead;
    }
    reply(socket, msg);
    return 0;
}

int CVORKDoc::echo(CTermMsg& msg, CTerminalSocket* socket) {
    const int source = msg.m_mesg[type2::kSource];
    swap_dest_source(msg);
    reply(socket, msg);
    ++echo_counter_;
    ShowTerminalLine(source, 0, fmt("Test: %5ld %p", echo_counter_, static_cast<void*>(socket)));
    return 0;
}

// Opens a file that a terminal asks for. A missing file is waited for up to 1 s and one that does
// not open up to 2 s (the frame is put back at the head of its connection's queue meanwhile).
CVORKDoc::FileWait CVORKDoc::open_waited_file(const std::filesystem::path& path, const std::string& name,
                                              const char* function, std::int64_t queued_ms,
                                              std::unique_ptr<platform::RandomFile>* file) {
    const std::int64_t waited = now() - queued_ms;
    if (!fs_.exists(path)) {
        tracef("File: %s does not yet exist ... %s", name.c_str(), function);
        if (waited < kMissingFileWaitMs) {
            trace("Requeing message");
            return FileWait::kRequeue;
        }
        return FileWait::kGiveUp;
    }
    *file = fs_.open(path, platform::OpenMode::kRead);
    if (!*file) {
        tracef("Error: %d Opening File: %12.12s ... %s", errno, name.c_str(), function);
        if (waited < kBusyFileWaitMs) {
            trace("Requeing message");
            return FileWait::kRequeue;
        }
        return FileWait::kGiveUp;
    }
    return FileWait::kOpened;
}

// One 512-byte block of a file on the server. A missing file is waited for up to 1 s, one that
// does not open up to 2 s.
int CVORKDoc::send_file(CTermMsg& msg, CTerminalSocket* socket, std::int64_t queued_ms) {
    const int source = msg.m_mesg[type2::kSource];
    const std::uint16_t rec_no = type2_rec_no(msg);
    const std::string name = message_name(msg);
    ShowTerminalLine(source, 0, fmt("[%u] %-14s, %d", 775u, name.c_str(), rec_no));
    auto fail = [&] {
        swap_dest_source(msg);
        msg.m_mesg[type2::kFlag] = kFlagLastBlock;
        msg.m_mesg[type2::kMsgLength] = 0;
        msg.m_length = kAnswerHeaderOnly;
        reply(socket, msg);
        return 0;
    };
    std::filesystem::path path = resolve_frame_file(name);
    if (path.empty()) {
        refusalf("File: %s refused ... Function: 12 from terminal %d", name.c_str(), source);
        return fail();
    }
    // No terminal reads the files that keep the day's cards for settlement: they are answered as
    // a file that is not there.
    if (shared::is_card_data_file(path)) {
        refusalf("File: %s refused ... Function: 12 from terminal %d, it holds card data", name.c_str(), source);
        return fail();
    }
    if (rec_no == 0) {
        tracef("File: %s refused ... Function: 10 SubRunction 12", name.c_str());
        return fail();
    }
    std::unique_ptr<platform::RandomFile> file;
    switch (open_waited_file(path, name, "Function: 10 SubRunction 12", queued_ms, &file)) {
        case FileWait::kRequeue: return 2;
        case FileWait::kGiveUp: return fail();
        case FileWait::kOpened: break;
    }
    long n = file->read_at(block_offset(rec_no, kFileBlock), message(msg), kFileBlock);
    if (n < 0) return fail();
    swap_dest_source(msg);
    msg.m_mesg[type2::kFlag] = n == static_cast<long>(kFileBlock) ? kFlagFullBlock : kFlagLastBlock;
    msg.m_length = static_cast<std::uint16_t>(kAnswerHeaderOnly + n);
    reply(socket, msg);
    return 0;
}

// One block of a file that a terminal sends. The blocks are gathered under a name of the
// terminal's own and the file takes its name only when the last block is written and synced; a
// block that could not be stored is not answered, so the terminal never takes it for stored.
int CVORKDoc::receive_file(CTermMsg& msg, CTerminalSocket* socket) {
    const int requester = (socket && socket != fs_link_) ? (msg.m_addr & 0xFF) : msg.m_mesg[type2::kSource];
    const int source = msg.m_mesg[type2::kSource];
    swap_dest_source(msg);
    const int msg_length = msg.m_mesg[type2::kMsgLength];
    const int data_length = static_cast<int>(msg.m_length) - msg_length - static_cast<int>(type2::kHeaderSize);
    const std::uint8_t flag = msg.m_mesg[type2::kFlag];
    const std::uint16_t rec_no = type2_rec_no(msg);
    if (!may_control(socket, "Function 13 (store a file)")) return 0;
    if (data_length < 0) {
        tracef("Rcv block without data %d %d", msg.m_length, msg_length);
        return 0;
    }
    if (flag == kFlagFullBlock && data_length != static_cast<int>(kFileBlock)) {
        ShowMessageLine(0, fmt("Rcv block length error %d %d %d", data_length, msg.m_length, msg_length));
        return 0;
    }
    // The data is taken before the name is cut, since a name that fills its message runs on
    // into the data.
    const std::vector<std::uint8_t> data(msg.m_mesg + type2::kHeaderSize + msg_length,
                                         msg.m_mesg + type2::kHeaderSize + msg_length + data_length);
    const std::string name = message_name(msg);
    std::filesystem::path path = resolve_frame_file(name);
    if (path.empty() || rec_no == 0 || shared::is_protected_site_file(path)) {
        refusalf("File: %s refused ... Function: 13 from terminal %d, no answer", name.c_str(), requester);
        return 0;
    }
    const std::filesystem::path temp = receive_temp_path(path, requester);
    if (rec_no == 1) fs_.remove(temp);
    bool stored = false;
    {
        auto file = fs_.open(temp, platform::OpenMode::kCreate);
        stored = file && file->write_at(block_offset(rec_no, kFileBlock), data.data(), data.size()) &&
                 (flag != kFlagLastBlock || file->sync());
    }
    if (stored && flag == kFlagLastBlock) stored = fs_.rename(temp, path);
    if (!stored) {
        tracef("Error: %d Storing File: %s block %d ... Function: 13, no answer", errno, name.c_str(), rec_no);
        fs_.remove(temp);
        return 0;
    }
    ShowTerminalLine(source, 0, fmt("To host: %-14s, %d", name.c_str(), rec_no));
    msg.m_length = kAnswerHeaderOnly;
    reply(socket, msg);
    return 0;
}

int CVORKDoc::delete_file(CTermMsg& msg, CTerminalSocket* socket) {
    const int source = msg.m_mesg[type2::kSource];
    const std::string name = message_name(msg);
    const bool allowed = may_control(socket, "Function 14 (delete a file)");
    std::filesystem::path path = allowed ? resolve_frame_file(name) : "";
    if (allowed && path.empty())
        refusalf("Error: refused Removing File: %s ... Function: 14 from terminal %d", name.c_str(), source);
    // A file the site cannot run without is refused as a name outside the site is: deleting the
    // running ORDER.QUE or data base loses the day at the next start.
    if (!path.empty() && shared::is_protected_site_file(path)) {
        refusalf("Error: refused Removing File: %s ... Function: 14, the site cannot run without it", name.c_str());
        path.clear();
    }
    if (path.empty()) {
        tracef("Error: refused Removing File: %12.12s ... Function: 14", name.c_str());
    } else if (!fs_.remove(path)) {
        tracef("Error: %d Removing File: %12.12s ... Function: 14", errno, name.c_str());
    } else if (shared::put_back_closing_report(fs_, path)) {
        // A terminal deletes a report file once it has shown it: the last closing's report of
        // that name stays the day's record.
        tracef("Closing report put back: %s", name.c_str());
    }
    if (!allowed) {
        // A terminal that may not delete files has still shown a report under the name of the
        // last closing's report: the closing's report goes back in its place all the same.
        const std::filesystem::path report = resolve_frame_file(name);
        if (!report.empty() && shared::put_back_closing_report(fs_, report))
            tracef("Closing report put back: %s", name.c_str());
    }
    ShowTerminalLine(source, 0, fmt("Delete: %-14s", name.c_str()));
    swap_dest_source(msg);
    if (path.empty()) msg.m_mesg[type2::kFlag] = kFlagLastBlock;
    msg.m_length = kAnswerHeaderOnly;
    reply(socket, msg);
    return 0;
}

// "start " and the terminal's text ran through the command interpreter. Here the text names a
// program of the Pos folder and its arguments, started with an argument list; anything else is
// refused with the failure flag. Only the site's control terminals and the programs started here
// may start a program, and never one that the site starts itself with the argument list of its
// own start-up (the servers, the closing program).
int CVORKDoc::command_request(CTermMsg& msg, CTerminalSocket* socket) {
    const int source = msg.m_mesg[type2::kSource];
    swap_dest_source(msg);
    ShowTerminalLine(source, 0, "Command request");
    const std::string text(reinterpret_cast<const char*>(message(msg)), msg.m_mesg[type2::kMsgLength]);
    CommandRequest request;
    bool started = false;
    if (!may_control(socket, "Function 17 (start a program)")) {
        // Logged by may_control.
    } else if (!parse_command_request(text, request)) {
        tracef("Command request refused: %s", text.c_str());
    } else if (started_by_the_site_only(pos_folder_program(request.program))) {
        refusalf("Command request refused from terminal %d: %s is started by the site only",
                 socket ? socket->terminal_address() : 0, request.program.c_str());
    } else if (!run_pos_program(request.program, request.args)) {
        tracef("Command request refused: %s", text.c_str());
    } else {
        started = true;
    }
    if (!started) msg.m_mesg[type2::kFlag] = kFlagLastBlock;
    msg.m_length = kAnswerHeaderOnly;
    reply(socket, msg);
    return 0;
}

// Records of the terminal's order file C:\TDRIVE\ORDnn.DAT, which the file server wrote for it.
int CVORKDoc::send_order(CTermMsg& msg, CTerminalSocket* socket, std::int64_t queued_ms) {
    const int source = msg.m_mesg[type2::kSource];
    // The terminal's own file: its connection's address, whatever the frame's source byte says.
    const int requester = (socket && socket != fs_link_) ? (msg.m_addr & 0xFF) : source;
    const std::uint16_t rec_no = type2_rec_no(msg);
    char order_no[6];
    std::memcpy(order_no, message(msg), sizeof order_no);
    ShowTerminalLine(source, 0, fmt("SendOrd: %6.6s - %04d", std::string(order_no, 6).c_str(), rec_no));
    auto fail = [&] {
        swap_dest_source(msg);
        msg.m_mesg[type2::kMsgLength] = 0;
        msg.m_mesg[type2::kFlag] = kFlagLastBlock;
        msg.m_length = kAnswerHeaderOnly;
        reply(socket, msg);
        return 0;
    };
    const std::string name = fmt("C:\\TDRIVE\\ORD%02d.DAT", requester);
    std::filesystem::path path = resolve_frame_file(name);
    if (path.empty() || rec_no == 0) return fail();
    std::unique_ptr<platform::RandomFile> file;
    switch (open_waited_file(path, name, "Function: 22 SubRunction 0", queued_ms, &file)) {
        case FileWait::kRequeue: return 2;
        case FileWait::kGiveUp: return fail();
        case FileWait::kOpened: break;
    }
    swap_dest_source(msg);
    msg.m_mesg[type2::kMsgLength] = 0;
    msg.m_mesg[type2::kFlag] = kFlagLastBlock;
    long n = file->read_at(block_offset(rec_no, kRecord), message(msg), kFileBlock);
    if (n < 0) {
        msg.m_mesg[type2::kFlag] = kFlagFullBlock;
    } else if (n < static_cast<long>(kRecord)) {
        msg.m_mesg[type2::kFlag] = n == 0 ? kFlagLastBlock : kFlagFullBlock;
    } else if (std::memcmp(message(msg) + 20, order_no, sizeof order_no) == 0) {
        msg.m_mesg[type2::kMsgLength] = static_cast<std::uint8_t>(n / static_cast<long>(kRecord));
        msg.m_mesg[type2::kFlag] = kFlagFound;
    } else {
        msg.m_mesg[type2::kFlag] = kFlagFullBlock;
    }
    msg.m_length = kOrderAnswerLength;
    reply(socket, msg);
    return 0;
}

// Finds a time-queue record by its number (0: the first after record 1) from rec_no on.
int CVORKDoc::send_time_queue(CTermMsg& msg, CTerminalSocket* socket) {
    const int source = msg.m_mesg[type2::kSource];
    swap_dest_source(msg);
    const std::int16_t wanted = get_i16(msg.m_mesg + type2::kSubfun);
    std::uint16_t rec_no = type2_rec_no(msg);
    ShowTerminalLine(source, 0, fmt("SendTQ: %04hd - %04hd", wanted, static_cast<short>(rec_no)));
    const std::string name = queue_file_name(msg);
    std::filesystem::path path = resolve_frame_file(name);
    const bool card_data = !path.empty() && shared::is_card_data_file(path);
    if (card_data) path.clear();
    bool found = false;
    auto file = (path.empty() || rec_no == 0) ? nullptr : fs_.open(path, platform::OpenMode::kRead);
    while (file && rec_no != 0) {
        if (rec_no == 1) {
            rec_no = 2;
            continue;
        }
        std::uint8_t* record = message(msg);
        long n = file->read_at(block_offset(rec_no, kRecord), record, kRecord);
        if (n < static_cast<long>(kRecord) || record[0] == kEndOfFile) break;
        if (wanted == 0 || wanted == queue_record_number(record)) {
            found = true;
            break;
        }
        ++rec_no;
    }
    if (card_data) {
        refusalf("Time queue %s refused ... Function: 23 from terminal %d, it holds card data", name.c_str(), source);
    } else if (path.empty()) {
        refusalf("Time queue %s refused ... Function: 23 from terminal %d", name.c_str(), source);
    } else if (!file) {
        tracef("Time queue %s not opened", name.c_str());
    }
    set_type2_rec_no(msg, rec_no);
    msg.m_mesg[type2::kFlag] = found ? kFlagFound : kFlagLastBlock;
    msg.m_length = found ? kQueueRecordAnswer : kAnswerHeaderOnly;
    reply(socket, msg);
    return 0;
}

int CVORKDoc::receive_time_queue(CTermMsg& msg, CTerminalSocket* socket) {
    const int source = msg.m_mesg[type2::kSource];
    swap_dest_source(msg);
    const std::uint16_t rec_no = type2_rec_no(msg);
    ShowTerminalLine(source, 0, fmt("RcvTQ: %04d", rec_no));
    const std::string name = queue_file_name(msg);
    std::filesystem::path path = resolve_frame_file(name);
    if (path.empty()) refusalf("Time queue %s refused ... Function: 24 from terminal %d", name.c_str(), source);
    // A time-queue record goes into a time-queue file, never over a record of the data base, a
    // queue or the site's programs.
    if (!path.empty() && shared::is_protected_site_file(path)) {
        refusalf("Time queue %s refused ... Function: 24, the site cannot run without it", name.c_str());
        path.clear();
    }
    bool stored = false;
    if (!path.empty() && rec_no != 0) {
        auto file = fs_.open(path, platform::OpenMode::kReadWrite);
        stored = file && file->write_at(block_offset(rec_no, kRecord), msg.m_mesg + kQueueRecordData, kRecord);
    }
    if (!stored) {
        tracef("Time queue %s record %d not stored", name.c_str(), rec_no);
        msg.m_mesg[type2::kFlag] = kFlagLastBlock;
    }
    msg.m_length = kAnswerHeaderOnly;
    reply(socket, msg);
    return 0;
}

// The file server's logon: its link, and which terminal addresses the site configures. Only the
// file server started here can log on.
int CVORKDoc::logon(CTermMsg& msg, CTerminalSocket* socket) {
    if (!socket) {
        trace("TKV_FS logon refused from ?");
        return 0;
    }
    if (!claim_file_server_link(socket, "TKV_FS logon")) return 0;
    const std::size_t n = std::min<std::size_t>(msg.m_mesg[type2::kMsgLength], terminal_flags_.size());
    for (std::size_t i = 0; i < terminal_flags_.size(); ++i) {
        terminal_flags_[i] = i < n && message(msg)[i] == '1';
    }
    // From now on only the terminals of the map are served.
    map_known_ = true;
    swap_dest_source(msg);
    msg.m_mesg[type2::kFun] = FUN_LOGON;
    msg.m_mesg[type2::kSubfun] = 0;
    set_type2_rec_no(msg, 0);
    msg.m_mesg[type2::kMsgLength] = kLogonAnswerMsgLength;
    msg.m_length = kLogonAnswerLength;
    SendMsg(fs_link_, msg);
    return 0;
}

}  // namespace pos::ts
