// The deposit program's dial and hang-up. It waits 20 s for a result and shows no status lines.
// Number #2 depends on how number #1 failed: a far end that did not take the call is tried on
// #2, but a fault of the modem itself (ERROR, FAILURE, no result at all) is dialled again only
// when no other modem is left to try, since the posting thread moves to the backup modem next.
#include "common/hostline/modem_if.h"
#include "common/hostline/modem_owner.h"
#include "common/hostline/modem_text.h"
#include "common/cardsettings/credit_auth_config.h"

namespace pos::cr {
namespace {

constexpr int kDepositDialResultSeconds = 20;
constexpr std::int64_t kDepositHangUpPauseMs = 500;
constexpr int kDepositHangUpAttempts = 3;
constexpr int kDepositHangUpCommandSeconds = 1;

}  // namespace

int CModemIf::DialForDeposit(std::string& text) {
    text.clear();
    if (!IsOpen()) {
        text = "Port Open Error";
        return 0;
    }
    // No card type here: the command line's switch picks the American Express numbers.
    const bool american_express = owner_->modem_config().amex_split_dial;
    std::string dial;
    bool on_number_one = GetDialString(dial, true, american_express) == 1;
    if (!on_number_one && !GetDialString(dial, false, american_express)) {
        text = "No Phone Nbr";
        return 0;
    }
    // As in the credit program's dial, the first-number switch tells the number this call went
    // out on: the NOVA poster marks it in every line of the deposit.
    first_number_ = true;
    for (;;) {
        if (!on_number_one) first_number_ = false;
        const DialStep prepared = DialPrepare(text);
        if (prepared == DialStep::kConnected) return 1;
        if (prepared == DialStep::kFailed) {
            HangUp();
            return 0;
        }
        std::string response;
        SendModemCommand(dial + "\r", response, 0);
        bool try_number_two = false;
        if (WaitDepositDialResult(on_number_one, text, try_number_two)) return 1;
        // A stopping program dials nothing more.
        const bool retry = try_number_two && !StopAsked() && GetDialString(dial, false, american_express);
        HangUp();
        if (!retry) return 0;
        on_number_one = false;
    }
}

int CModemIf::WaitDepositDialResult(bool on_number_one, std::string& text, bool& try_number_two) {
    const bool modem_left_to_try = !backup_open_ && HasDistinctBackup();
    for (;;) {
        const int result = ReadModemResponse(text, kDepositDialResultSeconds);
        bool redial = false;
        switch (result) {
            case kModemOk:
            case kModemRing:
            case kModemRinging:
                continue;
            case kModemConnect:
            case kModemConnect1200:
            case kModemConnect2400:
                return 1;
            // Busy on #2 (or with no #2) still says why the call failed.
            case kModemNoCarrier:
            case kModemBusy:
            case kModemNoAnswer:
                redial = true;
                break;
            case kModemNoDialTone:
                break;
            default:
                redial = !modem_left_to_try;
                break;
        }
        const char* why = DialFailureText(result);
        text = why ? why : "Modem Timed Out";
        try_number_two = on_number_one && redial;
        return 0;
    }
}

int CModemIf::HangUpForDeposit() {
    if (!IsOpen() || !IsCarrierDetected()) return 1;
    Pause(kDepositHangUpPauseMs);
    std::string response;
    for (int i = 0; i < kDepositHangUpAttempts; ++i)
        if (GetModemAttention() &&
            SendModemCommand("ATH\r", response, kDepositHangUpCommandSeconds) == kModemOk)
            break;
    return CycleDtrUntilLineDown() ? 1 : 0;
}

}  // namespace pos::cr
