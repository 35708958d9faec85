/*
 * Carries out file and program requests by choosing paths, checking preconditions and handing the
 * work to the free functions of pos::shell. Several operations depend on whether this computer is
 * the server: there they use local C: paths or do nothing, elsewhere they go over the network.
 * Requests to the server use the document's main link, which may be null and is fetched again on
 * each call. Failures show up as trace lines, messages or return values.
 */
#include "terminal/shell/files/file_operations.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/byte_order.h"
#include "terminal/shell/files/inventory_changes.h"
#include "terminal/shell/files/local_copies.h"
#include "terminal/shell/files/local_queues.h"
#include "terminal/shell/files/plain_file_name.h"
#include "terminal/shell/files/program_runner.h"
#include "terminal/shell/files/prompt_file.h"
#include "terminal/shell/files/server_services.h"
#include "terminal/shell/files/table_lines.h"
#include "common/hostlink/host_name.h"
#include "common/frames/message_bodies.h"

namespace pos::shell {

namespace {

namespace fs = std::filesystem;

// C:\BDrive must stand before C:\BDrive\ZBack: create_directory makes one level, so the parent has
// to exist when the subfolder's turn comes.
constexpr const char* kLocalFolders[] = {"C:\\BDrive", "C:\\POSHelp", "C:\\POS BitMaps", "C:\\BDrive\\ZBack",
                                         "C:\\report"};
constexpr char kRunDir[] = "C:\\RunDir";
constexpr char kDriveF[] = "F:\\";
constexpr char kReportOrderQueue[] = "C:\\Report\\orderw.que";
constexpr char kQueueListFile[] = "c:\\report\\que.lst";
constexpr char kPluFileName[] = "C:\\TDRIVE\\PLUFile.dat";
constexpr int kPluCrcReplyLimit = 48;
constexpr int kTerminalQueryReplyLimit = 64;
constexpr std::uint8_t kTerminalInUse = 1;
constexpr std::uint8_t kNoTerminalRecord = 3;
constexpr int kServerCopyWaitMs = 2000;
constexpr std::size_t kUpcAnswerBytes = 12;

// An empty path from resolved() counts as no directory. The error_code form keeps a file system
// error from being thrown; it reads as false too.
bool directory_exists(std::string_view windows_path) {
    const fs::path p = resolved(windows_path);
    std::error_code ec;
    return !p.empty() && fs::is_directory(p, ec);
}

// Also false when the directory is already there, since nothing is created then; ensure_directory
// therefore tests for existence first.
bool create_directory(std::string_view windows_path) {
    const fs::path p = resolved(windows_path);
    std::error_code ec;
    return !p.empty() && fs::create_directory(p, ec);
}

bool ensure_directory(std::string_view windows_path) {
    return directory_exists(windows_path) || create_directory(windows_path);
}

}  // namespace

// Members are initialised in the order the header declares them: the own clock and program starter
// must precede env_, which keeps references to them, and env_ must precede the transfer and the
// order log. Parts given by the caller replace the own ones and must outlive this object.
FileOperations::FileOperations(FileOpsDocument& doc, WindowSide& window, RecordTable& tables,
                               frames::TraceSink& trace, const FileOpsParts& parts)
    : own_clock_(parts.clock ? nullptr : std::make_unique<SystemFileOpsClock>()),
      own_programs_(parts.programs ? nullptr : std::make_unique<SystemProgramStarter>()),
      env_{parts.fs ? *parts.fs : platform::default_fs(), parts.clock ? *parts.clock : *own_clock_,
           parts.programs ? *parts.programs : *own_programs_, window, trace},
      doc_(doc),
      tables_(tables),
      transfer_(env_, doc),
      order_log_(env_, tables) {}

bool FileOperations::on_server_pc() const {
    return same_computer_name(doc_.computer_name(), doc_.server_name());
}

SyncSite FileOperations::sync_site() const {
    return SyncSite{doc_.server_name(), on_server_pc()};
}

// Adds no separator between the two, so the share path has to end with its own.
std::string FileOperations::on_share(std::string_view rest) const {
    return doc_.share_path() + std::string(rest);
}

void FileOperations::RegisterCalendarControl() {
    env_.trace_line("[PmBios] calendar control: a widget of the program, nothing to register");
}

void FileOperations::StartReportViewer() {
    env_.programs.end_own_programs();
    RunProgram(env_, ProgramCall{kReportViewer,
                                 {doc_.server_name()},
                                 kReportFolder,
                                 "TKV_View could not be started",
                                 returned_error_text(kReportViewer)});
    env_.programs.end_own_programs();
}

// Stops the transfer before touching the folders. A folder that cannot be made is traced and the
// rest are still tried; the run folder's result is also passed to the transfer, so both hold the
// same flag.
void FileOperations::PrepareFolders() {
    transfer_.StopTransfer();
    for (const char* folder : kLocalFolders) {
        if (!ensure_directory(folder)) env_.trace_line("[PmBios] folder %s not made", folder);
    }
    run_dir_ready_ = ensure_directory(kRunDir);
    transfer_.set_run_dir_ready(run_dir_ready_);
    if (on_server_pc()) return;
    // The site mounts the server's C: share and names it as drive F: (POS_DRIVE_F); there is no
    // drive to connect from here.
    env_.trace_line("[PmBios] drive F: %s the server's share",
                    directory_exists(kDriveF) ? "reaches" : "does not reach");
}

// The pos::shell:: prefix is needed here and in the other methods that share a free function's
// name: inside the class the bare name would find the method itself.
void FileOperations::ArchiveOrderQueues() {
    const std::string folder =
        on_server_pc() ? "C:\\POS\\Order" : "\\\\" + doc_.server_name() + "\\C\\POS\\Order";
    pos::shell::ArchiveOrderQueues(env_, folder);
    pos::shell::TrimLocalQueues(env_.fs);
}

void FileOperations::SyncZipBackups() {
    pos::shell::SyncZipBackups(env_, sync_site());
}

// Unlike the report programs, which get kReportFolder, these are started with an empty folder
// field.
void FileOperations::run_site_program(const char* program, std::vector<std::string> args,
                                      const char* start_failure) {
    RunProgram(env_, ProgramCall{program, std::move(args), "", start_failure, run_failed_text(program)});
}

// Does nothing on the server PC or where the program is not installed, and neither case is
// reported.
void FileOperations::RunBackupUpload() {
    if (on_server_pc() || !env_.programs.installed(kBackupUpload)) return;
    run_site_program(kBackupUpload, {doc_.server_name(), std::to_string(doc_.terminal_number())},
                     kShellStartError);
}

void FileOperations::RunTemporarySettings() {
    if (on_server_pc() || !env_.programs.installed(kTemporarySettings)) return;
    run_site_program(kTemporarySettings, {"1"}, kShellStartError);
}

void FileOperations::RunUpcSeek(BridgeText& buffer) {
    // An answer left by an earlier look-up is no answer to this one: a look-up program that could
    // not be started, or that failed, rings nothing.
    const int exit_code =
        RunProgram(env_, ProgramCall{kUpcSeek, {}, "", kShellStartError, run_failed_text(kUpcSeek)});
    // Both a negative code and exit code 1 leave the buffer as it was; other codes go on to read
    // the answer file.
    if (exit_code < 0 || exit_code == 1) return;
    const fs::path answer = resolved(kUpcSeekAnswer);
    std::ifstream in(answer, std::ios::binary);
    std::string line;
    if (answer.empty() || !in || !std::getline(in, line)) return;
    // Just the first line counts, cut to 12 bytes: a line of 15 gives its first 12, a line of 8
    // gives all 8.
    buffer.put(line.data(), std::min(line.size(), kUpcAnswerBytes));
}

int FileOperations::RunOrderQueueTask(BridgeState& state) {
    return transfer_.RunOrderQueueTask(state.order_queue_enabled, state.idle_poll_count);
}

// The backup refresh runs whatever the transfer returned, and the caller gets the transfer's
// result, not the refresh's.
int FileOperations::TransferOrderQueue(BridgeState& state) {
    const int result = transfer_.TransferOrderQueue(state.order_queue_enabled);
    transfer_.RefreshBackupDataBase();
    return result;
}

void FileOperations::SyncServerFiles() {
    const SyncSite site = sync_site();
    pos::shell::SyncServerFiles(env_, site);
    SyncHelpTexts(env_, site);
    SyncKeyBitmaps(env_, site);
}

// 1 means the request was made over an existing link, not that the server granted it; 0 means
// there was no link.
int FileOperations::ReleaseConcurrency() {
    CTSock* link = doc_.main_link();
    if (!link) return 0;
    RequestServerService(*link, kReleaseOwnConcurrency);
    return 1;
}

int FileOperations::LoadPromptFile(int digit, CPromptDefaults& prompts) {
    return pos::shell::LoadPromptFile(prompt_file_path(digit), prompts);
}

// The CRC comes back in the record number field of the header, not in the reply body. The header
// starts zeroed, so a request that leaves it untouched gives 0, the same value as no link. The
// length sent is 22: 21 characters of the name and its zero.
std::uint16_t FileOperations::QueryPluFileCrc() {
    CTSock* link = doc_.main_link();
    if (!link) return 0;
    // The name with its terminating zero: the server reads up to it.
    std::uint8_t header[frames::type2::kHeaderSize] = {};
    std::uint8_t reply[kPluCrcReplyLimit];
    Type2Request(*link, doc_.terminal_number(), kFunctionFileCrc, 0, kPluFileName, sizeof kPluFileName,
                 header, reply, kPluCrcReplyLimit);
    return platform::get_u16(header + frames::type2::kRecNo);
}

// Returns the first reply byte as it came, with a message for values 1 and 3. No link and no
// answer both give 0.
int FileOperations::CheckTerminalRecord() {
    CTSock* link = doc_.main_link();
    if (!link) return 0;
    std::uint8_t result[frames::type1_reply::kHeaderSize] = {};
    std::uint8_t reply[kTerminalQueryReplyLimit] = {};
    if (link->FSRequest1(kFunctionTerminalQuery, 0, nullptr, result, reply, kTerminalQueryReplyLimit) < 1) {
        env_.trace_line("[PmBios::CheckTerminalRecord] no answer from the server");
        return 0;
    }
    if (reply[0] == kTerminalInUse) env_.message("This terminal ADDRESS in USE");
    if (reply[0] == kNoTerminalRecord) env_.message("This terminal-No Terminal record");
    return reply[0];
}

// Runs in strict order: both SKU-R files must be on the share, the server is asked to copy them to
// SKU-B, and SKU-B must settle before it is fetched. Any step that fails ends the method with the
// local copy not yet touched.
void FileOperations::RefreshSkuFiles() {
    if (!file_exists(on_share("pos\\SKU-R")) || !file_exists(on_share("pos\\SKU-R.XXX"))) return;
    CTSock* link = doc_.main_link();
    if (!link || RequestServerService(*link, kCopySkuRToSkuB) == 0) return;
    if (!WaitStableFile(env_, on_share("pos\\SKU-B"))) {
        env_.trace_line("[PmBios::RefreshSkuFiles] SKU-B did not come from the server: the local copy stays");
        return;
    }
    // Data and index go in one call because they belong together; an index from another copy would
    // not match the data.
    if (!copy_pair_safely(env_.fs, on_share("pos\\SKU-B"), on_share("pos\\SKU-B.XXX"), kReportSkuData,
                          kReportSkuIndex)) {
        env_.trace_line("[PmBios::RefreshSkuFiles] SKU-B not copied: the local copy stays");
    }
}

// This is a plain string comparison, unlike on_server_pc(): "SRV1" and "srv1" count as different
// here and lead to the network path.
int FileOperations::LoadFuelTransactions() {
    // The server's own journal when this is the server PC (its name exactly as given).
    const bool here = doc_.computer_name() == doc_.server_name();
    const std::string source =
        here ? "C:\\POS\\OrderQ.Seq" : "\\\\" + doc_.server_name() + "\\C\\POS\\OrderQ.Seq";
    return pos::shell::LoadFuelTransactions(env_, tables_, source);
}

void FileOperations::TrimLocalQueues() {
    pos::shell::TrimLocalQueues(env_.fs);
}

// Copies exactly the size of OpenOrderText, so the buffer must hold at least that many bytes.
void FileOperations::RecordServerOpenOrder(int server, const BridgeText& buffer) {
    OpenOrderText text{};
    std::copy_n(buffer.bytes().begin(), text.size(), text.begin());
    const std::string path = open_order_list_path(server, doc_.server_name(), on_server_pc());
    if (!pos::shell::RecordServerOpenOrder(env_.fs, path, text)) {
        env_.trace_line("[PmBios::RecordServerOpenOrder] list of server %d not written", server);
    }
}

// The name is joined to a server path, so it is checked first; a refused name returns 0 without
// reaching the server.
int FileOperations::FetchServerPosFile(std::string_view name) {
    if (!is_plain_file_name(name)) {
        env_.trace_line("[PmBios] request 548: not a file name, nothing fetched");
        return 0;
    }
    const std::string path = "\\\\" + doc_.server_name() + "\\C\\POS\\" + std::string(name);
    return LoadServerFileLines(env_.fs, tables_, path);
}

// The old local copy is deleted first, so a failed attempt does not leave the previous queue in
// its place. The server then gets 2000 ms to write its copy, and success depends on that file
// being there, not on the service's result.
int FileOperations::CopyOrderQueueToReport() {
    CTSock* link = doc_.main_link();
    if (!link) return 0;
    remove_file(env_.fs, kReportOrderQueue);
    RequestServerService(*link, kWriteOrderwQue);
    env_.clock.sleep_ms(kServerCopyWaitMs);
    const std::string queue = on_share(kShareOrderQueueCopy);
    if (!file_exists(queue)) return 0;
    if (copy_file_safely(env_.fs, queue, kReportOrderQueue)) return 1;
    env_.message("Copy Orderw.que->c:orderw Failed");
    return 0;
}

// The old list is removed before the program runs, because the exit code is not looked at: a run
// that writes nothing must not have the earlier list loaded as its own.
int FileOperations::RunOrderQueueList() {
    if (!CopyOrderQueueToReport()) {
        env_.message("orderw.que COPY failed");
        return 0;
    }
    remove_file(env_.fs, kQueueListFile);
    RunProgram(env_, ProgramCall{kQueueList,
                                 {"C:\\report\\ORDERW.QUE", "9", "2", "2", "c:\\report\\QUE.LST"},
                                 kReportFolder,
                                 text::kShellExecuteError,
                                 returned_error_text(kQueueList)});
    return LoadFileLines(tables_, kQueueListFile, kQueueListLines);
}

// Goes on even when the refresh fetched nothing; the maintenance program then works on the SKU-B
// files already in the report folder.
void FileOperations::RunInventoryMaintenance() {
    RefreshSkuFiles();
    env_.clock.sleep_ms(kServerCopyWaitMs);
    const int exit_code = RunProgram(env_, ProgramCall{kInventoryMaintenance,
                                                       {"SKU-B"},
                                                       kReportFolder,
                                                       text::kShellExecuteError,
                                                       returned_error_text(kInventoryMaintenance)});
    // A negative code stops here, while zero and positive exit codes still send the changes.
    if (exit_code < 0) return;
    ApplyInventoryChanges(env_, doc_.main_link());
}

bool FileOperations::PrintServerFile(std::string_view name, int printer_index) {
    if (!is_plain_file_name(name)) {
        env_.trace_line("[PmBios::PrintServerFile] not a file name, nothing printed");
        return false;
    }
    const std::string path = on_share("POS\\" + std::string(name));
    const fs::path file = resolved(path);
    std::ifstream in(file, std::ios::binary);
    if (file.empty() || !in) return false;
    // A printer index outside 1 to 8 falls back to the default: 8 is kept, 0 and 9 are replaced.
    const int printer =
        printer_index >= 1 && printer_index <= 8 ? printer_index : BridgeState::kDefaultPrinter;
    std::string line;
    while (std::getline(in, line)) {
        // Gives lines one ending whatever the file used: "AB\r\n" is read as "AB\r", cut to "AB"
        // and printed as "AB\n\r".
        if (!line.empty() && line.back() == '\r') line.pop_back();
        line += "\n\r";
        env_.window.print(printer, std::span(reinterpret_cast<const std::uint8_t*>(line.data()), line.size()),
                          doc_.print_status());
    }
    // Closed before the removal because Windows can refuse to delete a file that is still open.
    // The return value does not tell whether the deletion worked.
    in.close();
    remove_file(env_.fs, path);
    return true;
}

// A failed scan keeps the names already held. Slots count from 1, so the name array needs
// kKeyBitmaps + 1 entries, and an empty name means the slot has no picture to load.
void FileOperations::LoadKeyBitmaps() {
    auto found = scan_key_bitmaps();
    if (!found) return;
    key_bitmaps_ = *found;
    for (int slot = 1; slot <= kKeyBitmaps; ++slot) {
        const std::string& name = key_bitmaps_[static_cast<std::size_t>(slot)];
        if (!name.empty()) env_.window.load_key_bitmap(slot, std::string(kKeyBitmapFolder) + "\\" + name);
    }
}

// Clears the names along with the window's pictures, so key_bitmaps() does not go on listing
// pictures that were released.
void FileOperations::ReleaseKeyBitmaps() {
    for (auto& name : key_bitmaps_) name.clear();
    env_.window.release_key_bitmaps();
}

}  // namespace pos::shell
