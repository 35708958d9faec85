// The card entry: the order's stored card, the swipe dialog (or, without a reader of its own, the
// keyed number, which a keyboard reader's swipe may replace), the expiry, the ZIP, the keyed
// approval, and the terminal server's verification of a keyed card's type.
#include <string.h>

#include <cstdio>
#include <cstring>

#include "platform/byte_order.h"
#include "terminal/engine/cards/card_authorize.h"
#include "terminal/engine/cards/card_request.h"
#include "terminal/engine/core/card_tender_lines.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/input_field.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/core/raw_key_read.h"
#include "terminal/engine/core/server_layouts.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/screen/panels.h"
#include "terminal/engine/server/server_requests.h"

namespace pos::engine {

namespace {

constexpr std::int16_t kReEnterCard = 72;
constexpr std::int16_t kCardValidation = 272;
constexpr std::int16_t kEnterId = 194;
constexpr std::int16_t kEnterExpiry = 638;
constexpr std::int16_t kBadExpiry = 35;
constexpr std::int16_t kNotAccepted = 737;
constexpr std::int16_t kAuthorizationNumber = 640;
constexpr char kVerifyStored[] = "Verify Stored CC Use";
constexpr char kZipPrompt[] = "zzzzzZZZZ Enter ZIP  If manual";

// Answers of the swipe dialog request. 0 ends the entry as cancelled and 0xFFFF leads to the help
// dialog; with any other answer the swiped text is fetched from the bridge.
constexpr std::uint16_t kSwipeCancelled = 0;
constexpr std::uint16_t kNoReader = 0xFFFF;
// Answers of the card help dialog. Either one makes a typed number ask for the ZIP as well; 2 also
// asks for the approval code before the number.
constexpr std::uint16_t kHelpKeyed = 1;
constexpr std::uint16_t kHelpApproval = 2;
constexpr char kStatusKeyed = 2;
constexpr char kStatusNumber = 3;
constexpr char kStatusZip = 5;

constexpr std::size_t kSwipedText = 400;
// Measured against the whole swiped text, including whatever stands before its ';'.
constexpr int kShortestSwipe = 21;
constexpr int kTrack2 = 40;
constexpr int kEarliestSeparator = 6;
constexpr int kShortestNumber = 6;
// The line's card number field at 45 holds 16 characters, the amount begins at 61.
constexpr int kLongestNumber = 16;
constexpr int kShortestKeyed = 13;
// Wider than the 16 digits a card may have, so that a number of 17 to 20 digits can be typed and
// refused with message 272 instead of being cut to a wrong number.
constexpr int kNumberField = 20;
constexpr int kExpiryField = 4;
constexpr int kZipField = 9;
constexpr int kApprovalField = 6;
constexpr int kKeyedTrackFirst = 25;  // a separator this far in cuts the track text there
constexpr int kKeyedTrackLast = 39;
constexpr int kTrackTextRoom = 38;
constexpr std::uint16_t kVerifyCardFunction = 30;
constexpr int kVerifyTries = 3;
constexpr std::uint16_t kAnswered = 1;
constexpr std::uint8_t kEntryClearKey = 20;

bool digits_only(const char* t, int n) {
    for (int i = 0; i < n; ++i)
        if (t[i] < '0' || t[i] > '9') return false;
    // An empty text is not a number, so callers need no length test of their own for it.
    return n > 0;
}

void show_number_status(Engine& e, char kind) {
    const CardEntryState& c = e.state.cards.entry;
    char shown[kNumberField];
    cards::mask_card_number(c.number, c.number_length, shown);
    panels::show_card_status(e, kind, shown, c.number_length);
}

void refuse(Engine& e, std::int16_t message) {
    show_message_box(e, message);
}

// Message 737 with the card type code over its "xx".
void refuse_card_type(Engine& e, const char* type) {
    char text[20];
    get_message_text(e, kNotAccepted, sizeof text, text);
    text[0] = type[0];
    text[1] = type[1];
    beep_message(e, text);
}

// What one pass of the number prompt came to. kReady and kSwiped leave a card in the entry state;
// kAgain means the refusal was already shown and the prompt is repeated.
enum class Keyed { kReady, kAgain, kSwiped, kCleared, kKey6, kKey10, kApproval };

// The "Enter ID#" prompt: a keyed number, or a keyboard reader's swipe taken whole.
Keyed read_keyed_number(Engine& e) {
    CardEntryState& c = e.state.cards.entry;
    KeyEntryState& k = e.state.keys;
    show_prompt(e, kEnterId, 'x', kLongestNumber);
    // The count must start at zero: after the field ends, a count above zero is what tells a swipe
    // from an empty answer.
    k.card_text_count = 0;
    k.field_leaves_swipe = true;
    // Each typed character echoes as '*': the number never shows in the clear.
    k.field_echo_mask = '*';
    std::uint8_t key = 0;
    char text[kNumberField];
    std::int16_t length = 0;
    std::int16_t outcome = 0;
    input_field(e, key, kNumberField, 0, kFieldCharacterOrSwipe, text, length, outcome);
    // A swipe shows as a finished field with no typed characters but with card text counted. It is
    // taken here, before the key and outcome tests below could read the empty field as something
    // else.
    if (outcome == kFieldDone && length == 0 && k.card_text_count > 0) {
        char swipe[kTrack2];
        const std::int16_t n = take_card_swipe(e, swipe);
        const bool taken = cards::take_swiped_card(e, swipe, n);
        // The track copy is wiped whether or not the card was accepted, so the wipe has to stay
        // ahead of the return.
        explicit_bzero(swipe, sizeof swipe);
        return taken ? Keyed::kSwiped : Keyed::kAgain;
    }
    Keyed answer = Keyed::kAgain;
    // Tested before the other endings: the approval key may end the field with nothing typed,
    // which would otherwise count as cleared.
    if (key == cards::kApprovalKey && (outcome == kFieldEnded || outcome == kFieldCleared)) {
        answer = Keyed::kApproval;
    } else if (outcome == kFieldKey6) {
        answer = Keyed::kKey6;
    } else if (outcome == kFieldKey10) {
        answer = Keyed::kKey10;
    } else if (outcome == kFieldEnded && key == kEntryClearKey) {
        answer = Keyed::kCleared;
    } else if (outcome == kFieldEnded && length == 0) {
        // Only an ended field counts as cleared when empty. A field that is done with length 0 and
        // no swipe goes on to the number check, gets message 72 and is asked again.
        answer = Keyed::kCleared;
    } else if (outcome == kFieldDone || outcome == kFieldEnded) {
        int n = length;
        while (n > 0 && text[n - 1] == ' ') --n;
        if (cards::keyed_number_acceptable(e, text, n)) {
            // Blanks first, so that a 13-digit number does not keep the last digits of a longer
            // one entered before it.
            std::memset(c.number, ' ', sizeof c.number);
            std::memcpy(c.number, text, static_cast<std::size_t>(n));
            c.number_length = static_cast<std::int16_t>(n);
            // A swipe refused for its check digit has already set this flag, so a typed number
            // must take it back.
            c.swiped = false;
            answer = Keyed::kReady;
        }
    }
    explicit_bzero(text, sizeof text);
    return answer;
}

bool enter_zip(Engine& e) {
    CardEntryState& c = e.state.cards.entry;
    show_prompt_text(e, kZipPrompt, static_cast<std::int16_t>(sizeof kZipPrompt - 1));
    std::uint8_t key = 0;
    char text[kZipField];
    std::int16_t length = 0;
    std::int16_t outcome = 0;
    input_field(e, key, kZipField, 0, kFieldAnyCharacter, text, length, outcome);
    // Only the clear key gives the ZIP up; ending the field empty still goes on with the entry.
    if (outcome == kFieldEnded && key == kEntryClearKey) return false;
    std::memcpy(c.zip, text, sizeof c.zip);
    panels::show_card_status(e, kStatusZip, c.zip, kZipField);
    return true;
}

}  // namespace

namespace cards {

void mask_card_number(const char* number, int n, char* shown) {
    // With n = 16, positions 0 to 11 become 'x' and 12 to 15 are shown; a text of four characters
    // or fewer is shown whole. Exactly n characters are written and no terminator, so shown needs
    // room for n.
    for (int i = 0; i < n; ++i) shown[i] = i < n - 4 ? 'x' : number[i];
}

bool take_swiped_card(Engine& e, const char* text, int n) {
    CardEntryState& c = e.state.cards.entry;
    int start = 0;
    while (start < n && text[start] != ';') ++start;
    // start reaches n when the text has no ';' at all, which is refused like a text that is too
    // short.
    if (n < kShortestSwipe || start >= n) {
        refuse(e, kReEnterCard);
        return false;
    }
    const char* track = text + start;
    int length = n - start < kTrack2 ? n - start : kTrack2;
    // The end sentinel '?' closes the track; what follows it is ignored. Without one the length
    // stays at up to 40 characters.
    for (int i = 1; i < length; ++i)
        if (track[i] == '?') {
            length = i;
            break;
        }
    // 0 stands for no separator found, since position 0 is the ';' itself; the range test below
    // then refuses the card.
    int separator = 0;
    for (int i = 1; i < length; ++i)
        if (track[i] == '=') {
            separator = i;
            break;
        }
    // The number lies between the ';' at 0 and the '=', so a separator at 17 gives 16 digits. The
    // test that follows also wants four characters after the separator: with 17, length must be at
    // least 22, because the expiry is read from 18 to 21.
    const int number_length = separator - 1;
    if (separator < kEarliestSeparator || length < kShortestNumber || number_length < kShortestNumber ||
        number_length > kLongestNumber || separator + 4 >= length || !digits_only(track + 1, number_length)) {
        refuse(e, kCardValidation);
        return false;
    }
    std::memset(c.number, ' ', sizeof c.number);
    std::memcpy(c.number, track + 1, static_cast<std::size_t>(number_length));
    c.number_length = static_cast<std::int16_t>(number_length);
    // The track text sent: from after the sentinel, cut at a separator that stands far in.
    int sent = length - 1;
    if (separator >= kKeyedTrackFirst && separator <= kKeyedTrackLast) sent = separator - 1;
    // A full 40 characters without '?' would send 39 after the sentinel, and the cap makes that
    // 38.
    if (sent > kTrackTextRoom) sent = kTrackTextRoom;
    std::memset(c.track, ' ', sizeof c.track);
    std::memcpy(c.track, track + 1, static_cast<std::size_t>(sent));
    c.track_length = static_cast<std::int16_t>(sent);
    c.separator = static_cast<std::int16_t>(separator);
    // The track holds the expiry as YYMM and the entry state as MMYY: "2712" is stored as "1227".
    const char* yymm = track + separator + 1;
    c.expiry[0] = yymm[2];
    c.expiry[1] = yymm[3];
    c.expiry[2] = yymm[0];
    c.expiry[3] = yymm[1];
    c.swiped = true;
    // The check digit is tested after the number, track and expiry are stored, so on false the
    // entry state holds the refused card. Callers must go by the return value, not by the fields.
    if (card_check_digit(c.number, c.number_length) != 0) {
        refuse(e, kCardValidation);
        return false;
    }
    return true;
}

bool keyed_number_acceptable(Engine& e, const char* number, int n) {
    // Only an all-digit number that is too long gets message 272. A long text with other
    // characters falls through to message 72, so what passes both tests is 13 to 16 digits not
    // starting with "0000".
    if (n > kLongestNumber && digits_only(number, n)) {
        refuse(e, kCardValidation);
        return false;
    }
    // The length test has to come first: it ensures that the four characters compared with "0000"
    // were really given.
    if (n < kShortestKeyed || std::memcmp(number, "0000", 4) == 0 || !digits_only(number, n)) {
        refuse(e, kReEnterCard);
        return false;
    }
    return true;
}

bool enter_card_expiry(Engine& e) {
    CardEntryState& c = e.state.cards.entry;
    for (;;) {
        char prompt[27];
        get_message_text(e, kEnterExpiry, sizeof prompt - 1, prompt);
        show_prompt_text(e, prompt, sizeof prompt - 1);
        std::uint8_t key = 0;
        char text[kExpiryField];
        std::int16_t length = 0;
        std::int16_t outcome = 0;
        input_field(e, key, kExpiryField, 0, kFieldDigitsOrSwipe, text, length, outcome);
        // The clear key, or ending the field empty, is the way out of the loop; any other unusable
        // answer shows message 35 and asks again.
        if (outcome == kFieldEnded && (key == kEntryClearKey || length == 0)) return false;
        // All four digits are required before the date is judged, so "127" is refused without
        // calling card_expiry_valid.
        if (length == kExpiryField && card_expiry_valid(e, text)) {
            std::memcpy(c.expiry, text, sizeof c.expiry);
            return true;
        }
        refuse(e, kBadExpiry);
    }
}

bool enter_approval_code(Engine& e) {
    CardEntryState& c = e.state.cards.entry;
    show_prompt(e, kAuthorizationNumber, 'x', kApprovalField);
    std::uint8_t key = 0;
    char text[kApprovalField];
    std::int16_t length = 0;
    std::int16_t outcome = 0;
    input_field(e, key, kApprovalField, 0, kFieldAnyCharacter, text, length, outcome);
    if ((outcome == kFieldEnded || outcome == kFieldCleared) && (key == kEntryClearKey || length == 0))
        return false;
    // Padded with blanks, so a code shorter than six characters leaves nothing of an earlier one
    // behind.
    std::memset(c.approval, ' ', sizeof c.approval);
    std::memcpy(c.approval, text, static_cast<std::size_t>(length));
    // The mark outlives this prompt: when the number is later typed or swiped, enter_card_data
    // sees '1' and answers outcome 3, a local approval, instead of 0.
    c.approval_mark = '1';
    return true;
}

void wipe_card_entry(Engine& e) {
    CardEntryState& c = e.state.cards.entry;
    // The order's stored card belongs to the order, not to this tender.
    const bool has_stored = c.has_stored;
    char stored_number[sizeof c.stored_number];
    char stored_expiry[sizeof c.stored_expiry];
    std::memcpy(stored_number, c.stored_number, sizeof stored_number);
    std::memcpy(stored_expiry, c.stored_expiry, sizeof stored_expiry);
    const double stored_amount = c.stored_amount;
    // explicit_bzero is used because an ordinary clear just before the assignment below could be
    // optimized away. The assignment then restores the members' defaults, which need not be zero.
    explicit_bzero(&c, sizeof c);
    c = CardEntryState{};
    c.has_stored = has_stored;
    std::memcpy(c.stored_number, stored_number, sizeof stored_number);
    std::memcpy(c.stored_expiry, stored_expiry, sizeof stored_expiry);
    c.stored_amount = stored_amount;
    explicit_bzero(stored_number, sizeof stored_number);
    // The record image keeps the last request and answer (the track's tail among them).
    char key[22];
    // The record buffer is cleared only while it begins with the credit record's key; another
    // record held there is left alone.
    credit_record_key(e, key);
    std::uint8_t* r = e.state.server.record;
    if (std::memcmp(r, key, sizeof key) == 0)
        std::memset(r + credit_record::kData, ' ', server_record::kRecordNumber - credit_record::kData);
}

}  // namespace cards

// Tries the order's stored card first, then the swipe dialog, then the typed number. The loop is
// left only by a return, so each path must set outcome, and the paths that yield a card must set
// length too.
void enter_card_data(Engine& e, std::uint8_t& key, std::int16_t& length, std::int16_t& outcome) {
    CardEntryState& c = e.state.cards.entry;
    key = 255;
    length = 0;
    outcome = 1;
    c.number_length = 0;
    c.micr_length = 0;
    c.swiped = false;
    c.help_answer = 0;
    // A placeholder until a stored card, a swipe or the expiry prompt replaces it.
    std::memcpy(c.expiry, "MMYY", 4);
    bool keyed = false;
    bool approval = false;
    if (c.has_stored && ask_ok_cancel_text(e, kVerifyStored, sizeof kVerifyStored) == kAnswerOk) {
        std::memset(c.number, ' ', sizeof c.number);
        std::memcpy(c.number, c.stored_number, sizeof c.stored_number);
        // The stored number is padded with blanks, and its true length is found by stepping back
        // over them; the form check would refuse the blanks as non-digits.
        int n = static_cast<int>(sizeof c.stored_number);
        while (n > 0 && c.number[n - 1] == ' ') --n;
        c.number_length = static_cast<std::int16_t>(n);
        std::memcpy(c.expiry, c.stored_expiry, sizeof c.expiry);
        c.approval_mark = '1';
        // This check shows its own message when it refuses, so the box below is only for a number
        // whose form is right but whose check digit is wrong.
        if (cards::keyed_number_acceptable(e, c.number, n)) {
            if (card_check_digit(c.number, c.number_length) == 0) {
                length = c.number_length;
                outcome = 0;
                return;
            }
            show_message_box(e, kCardValidation);
        }
        // A stored card that is no card number is given again.
        c.approval_mark = '0';
        c.number_length = 0;
        std::memcpy(c.expiry, "MMYY", 4);
    }
    for (;;) {
        // Once the terminal has answered that it has no reader, keyed stays true and later rounds
        // go straight to the number prompt instead of asking for the swipe dialog again.
        if (!keyed && !approval) {
            const std::uint16_t answer = request(e, shell::REQ_SWIPE_CARD_DIALOG);
            if (answer == kSwipeCancelled) {
                outcome = 4;
                return;
            }
            if (answer == kNoReader) {
                const std::uint16_t help = request(e, shell::REQ_CARD_HELP_DIALOG);
                c.help_answer = static_cast<std::int16_t>(help);
                if (help == kHelpKeyed) panels::show_card_status(e, kStatusKeyed, "", 0);
                if (help == kHelpApproval) panels::show_card_status(e, kStatusNumber, "", 0);
                keyed = true;
                approval = help == kHelpApproval;
            } else {
                char text[kSwipedText];
                const std::size_t n = e.bridge.take_bridge_text(text, sizeof text);
                const bool taken = cards::take_swiped_card(e, text, static_cast<int>(n));
                explicit_bzero(text, sizeof text);
                // The refusal was already shown. keyed is still false here, so the next round
                // opens the swipe dialog again.
                if (!taken) continue;
                length = c.number_length;
                outcome = 0;
                return;
            }
        }
        if (approval) {
            // Reset before the prompt, so the code is asked once per request and not again each
            // time the number is refused.
            approval = false;
            if (!cards::enter_approval_code(e)) {
                outcome = 4;
                return;
            }
        }
        // Keyed entry.
        const Keyed k = read_keyed_number(e);
        if (k == Keyed::kCleared) {
            outcome = 4;
            return;
        }
        if (k == Keyed::kKey6 || k == Keyed::kKey10) {
            key = k == Keyed::kKey6 ? cards::kRepeatKey : cards::kOverTenderKey;
            outcome = 1;
            return;
        }
        // The next round asks for the approval code and then for the number from the start;
        // nothing typed at this prompt is kept.
        if (k == Keyed::kApproval) {
            approval = true;
            continue;
        }
        if (k == Keyed::kAgain) continue;
        // A swipe brings its own expiry and has passed its check digit, so the type lookup, expiry
        // and ZIP are all skipped.
        if (k == Keyed::kSwiped) {
            show_number_status(e, kStatusNumber);
            length = c.number_length;
            outcome = c.approval_mark == '1' ? 3 : 0;
            return;
        }
        show_number_status(e, kStatusNumber);
        char type[2] = {' ', ' '};
        std::int16_t accepted = 0;
        std::int16_t status = 1;
        lookup_card_type(e, c.number, type, accepted, status);
        // If the server gave no answer in any try, accepted is still 0 and type still two blanks,
        // so the card is refused just like one the server turned down.
        if (accepted == 0) {
            refuse_card_type(e, type);
            continue;
        }
        if (!cards::enter_card_expiry(e)) {
            outcome = 4;
            return;
        }
        if ((c.help_answer == kHelpKeyed || c.help_answer == kHelpApproval) && !enter_zip(e)) {
            outcome = 4;
            return;
        }
        // A wrong check digit is found only after the lookup, expiry and ZIP, and sends the
        // operator back to the number prompt, with all of these to be done again.
        if (card_check_digit(c.number, c.number_length) != 0) {
            show_message_box(e, kCardValidation);
            continue;
        }
        length = c.number_length;
        outcome = c.approval_mark == '1' ? 3 : 0;
        return;
    }
}

void lookup_card_type(Engine& e, const char* number, char* type_text, std::int16_t& accepted,
                      std::int16_t& status) {
    accepted = 0;
    status = 1;
    char payload[kNumberField + 1];
    int n = 0;
    // Copies up to the first character that is no digit, so the blanks padding the number are not
    // sent. With 16 digits, 17 bytes go out, the terminator included.
    while (n < kNumberField && number[n] >= '0' && number[n] <= '9') {
        payload[n] = number[n];
        ++n;
    }
    payload[n] = '\0';
    ServerLink& s = e.state.server;
    // A failed send or a status other than answered uses up one try. A refusal by the server is an
    // answer too and ends the tries.
    for (int attempt = 0; attempt < kVerifyTries && status != 0; ++attempt) {
        std::int16_t out = 1;
        send_server_data(e, kVerifyCardFunction, payload, static_cast<std::uint16_t>(n + 1), out);
        if (out != 0 || platform::get_u16(s.result + result_block::kStatus) != kAnswered) continue;
        accepted = s.reply[0];
        type_text[0] = static_cast<char>(s.reply[1]);
        type_text[1] = static_cast<char>(s.reply[2]);
        status = 0;
    }
    // The payload holds the full card number and is wiped on both outcomes.
    explicit_bzero(payload, sizeof payload);
}

}  // namespace pos::engine
