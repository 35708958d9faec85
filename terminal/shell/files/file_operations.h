// The file and program operations of the bridge and the document, as the engine's requests and
// the key view's timer reach them: local folders, copies of the server's files, the local order
// queue, the order file log, the open-order lists, prompt and list files, key pictures, and the
// site's programs. The document owns one; everything runs on the window thread.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "terminal/shell/bridge/bridge_state.h"
#include "terminal/shell/core/bridge_text.h"
#include "common/records/record_table.h"
#include "terminal/shell/files/file_ops_document.h"
#include "terminal/shell/files/file_ops_env.h"
#include "terminal/shell/files/key_bitmaps.h"
#include "terminal/shell/files/open_order_list.h"
#include "terminal/shell/files/order_file_log.h"
#include "terminal/shell/files/order_queue_transfer.h"
#include "terminal/shell/files/server_file_sync.h"
#include "terminal/shell/settings/prompt_table.h"

namespace pos::shell {

class FileOperations {
  public:
    FileOperations(FileOpsDocument& doc, WindowSide& window, RecordTable& tables, frames::TraceSink& trace,
                   const FileOpsParts& parts);
    FileOperations(const FileOperations&) = delete;
    FileOperations& operator=(const FileOperations&) = delete;

    // Request 57: the calendar is a widget of the program; no control is registered.
    void RegisterCalendarControl();
    void StartReportViewer();                    // 58
    void PrepareFolders();                       // 59
    void ArchiveOrderQueues();                   // 400
    void SyncZipBackups();                       // 401
    void RunBackupUpload();                      // 403
    void RunTemporarySettings();                 // 404
    void RunUpcSeek(BridgeText& buffer);         // 405
    int RunOrderQueueTask(BridgeState& state);   // 406 and the key view's timer
    int TransferOrderQueue(BridgeState& state);  // 407, with the backup refresh after it
    void SyncServerFiles();                      // 409: the data files, help texts and key pictures
    int ReleaseConcurrency();                    // 428
    int LoadPromptFile(int digit, CPromptDefaults& prompts);           // 431
    std::uint16_t QueryPluFileCrc();                                   // 432
    int CheckTerminalRecord();                                         // 435
    void RefreshSkuFiles();                                            // 437
    int LoadFuelTransactions();                                        // 438
    void TrimLocalQueues();                                            // 439
    void RecordServerOpenOrder(int server, const BridgeText& buffer);  // 537
    int FetchServerPosFile(std::string_view name);                     // 548
    int RunOrderQueueList();                                           // 550
    int CopyOrderQueueToReport();
    // The manager's choice 5 (request 416): the maintenance program, then its changes to the server.
    void RunInventoryMaintenance();
    // Prints a file of the server's POS folder and deletes it there (the loyalty dialog).
    bool PrintServerFile(std::string_view name, int printer_index);

    // The document's start-up and close.
    void LoadKeyBitmaps();
    void ReleaseKeyBitmaps();
    const KeyBitmapNames& key_bitmaps() const { return key_bitmaps_; }

    COrderLog& order_log() { return order_log_; }
    OrderQueueTransfer& order_queue() { return transfer_; }
    bool run_dir_ready() const { return run_dir_ready_; }
    bool on_server_pc() const;
    FileOpsEnv& env() { return env_; }

  private:
    SyncSite sync_site() const;
    std::string on_share(std::string_view rest) const;
    void run_site_program(const char* program, std::vector<std::string> args, const char* start_failure);

    std::unique_ptr<FileOpsClock> own_clock_;
    std::unique_ptr<ProgramStarter> own_programs_;
    FileOpsEnv env_;
    FileOpsDocument& doc_;
    RecordTable& tables_;
    OrderQueueTransfer transfer_;
    COrderLog order_log_;
    KeyBitmapNames key_bitmaps_;
    bool run_dir_ready_ = false;
};

}  // namespace pos::shell
