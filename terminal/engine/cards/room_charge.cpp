#include "terminal/engine/cards/room_charge.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/byte_order.h"
#include "terminal/engine/cards/card_request.h"
#include "terminal/engine/check/check_totals.h"
#include "terminal/engine/check/split_checks.h"
#include "terminal/engine/core/card_tender_lines.h"
#include "terminal/engine/core/date_time.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/input_field.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/key_reader.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/order_fields.h"
#include "terminal/engine/core/order_list.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/orders/order_seams.h"
#include "terminal/engine/reports/report_seams.h"
#include "terminal/engine/screen/panels.h"
#include "terminal/engine/screen/soft_keys.h"
#include "terminal/engine/server/server_records.h"

namespace pos::engine {

// Named, so that the unity build keeps these apart from the other card files' helpers.
namespace room_posting {

namespace cr = credit_record;
namespace rr = room_request;
using cl = CheckLine;

// Six 2-character codes at 1, 3, .., 11 (1-based); a folio entry "X/..." picks its code, and
// the code's place (7 when none matches) its posting class.
constexpr char kChargeCodes[] = "R/R/C/H/N/G/    ";
constexpr int kCodes = 6;
constexpr std::int16_t kPostingClasses[8] = {12, 12, 13, 14, 17, 18, 15, 16};
constexpr std::int16_t kNoCodeClass = 12;

constexpr std::int16_t kEnterId = 194;
constexpr std::int16_t kPostingMessage = 200;
constexpr std::int16_t kNotPostedMessage = 201;
constexpr std::int16_t kPostedMessage = 202;
constexpr std::int16_t kWaitFailedMenu = 47;
constexpr std::int16_t kMessageWindowMode = 1;
constexpr std::int16_t kFolioWidth = 18;
constexpr std::int16_t kShortestFolio = 3;
constexpr std::int16_t kCheckTypeRoom = 5;
constexpr int kRounds = 49;
constexpr int kRoundsShown = 50;
constexpr std::uint8_t kClearTyped = 20;
constexpr std::uint8_t kStopKey = 6;
constexpr std::uint8_t kEnterKey = 13;
constexpr char kZeroAmount[] = "     .00";
constexpr char kPostedText[] = "Posted OK";
constexpr char kNotPostedText[] = "Did NOT Post to Room";
constexpr char kFolioMark[] = "FOLIO #";
constexpr std::size_t kFolioMarkAt = 54;
constexpr std::size_t kGuestDigitAt = 60;
constexpr std::size_t kEntryPostedMark = 8;  // "00" in the working entry once the line posted
constexpr std::size_t kGuestCount = 27;
constexpr char kLocalIndex[] = "9999";
// The demonstration answer's guests.
constexpr const char* kSampleGuests[] = {"GUEST, SAMPLE   ", "TRAVELER, ANNE  ", "VISITOR, PAUL   "};

std::uint8_t* record(Engine& e) {
    return e.state.server.record;
}

char* text_at(Engine& e, std::size_t offset) {
    return reinterpret_cast<char*>(e.state.server.record + offset);
}

void amount_text(double v, char* text8) {
    if (std::fabs(v) < 0.005) {
        std::memcpy(text8, kZeroAmount, 8);
        return;
    }
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%8.2f", v);
    std::memcpy(text8, buffer, 8);
}

int split_digit(const Engine& e) {
    const int c = e.state.check.current_check;
    return c >= 1 && c <= 9 ? c : 1;
}

// The charge code and posting class: the key's entry by the folio's own code, the tender
// screen's by its sub-kind.
void choose_posting_class(RoomChargeState& room, std::int16_t sub_kind, bool from_key) {
    if (from_key) {
        if (room.folio[1] != '/') {
            room.charge_code = 0;
            room.posting_class = kNoCodeClass;
            return;
        }
        int code = kCodes + 1;
        for (int i = 0; i < kCodes; ++i) {
            if (std::memcmp(room.folio, kChargeCodes + 2 * i, 2) == 0) {
                code = i + 1;
                break;
            }
        }
        room.charge_code = static_cast<std::int16_t>(code);
        room.posting_class = kPostingClasses[code - 1];
        return;
    }
    if (sub_kind >= 2 && sub_kind <= 8) {
        room.charge_code = sub_kind;
        room.posting_class = kPostingClasses[sub_kind - 1];
    } else {
        room.charge_code = 0;
        room.posting_class = kNoCodeClass;
    }
}

// The room-charge line of the current split check still waiting for its posting (type '5', not
// void, no folio yet): the last one. 0 none.
std::int16_t unposted_room_line(Engine& e) {
    const char split = static_cast<char>('0' + split_digit(e));
    char line[cl::kSize];
    for (std::int16_t n = e.state.check.line_count; n >= 1; --n) {
        e.state.tables.read(Role::kCheckLines, n, line);
        if (line[cl::kSplit] == split && unposted_room_charge(line)) return n;
    }
    return 0;
}

// Asks for the room or folio until one of at least 3 characters; false on CLEAR.
bool enter_folio(Engine& e, RoomChargeState& room) {
    for (;;) {
        show_prompt(e, kEnterId, 'x', kFolioWidth);
        // A folio may begin with its charge code, a letter and '/': the key screen has neither,
        // the on-screen keyboard has both (the entry hides it again).
        panels::show_keyboard(e);
        char text[24];
        std::memset(text, ' ', sizeof text);
        std::uint8_t key = 0;
        std::int16_t length = 0;
        std::int16_t outcome = 0;
        input_field(e, key, kFolioWidth, 0, kFieldAnyCharacter, text, length, outcome);
        if (key == kClearTyped || outcome == kFieldCleared || outcome == kFieldIdle) return false;
        if (outcome != kFieldDone && !(outcome == kFieldEnded && key == kEnterKey)) return false;
        if (length < kShortestFolio) continue;
        std::memset(room.folio, ' ', sizeof room.folio);
        std::memcpy(room.folio, text, static_cast<std::size_t>(length));
        room.folio_length = length;
        return true;
    }
}

// The record read and the request begun: kind, status, the operator, 100 blank bytes of data.
bool begin_request(Engine& e, std::uint8_t kind) {
    if (!read_credit_record(e)) return false;
    std::uint8_t* r = record(e);
    platform::put_u16(r + cr::kStatus, cr::kPosted);
    r[cr::kKind] = kind;
    std::memset(r + cr::kData, ' ', rr::kRequestBlank);
    std::memcpy(r + rr::kOperator, e.state.order.employee_number, 4);
    return true;
}

void put_inquiry(Engine& e, const RoomChargeState& room) {
    std::uint8_t* r = record(e);
    std::memset(r + cr::kData, ' ', rr::kRequestBlank);
    r[cr::kKind] = cr::kGuestInquiry;
    std::memcpy(r + rr::kFolio, room.folio, rr::kNameSize);
    std::memcpy(r + rr::kOperator, e.state.order.employee_number, 4);
    put_digits(text_at(e, rr::kInquiryClass), room.posting_class, 2);
}

void put_post(Engine& e, const RoomChargeState& room) {
    std::uint8_t* r = record(e);
    std::memset(r + cr::kData, ' ', rr::kRequestBlank);
    r[cr::kKind] = cr::kRoomPost;
    std::memcpy(r + rr::kFolio, room.folio, rr::kNameSize);
    std::memcpy(r + rr::kOrder, e.state.order.header + oq::kOrderNumber.at, oq::kOrderNumber.len);
    r[rr::kGuestChoice] = static_cast<std::uint8_t>(room.guest_choice);
    std::memcpy(r + rr::kGuestName, room.guest_name, rr::kNameSize);
    const int split = split_digit(e);
    r[rr::kSplit] = static_cast<std::uint8_t>('0' + split);
    amount_text(e.state.check_totals.split[split - 1].due, text_at(e, rr::kDue));
    put_digits(text_at(e, rr::kPostClass), room.posting_class, 2);
    std::memcpy(r + rr::kLineAmount, kZeroAmount, 8);
    std::memcpy(r + rr::kFirstAmount, kZeroAmount, 8);
    if (room.line > 0) {
        char line[cl::kSize];
        e.state.tables.read(Role::kCheckLines, room.line, line);
        std::memcpy(r + rr::kLineAmount, line + cl::kAmount, 8);
        std::memcpy(r + rr::kFirstAmount, line + cl::kCharge, 8);
    }
    std::memcpy(r + rr::kZeroAmount, kZeroAmount, 8);
}

// The refusal's own text, with a beep.
void show_result_text(Engine& e) {
    char text[rr::kResultSize + 1];
    std::memcpy(text, text_at(e, rr::kResult), rr::kResultSize);
    text[rr::kResultSize] = '\0';
    show_long_text_box(e, text, static_cast<std::int16_t>(rr::kResultSize));
}

// The guest chosen from the listed answer: 1-8 (anything else counts as 1); a blank name asks
// again. false on CLEAR.
bool choose_guest(Engine& e, RoomChargeState& room) {
    const char* names = text_at(e, rr::kGuestList);
    for (;;) {
        // The whole prompt line: the wait's text must not stay beside the choice.
        char prompt[kPromptLine + 1];
        std::snprintf(prompt, sizeof prompt, "%-*s", kPromptLine, "x  Guest 1-8");
        show_prompt_text(e, prompt, kPromptLine);
        char text[24];
        std::memset(text, ' ', sizeof text);
        std::uint8_t key = 0;
        std::int16_t length = 0;
        std::int16_t outcome = 0;
        {
            // The guest's digit on the keypad: a one-character text field brings up no pad of
            // its own, and the screen's keys carry no digits.
            PromptPad pad(e, 1);
            input_field(e, key, 1, 0, kFieldAnyCharacter, text, length, outcome);
        }
        if (key == kClearTyped || outcome == kFieldCleared || outcome == kFieldIdle) return false;
        char choice = length > 0 ? text[0] : ' ';
        if (choice < '1' || choice > '8') choice = '1';
        const char* name = names + (choice - '1') * rr::kNameSize;
        if (all_blank(name, static_cast<int>(rr::kNameJudged))) continue;
        room.guest_choice = choice;
        std::memcpy(room.guest_name, name, rr::kNameSize);
        return true;
    }
}

// Whether the second post's answer holds '/' and then the guest name sent, within its first
// 25 characters.
bool guest_posted(Engine& e, const RoomChargeState& room) {
    constexpr std::size_t kLooked = 25;
    const char* answer = text_at(e, cr::kData);
    for (std::size_t i = 0; i + 1 + rr::kNameSize <= kLooked; ++i)
        if (answer[i] == '/' && std::memcmp(answer + i + 1, room.guest_name, rr::kNameSize) == 0) return true;
    return false;
}

// The posted charge on the check: the tender line takes the room and the guest and is marked
// to send; the check's media class follows the posting.
void mark_posted(Engine& e, RoomChargeState& room) {
    room.media_class[0] = '3';
    room.media_class[1] = '7';
    if (room.folio[0] == 'H') room.media_class[1] = '6';
    if (room.posting_class == 13) room.media_class[1] = '4';
    if (room.line <= 0) return;
    char line[cl::kSize];
    e.state.tables.read(Role::kCheckLines, room.line, line);
    std::memcpy(line + cl::kText, room.folio, rr::kNameSize);
    const bool folio_mark = room.posting_class < 14 || room.posting_class > 16;
    if (folio_mark) {
        std::memcpy(line + kFolioMarkAt, kFolioMark, sizeof kFolioMark - 1);
        line[kGuestDigitAt] = room.guest_choice;
    }
    line[cl::kChanged] = '1';
    e.state.tables.write(Role::kCheckLines, room.line, line);
}

void announce_posted(Engine& e) {
    display_text_line4(e, text_at(e, rr::kResult), static_cast<std::int16_t>(rr::kResultSize));
    display_message(e, kPostedMessage);
    beep_until_clear(e, 0);
}

void refused(Engine& e, RoomChargeState& room) {
    show_result_text(e);
    show_message_box(e, kNotPostedMessage);
    room.media_class[0] = ' ';
    room.media_class[1] = ' ';
}

// Step 4 of the tender screen's entry: the order goes to the server before its room is charged,
// and the check comes back with the tender line. false when the order could not be sent.
bool send_order_first(Engine& e, RoomChargeState& room) {
    display_message(e, kPostingMessage);
    refresh_check_totals(e, 0);
    char* guests = e.state.order.header + kGuestCount;
    if (field_digits(guests, 2) == 0) std::memcpy(guests, "01", 2);
    if (e.state.check.current_check < 1 || e.state.check.current_check > 9) e.state.check.current_check = 1;
    std::uint16_t sent = 1;
    order_seams(e).send_order_to_server(e, 'W', sent);
    if (sent != 0) return false;
    fetch_server_records(e);
    room.line = unposted_room_line(e);
    if (room.line > 0) {
        char line[cl::kSize];
        e.state.tables.read(Role::kCheckLines, room.line, line);
        line[cl::kChanged] = '1';
        e.state.tables.write(Role::kCheckLines, room.line, line);
    }
    std::memcpy(e.state.item.entry + kEntryPostedMark, "00", 2);
    return true;
}

void begin_posting(Engine& e, RoomChargeState& room) {
    panels::set_keypad_prompt(e, kMessageWindowMode, kEnterId);
    std::memset(room.folio, ' ', sizeof room.folio);
    room.folio_length = 0;
    room.guest_choice = ' ';
    std::memset(room.guest_name, ' ', sizeof room.guest_name);
    room.guest_count = 0;
    std::memset(e.state.cards.entry.number, 0, sizeof e.state.cards.entry.number);
    e.state.cards.entry.number_length = 0;
    room.line = unposted_room_line(e);
}

void end_posting(Engine& e, RoomChargeState& room) {
    room.line = 0;
    show_preset_panel(e);
    clear_list_view(e);
    split_checks::redisplay_check_lines(e, 0);
}

// The key's inquiry (kind 1) until the guest is known: false when the operator ended it or the
// wait failed and he cancelled. `again` asks for the folio once more (a refused inquiry).
bool inquire_guest(Engine& e, RoomChargeState& room, bool& again) {
    again = false;
    for (;;) {
        put_inquiry(e, room);
        std::int16_t waited = 1;
        await_room_posting(e, cr::kGuestInquiry, waited);
        const char first = *text_at(e, rr::kResult);
        if (waited != 0 && first != '/') {
            show_function_key_menu(e, kWaitFailedMenu);
            if (ask_ok_cancel_text(e, text_at(e, rr::kResult), rr::kResultSize + 1) == kAnswerOk) continue;
            return false;
        }
        if (first == '/') {
            show_result_text(e);
            again = true;
            return false;
        }
        if (first == '?') {
            room.guest_count = list_room_guests_reply(e);
            return choose_guest(e, room);
        }
        return true;
    }
}

void post_from_key_or_screen(Engine& e, RoomChargeState& room, std::int16_t sub_kind, std::int16_t& result) {
    const bool from_key = sub_kind < 2;
    for (;;) {
        if (!enter_folio(e, room)) return;
        choose_posting_class(room, sub_kind, from_key);
        // The send talks to the server through the record image: the request is read after it.
        if (!from_key && !send_order_first(e, room)) return;
        if (!begin_request(e, cr::kGuestInquiry)) return;
        bool again = false;
        if (!inquire_guest(e, room, again)) {
            if (again) continue;
            return;
        }
        put_post(e, room);
        std::int16_t posted = 1;
        await_room_posting(e, cr::kRoomPost, posted);
        if (posted != 0) {
            refused(e, room);
            return;
        }
        announce_posted(e);
        mark_posted(e, room);
        refresh_check_totals(e, 0);
        result = 0;
        return;
    }
}

// Whether the text at the answer's start is the posting's own "Posted OK".
bool posted_text(Engine& e) {
    return std::memcmp(text_at(e, rr::kResult), kPostedText, sizeof kPostedText - 1) == 0;
}

void post_tender(Engine& e, RoomChargeState& room, std::int16_t sub_kind, std::int16_t& result) {
    for (;;) {
        if (!enter_folio(e, room)) return;
        choose_posting_class(room, sub_kind, false);
        if (!begin_request(e, cr::kRoomPost)) return;
        room.guest_choice = ' ';
        std::memset(room.guest_name, ' ', sizeof room.guest_name);
        put_post(e, room);
        std::int16_t posted = 1;
        await_room_posting(e, cr::kRoomPost, posted);
        const char first = *text_at(e, rr::kResult);
        if (first == '/') {
            show_result_text(e);
            room.media_class[0] = room.media_class[1] = ' ';
            return;
        }
        // A charge the hotel took at once is posted: asking the folio again would charge the
        // room twice.
        if (posted == 0 && posted_text(e)) {
            announce_posted(e);
            mark_posted(e, room);
            refresh_check_totals(e, 0);
            result = 0;
            return;
        }
        if (posted != 0 || first != '?') {
            beep_message(e, kNotPostedText);
            continue;
        }
        room.guest_count = list_room_guests_reply(e);
        if (!choose_guest(e, room)) return;
        put_post(e, room);
        await_room_posting(e, cr::kRoomPost, posted);
        if (!guest_posted(e, room)) {
            show_message_box(e, kNotPostedMessage);
            room.media_class[0] = room.media_class[1] = ' ';
            return;
        }
        display_message(e, kPostedMessage);
        beep_until_clear(e, 0);
        mark_posted(e, room);
        refresh_check_totals(e, 0);
        result = 0;
        return;
    }
}

std::int16_t list_names(Engine& e, std::size_t from) {
    const char* names = text_at(e, from);
    std::int16_t count = 0;
    for (int i = 0; i < rr::kMostGuests; ++i) {
        const char* name = names + i * rr::kNameSize;
        if (all_blank(name, static_cast<int>(rr::kNameJudged))) continue;
        char text[3 + rr::kNameSize];
        put_digits(text, i + 1, 2);
        text[2] = ' ';
        std::memcpy(text + 3, name, rr::kNameSize);
        add_list_line(e, text, static_cast<std::int16_t>(sizeof text));
        ++count;
    }
    return count;
}

// The demonstration mode's answer, made at the terminal: a tender of index value 9999.
bool local_answer(Engine& e) {
    const RoomChargeState& room = e.state.cards.room;
    if (room.line <= 0) return false;
    char line[cl::kSize];
    e.state.tables.read(Role::kCheckLines, room.line, line);
    return std::memcmp(line + cl::kCategory, kLocalIndex, 4) == 0;
}

}  // namespace room_posting

void await_room_posting(Engine& e, std::int16_t kind, std::int16_t& result) {
    using namespace room_posting;
    std::uint8_t* r = record(e);
    const auto posted_kind = static_cast<std::uint8_t>(kind);
    result = 1;
    if (local_answer(e)) {
        std::memset(r + cr::kData, ' ', server_record::kRecordNumber - cr::kData);
        std::memcpy(r + rr::kResult, kPostedText, sizeof kPostedText - 1);
        for (int i = 0; i < 3; ++i)
            std::memcpy(r + rr::kGuestList + i * rr::kNameSize, kSampleGuests[i], rr::kNameSize);
        platform::put_u16(r + cr::kStatus, cr::kAnswered);
        r[cr::kKind] = static_cast<std::uint8_t>(posted_kind + cr::kAnswerAdds);
        result = 0;
        return;
    }
    char key[server_record::kKeySize];
    credit_record_key(e, key);
    platform::put_u16(r + cr::kStatus, cr::kPosted);
    r[cr::kKind] = posted_kind;
    std::int16_t out = 1;
    write_server_record(e, out);
    if (out != 0) return;
    for (int left = kRounds; left >= 1; --left) {
        char waiting[24];
        std::snprintf(waiting, sizeof waiting, "Waiting %03d of %03d", left, kRoundsShown);
        show_prompt_text(e, waiting, static_cast<std::int16_t>(std::strlen(waiting)));
        const std::uint8_t k = read_key(e);
        if (k == kStopKey || k == kClearTyped) return;
        wait_seconds(e, 1);
        read_server_record(e, key, 1, out);
        if (out != 0) continue;
        if (platform::get_u16(r + cr::kStatus) == cr::kAnswered &&
            r[cr::kKind] == posted_kind + cr::kAnswerAdds) {
            result = r[rr::kResult] == '/' ? 1 : 0;
            return;
        }
    }
}

std::int16_t list_room_guests(Engine& e) {
    using namespace room_posting;
    return list_names(e, rr::kResult);
}

std::int16_t list_room_guests_reply(Engine& e) {
    using namespace room_posting;
    if (*text_at(e, rr::kResult) != '?') return 0;
    return list_names(e, rr::kGuestList);
}

void post_room_charge_run(Engine& e, std::int16_t sub_kind, std::int16_t& result) {
    using namespace room_posting;
    result = 1;
    if (sub_kind < 2 && e.state.writer.check_type != kCheckTypeRoom) return;
    RoomChargeState& room = e.state.cards.room;
    begin_posting(e, room);
    post_from_key_or_screen(e, room, sub_kind, result);
    end_posting(e, room);
}

void post_room_charge_tender_run(Engine& e, std::int16_t sub_kind, std::int16_t& result) {
    using namespace room_posting;
    result = 1;
    RoomChargeState& room = e.state.cards.room;
    begin_posting(e, room);
    post_tender(e, room, sub_kind, result);
    end_posting(e, room);
}

}  // namespace pos::engine
