// Files, folders and programs: the file operations and program starts of the window side, and
// the help files.
#include "terminal/shell/document/request_dispatcher.h"
#include "terminal/shell/files/file_operations.h"

namespace pos::shell {

namespace {

constexpr std::size_t kServerFileNameChars = 8;
// The window thread's pause after a help window was opened or closed.
constexpr int kHelpPauseMs = 2000;

// An operation that takes nothing from the request and answers 0.
template <void (FileOperations::*Operation)()>
DispatchOutcome file_operation(DispatchContext& c, PostedRequest&) {
    (c.doc.files().*Operation)();
    return {};
}

// 40 and 41 the main help file, 42 and 43 the terminal's, 44 and 45 the recipes'; the even
// codes open it at its first topic, the odd ones close every help window.
DispatchOutcome help_file(DispatchContext& c, PostedRequest& r) {
    static constexpr const char* kFiles[] = {"Tolvan.chm", "Terminal.chm", "Recipe.chm"};
    const int index = r.code - REQ_HELP_MAIN_SHOW;
    c.window.html_help(kFiles[index / 2], index % 2 == 0 ? HelpCommand::kShowTopic : HelpCommand::kCloseAll);
    return {kHelpPauseMs};
}

DispatchOutcome run_upc_seek(DispatchContext& c, PostedRequest& r) {
    c.doc.files().RunUpcSeek(r.text);
    return {};
}

// Requests 406 and 407 act only once request 408 has enabled the order-queue task.
// The idle count is the engine's latest request 32, which the bridge may have answered on the
// engine's side.
DispatchOutcome run_order_queue_task(DispatchContext& c, PostedRequest& r) {
    c.state.idle_poll_count = r.words.idle_polls;
    if (c.state.order_queue_enabled) c.doc.files().RunOrderQueueTask(c.state);
    return {};
}

DispatchOutcome transfer_order_queue(DispatchContext& c, PostedRequest&) {
    if (c.state.order_queue_enabled) c.doc.files().TransferOrderQueue(c.state);
    return {};
}

DispatchOutcome enable_order_queue_task(DispatchContext& c, PostedRequest&) {
    c.key_view.order_queue_timer = true;
    c.state.order_queue_enabled = true;
    return {};
}

DispatchOutcome load_prompt_file(DispatchContext& c, PostedRequest& r) {
    c.doc.files().LoadPromptFile(r.count, c.key_view.prompts);
    return {};
}

DispatchOutcome get_plu_file_crc(DispatchContext& c, PostedRequest& r) {
    r.result = c.doc.files().QueryPluFileCrc();
    return {};
}

DispatchOutcome write_order_file(DispatchContext& c, PostedRequest& r) {
    c.doc.files().order_log().WriteOrderFile(r.count);
    return {};
}

DispatchOutcome record_server_open_order(DispatchContext& c, PostedRequest& r) {
    c.doc.files().RecordServerOpenOrder(r.count, r.text);
    return {};
}

DispatchOutcome fetch_server_pos_file(DispatchContext& c, PostedRequest& r) {
    r.result = static_cast<std::uint16_t>(
        c.doc.files().FetchServerPosFile(buffer_prefix(r.text, kServerFileNameChars)));
    return {};
}

DispatchOutcome run_order_queue_list(DispatchContext& c, PostedRequest& r) {
    r.result = static_cast<std::uint16_t>(c.doc.files().RunOrderQueueList());
    return {};
}

}  // namespace

void add_file_handlers(HandlerTable& t) {
    for (RequestCode code = REQ_HELP_MAIN_SHOW; code <= REQ_HELP_RECIPE_CLOSE; ++code) t[code] = help_file;
    t[REQ_REGISTER_CALENDAR_CONTROL] = file_operation<&FileOperations::RegisterCalendarControl>;
    t[REQ_START_REPORT_VIEWER] = file_operation<&FileOperations::StartReportViewer>;
    t[REQ_PREPARE_FOLDERS] = file_operation<&FileOperations::PrepareFolders>;
    t[REQ_ARCHIVE_ORDER_QUEUES] = file_operation<&FileOperations::ArchiveOrderQueues>;
    t[REQ_SYNC_ZIP_BACKUPS] = file_operation<&FileOperations::SyncZipBackups>;
    t[REQ_RUN_BACKUP_UPLOAD] = file_operation<&FileOperations::RunBackupUpload>;
    t[REQ_RUN_SET_TEMP] = file_operation<&FileOperations::RunTemporarySettings>;
    t[REQ_RUN_UPC_SEEK] = run_upc_seek;
    t[REQ_RUN_ORDER_QUEUE_TASK] = run_order_queue_task;
    t[REQ_TRANSFER_ORDER_QUEUE] = transfer_order_queue;
    t[REQ_ENABLE_ORDER_QUEUE_TASK] = enable_order_queue_task;
    t[REQ_SYNC_SERVER_FILES] = file_operation<&FileOperations::SyncServerFiles>;
    t[REQ_LOAD_PROMPT_FILE] = load_prompt_file;
    t[REQ_GET_PLU_FILE_CRC] = get_plu_file_crc;
    t[REQ_REFRESH_SKU_FILES] = file_operation<&FileOperations::RefreshSkuFiles>;
    t[REQ_TRIM_LOCAL_QUEUES] = file_operation<&FileOperations::TrimLocalQueues>;
    t[REQ_WRITE_ORDER_FILE] = write_order_file;
    t[REQ_RECORD_SERVER_OPEN_ORDER] = record_server_open_order;
    t[REQ_FETCH_SERVER_POS_FILE] = fetch_server_pos_file;
    t[REQ_RUN_ORDER_QUEUE_LIST] = run_order_queue_list;
}

}  // namespace pos::shell
