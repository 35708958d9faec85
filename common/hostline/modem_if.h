// A Hayes-compatible dial-up modem on a serial port named in the credit settings ("Auth Device",
// "Auth Device Backup"), as the card processor links use it: open the main or backup port with its
// line settings and prove the modem answers, initialise it, dial the authorization number (the
// American Express numbers under split dialling), read numeric or verbal result codes and hang up
// reliably. Two programs share a modem through the ownership event "TKV_ACQUIRE_MODEM_<port>":
// whoever created it owns the modem until it closes it; the other asks through
// "TKV_RELEASE_MODEM". Traces go to the program's trace log, card data masked before control
// bytes are escaped.
//
// A stop of the worker (its stop event) ends the pauses, the result waits and the hang-up's DTR
// cycling early, so that a stopping program does not sit out a 30 s dial or a 60 s hang-up; the
// DTR drops themselves keep their length, or a modem would not see them.
//
// The deposit program's modem (its owner's modem_use() is ModemUse::kDepositPosting) borrows a
// port the credit program holds, dials and hangs up by its own rules and traces its own command
// exchange (modem_deposit_dial.cpp, modem_deposit_commands.cpp).
//
// One thread uses a modem at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "common/hostline/modem_timing.h"
#include "common/hostline/named_serial_port.h"

namespace pos::shared {
class ManualResetEvent;
}
namespace pos::platform {
class NamedEvent;
}

namespace pos::cr {

class ModemOwner;
struct CModemSettings;

// Result codes of modem commands.
enum ModemResult : int {
    kModemOk = 0,
    kModemConnect = 1,
    kModemRing = 2,
    kModemNoCarrier = 3,
    kModemError = 4,
    kModemConnect1200 = 5,
    kModemNoDialTone = 6,
    kModemBusy = 7,
    kModemNoAnswer = 8,
    kModemConnect2400 = 10,
    kModemRinging = 11,
    kModemFailure = 996,  // port closed, write failure, or input that would not stop
    kModemTimeout = 997,  // no result within the time allowed
    kModemEcho = 998,     // the echo of a command
    kModemUnknown = 999,  // any other text, or a number outside the list
};

class CModemIf {
  public:
    CModemIf();
    virtual ~CModemIf();
    CModemIf(const CModemIf&) = delete;
    CModemIf& operator=(const CModemIf&) = delete;

    // 1 when initialised (also when it already was); 0 without an owner or stop event.
    int Initialize(ModemOwner* owner, shared::ManualResetEvent* stop_event);
    // Opens the main (or backup) port with its settings and proves the modem answers "AT".
    int OpenModemPort(bool backup, std::string& text);
    // Both open switches off, port closed, ownership given up.
    void ClosePort();
    int IsOpen() const;      // the main or the backup port is open
    int IsPortOpen() const;  // the main port is open
    int IsCarrierDetected();
    // 1 when connected (or already); 0 with `text` set. `request` names the request whose
    // connection gets the status lines; `card_type` picks the American Express numbers.
    int Dial(const void* request, std::string& text, const std::string& card_type);
    // 1 when the line is down afterwards.
    int HangUp();
    int SendModemCommand(const std::string& command, std::string& response, int seconds);
    int WaitModemResponse(std::string& response, int seconds);
    int GetIntModemResponse(const std::string& line);
    int IsModemThere();
    int GetModemAttention();
    // 1 when a byte was read within `seconds` (a carrier loss ends the wait when asked).
    int ReceiveChar(std::uint8_t& byte, int seconds, bool stop_on_carrier_loss);
    // 1 when written (also for n = 0).
    int WriteBuffer(const std::uint8_t* data, std::size_t n);
    // 1 with a full dial command in `out`; 0 when there is no usable number.
    int GetDialString(std::string& out, bool first, bool american_express);
    int AcquireModem(const std::string& port_name, std::string& text);
    void ReleaseModem();

    // The release request ("TKV_RELEASE_MODEM") once the first acquisition made it, else null:
    // the worker waits on it and closes the port when another program sets it.
    platform::NamedEvent* release_request_event();
    // The port's time-outs for an exchange: read interval 500 ms, read total 100 ms per byte
    // plus 100 ms, write total 100 ms per byte plus 100 ms.
    void SetExchangeTimeouts();
    bool first_number() const { return first_number_; }

    // The byte services of the deposit exchange. ReadByte: 1 when a byte came within `seconds`
    // (whole seconds from the call, each underlying read about 200 ms at most); 0 when no port is
    // open, the time passed, or (with `check_carrier`) carrier was lost. WriteBytes: 1 when all
    // `count` bytes went (at once for 0); 0 without an open port or when the write failed.
    int ReadByte(std::uint8_t& byte, int seconds, bool check_carrier);
    int WriteBytes(const std::uint8_t* data, std::size_t count);
    int IsAnyPortOpen() const { return IsOpen(); }
    int IsBackupPortOpen() const { return backup_open_ ? 1 : 0; }
    // The deposit program's reading of a result line: every byte traced, echo and unknown lines
    // skipped; 996 without a port, 997 when `seconds` passed.
    int ReadModemResponse(std::string& line, int seconds);
    // The modem's clock: milliseconds of the monotonic clock, which ModemTiming's second divides.
    std::int64_t NowMs() const;

    // Tests shorten the modem's second (modem_timing.h); the programs keep the real one.
    void set_timing(const ModemTiming& timing) { timing_ = timing; }
    const ModemTiming& timing() const { return timing_; }

  private:
    struct Events;
    // Where a dial goes after each step.
    enum class DialStep { kPrepare, kDialNumber, kWait, kFailed, kConnected, kNoNumber };

    bool ForDeposit() const;
    // The backup device is a modem of its own: named, not "NONE", and not the main device.
    bool HasDistinctBackup() const;
    const CModemSettings& open_settings() const;
    // A pause of `ms` (modem time). The stop event ends it early unless `hold` says the pause is
    // what a line change needs to be seen (a DTR drop).
    void Pause(std::int64_t ms, bool hold = false);
    bool StopAsked() const;
    std::int64_t ElapsedMs(std::int64_t since) const;
    // One byte already waiting on the line, without waiting for one.
    bool ReadPendingByte(std::uint8_t& byte);
    void StatusLine(const void* request, const std::string& text);
    DialStep DialPrepare(std::string& text);
    DialStep DialNumber(const void* request, bool american_express, std::string& text);
    DialStep DialWait(const void* request, std::string& text);
    DialStep DialFailed(bool american_express);
    // DTR dropped and raised until the carrier goes, for at most 60 s; true when it went.
    bool CycleDtrUntilLineDown();

    // The deposit program's forms (modem_deposit_*.cpp).
    // Whether the other program's modem came free after asking it to let go.
    int WaitForReleasedModem(const std::string& port_name, platform::NamedEvent& token, std::string& text);
    int DialForDeposit(std::string& text);
    int WaitDepositDialResult(bool on_number_one, std::string& text, bool& try_number_two);
    int HangUpForDeposit();
    int SendDepositCommand(const std::string& command, std::string& response, int seconds);
    int GetDepositAttention();

    bool first_number_ = true;
    CNamedSerialPort port_;
    std::unique_ptr<Events> ownership_;  // release request, ownership token
    bool main_open_ = false;
    bool backup_open_ = false;
    bool initialized_ = false;
    ModemOwner* owner_ = nullptr;
    shared::ManualResetEvent* stop_event_ = nullptr;
    ModemTiming timing_;
};

}  // namespace pos::cr
