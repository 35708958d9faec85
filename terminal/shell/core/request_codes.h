// The engine's request codes: what it asks the window side to do, one request at a time over the
// bridge. The names are the ones the engine's routines use; how long each request waits and
// whether it reaches the window side at all is the bridge's table (terminal/shell).
#pragma once

#include <cstdint>

namespace pos::shell {

using RequestCode = std::uint16_t;

// Input, top view and terminal identity.
inline constexpr RequestCode REQ_REGISTER_BLOCK = 0;
inline constexpr RequestCode REQ_GET_INPUT_BYTE = 1;
inline constexpr RequestCode REQ_TOP_FIELD_CHAR_1 = 2;
inline constexpr RequestCode REQ_TOP_FIELD_CHAR_2 = 3;
inline constexpr RequestCode REQ_TOP_FIELD_CHAR_3 = 4;
inline constexpr RequestCode REQ_TOP_FIELD_CHAR_4 = 5;
inline constexpr RequestCode REQ_TOP_FIELD_TEXT_1 = 12;
inline constexpr RequestCode REQ_TOP_FIELD_TEXT_2 = 13;
inline constexpr RequestCode REQ_TOP_FIELD_TEXT_3 = 14;
inline constexpr RequestCode REQ_TOP_FIELD_TEXT_4 = 15;
inline constexpr RequestCode REQ_FOCUS_BUTTON_VIEW = 30;
inline constexpr RequestCode REQ_GET_TERMINAL_NUMBER = 31;
inline constexpr RequestCode REQ_IS_SERVER_COMPUTER = 427;

// Devices on serial and parallel ports, the printer and the drawers.
inline constexpr RequestCode REQ_PINPAD_DISPLAY = 6;
inline constexpr RequestCode REQ_PINPAD_OPERATION = 7;
inline constexpr RequestCode REQ_READ_SCALE = 8;
inline constexpr RequestCode REQ_SET_COM_DEVICE_ENABLE = 9;
inline constexpr RequestCode REQ_READ_COM = 10;
inline constexpr RequestCode REQ_PRINT = 11;
// Request 11's value carries the text's length in its low byte. With this mark as its whole high
// byte the text goes to a device that answers on the printer index's serial slot (a card
// terminal), whose replies request 10 reads: no printer, so no printer/scanner conflict on that
// slot. Any other high byte is a print.
inline constexpr std::uint16_t kPrintToAnsweringDevice = 0xDE00;
inline constexpr std::uint16_t kPrintMarkMask = 0xFF00;
// The window side's printer index for such a device: this base plus the slot (11-15).
inline constexpr int kAnsweringDeviceIndexBase = 10;
inline constexpr RequestCode REQ_CLEAR_PRINT_STATUS = 27;
inline constexpr RequestCode REQ_SET_PRINTER_INDEX = 28;
inline constexpr RequestCode REQ_PRINTER_DRAWER_STATUS = 87;
inline constexpr RequestCode REQ_OPEN_USB_DRAWER = 88;
inline constexpr RequestCode REQ_USB_DRAWER_STATUS = 89;
inline constexpr RequestCode REQ_POLE_DISPLAY_TEXT = 55;

// Card reader of the POS device library.
inline constexpr RequestCode REQ_MSR_ENABLE = 23;
inline constexpr RequestCode REQ_MSR_DISABLE = 24;
inline constexpr RequestCode REQ_MSR_READ = 25;

// Order line list.
inline constexpr RequestCode REQ_LIST_ADD_LINE_QUIET = 18;
inline constexpr RequestCode REQ_LIST_ADD_LINE = 20;
inline constexpr RequestCode REQ_LIST_REPLACE_LINE = 21;
inline constexpr RequestCode REQ_LIST_REDRAW = 29;
inline constexpr RequestCode REQ_GET_SELECTED_LINE = 32;
inline constexpr RequestCode REQ_SELECT_LINE = 33;
inline constexpr RequestCode REQ_LIST_DESELECT_LINE = 34;
inline constexpr RequestCode REQ_LIST_FOCUS = 35;
inline constexpr RequestCode REQ_LIST_SET_MARK = 36;
inline constexpr RequestCode REQ_LIST_HIGHLIGHT_LINE = 37;
inline constexpr RequestCode REQ_LIST_DESELECT_LINES = 38;
inline constexpr RequestCode REQ_LIST_READ_LINE = 39;
inline constexpr RequestCode REQ_LIST_CLEAR = 95;
inline constexpr RequestCode REQ_LIST_TRUNCATE = 96;

// Host links and text feed.
inline constexpr RequestCode REQ_READ_FEED_LINE = 16;
inline constexpr RequestCode REQ_GET_FEED_INDEX = 17;
inline constexpr RequestCode REQ_SEND_FEED_TEXT = 26;
inline constexpr RequestCode REQ_SOCKET3_EXCHANGE = 540;
inline constexpr RequestCode REQ_HOST_TRANSACT = 100;
inline constexpr RequestCode REQ_HOST_SEND_RAW = 101;
inline constexpr RequestCode REQ_HOST_TRANSACT8 = 200;
inline constexpr RequestCode REQ_HOST_RECEIVE8 = 201;
inline constexpr RequestCode REQ_READ_HOST_LIST = 412;
inline constexpr RequestCode REQ_RELEASE_CONCURRENCY = 428;
inline constexpr RequestCode REQ_CHECK_TERMINAL_RECORD = 435;

// Sound, clock, pauses and acknowledgements.
inline constexpr RequestCode REQ_SET_CLOCK = 19;
inline constexpr RequestCode REQ_PLAY_SOUND = 22;
inline constexpr RequestCode REQ_SLEEP_200 = 506;
inline constexpr RequestCode REQ_SLEEP_10 = 521;
inline constexpr RequestCode REQ_SYNC_73 = 73;
inline constexpr RequestCode REQ_SYNC_84 = 84;
inline constexpr RequestCode REQ_SYNC_85 = 85;
inline constexpr RequestCode REQ_SYNC_515 = 515;

// Help, message boxes and progress.
inline constexpr RequestCode REQ_HELP_MAIN_SHOW = 40;
inline constexpr RequestCode REQ_HELP_MAIN_CLOSE = 41;
inline constexpr RequestCode REQ_HELP_TERMINAL_SHOW = 42;
inline constexpr RequestCode REQ_HELP_TERMINAL_CLOSE = 43;
inline constexpr RequestCode REQ_HELP_RECIPE_SHOW = 44;
inline constexpr RequestCode REQ_HELP_RECIPE_CLOSE = 45;
inline constexpr RequestCode REQ_HELP_MANAGER_SHOW = 48;
inline constexpr RequestCode REQ_HELP_CLOSE_ALL = 49;
inline constexpr RequestCode REQ_MESSAGE_BOX = 47;
inline constexpr RequestCode REQ_MESSAGE_BOX_54 = 54;
inline constexpr RequestCode REQ_ASK_OK_CANCEL = 60;
inline constexpr RequestCode REQ_ASK_YES_NO = 64;
inline constexpr RequestCode REQ_SHOW_COPY_PROGRESS = 69;
inline constexpr RequestCode REQ_PROGRESS_MOVING_PRESETS = 413;
inline constexpr RequestCode REQ_PROGRESS_TEXT = 414;

// Panels of the key view.
inline constexpr RequestCode REQ_LOAD_PROGRAM_KEYS = 50;
inline constexpr RequestCode REQ_LOAD_PRESET_BUTTONS = 51;
inline constexpr RequestCode REQ_LOAD_EDITS_BUTTONS = 52;
inline constexpr RequestCode REQ_EDITS_PANEL_CREATE = 61;
inline constexpr RequestCode REQ_EDITS_PANEL_HIDE = 62;
inline constexpr RequestCode REQ_EDITS_PANEL_SHOW = 63;
inline constexpr RequestCode REQ_SALE_PANEL_CREATE = 65;
inline constexpr RequestCode REQ_SALE_PANEL_LOAD = 66;
inline constexpr RequestCode REQ_SALE_PANEL_HIDE = 67;
inline constexpr RequestCode REQ_SALE_PANEL_SHOW = 68;
inline constexpr RequestCode REQ_KEYPAD_CREATE = 70;
inline constexpr RequestCode REQ_KEYPAD_HIDE = 71;
inline constexpr RequestCode REQ_KEYPAD_SHOW = 72;
inline constexpr RequestCode REQ_KEYPAD_SET_MODE = 74;
inline constexpr RequestCode REQ_ACTIVE_PANEL_CREATE = 75;
inline constexpr RequestCode REQ_ACTIVE_PANEL_LOAD = 76;
inline constexpr RequestCode REQ_ACTIVE_PANEL_HIDE = 77;
inline constexpr RequestCode REQ_ACTIVE_PANEL_SHOW = 78;
inline constexpr RequestCode REQ_KEYBOARD_CREATE = 80;
inline constexpr RequestCode REQ_KEYBOARD_HIDE = 81;
inline constexpr RequestCode REQ_KEYBOARD_SHOW = 82;
inline constexpr RequestCode REQ_INVENTORY_PANEL_CREATE = 83;
inline constexpr RequestCode REQ_PRESET_PANEL_CREATE = 90;
inline constexpr RequestCode REQ_PRESET_PANEL_HIDE = 91;
inline constexpr RequestCode REQ_PRESET_PANEL_SHOW = 92;
inline constexpr RequestCode REQ_TABLE_MAP_DIALOG = 93;
inline constexpr RequestCode REQ_TABLE_MAP_HIDE_94 = 94;
inline constexpr RequestCode REQ_TABLE_MAP_PANEL = 500;
inline constexpr RequestCode REQ_TABLE_MAP_HIDE = 501;
inline constexpr RequestCode REQ_TABLE_SET_STATUS = 502;
inline constexpr RequestCode REQ_TABLE_SET_SERVER = 503;
inline constexpr RequestCode REQ_TABLE_STATUS_REPORT = 504;
inline constexpr RequestCode REQ_TABLE_MAP_SHOW = 505;
inline constexpr RequestCode REQ_CARD_STATUS_CREATE = 419;
inline constexpr RequestCode REQ_CARD_STATUS_HIDE = 420;
inline constexpr RequestCode REQ_CARD_STATUS_SHOW_TYPE = 421;
inline constexpr RequestCode REQ_CARD_STATUS_TEXT = 422;
inline constexpr RequestCode REQ_FUEL_PANEL_CREATE = 423;
inline constexpr RequestCode REQ_FUEL_PANEL_STOP = 424;
inline constexpr RequestCode REQ_FUEL_PANEL_START = 425;
inline constexpr RequestCode REQ_CUSTOMER_DISPLAY_OPEN = 433;
inline constexpr RequestCode REQ_CUSTOMER_DISPLAY_CLOSE = 434;
inline constexpr RequestCode REQ_GET_PROMPT_TEXT = 436;
inline constexpr RequestCode REQ_ORDER_PANEL_HEADER = 513;
inline constexpr RequestCode REQ_ORDER_PANEL_VALUES = 514;
inline constexpr RequestCode REQ_ORDER_PANEL_CLOSE = 516;
inline constexpr RequestCode REQ_ORDER_PANEL_OPEN = 517;
inline constexpr RequestCode REQ_ORDER_PANEL_FLAGS = 518;
inline constexpr RequestCode REQ_ORDER_PANEL_ITEM = 519;
inline constexpr RequestCode REQ_LOGO_OPEN = 522;
inline constexpr RequestCode REQ_LOGO_CLOSE = 523;
inline constexpr RequestCode REQ_LOGO_TEXT = 524;
inline constexpr RequestCode REQ_SWIPE_PANEL_READ = 525;
inline constexpr RequestCode REQ_SWIPE_PANEL_CREATE = 526;
inline constexpr RequestCode REQ_SWIPE_PANEL_HIDE = 527;
inline constexpr RequestCode REQ_SWIPE_PANEL_SHOW = 528;
inline constexpr RequestCode REQ_SKU_PANEL_HIDE = 531;
inline constexpr RequestCode REQ_SKU_PANEL_SHOW = 532;
inline constexpr RequestCode REQ_SKU_PANEL_CREATE = 533;
inline constexpr RequestCode REQ_LOYALTY_SHOW_ACCOUNT = 541;
inline constexpr RequestCode REQ_LOYALTY_PANEL_OPEN = 542;
inline constexpr RequestCode REQ_LOYALTY_PANEL_HIDE = 543;

// Dialogs run on the window thread.
inline constexpr RequestCode REQ_RUN_DOCUMENT_DIALOG = 46;
inline constexpr RequestCode REQ_INVENTORY_ITEM_DIALOG = 53;
inline constexpr RequestCode REQ_DATE_TIME_DIALOG = 56;
inline constexpr RequestCode REQ_TRANSFER_DIALOG = 415;
inline constexpr RequestCode REQ_MANAGER_FUNCTIONS = 416;
inline constexpr RequestCode REQ_TRANSFER_DIALOG_CLOSE = 417;
inline constexpr RequestCode REQ_CARD_HELP_DIALOG = 418;
inline constexpr RequestCode REQ_DELIVERY_HISTORY_DIALOG = 426;
inline constexpr RequestCode REQ_SPLIT_CHECKS_DIALOG = 430;
inline constexpr RequestCode REQ_FUEL_TRANSACTION_SELECT = 438;
inline constexpr RequestCode REQ_SWIPE_CARD_DIALOG = 508;
inline constexpr RequestCode REQ_AGE_VERIFY_DIALOG = 509;
inline constexpr RequestCode REQ_SIGN_ON_DIALOG = 510;
inline constexpr RequestCode REQ_GET_SIGN_ON_RESULT = 511;
inline constexpr RequestCode REQ_SET_SIGN_ON_LIST = 512;
inline constexpr RequestCode REQ_CLOSED_ORDERS_DIALOG = 520;
inline constexpr RequestCode REQ_SKU_EDIT_DIALOG = 530;
inline constexpr RequestCode REQ_DRIVE_UP_ORDERS_DIALOG = 535;
inline constexpr RequestCode REQ_OPEN_ORDERS_DIALOG = 536;
inline constexpr RequestCode REQ_GIFT_CARD_DIALOG = 544;
inline constexpr RequestCode REQ_DEBIT_CARD_DIALOG = 545;
inline constexpr RequestCode REQ_CREDIT_CARD_DIALOG = 546;
inline constexpr RequestCode REQ_CHECK_VERIFY_DIALOG = 547;

// Files, folders and programs.
inline constexpr RequestCode REQ_REGISTER_CALENDAR_CONTROL = 57;
inline constexpr RequestCode REQ_START_REPORT_VIEWER = 58;
inline constexpr RequestCode REQ_PREPARE_FOLDERS = 59;
inline constexpr RequestCode REQ_ARCHIVE_ORDER_QUEUES = 400;
inline constexpr RequestCode REQ_SYNC_ZIP_BACKUPS = 401;
inline constexpr RequestCode REQ_RESERVED_402 = 402;
inline constexpr RequestCode REQ_RUN_BACKUP_UPLOAD = 403;
inline constexpr RequestCode REQ_RUN_SET_TEMP = 404;
inline constexpr RequestCode REQ_RUN_UPC_SEEK = 405;
inline constexpr RequestCode REQ_RUN_ORDER_QUEUE_TASK = 406;
inline constexpr RequestCode REQ_TRANSFER_ORDER_QUEUE = 407;
inline constexpr RequestCode REQ_ENABLE_ORDER_QUEUE_TASK = 408;
inline constexpr RequestCode REQ_SYNC_SERVER_FILES = 409;
inline constexpr RequestCode REQ_LOAD_PROMPT_FILE = 431;
inline constexpr RequestCode REQ_GET_PLU_FILE_CRC = 432;
inline constexpr RequestCode REQ_REFRESH_SKU_FILES = 437;
inline constexpr RequestCode REQ_TRIM_LOCAL_QUEUES = 439;
inline constexpr RequestCode REQ_WRITE_ORDER_FILE = 507;
inline constexpr RequestCode REQ_RECORD_SERVER_OPEN_ORDER = 537;
// The engine's order routines know request 537 by this name.
inline constexpr RequestCode REQ_COPY_SERVER_OPEN_ORDERS = REQ_RECORD_SERVER_OPEN_ORDER;
inline constexpr RequestCode REQ_FETCH_SERVER_POS_FILE = 548;
inline constexpr RequestCode REQ_RUN_ORDER_QUEUE_LIST = 550;

// Brings the terminal server's window (TKV_TS's, when it runs on this terminal's display) in
// front of the terminal's; answers 1 when there was one to bring up, else 0.
inline constexpr RequestCode REQ_RAISE_SERVER_WINDOW = 551;

// Asks the window side to end the engine; no engine routine sends it.
inline constexpr RequestCode REQ_ABORT = 99;

}  // namespace pos::shell
