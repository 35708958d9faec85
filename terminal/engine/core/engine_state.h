// The engine's one state: the named blocks that every engine routine shares (what the original
// kept in fixed global areas) and the working tables. Each block holds the fields its routines
// keep; the widths are the engine's fixed field widths.
#pragma once

#include <array>
#include <cstdint>

#include "terminal/engine/core/card_state.h"
#include "terminal/engine/core/facility_parameters.h"
#include "terminal/engine/core/fuel_state.h"
#include "terminal/engine/core/item_state.h"
#include "terminal/engine/core/labor_state.h"
#include "terminal/engine/core/load_state.h"
#include "terminal/engine/core/loyalty_state.h"
#include "terminal/engine/core/main_loop_state.h"
#include "terminal/engine/core/modifier_state.h"
#include "terminal/engine/core/order_state.h"
#include "terminal/engine/core/recall_state.h"
#include "terminal/engine/core/receipt_state.h"
#include "terminal/engine/core/scanned_code_state.h"
#include "terminal/engine/core/scanner_state.h"
#include "terminal/engine/core/server_layouts.h"
#include "terminal/engine/core/server_report_state.h"
#include "terminal/engine/core/tender_state.h"
#include "terminal/engine/core/working_tables.h"
#include "terminal/shell/core/engine_bridge.h"

