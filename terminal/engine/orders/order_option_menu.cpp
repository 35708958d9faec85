// The manager's option menu of the order-open screen (soft keys of function-key menu 5): the
// terminal's preset page and cash drawer assignments, the reloads of the parameters and items,
// the back office, the employee report, the help files and the command that closes the program.
#include <cstring>

#include "terminal/engine/check/check_seams.h"
#include "terminal/engine/core/core_seams.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/input_field.h"
#include "terminal/engine/core/key_reader.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/core/order_fields.h"
#include "terminal/engine/core/order_list.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/load/item_tables.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/screen/soft_keys.h"

namespace pos::engine {

namespace {

constexpr std::uint8_t kClearKey = 20;
constexpr std::int16_t kManagerOptions = 82;
constexpr std::int16_t kOptionMenu = 5;
constexpr std::int16_t kMenuAtOnce = 2;
constexpr std::int16_t kClearLine1 = 8;
constexpr std::int16_t kOrderMenu = 2;
constexpr std::int16_t kOrderEntry = 81;

// Choice 2: the terminal's preset page, 1-50, shown on the prompt line after the entry area.
constexpr std::int16_t kPresetPagePrompt = 203;
constexpr char kPresetPageMask[] = "XX ";
constexpr int kPresetPageColumn = 26;
constexpr int kMostPresetPages = 50;
// Choice 3: the four drawers' operators, a list line each.
constexpr std::int16_t kDrawerLine = 205;
constexpr char kDrawerMask[] = "xxxx  ";
constexpr int kDrawerNumberColumn = 6;
constexpr int kDrawerIndexColumn = 18;
constexpr int kDrawerLineLength = 20;
constexpr std::int16_t kConstantsLoading = 32;

// The manager function chooser's answers acted on here, and the level of the employee the
// editors are for.
constexpr std::uint16_t kTransferChoice = 1;
constexpr std::uint16_t kPluEditorChoice = 4;
constexpr std::uint16_t kManagerLevel = 9;

// Help: the sign-on wait's help keys and the manager's.
constexpr std::uint8_t kMainHelpKey = 19;
constexpr std::uint8_t kRecipeHelpKey = 17;
constexpr std::uint8_t kManagerHelpKey = 29;
constexpr std::int16_t kManagerHelp = 4;
constexpr std::int16_t kHelpMenuKeys = 14;

// A number typed into `width` digits over the prompt line as it stands; -1 when the operator
// cleared it or left it, 0 for an empty entry.
int read_number(Engine& e, std::int16_t width) {
    std::uint8_t key = 0;
    char text[24];
    std::int16_t length = 0;
    std::int16_t outcome = 0;
    input_field(e, key, width, 0, kFieldDigitsOrSign, text, length, outcome);
    if (key == kClearKey || outcome == kFieldCleared || outcome == kFieldIdle) return -1;
    return length > 0 ? field_digits(text, length) : 0;
}

void change_preset_page(Engine& e) {
    std::int16_t& page = e.state.facility.loaded.own_preset_set;
    char line[kPromptLine];
    std::memset(line, ' ', sizeof line);
    std::memcpy(line, kPresetPageMask, sizeof kPresetPageMask - 1);
    get_message_text(e, kPresetPagePrompt, 20, line + sizeof kPresetPageMask - 1);
    put_digits(line + kPresetPageColumn, page, 2);
    for (;;) {
        show_prompt_text(e, line, kPromptLine);
        const int n = read_number(e, 2);
        if (n <= 0) return;
        if (n <= kMostPresetPages) {
            page = static_cast<std::int16_t>(n);
            break;
        }
    }
    load_item_tables(e, kFullLoad);
}

void drawer_line(Engine& e, int drawer, char* line) {
    std::memset(line, ' ', kDrawerLineLength);
    get_message_text(e, kDrawerLine, kDrawerLineLength, line);
    put_digits(line + kDrawerNumberColumn, e.state.drawer.employees[static_cast<std::size_t>(drawer)], 4);
    line[kDrawerIndexColumn] = static_cast<char>('1' + drawer);
}

void change_drawer_operators(Engine& e) {
    char line[kDrawerLineLength];
    for (int d = 0; d < 4; ++d) {
        drawer_line(e, d, line);
        add_list_line(e, line, kDrawerLineLength);
    }
    for (int d = 0; d < 4; ++d) {
        char prompt[kPromptLine];
        std::memset(prompt, ' ', sizeof prompt);
        std::memcpy(prompt, kDrawerMask, sizeof kDrawerMask - 1);
        drawer_line(e, d, prompt + sizeof kDrawerMask - 1);
        show_prompt_text(e, prompt, kPromptLine);
        const int n = read_number(e, 4);
        if (n < 0) return;
        if (n > 0) e.state.drawer.employees[static_cast<std::size_t>(d)] = static_cast<std::int16_t>(n);
    }
}

std::int16_t run_choice(Engine& e, std::int16_t choice, std::int16_t& tax_flag) {
    switch (choice) {
        case 1:
            tax_flag = 1;
            return 0;
        case 2:
            change_preset_page(e);
            return 0;
        case 3:
            change_drawer_operators(e);
            return 0;
        case 4:
            display_message(e, kConstantsLoading);
            reload_facility_parameters(e);
            return 0;
        case 5: {
            std::int16_t loaded = 0;
            run_back_office_menu(e, loaded);
            return 0;
        }
        case 6:
            load_item_tables(e, kFullLoad);
            return 0;
        case 7:
            print_employee_report(e);
            return 0;
        case 9:
            run_help_menu(e);
            return 4;
        case 10:
            return 2;
        default:
            return 1;
    }
}

}  // namespace

void run_option_menu(Engine& e, std::int16_t& tax_flag, std::int16_t& result) {
    show_function_key_menu(e, kManagerOptions);
    show_function_key_menu(e, kOptionMenu);
    clear_list_view(e);
    std::int16_t choice = 0;
    run_soft_key_menu(e, kMenuAtOnce, choice);
    result = run_choice(e, choice, tax_flag);
    show_function_key_menu(e, kClearLine1);
    show_function_key_menu(e, kOrderMenu);
    show_function_key_menu(e, kOrderEntry);
}

void run_manager_functions(Engine& e, std::uint16_t level) {
    const std::uint16_t choice = request(e, shell::REQ_MANAGER_FUNCTIONS, level);
    if (choice == kTransferChoice) request(e, shell::REQ_TRANSFER_DIALOG);
    // The editor writes the PLU records on the file server, which drops its item file; the
    // tables this terminal rings from are its own copy, loaded again from the new file.
    if (choice == kPluEditorChoice && level == kManagerLevel) load_item_tables(e, kFullLoad);
}

void run_help_menu(Engine& e) {
    OrderFlow& f = e.state.orders;
    static constexpr shell::RequestCode kShow[] = {shell::REQ_HELP_MAIN_SHOW, shell::REQ_HELP_TERMINAL_SHOW,
                                                   shell::REQ_HELP_RECIPE_SHOW, shell::REQ_HELP_MANAGER_SHOW};
    static constexpr shell::RequestCode kClose[] = {shell::REQ_HELP_MAIN_CLOSE,
                                                    shell::REQ_HELP_TERMINAL_CLOSE,
                                                    shell::REQ_HELP_RECIPE_CLOSE, shell::REQ_HELP_CLOSE_ALL};
    show_function_key_menu(e, kOptionMenu);
    // The help keys on the screen: "HelpManual", "HelpTermnl" and "HelpRecipe" where help is on,
    // the manager's under Reports, and CLEAR.
    select_function_keys(e, kHelpMenuKeys);
    focus_key_screen(e);
    for (;;) {
        const std::uint8_t key = read_key(e);
        if (key == kNoKey) {
            if (stop_requested(e)) break;
            continue;
        }
        std::int16_t help = 0;
        if (key >= kRecipeHelpKey && key <= kMainHelpKey && f.settings.help_enabled > 0)
            help = static_cast<std::int16_t>(kMainHelpKey + 1 - key);  // 19 main, 18 terminal, 17 recipe
        if (key == kManagerHelpKey && f.settings.manager_help_enabled > 0) help = kManagerHelp;
        if (help > 0 && f.help_state == 0) {
            f.help_state = help;
            request(e, kShow[help - 1]);
            continue;
        }
        if (key == kClearKey && f.help_state > 0) {
            request(e, kClose[f.help_state - 1]);
            f.help_state = 0;
            continue;
        }
        break;
    }
    show_function_key_menu(e, kOrderEntry);
}

}  // namespace pos::engine
