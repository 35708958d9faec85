#include "terminal/engine/backoffice/messages_menu.h"

#include <cstring>

#include "terminal/engine/backoffice/item_code_list.h"
#include "terminal/engine/check/check_seams.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/input_field.h"
#include "terminal/engine/core/key_reader.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/core/order_list.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/items/check_keys.h"
#include "terminal/engine/load/server_documents.h"
#include "terminal/engine/screen/soft_keys.h"

namespace pos::engine {

namespace {

namespace messages_menu {

constexpr std::int16_t kMenuSoftKeys = 13;
constexpr std::int16_t kMenuTitle = 700;    // "Select HOST Function"
constexpr std::int16_t kItemCodeList = 220;  // " OUT Of Stock..."
constexpr std::int16_t kServerMail = 691;    // "Server MAIL..."
constexpr std::int16_t kGlobalMail = 692;    // "Global MAIL..."
constexpr std::int16_t kSpecials = 693;      // "Daily SPECIALS"
constexpr std::int16_t kNoResponse = 694;    // "NO RESPONSE Request"
constexpr std::int16_t kItemClasses = 97;    // "PLU X Reference"
constexpr int kMessageWidth = 20;
constexpr int kChoiceLine = kMessageWidth + 2;
constexpr int kDocumentShown = 80;
constexpr std::uint8_t kClearKey = 20;

// The menu's lines in choice order, each after a blank line: the choice's digit and its message.
constexpr std::int16_t kChoices[] = {kItemCodeList, kServerMail, kSpecials, kGlobalMail, kItemClasses};

void show_menu(Engine& e) {
    select_soft_keys(e, kMenuSoftKeys);
    show_prompt(e, kMenuTitle, 'x', 1);
    clear_list_view(e);
    display_message(e, kMenuTitle);
    const char blank[kChoiceLine] = {' '};
    for (std::size_t i = 0; i < std::size(kChoices); ++i) {
        char line[kChoiceLine];
        std::memset(line, ' ', sizeof line);
        line[0] = static_cast<char>('1' + i);
        get_message_text(e, kChoices[i], kMessageWidth, line + 2);
        add_list_line(e, blank, 1);
        add_list_line(e, line, kChoiceLine);
    }
}

// The choice typed or picked from the list: its first digit, 0 for anything else, -1 when the
// engine must stop.
int read_choice(Engine& e) {
    const ScopedPickMode picks(e, kPickFirstTwo);
    int choice = 0;
    for (;;) {
        std::uint8_t key = 0;
        char text[24];
        std::memset(text, ' ', sizeof text);
        std::int16_t length = 0;
        std::int16_t outcome = 0;
        input_field(e, key, 1, 0, kFieldDigitsOrSign, text, length, outcome);
        if (outcome == kFieldIdle) {
            if (stop_requested(e)) {
                choice = -1;
                break;
            }
            continue;
        }
        if (length > 0 && text[0] >= '1' && text[0] <= '9') choice = text[0] - '0';
        break;
    }
    return choice;
}

// Waits for CLEAR; false when the engine must stop.
bool wait_for_clear(Engine& e) {
    for (;;) {
        const std::uint8_t key = read_key(e);
        if (key == kClearKey) return true;
        if (key == kNoKey && stop_requested(e)) return false;
    }
}

// Waits for any key; false when it was CLEAR or the engine must stop.
bool another_key(Engine& e) {
    for (;;) {
        const std::uint8_t key = read_key(e);
        if (key == kClearKey) return false;
        if (key != kNoKey) return true;
        if (stop_requested(e)) return false;
    }
}

// Choices 2-4: the document, or a box when the server has none for it; false when the engine
// must stop.
bool show_document(Engine& e, int choice) {
    const std::int16_t heading = kChoices[choice - 1];
    show_prompt(e, heading, ' ', 0);
    if (fetch_document(e, static_cast<std::int16_t>(choice)) > 0) return view_document(e, heading);
    show_message_box(e, kNoResponse);
    return true;
}

}  // namespace messages_menu

}  // namespace

bool view_document(Engine& e, std::int16_t heading) {
    clear_list_view(e);
    display_message(e, heading);
    char record[128];
    for (std::int16_t n = 1; n <= e.state.documents.document_lines; ++n) {
        e.state.tables.read(Role::kDocumentLines, n, record);
        // The line as far as its text goes: the list marks a line cut at its edge.
        int shown = messages_menu::kDocumentShown;
        while (shown > 1 && record[shown - 1] == ' ') --shown;
        add_list_line(e, record, static_cast<std::int16_t>(shown));
    }
    return messages_menu::wait_for_clear(e);
}

void run_messages_menu_run(Engine& e, std::int16_t& result) {
    using namespace messages_menu;
    result = 1;
    for (;;) {
        show_menu(e);
        const int choice = read_choice(e);
        if (choice < 0) return;
        bool more = true;
        switch (choice) {
            case 1:
                show_prompt(e, kItemCodeList, ' ', 0);
                show_item_code_list(e);
                edit_item_code_list(e);
                more = another_key(e);
                break;
            case 2:
            case 3:
            case 4:
                more = show_document(e, choice);
                result = choice == 3 ? 2 : 1;
                break;
            case 5:
                check_keys::list_item_classes(e);
                more = !stop_requested(e);
                break;
            default:
                clear_list_view(e);
                display_message(e, 0);
                return;
        }
        if (!more) {
            clear_list_view(e);
            display_message(e, 0);
            return;
        }
    }
}

}  // namespace pos::engine