namespace pos::engine {

inline constexpr std::uint8_t kNoKey = 255;

// Shared text areas.
struct TextAreas {
    char blank_field[60];
    char work_line[40];
    char work_block[350];
    TextAreas();
};

struct TerminalState {
    std::uint8_t number = 0;
    char number_text[3] = {'0', '0', '0'};
    char key_number_text[3] = {'0', '0', '0'};
    // Positive: no beep before message boxes (the file header's word at offset 210).
    std::int16_t sound_off = 0;
    std::int16_t print_switches[2] = {1, 1};
};

struct KeyEntryState {
    std::uint8_t last_key = kNoKey;
    std::int16_t raw_poll_counter = 0;
    std::int16_t empty_read_counter = 0;
    std::int16_t idle_counter = 0;
    std::int16_t first_key = 0;
    std::int16_t raw_entry_mode = 0;
    std::int16_t shifted = 0;
    // Key history ring: every key byte, position 1-80.
    char history[80] = {};
    std::int16_t history_position = 1;
    bool history_started = false;
    // The last card swipe: track 2 (40 characters, a 100-character copy) and track 1.
    char card_text[40] = {};
    char card_text_long[100] = {};
    std::int16_t card_text_count = 0;
    char track1[100] = {};
    std::int16_t track1_length = 0;
    char text_line[100] = {};
    std::int16_t text_line_length = 0;
    // The entered code the key reader hands out one character at a time.
    char entered_code[6] = {' ', ' ', ' ', ' ', ' ', ' '};
    char preset_codes[100][5] = {};
    // Typed entries: the 20-character long field and the 12-character field of the current entry.
    char long_entry[20] = {};
    std::int16_t long_entry_length = 0;
    char current_entry[12] = {};
    std::int16_t current_entry_length = 0;
    char upc_field[12] = {};  // a scanned code, as the scanner reader leaves it
    std::int16_t selected_line = -1;
    std::int16_t field_input_mode = 0;
    // Set for one field that takes a swipe: the swipe ends the field with nothing typed and stays
    // whole in card_text for the caller (take_card_swipe), however wide the field.
    bool field_leaves_swipe = false;
    // Set for one field that a touched table of the table map types into: its '^' starts the
    // entry again, so that the table's three digits are the whole number.
    bool field_takes_table = false;
    std::int16_t last_raw_status = 0;  // what the last raw read took (raw_key_read.h)
    std::int16_t clock_ticks = 0;
    std::int16_t prompt_suppression = 0;  // 1: prompt updates suppressed
    // Where the next field's typed text shows on the prompt line: after the digits of a code
    // typed a key at a time, which stay in view. input_field takes it and sets it back to 0.
    std::int16_t field_echo_column = 0;
    // A secret field (a PIN, a manager's code): each typed character shows as this character on
    // the prompt line; 0 shows the characters. input_field takes it and sets it back to 0.
    char field_echo_mask = 0;
    std::int16_t keypad_wait = 0;
    std::int16_t pick_mode = 0;
    std::int16_t pick_count = 0;
    std::int16_t document_number_word = 0;
    std::int16_t pending_entry = 0;
    std::int16_t entry_step = 0;
    std::int16_t long_entry_part = 0;
    // Key macros and the tender group's preset keys (their routines fill these).
    std::int16_t macro_position = 0;
    std::int16_t tender_group_present = 0;
    std::int16_t tender_group_keys[100] = {};  // PLU index record of each tender preset
};

// Words of the main loop, the seat and modifier loops and the preset pages that the services read.
// The main loop's preset page toggle is the preset panel's half (PresetPageState::half): the page
// keys turn the half that the panel shows.
struct LoopState {
    std::int16_t check_edit = 0;
    std::int16_t seat_or_modifier_loop = 0;  // 1 while a seat or modifier loop reads keys
    std::int16_t seat_loop_state = 0;
    std::int16_t group_page = 0;
    std::int16_t seat_ordering = 0;
    char list_mark = ' ';  // '^' marks the lines the seat ordering loops send
    std::int16_t inventory_edit = 0;
    std::int16_t entry_mode_flag = 0;
    std::int16_t scanned_entry = 0;
    char entry_code[6] = {' ', ' ', ' ', ' ', ' ', ' '};  // the item entry step's code field
    // The order keys' result, which item entry reads as its mode word: 1 while the preset loaders
    // look codes up (look-up mode: found items are only located), above 1 a found item goes to
    // the special-function dispatch.
    std::int16_t order_key_result = 0;
};

struct SpecialFunctionModes {
    char reversal = ' ';  // '1' while reversals are active
};

struct OrderState {
    std::uint16_t lead_words[2] = {0, 0};  // reply word and order status word of the server
    char header[kOrderHeaderSize] = {};
    char order_source = ' ';  // 'K' while an order is replayed from the order host
    std::int16_t review_flag = 0;
    std::uint8_t reviewed_terminal = 0;
    // The employee whose time-queue records are read: a 16-bit number, low byte first.
    std::uint8_t time_queue_employee[2] = {0, 0};
    std::int16_t order_transfer = 0;
    std::int16_t tender_mode = 0;  // 1 while the tender screen runs
    std::int16_t preselected_check = 0;
    std::int16_t order_type = 0;
    std::int16_t table_terminal = 0;
    char employee_number[4] = {' ', ' ', ' ', ' '};
    std::int16_t employee_level = 0;
};

struct CheckState {
    std::int16_t line_count = 0;
    std::int16_t pending_server_lines = 0;
    char working_line[128] = {};
    char guest_digit = '1';
    std::int16_t current_check = 1;
    char last_check_digit = '1';
    std::int16_t tendered[10] = {};  // per check digit 1-9
    // Line groups: a pair of values per check line.
    std::int16_t line_pairs[400][2] = {};
    std::int16_t current_group = 0;
    std::int16_t last_group = 0;
};

struct DisplayState {
    char line1[30] = {};
    char kept_line1[30] = {};
    std::int16_t kept_line1_flag = 0;
    char prompt[30] = {};
    char saved_prompt[30] = {};
    // The last prompt shown by number as its own message shows it, and whether the line shows a
    // one-time note in its place (a held text, the not-built notice) that the next key ends.
    char plain_prompt[30] = {};
    bool prompt_note_shown = false;
    std::int16_t prompt_start = 0;
    std::int16_t prompt_length = 0;
    // Line 2: the operator's number and short name, and the clock line (top_display.h).
    char line2[50] = {};
    char line4[50] = {};
    std::uint8_t list_work[140] = {};
    std::int16_t pending_list_row = 0;
    std::int16_t banner_open = 0;
    // A routine that the operator's key asked for is not built yet: the prompt line says so
    // (unbuilt_notice.h) in place of the next prompt's message; the count of such calls tells
    // the loops that a key found one.
    std::int16_t unbuilt_notice = 0;
    std::uint32_t unbuilt_posts = 0;
    // Results of the last requests, for callers that test them.
    std::uint16_t line1_result = 0;
    std::uint16_t prompt_result = 0;
    std::uint16_t focus_result = 0;
    std::uint16_t list_result = 0;
    std::uint16_t list_text_result = 0;
};

struct PrintState {
    std::int16_t current = 0;
    std::int16_t last = 0;
    std::int16_t failures = 0;
    std::int16_t copy = 0;  // the last status, for the routines that test the printer
    std::int16_t selected = 0;  // the printer index request 28 set last
};

struct PoleState {
    char buffer[41] = {};
    char customer_line2[20] = {};
    std::int16_t now_minute = 0;
    std::int16_t last_change = 0;
    std::int16_t interval = 4;
    std::int16_t current_record = kFirstPoleLine - 1;
    std::int16_t last_record = 0;  // the last pole message record loaded
    // A customer display of kind 4: the two 20-character lines as last composed.
    char customer_copy[40] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                              ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                              ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
};

struct ClockState {
    char month[2] = {'0', '1'};
    char day[2] = {'0', '1'};
    char year[2] = {'0', '0'};
    char hour[2] = {'0', '0'};
    char minute[2] = {'0', '0'};
    char second[2] = {'0', '0'};
    std::int16_t weekday = 1;
    std::int16_t entered_weekday = 0;
    char entered_year[2] = {' ', ' '};
    // The clock line as last composed; what line 2 shows of it is the line last shown.
    char clock_line[29] = {};
    std::int16_t force_redraw = 1;
    // 1 while the order-open screen waits for an operator to sign on: the message window with
    // the sign-on prompt is that wait's alone (another prompt's window, the order number's, keeps
    // its own prompt and what was typed into it).
    std::int16_t sign_on_wait = 0;
};

struct NumberState {
    std::int16_t overflow = 0;
    std::int16_t decimal_point = 0;
};

struct MessageState {
    char line[80] = {};
};

struct EngineState {
    // Text fields start blank, as the program's load leaves them.
    EngineState();

