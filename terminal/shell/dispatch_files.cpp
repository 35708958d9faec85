// Files, folders and programs: the file operations and program starts of the window side.
#include "terminal/shell/request_dispatcher.h"

namespace pos::shell {

namespace {

// Upper bound passed to buffer_prefix when fetch_server_pos_file takes the file name from the
// request's text.
constexpr std::size_t kServerFileNameChars = 8;

// An operation that takes nothing from the request and answers 0.
template <void (FileProgramService::*Operation)()>
DispatchOutcome file_operation(DispatchContext& c, PostedRequest&) {
    (c.window.*Operation)();
    return {};
}

DispatchOutcome run_upc_seek(DispatchContext& c, PostedRequest& r) {
    // The request's text buffer itself is handed over here, not the result of buffer_text as in
    // record_server_open_order.
    c.window.run_upc_seek(r.text);
    return {};
}

// Requests 406 and 407 act only once request 408 has enabled the order-queue task.
DispatchOutcome run_order_queue_task(DispatchContext& c, PostedRequest&) {
    // While the flag is off the request is dropped quietly: the outcome is the same as after a run
    // and r.result is left alone, so the handler gives no sign that the task was skipped.
    if (c.state.order_queue_enabled) c.window.run_order_queue_task();
    return {};
}

DispatchOutcome transfer_order_queue(DispatchContext& c, PostedRequest&) {
    // Same gate as run_order_queue_task, so one enabling request opens both.
    if (c.state.order_queue_enabled) c.window.transfer_order_queue();
    return {};
}

DispatchOutcome enable_order_queue_task(DispatchContext& c, PostedRequest&) {
    // Two separate flags are set: this one is in the key view's state, while order_queue_enabled
    // is the one the two handlers above test. None of these handlers turns either off again, and
    // repeating the request changes nothing.
    c.key_view.order_queue_timer = true;
    c.state.order_queue_enabled = true;
    return {};
}

DispatchOutcome load_prompt_file(DispatchContext& c, PostedRequest& r) {
    c.window.load_prompt_file(r.count);
    return {};
}

DispatchOutcome get_plu_file_crc(DispatchContext& c, PostedRequest& r) {
    r.result = c.window.query_plu_file_crc();
    return {};
}

DispatchOutcome write_order_file(DispatchContext& c, PostedRequest& r) {
    c.window.write_order_file(r.count);
    return {};
}

DispatchOutcome record_server_open_order(DispatchContext& c, PostedRequest& r) {
    c.window.record_server_open_order(r.count, buffer_text(r.text));
    return {};
}

DispatchOutcome fetch_server_pos_file(DispatchContext& c, PostedRequest& r) {
    // The cast keeps the low 16 bits, so a negative answer reaches the requester as a large
    // number: -1 becomes 65535.
    r.result = static_cast<std::uint16_t>(c.window.fetch_server_pos_file(buffer_prefix(r.text, kServerFileNameChars)));
    return {};
}

DispatchOutcome run_order_queue_list(DispatchContext& c, PostedRequest& r) {
    // Narrowed in the same way as in fetch_server_pos_file.
    r.result = static_cast<std::uint16_t>(c.window.run_order_queue_list());
    return {};
}

}  // namespace

// Stores each handler under its request code; assigning a code twice would leave only the later
// handler in place.
void add_file_handlers(HandlerTable& t) {
    // The member function is a template argument, so every instantiation is a function of its own
    // with the same signature as the handwritten handlers. An operation that needs the request's
    // text or count, or returns an answer, needs a handler of its own instead.
    t[REQ_REGISTER_CALENDAR_CONTROL] = file_operation<&FileProgramService::register_calendar_control>;
    t[REQ_START_REPORT_VIEWER] = file_operation<&FileProgramService::start_report_viewer>;
    t[REQ_PREPARE_FOLDERS] = file_operation<&FileProgramService::prepare_folders>;
    t[REQ_ARCHIVE_ORDER_QUEUES] = file_operation<&FileProgramService::archive_order_queues>;
    t[REQ_SYNC_ZIP_BACKUPS] = file_operation<&FileProgramService::sync_zip_backups>;
    t[REQ_RUN_BACKUP_UPLOAD] = file_operation<&FileProgramService::run_backup_upload>;
    t[REQ_RUN_SET_TEMP] = file_operation<&FileProgramService::run_set_temp>;
    t[REQ_RUN_UPC_SEEK] = run_upc_seek;
    t[REQ_RUN_ORDER_QUEUE_TASK] = run_order_queue_task;
    t[REQ_TRANSFER_ORDER_QUEUE] = transfer_order_queue;
    t[REQ_ENABLE_ORDER_QUEUE_TASK] = enable_order_queue_task;
    t[REQ_SYNC_SERVER_FILES] = file_operation<&FileProgramService::sync_server_files>;
    t[REQ_LOAD_PROMPT_FILE] = load_prompt_file;
    t[REQ_GET_PLU_FILE_CRC] = get_plu_file_crc;
    t[REQ_REFRESH_SKU_FILES] = file_operation<&FileProgramService::refresh_sku_files>;
    t[REQ_TRIM_LOCAL_QUEUES] = file_operation<&FileProgramService::trim_local_queues>;
    t[REQ_WRITE_ORDER_FILE] = write_order_file;
    t[REQ_RECORD_SERVER_OPEN_ORDER] = record_server_open_order;
    t[REQ_FETCH_SERVER_POS_FILE] = fetch_server_pos_file;
    t[REQ_RUN_ORDER_QUEUE_LIST] = run_order_queue_list;
}

}  // namespace pos::shell
