// Dialling the authorization number and bringing the line down again.
#include "common/hostline/modem_if.h"
#include "common/hostline/modem_owner.h"
#include "common/hostline/modem_text.h"
#include "common/cardsettings/credit_auth_config.h"

namespace pos::cr {
namespace {

constexpr int kInitSeconds = 30;
constexpr int kDialResultSeconds = 30;
constexpr int kHangUpAttempts = 5;
constexpr int kHangUpCommandSeconds = 1;
constexpr int kDtrCyclingSeconds = 60;

}  // namespace

// Runs the call as a loop over DialStep: prepare, dial, wait, and after a failure either back to
// prepare for number #2 or out with 0. At most two numbers are dialled, because `first_number_`
// only goes from true to false within a call.
int CModemIf::Dial(const void* request, std::string& text, const std::string& card_type) {
    if (ForDeposit()) return DialForDeposit(text);
    text.clear();
    if (!IsOpen()) {
        text = "Port Open Error";
        return 0;
    }
    const bool american_express = owner_->modem_config().amex_split_dial && EqualsNoCase(card_type, "AX");
    first_number_ = true;
    DialStep step = DialStep::kPrepare;
    for (;;) {
        switch (step) {
            case DialStep::kPrepare:
                step = DialPrepare(text);
                break;
            case DialStep::kDialNumber:
                step = DialNumber(request, american_express, text);
                break;
            case DialStep::kWait:
                step = DialWait(request, text);
                break;
            case DialStep::kFailed:
                step = DialFailed(american_express);
                if (step == DialStep::kFailed) return 0;
                break;
            case DialStep::kConnected:
                return 1;
            case DialStep::kNoNumber:
                return 0;
        }
    }
}

CModemIf::DialStep CModemIf::DialPrepare(std::string& text) {
    // A line that is already up counts as connected, so neither an init string nor a number is
    // sent. DialFailed has to hang up before it comes back here, or a leftover carrier would pass
    // for the second call.
    if (IsCarrierDetected()) return DialStep::kConnected;
    port_.SetRts();
    port_.SetDtr();
    Pause(100);
    for (int i = 0; i < 5; ++i) Pause(10);
    const CModemSettings& s = open_settings();
    for (const std::string* init : {&s.init1, &s.init2}) {
        if (init->empty()) continue;
        std::string response;
        // Only ERROR and FAILURE stop the dial here; a time-out or any other result moves on,
        // first to the next init string and then to dialling.
        const int result = SendModemCommand(*init + "\r", response, kInitSeconds);
        if (result == kModemError) {
            text = "Modem Err: " + *init + "/" + response;
            return DialStep::kFailed;
        }
        if (result == kModemFailure) {
            text = "Modem FAILURE";
            return DialStep::kFailed;
        }
    }
    return DialStep::kDialNumber;
}

CModemIf::DialStep CModemIf::DialNumber(const void* request, bool american_express, std::string& text) {
    std::string dial;
    if (!GetDialString(dial, first_number_, american_express)) {
        // A first number missing (or too short to be one) does not stop the call while a second
        // one is set: the site's backup number is dialled, as the deposit program does.
        const bool was_first = first_number_;
        // Cleared before the second lookup so that the status line names number 2 and a later
        // failure does not dial number 2 again.
        first_number_ = false;
        if (!was_first || !GetDialString(dial, false, american_express)) {
            text = "No Phone Nbr";
            return DialStep::kNoNumber;
        }
    }
    const std::string which =
        std::string(american_express ? "Amex Nbr" : "Nbr") + (first_number_ ? "1" : "2");
    StatusLine(request, "Dial: " + dial + " (" + which + "), Modem: " + (backup_open_ ? "2" : "1"));
    std::string response;
    // Zero seconds makes this return once the command is written; DialWait then reads the modem's
    // answer.
    SendModemCommand(dial + "\r", response, 0);
    return DialStep::kWait;
}

CModemIf::DialStep CModemIf::DialWait(const void* request, std::string& text) {
    for (;;) {
        // Each OK, RING or RINGING starts a fresh 30 s wait: a RINGING after 25 s allows until
        // second 55, not 30.
        const int result = WaitModemResponse(text, kDialResultSeconds);
        if (result == kModemTimeout) text = "No Answer";
        StatusLine(request, "Modem Response: |" + text + "|");
        switch (result) {
            case kModemOk:
            case kModemRing:
            case kModemRinging:
                continue;
            case kModemConnect:
            case kModemConnect1200:
            case kModemConnect2400:
                return DialStep::kConnected;
            default:
                // Where DialFailureText has no words for the result, the modem's own line or "No
                // Answer" stands; the last fallback covers a port failure, which leaves `text`
                // empty.
                if (const char* why = DialFailureText(result))
                    text = why;
                else if (text.empty())
                    text = "Connect Timed Out";
                return DialStep::kFailed;
        }
    }
}

CModemIf::DialStep CModemIf::DialFailed(bool american_express) {
    std::string second;
    // Only asks whether number 2 exists; DialNumber builds the command again. Any failure that
    // reaches here qualifies, a failed init string included.
    const bool retry = first_number_ && GetDialString(second, false, american_express);
    HangUp();
    if (!retry) return DialStep::kFailed;
    first_number_ = false;
    return DialStep::kPrepare;
}

int CModemIf::GetDialString(std::string& out, bool first, bool american_express) {
    out.clear();
    if (!owner_) return 0;
    const ModemLines& config = owner_->modem_config();
    const std::string& number1 = american_express ? config.amex_phone1 : config.phone1;
    const std::string& number2 = american_express ? config.amex_phone2 : config.phone2;
    // Authorization: a number #2 that repeats #1 is no second number, the site gave only one.
    // The deposit program dials its numbers as they stand.
    const bool deposit = ForDeposit();
    // DialFailed then finds nothing to retry, so equal numbers mean one attempt.
    if (!deposit && !first && number2 == number1) return 0;
    out = DialCommandOf(first ? number1 : number2, !deposit);
    return out.empty() ? 0 : 1;
}

int CModemIf::HangUp() {
    if (ForDeposit()) return HangUpForDeposit();
    if (!IsOpen() || !IsCarrierDetected()) return 1;
    Pause(250);
    port_.ClearDtr();
    Pause(400, true);
    port_.SetDtr();
    std::string response;
    // The DTR drop above may already have ended the call, so carrier is tested before each
    // escape-and-ATH round; a line that survives all five goes to the DTR cycling.
    for (int i = 0; i < kHangUpAttempts && IsCarrierDetected(); ++i)
        if (GetModemAttention()) SendModemCommand("ATH\r", response, kHangUpCommandSeconds);
    return CycleDtrUntilLineDown() ? 1 : 0;
}

bool CModemIf::CycleDtrUntilLineDown() {
    // A stop ends the cycling: the program is ending, and closing the port drops DTR for good.
    const std::int64_t start = NowMs();
    // One pass takes about 200 + 50 = 250 ms, so 60 s allows roughly 240 drops.
    while (IsCarrierDetected() && ElapsedMs(start) < timing_.seconds(kDtrCyclingSeconds) && !StopAsked()) {
        port_.ClearDtr();
        Pause(200, true);
        port_.SetDtr();
        Pause(50);
    }
    // Reads the carrier once more, so that a last drop that worked still counts as success.
    return !IsCarrierDetected();
}

}  // namespace pos::cr