    TextAreas text;
    FacilityParameters facility;
    TerminalState terminal;
    KeyEntryState keys;
    LoopState loop;
    SpecialFunctionModes modes;
    OrderState order;
    CheckState check;
    DisplayState display;
    PrintState print;
    PoleState pole;
    ClockState clock;
    NumberState numbers;
    MessageState messages;
    ServerLink server;
    WorkingTables tables;

    // Program load, soft keys, panels, drawer and housekeeping. The item tables are the load's
    // and item entry's and the preset pages' alike.
    StartupState startup;
    ItemTables items;
    DocumentState documents;
    SoftKeyState soft_keys;
    PanelState panels;
    DrawerState drawer;
    HousekeepingState housekeeping;

    // The item road.
    ItemEntryState item;
    ItemKeyList item_keys;
    PresetPageState presets;
    CheckWriterState writer;
    CheckTotalsState check_totals;
    DiscountGroups discount_groups;
    TenderOptions tender_options;

    // The main loop and the special functions.
    MainLoopState main_loop;
    FunctionModes functions;
    CheckOptionsState check_options;
    // Scanned and keyed product codes.
    ScannedCodeState scanned;
    // Orders.
    OrderFlow orders;
    // The tender screen.
    TenderState tender;
    // The modifier and seat loops, combining, and the check's ID, age and tax keys.
    ModifierState modifiers;
    // Receipts on the terminal's printer.
    ReceiptPrint receipt;
    // Server reports and the report menu.
    ServerReportState reports;
    // The recall of closed orders and the transaction review.
    RecallState recall;
    // The scanner, the card reader and the key macros.
    ScannerState scanner;
    // Card, check, debit and room-charge tenders.
    CardState cards;
    // The fuel pump key.
    FuelState fuel;
    // The loyalty host's customer and the discount lists of its offers.
    LoyaltyState loyalty;
    // The time clock: clock-in and clock-out, tips and the checkout.
    LaborState labor;
};

}  // namespace pos::engine
