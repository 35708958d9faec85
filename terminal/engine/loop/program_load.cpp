/*
 * Brings the engine up: it installs the routines, has the window side create its panels, loads
 * messages, parameters, printer set-up and item tables, signs on to the server, then hands control
 * to the main loop. Control runs from run_engine through create_panels to load_program, which
 * comes back only when that loop ends. Server records are read one at a time and unpacked at once
 * into the engine's loaded parameters, which later steps consult through option_word. A missing
 * required record puts the choice to the operator, and Cancel unwinds the whole start by throwing
 * engine_abort. The parameter load stands apart from the rest so that it can be repeated on a
 * running terminal.
 */
#include "terminal/engine/loop/program_load.h"

#include <cstring>

#include "terminal/engine/core/built_in_messages.h"
#include "terminal/engine/check/check_line_display.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/items/modifier_routines.h"
#include "terminal/engine/load/item_tables.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/screen/panels.h"
#include "terminal/engine/load/parameter_records.h"
#include "terminal/engine/core/print_line.h"
#include "terminal/engine/load/server_documents.h"
#include "terminal/engine/server/server_records.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/loop/housekeeping.h"
#include "terminal/engine/loop/main_loop.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/printing/receipt_print.h"
#include "terminal/shell/core/fixed_field.h"

