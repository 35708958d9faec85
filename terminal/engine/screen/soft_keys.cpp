/*
 * Fills the shared block of twelve key entries, each a key code and a ten-character caption, and
 * sends it whole to the window side. select_soft_keys is the way in by screen number: it copies a
 * row of codes, adjusts it to the options and the operator, and has build_soft_keys turn the codes
 * into entries. Screens 3, 5 and 14 go through select_function_keys instead, which works out nine
 * caption numbers and two selectors for FunctionKeyCaptions. Both selectors compare with and set
 * the same current_set, so a repeated number sends nothing. show_function_key_menu stands apart
 * and writes a menu record or a message.
 */
#include "terminal/engine/screen/soft_keys.h"

#include <cstring>

#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/core/parameter_layout.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/shell/core/fixed_field.h"

namespace pos::engine {

namespace {

constexpr int kCaption = 10;

// A caption: the first ten characters of a message, or a text of the program.
struct Caption {
    std::int16_t message;  // 0: the text
    // Read only when message is 0, and then at most ten characters, because caption_text copies
    // its full length into a ten-byte field.
    const char* text;
    // The code sent with the caption. It belongs to the entry, not to the wording: function
    // captions 12 and 17 both show message 616, under keys 3 and 4.
    std::uint8_t key;
};

// The function-key captions of the older screens, by caption number 1-29.
constexpr Caption kFunctionCaptions[] = {
    {0, "", kEmptyKey},
    {593, nullptr, 20},          {599, nullptr, 31},          {600, nullptr, 18},         {596, nullptr, 2},
    {598, nullptr, 17},          {594, nullptr, 31},          {595, nullptr, 29},         {597, nullptr, 3},
    {614, nullptr, 29},          {618, nullptr, 8},           {617, nullptr, 4},          {616, nullptr, 3},
    {601, nullptr, 5},           {0, " <<<----  ", 21},       {0, " ---->>>  ", 6},       {699, nullptr, 19},
    {616, nullptr, 4},           {632, nullptr, 5},           {0, " Up Arrow ", 24},      {0, "Down Arrow", 10},
    {695, nullptr, 28},          {697, nullptr, 14},          {0, " SEAT #   ", 15},      {865, nullptr, 28},
    {0, " Reverse  ", 28},       {0, " Check #  ", 3},        {0, " Hold Item", 19},      {0, " Hold Item", 19},
    {0, " CloseApp ", 3},
};
constexpr int kFunctionCaptionCount = 29;

// The soft-key captions by caption code 1-94 (a seat code's text is completed with its digit).
constexpr Caption kSoftCaptions[] = {
    {0, "", kEmptyKey},
    {593, nullptr, 20},  {599, nullptr, 30},  {600, nullptr, 18},  {596, nullptr, 2},   {598, nullptr, 7},
    {594, nullptr, 31},  {595, nullptr, 29},  {597, nullptr, 3},   {614, nullptr, 29},  {618, nullptr, 8},
    {617, nullptr, 4},   {616, nullptr, 3},   {601, nullptr, 5},   {0, " <<<----  ", 21}, {0, " ---->>>  ", 6},
    {699, nullptr, 19},  {616, nullptr, 4},   {632, nullptr, 5},   {0, " Up Arrow ", 24}, {0, "Down Arrow", 10},
    {695, nullptr, 28},  {697, nullptr, 14},  {0, " SEAT #   ", 15}, {865, nullptr, 28},  {0, " Reverse  ", 28},
    {0, " Check #  ", 3},    {0, " Hold Item", 19}, {0, " Hold Item", 19}, {0, "Close/App ", 3},  {0, "ShowPreset", 26},
    {0, "HidePreset", 25},   {0, "  SEAT # 1", 145}, {0, "  SEAT # 2", 144}, {0, "  SEAT # 3", 143}, {221, nullptr, 142},
    {222, nullptr, 141},  {223, nullptr, 140},  {224, nullptr, 139},  {0, "  SEAT # 8", 138}, {0, "  SEAT # 9", 137},
    {0, "Delivery  ", 10},   {673, nullptr, 33},  {675, nullptr, 34},  {0, "ManualAth#", 33}, {0, "Free--Held", 33},
    {0, "AssignDrvr", 3},    {0, "List To Go", 4},   {0, "List Dlvry", 5},   {330, nullptr, 49},  {331, nullptr, 50},
    {332, nullptr, 51},  {333, nullptr, 52},  {334, nullptr, 53},  {335, nullptr, 54},  {336, nullptr, 55},
    {337, nullptr, 56},  {338, nullptr, 34},  {339, nullptr, 35},  {340, nullptr, 34},  {301, nullptr, 14},
    {17, nullptr, 49},   {18, nullptr, 50},   {19, nullptr, 51},   {20, nullptr, 52},   {25, nullptr, 53},
    {26, nullptr, 54},   {173, nullptr, 65},  {174, nullptr, 66},  {27, nullptr, 67},   {28, nullptr, 68},
    {173, nullptr, 33},  {304, nullptr, 34},  {305, nullptr, 35},  {306, nullptr, 36},  {307, nullptr, 32},
    {308, nullptr, 38},  {132, nullptr, 39},  {133, nullptr, 40},  {29, nullptr, 50},   {30, nullptr, 51},
    {31, nullptr, 52},   {0, "Options~#1", 34}, {0, "PurchaseQt", 33}, {0, "PhysicalQt", 34}, {181, nullptr, 35},
    {180, nullptr, 36},  {179, nullptr, 40},  {0, "Sort\\Card ", 36}, {225, nullptr, 5},   {0, "Veiw All  ", 16},
    {0, "Veiw Srvr ", 17},   {0, "Veiw Cshr ", 18},  {0, "ReOpen~Ord", 32}, {0, "All~Orders", 40},
    // The order lists' key of the order-open screen (see apply_conditions).
    {0, "OrderLists", 11},
    // The back-office menu's key to the terminal server's window.
    {0, "TKV_TS~Win", kServerWindowKey},
};
// Numbers are not interchangeable between the two tables: caption 5 is message 598 in both, but
// carries key 17 in the function table and key 7 here.
constexpr int kSoftCaptionCount = 96;
constexpr std::int16_t kOrderListsCaption = 95;
// The extra element is the blank entry 0. The check catches a wrong count but not a caption
// inserted in the middle, which would shift the later codes that kSets refers to by number; new
// captions go at the end.
static_assert(sizeof kSoftCaptions / sizeof kSoftCaptions[0] == kSoftCaptionCount + 1);
static_assert(sizeof kFunctionCaptions / sizeof kFunctionCaptions[0] == kFunctionCaptionCount + 1);

// Codes that take their message left-justified in 20 characters first.
bool left_justified(int code) { return code >= 85 && code <= 87; }

// Soft-key sets by screen, in record order; -1 marks the screens of the caption routine.
constexpr std::int16_t kSets[29][12] = {
    {},
    {10, 14, 15, 8, 21, 18, 3, 4, 1, 5, 31, 30},
    {10, 14, 15, 89, 21, 11, 3, 4, 1, 5, 31, 30},
    {-1},
    {2, 14, 15, 24, 7, 16, 6, 4, 1, 41, 71, 82},
    {-1},
    {0, 14, 15, 0, 0, 0, 0, 0, 1, 57, 42, 0},
    {0, 14, 15, 0, 19, 20, 0, 0, 1, 57, 42, 60},
    {32, 14, 15, 33, 35, 37, 23, 8, 1, 38, 34, 36},
    {0, 14, 15, 0, 19, 20, 0, 0, 1, 0, 0, 0},
    {0, 14, 15, 0, 0, 0, 0, 0, 1, 0, 0, 0},
    {42, 14, 15, 0, 13, 0, 86, 87, 1, 43, 85, 0},
    {61, 14, 15, 62, 0, 0, 0, 0, 1, 66, 63, 0},
    {0, 14, 15, 0, 0, 0, 0, 0, 1, 0, 42, 21},
    {-1},
    {44, 14, 15, 0, 19, 20, 0, 0, 1, 0, 42, 0},
    {45, 0, 0, 0, 19, 20, 0, 0, 1, 0, 0, 0},
    {47, 14, 15, 48, 0, 0, 0, 0, 1, 0, 46, 0},
    {49, 52, 55, 50, 53, 56, 58, 59, 1, 42, 51, 54},
    {0, 14, 15, 0, 19, 20, 0, 0, 1, 0, 0, 21},
    {68, 14, 15, 67, 19, 20, 88, 21, 1, 70, 69, 60},
    {72, 14, 15, 73, 19, 20, 77, 94, 1, 76, 74, 75},
    {79, 14, 15, 0, 19, 20, 0, 0, 1, 81, 80, 0},
    {83, 14, 15, 0, 0, 0, 0, 0, 1, 0, 84, 0},
    {0, 14, 15, 0, 0, 0, 0, 0, 1, 92, 90, 91},
    {42, 14, 15, 0, 19, 20, 77, 78, 1, 0, 93, 0},
    {0, 14, 15, 0, 64, 0, 0, 0, 1, 0, 0, 65},
    {42, 14, 15, 0, 19, 20, 77, 78, 1, 0, 0, 0},
    {0, 14, 15, 96, 19, 20, 0, 0, 1, 0, 0, 0},
};

// The offset is a byte position in the parameter record and becomes an index of 16-bit words:
// kOptionWords + 6 reads word 3. It must not lie before kOptionWords, as the unsigned subtraction
// would wrap.
std::int16_t option_word(Engine& e, std::size_t offset) {
    return e.state.facility.loaded.option_words[(offset - parameter_record::kOptionWords) / 2];
}

// Writes exactly ten characters and no terminator, so out must have room for kCaption bytes.
void caption_text(Engine& e, const Caption& c, bool justify, char* out) {
    std::memset(out, ' ', kCaption);
    if (c.message == 0) {
        std::memcpy(out, c.text, std::strlen(c.text));
        return;
    }
    char text[20];
    get_message_text(e, c.message, sizeof text, text);
    // Justifying before the cut to ten matters: with four leading blanks, characters 5 to 14 of
    // the message make the caption instead of six characters after four blanks.
    if (justify) shell::left_justify_field(text, sizeof text);
    std::memcpy(out, text, kCaption);
}

// Records count from 1, so record 3 starts two entries into the block. The caption must hold at
// least ten characters, since ten are copied whatever its length; the literals passed below are
// all exactly ten.
void put_key(std::uint8_t* block, int record, std::uint8_t key, const char* caption) {
    std::uint8_t* entry = block + kSoftKeyEntrySize * (record - 1);
    entry[0] = key;
    std::memcpy(entry + 1, caption, kCaption);
}

// Gives each record kEmptyKey and blanks, so a record that the caller then skips does not keep the
// key of the screen before.
void clear_block(std::uint8_t* block) {
    char blank[kCaption];
    std::memset(blank, ' ', sizeof blank);
    for (int r = 1; r <= kSoftKeys; ++r) put_key(block, r, kEmptyKey, blank);
}

void send_block(Engine& e) {
    request_text(e, shell::REQ_LOAD_PROGRAM_KEYS, e.state.soft_keys.block.data(), kSoftKeyBlockSize);
}

// The help keys of the screens that offer them, only where help is on: elsewhere they would do
// nothing, and keys 10-12 stay unused rather than carry the order screen's preset keys.
void help_keys(Engine& e, std::int16_t& help, std::int16_t& tenth) {
    const bool on = e.state.orders.settings.help_enabled > 0;
    help = on ? kHelpKeys : kNoFixedKeys;
    tenth = on ? kHelpTenthKey : kNoFixedKeys;
}

// Returns the captions in the order of kSlots, not in record order. The level-dependent and
// option-dependent captions are settled here, at the moment of selection.
std::array<std::int16_t, 9> function_set(Engine& e, std::int16_t screen, std::int16_t& help, std::int16_t& tenth) {
    const auto& f = e.state.facility;
    bool level = f.check_service_level > 0;
    // Zero does not mean unused: FunctionKeyCaptions turns it into "Down Arrow", "ShowPreset" and
    // "HidePreset". Only kNoFixedKeys leaves keys 10 to 12 empty.
    help = 0;
    tenth = 0;
    switch (screen) {
        case 1:
            tenth = 10;
            return {10, 8, 3, 14, static_cast<std::int16_t>(level ? 17 : 21), 4, 15, 18, 1};
        case 2:
            tenth = f.loaded.entry_style == 1 ? 0 : 10;
            return {10, 0, 3, 14, 21, 4, 15, static_cast<std::int16_t>(level ? 0 : 11), 1};
        case 3:
            help_keys(e, help, tenth);
            return {0, 0, static_cast<std::int16_t>(option_word(e, parameter_record::kOptionTableService) == 1 ? 9 : 0),
                    14, 0, 0, 15, 0, 1};
        case 4:
            return {13, static_cast<std::int16_t>(e.state.order.employee_level == 9 ? 24 : 0), 6, 14, 7, 4, 15, 16, 1};
        case 5: return {0, 0, 21, 14, 19, 0, 15, 20, 1};
        case 8: return {22, 8, 23, 14, 19, 0, 15, 20, 1};
        case 10: return {0, 0, 0, 0, 0, 0, 0, 0, 1};
        case 11: return {2, 2, 2, 2, 2, 2, 2, 2, 2};
        case 13: return {0, 0, 0, 0, 21, 0, 0, 0, 1};
        case 14:
            help_keys(e, help, tenth);
            return {0, 0, 0, 14, 0, 7, 15, 0, 1};
        default: return {0, 0, 0, 14, 19, 0, 15, 20, 1};  // 6, 7, 9 and 12
    }
}

// Overwrites single places of the copied row; index i is key i + 1. A screen not named here keeps
// its row as it stands in kSets.
void apply_conditions(Engine& e, std::int16_t screen, std::array<std::int16_t, 12>& codes) {
    std::int16_t a = option_word(e, parameter_record::kOptionSoftKeysA);
    std::int16_t b = option_word(e, parameter_record::kOptionSoftKeysB);
    if (screen == 1) {
        codes[1] = a < 1 ? 14 : 0;
        codes[9] = a < 1 && b < 1 ? 5 : 0;
    } else if (screen == 2) {
        codes[5] = e.state.facility.loaded.item_count_option > 0 ? 0 : 11;
        // Not the same test as for screen 1: with a = 0 and b = 2, screen 1 leaves key 10 blank
        // while screen 2 shows caption 5.
        codes[9] = b == 1 || a > 0 ? 0 : 5;
    } else if (screen == 4) {
        codes[3] = e.state.order.employee_level == 9 ? 24 : 0;
        // Where the order lists are on, the operators who list the open orders (classes 5 and
        // 9) find their key in place of Delivery, which opens nothing at this prompt.
        const std::int16_t c = e.state.orders.order_class;
        if (option_word(e, parameter_record::kOptionOrderLists) > 0 && (c == 5 || c == 9))
            codes[9] = kOrderListsCaption;
    }
}

}  // namespace

void FunctionKeyCaptions(Engine& e, std::int16_t, const std::array<std::int16_t, 9>& captions,
                         std::int16_t help_selector, std::int16_t tenth_selector) {
    // The captions run down the columns of a three-by-three layout, while the block runs along its
    // rows. For screen 1 the second caption, 8, goes to record 4 and the fourth, 14, to record 2,
    // which gives the same record order as that screen's row in kSets.
    static constexpr int kSlots[9] = {1, 4, 7, 2, 5, 8, 3, 6, 9};
    std::uint8_t* block = e.state.soft_keys.block.data();
    clear_block(block);
    char caption[kCaption];
    for (int i = 0; i < 9; ++i) {
        int n = captions[static_cast<std::size_t>(i)];
        const Caption& c = n >= 1 && n <= kFunctionCaptionCount ? kFunctionCaptions[n] : kFunctionCaptions[0];
        caption_text(e, c, false, caption);
        put_key(block, kSlots[i], c.key, caption);
    }
    // Caption 5 of the function table supplies the text; its key code, 17, is repeated as a
    // literal in the call below.
    if (tenth_selector == 10) {
        caption_text(e, kFunctionCaptions[5], false, caption);
        put_key(block, 10, 17, caption);
    } else if (tenth_selector == kHelpTenthKey) {
        put_key(block, 10, 17, "HelpRecipe");
    } else if (tenth_selector != kNoFixedKeys) {
        put_key(block, 10, 10, "Down Arrow");
    }
    // Key 11 follows the tenth-key selector, and key 12 alone follows the help selector, so the
    // two must be chosen together for a matching set.
    if (tenth_selector != kNoFixedKeys)
        put_key(block, 11, tenth_selector == kHelpTenthKey ? 18 : 27,
                tenth_selector == kHelpTenthKey ? "HelpTermnl" : "ShowPreset");
    if (help_selector != kNoFixedKeys)
        put_key(block, 12, help_selector == kHelpKeys ? 19 : 25, help_selector == kHelpKeys ? "HelpManual" : "HidePreset");
    send_block(e);
    e.state.soft_keys.caption_numbers = captions;
}

void select_function_keys(Engine& e, std::int16_t screen) {
    SoftKeyState& s = e.state.soft_keys;
    // A number outside 1 to 14 leaves both the keys and current_set as they were.
    if (screen == s.current_set || screen < 1 || screen > 14) return;
    std::int16_t help = 0;
    std::int16_t tenth = 0;
    auto captions = function_set(e, screen, help, tenth);
    // The block is built and sent before current_set changes. FunctionKeyCaptions itself does not
    // touch current_set, so a direct call to it leaves the selectors' record of the set unchanged.
    FunctionKeyCaptions(e, 0, captions, help, tenth);
    s.current_set = screen;
}

void build_soft_keys(Engine& e, const std::array<std::int16_t, 12>& codes) {
    std::uint8_t* block = e.state.soft_keys.block.data();
    clear_block(block);
    char caption[kCaption];
    for (int r = 1; r <= kSoftKeys; ++r) {
        int n = codes[static_cast<std::size_t>(r - 1)];
        // Code 0, and any code outside 1 to 96, falls back to the blank entry with kEmptyKey, so
        // unused places in a row can simply be 0.
        const Caption& c = n >= 1 && n <= kSoftCaptionCount ? kSoftCaptions[n] : kSoftCaptions[0];
        caption_text(e, c, left_justified(n), caption);
        put_key(block, r, c.key, caption);
    }
    send_block(e);
    e.state.soft_keys.last_codes = codes;
}

void select_soft_keys(Engine& e, std::int16_t screen) {
    SoftKeyState& s = e.state.soft_keys;
    // The options are read only when a set is built, so calling again with the same screen does
    // not pick up an option or operator changed meanwhile.
    if (screen == s.current_set) return;
    if (screen == 3 || screen == 5 || screen == 14) {
        select_function_keys(e, screen);
    } else if (screen >= 1 && screen <= kBackOfficeScreen) {
        std::array<std::int16_t, 12> codes;
        // The row is copied because apply_conditions changes it and kSets is constant.
        std::copy(std::begin(kSets[screen]), std::end(kSets[screen]), codes.begin());
        apply_conditions(e, screen, codes);
        build_soft_keys(e, codes);
    }
    // Set even for a number that has no keys: going from 1 to 0 sends nothing, but a return to 1
    // then builds and sends that set again.
    s.current_set = screen;
}

// Negative numbers do nothing. Numbers 0 to 7 write a menu record; the others only set messages
// and, for some, clear the keypad prompt.
void show_function_key_menu(Engine& e, std::int16_t number) {
    if (number >= 0 && number <= 7) {
        e.state.soft_keys.menu_mode = number;
        char line[128];
        std::memset(line, ' ', sizeof line);
        // Menus lie four messages apart: menu 0 takes message 1, menu 2 message 9 and menu 7
        // message 29. The text fills the first 80 characters, and the ninth caption, where there
        // is one, the 20 after them.
        get_message_text(e, static_cast<std::int16_t>(4 * number + 1), 80, line);
        std::int16_t ninth = number == 1 ? 615 : number == 2 ? 611 : number == 5 ? 633 : 0;
        if (ninth) get_message_text(e, ninth, 20, line + 80);
        // Must follow the message read, which fills the same first ten characters; menu 7 blanks
        // them for the same reason at this point.
        if (number == 2) std::memcpy(line, "1 Prt Actg", kCaption);
        if (number == 7) std::memset(line, ' ', kCaption);
        e.state.tables.write(Role::kFunctionKeyMenu, 1, line);
        return;
    }
    // Blanks the 20-character prompt, and skips the write when it already equals the blank field.
    auto clear_keypad_prompt = [&] {
        auto& prompt = e.state.panels.keypad_prompt;
        if (std::memcmp(prompt.data(), e.state.text.blank_field, 20) != 0) std::memset(prompt.data(), ' ', 20);
    };
    if (number == 8 || number == 80) {
        display_message(e, 0);
        clear_keypad_prompt();
    } else if (number >= 9 && number <= 79) {
        // Numbers 9 to 79 give messages 33 to 103 and leave the keypad prompt standing.
        display_message(e, static_cast<std::int16_t>(number + 24));
    } else if (number >= 81) {
        // From 81 on the offset is 2, so 81 shows message 83, as 59 does above; the difference is
        // that the keypad prompt is cleared first.
        clear_keypad_prompt();
        display_message(e, static_cast<std::int16_t>(number + 2));
    }
}

}  // namespace pos::engine