namespace pos::engine {

namespace {

namespace pr = parameter_record;

constexpr std::uint32_t kPaletteTemplate[kPaletteSize] = {
    0x0080B8DF, 0x00FFFFFF, 0x00010101, 0x00808080, 0x00C0C0C0, 0x0000FFFF, 0x00008080, 0x000000FF, 0x000000C8,
    0x00FF0000, 0x00800000, 0x00FFFF00, 0x00808000, 0x0000FF00, 0x00C3FFFF, 0x00FF00FF, 0x00178EE7,
};
constexpr std::uint16_t kCancel = 2;
constexpr std::int16_t kReportViewerMessage = 56;

// Takes a byte offset within the options record and turns it into an index of two-byte words:
// kOptionWords + 4 reads option_words[2]. The subtraction is unsigned and nothing checks the
// range, so pass only offsets from kOptionWords up to the last word.
std::int16_t option_word(Engine& e, std::size_t offset) {
    return e.state.facility.loaded.option_words[(offset - pr::kOptionWords) / 2];
}

// The same request also carries the caption text in load_facility_parameters; here its argument is
// a number.
void progress(Engine& e, int percent) { request(e, shell::REQ_PROGRESS_TEXT, static_cast<std::uint16_t>(percent)); }

// The result starts at 1, so a read that never sets it counts as failed; only 0 is success.
bool read_record(Engine& e, const char* key, std::uint16_t mode) {
    std::int16_t out = 1;
    read_server_record(e, key, mode, out);
    return out == 0;
}

// A record the terminal cannot run without: the operator decides whether to go on.
bool required_record(Engine& e, const char* key, std::uint16_t mode, int reads, const char* missing) {
    // One success ends the attempts. The three texts passed in are 20 characters each, hence the
    // 21 below.
    for (int i = 0; i < reads; ++i)
        if (read_record(e, key, mode)) return true;
    // The box shows one character less than it is given.
    if (ask_ok_cancel_text(e, missing, 21) == kCancel) throw shell::engine_abort{};
    // Any answer but Cancel goes on without the record: the caller then skips both its unpacking
    // and its progress step.
    return false;
}

void create_panels(Engine& e) {
    request(e, shell::REQ_PRESET_PANEL_CREATE);
    request(e, shell::REQ_PRESET_PANEL_HIDE);
    request(e, shell::REQ_ACTIVE_PANEL_CREATE);
    panels::create_keyboard(e);
    panels::hide_keyboard(e);
    request(e, shell::REQ_EDITS_PANEL_CREATE);
    request(e, shell::REQ_EDITS_PANEL_HIDE);
    request(e, shell::REQ_SKU_PANEL_CREATE);
    e.state.panels.sku_hide_result = request(e, shell::REQ_SKU_PANEL_HIDE);
    request(e, shell::REQ_SALE_PANEL_CREATE);
    request(e, shell::REQ_SALE_PANEL_HIDE);
    request(e, shell::REQ_FOCUS_BUTTON_VIEW);
    panels::create_keypad(e);
    panels::hide_keypad(e);
    request(e, shell::REQ_INVENTORY_PANEL_CREATE);
    request(e, shell::REQ_LOYALTY_PANEL_OPEN);
    request(e, shell::REQ_LOYALTY_PANEL_HIDE);
    request(e, shell::REQ_CARD_STATUS_CREATE);
    request(e, shell::REQ_CARD_STATUS_HIDE);
    request(e, shell::REQ_PREPARE_FOLDERS);
}

// The first three records are required and the last three optional. An optional record that cannot
// be read is passed over silently, leaving what its unpacking would have set as it was.
void load_parameter_records(Engine& e) {
    char key[server_record::kKeySize];
    record_key(key, "001600");
    if (required_record(e, key, 1, 2, "File HeaderR missing")) {
        unpack_parameter_record(e, kFileHeaderRecord);
        progress(e, 15);
    }
    record_key(key, "001601");
    if (required_record(e, key, 5, 2, "Location Rcd missing")) {
        unpack_parameter_record(e, kLocationRecord);
        progress(e, 30);
    }
    LoadedParameters& p = e.state.facility.loaded;
    // Cleared before the read because a reload starts with the previous values: if the operator
    // goes on without the terminal record, its unpacking cannot replace them.
    p.terminal_word_166 = p.terminal_word_170 = p.terminal_word_246 = 0;
    terminal_record_key(e, key);
    if (required_record(e, key, 1, 1, "Terminal Rcd missing")) {
        unpack_parameter_record(e, kTerminalRecord);
        progress(e, 45);
    }
    record_key(key, "001602");
    if (read_record(e, key, 1)) {
        unpack_parameter_record(e, kFacilityOptionsRecord);
        progress(e, 60);
    }
    // The record number is that of the facility options, but terminal_keyed builds the key for
    // this terminal.
    terminal_keyed(e, "001602", key);
    if (read_record(e, key, 1)) {
        unpack_parameter_record(e, kTerminalOptionsRecord);
        progress(e, 75);
    }
    terminal_keyed(e, "001607", key);
    if (read_record(e, key, 1)) {
        unpack_parameter_record(e, kTerminalExtensionRecord);
        progress(e, 80);
    }
}

}  // namespace

// All bits of -1 are set, so the odd-flag test in run_engine succeeds.
void mark_engine_shutdown(Engine& e) { e.state.startup.flag = -1; }

void run_engine(Engine& e) {
    std::copy(std::begin(kPaletteTemplate), std::end(kPaletteTemplate), e.state.startup.palette.begin());
    e.state.keys.first_key = 0;
    if (e.state.startup.flag & 1) {
        e.state.tables.free_all();
        return;
    }
    // These must come before load_program, which does not return while the main loop is running.
    install_panel_routines(e);
    install_housekeeping(e);
    install_check_line_display(e);
    install_modifier_routines(e);
    create_panels(e);
    load_program(e);
}

void load_program(Engine& e) {
    std::memset(e.state.text.blank_field, ' ', sizeof e.state.text.blank_field);
    e.state.startup.item_capacity = kItemCapacity;
    TerminalState& t = e.state.terminal;
    // Only the low eight bits are kept: 300 would become 44. The three-character text made from it
    // is also copied for use in keys.
    t.number = static_cast<std::uint8_t>(request(e, shell::REQ_GET_TERMINAL_NUMBER));
    shell::short_to_field(t.number, t.number_text, 3);
    std::memcpy(t.key_number_text, t.number_text, 3);
    std::memset(e.state.text.work_line, ' ', sizeof e.state.text.work_line);
    std::memcpy(e.state.text.work_line, kProgramBanner, sizeof kProgramBanner - 1);
    display_text_line2(e, e.state.text.work_line);
    load_print_templates(e);
    load_facility_parameters(e);
    load_item_tables(e, kFullLoad);
    request(e, shell::REQ_ENABLE_ORDER_QUEUE_TASK);
    request(e, shell::REQ_REGISTER_CALENDAR_CONTROL);
    e.state.startup.plu_file_crc = request(e, shell::REQ_GET_PLU_FILE_CRC);
    std::int16_t out = 0;
    sign_on_server(e, 2, out);
    // This can be tested only after load_facility_parameters has filled the option words. The
    // layout is opened and hidden at once, and only when neither the order key result nor the
    // review flag is 1.
    if (option_word(e, pr::kOptionTableService) == 1 && e.state.loop.order_key_result != 1 &&
        e.state.order.review_flag != 1) {
        panels::open_table_layout(e);
        panels::hide_table_layout(e);
    }
    request(e, shell::REQ_RELEASE_CONCURRENCY);
    run_main_loop(e);
}

// The order matters: the printer number is an option word, so select_printer must follow the
// parameter records, and the message overrides come after the built-in messages they replace.
void load_facility_parameters(Engine& e) {
    load_messages_1_300(e);
    load_messages_301_493(e);
    load_messages_495_898(e);
    std::memset(e.state.text.work_line, ' ', sizeof e.state.text.work_line);
    std::memcpy(e.state.text.work_line, kParameterTitle, sizeof kParameterTitle - 1);
    request_text(e, shell::REQ_PROGRESS_TEXT, e.state.text.work_line, 39, 0);
    load_parameter_records(e);
    select_printer(e, option_word(e, pr::kOptionPrinterNumber));
    load_message_overrides(e);
    progress(e, 85);
    setup_printer(e);
    progress(e, 90);
    load_pole_lines(e);
    load_parameter_texts(e);
    progress(e, 95);
    load_discount_definitions(e);
    load_trailer(e);
    progress(e, 100);
    // Only 1 to 5 select a file; 0 or any other value requests none. The lower bound also keeps a
    // negative word from turning into a large unsigned number in the cast.
    std::int16_t prompt_file = option_word(e, pr::kOptionPromptFile);
    if (prompt_file >= 1 && prompt_file <= 5)
        request(e, shell::REQ_LOAD_PROMPT_FILE, static_cast<std::uint16_t>(prompt_file));
}

void open_report_viewer_run(Engine& e) {
    if (option_word(e, pr::kOptionReportViewer) != 1) return;
    hide_keypad(e);
    display_message(e, kReportViewerMessage);
    request(e, shell::REQ_SHOW_COPY_PROGRESS, 10);
    request(e, shell::REQ_PREPARE_FOLDERS);
    request(e, shell::REQ_SHOW_COPY_PROGRESS, 50);
    request(e, shell::REQ_SHOW_COPY_PROGRESS, 100);
    // Registers only while the flag is zero; it is set below once the viewer has been requested,
    // so later openings skip this step.
    if (!e.state.startup.report_viewer_registered) request(e, shell::REQ_REGISTER_CALENDAR_CONTROL);
    request(e, shell::REQ_START_REPORT_VIEWER);
    e.state.startup.report_viewer_registered = 1;
    set_keypad_prompt(e, 1, 1);
}

}  // namespace pos::engine
