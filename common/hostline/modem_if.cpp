/*
 * Opens, claims and closes the modem's serial port, and supplies the clock, pause and stop checks
 * that the dialling and command code runs on. Initialize comes first, since OpenModemPort refuses
 * without it. An open then claims the device name, opens the port with its line settings, sets the
 * time-outs and asks the modem for an answer. Main and backup are not open together, because
 * opening one closes the other. A claim is a named event that exists while its owner holds it, so
 * finding that it already existed means another holder; the deposit program may ask that holder to
 * let go.
 */
#include "common/hostline/modem_if.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "common/hostline/modem_owner.h"
#include "common/hostline/modem_text.h"
#include "common/cardsettings/credit_auth_config.h"
#include "common/services/worker_event.h"
#include "platform/clock.h"
#include "platform/named_event.h"

namespace pos::cr {
namespace {

constexpr std::uint32_t kSpeeds[] = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                                     19200, 38400, 56000, 57600, 115200, 128000, 256000};
constexpr std::uint32_t kDefaultSpeed = 1200;

constexpr char kReleaseEventName[] = "TKV_RELEASE_MODEM";
constexpr char kOwnerEventPrefix[] = "TKV_ACQUIRE_MODEM_";

// How long the deposit program asks the credit program to give its modem up.
constexpr std::int64_t kReleaseRetryMs = 100;
constexpr int kReleaseWaitSeconds = 60;

// The exchange time-outs, in milliseconds.
constexpr std::int64_t kReadIntervalMs = 500;
constexpr std::int64_t kPerByteMs = 100;
constexpr std::int64_t kTotalConstantMs = 100;

// Takes exact matches only: "9600" gives 9600, while "9,600" or a blank gives 1200.
std::uint32_t SpeedOf(const std::string& text) {
    for (std::uint32_t s : kSpeeds)
        if (text == std::to_string(s)) return s;
    return kDefaultSpeed;
}

int ParityOf(const std::string& text) {
    if (text == "NONE") return kNamedParityNone;
    if (text == "ODD") return kNamedParityOdd;
    return kNamedParityEven;
}

int StopBitsOf(const std::string& text) {
    if (text == "1.5") return kNamedStopOneAndHalf;
    if (text == "2") return kNamedStopTwo;
    return kNamedStopOne;
}

bool NoPort(const std::string& device) {
    return device.empty() || EqualsNoCase(device, "NONE");
}

}  // namespace

struct CModemIf::Events {
    platform::NamedEvent release;  // "TKV_RELEASE_MODEM"
    platform::NamedEvent token;    // "TKV_ACQUIRE_MODEM_<port>" while this modem owns the port
};

CModemIf::CModemIf() : ownership_(std::make_unique<Events>()) {}

CModemIf::~CModemIf() {
    ClosePort();
    initialized_ = false;
    // ClosePort gives up only the token, so the release event, which outlives each open and close,
    // is closed here.
    ownership_->release.close();
}

int CModemIf::Initialize(ModemOwner* owner, shared::ManualResetEvent* stop_event) {
    // A repeated call keeps the first owner and stop event, whatever it is given. Both stay the
    // caller's and must outlive the modem's use.
    if (initialized_) return 1;
    if (!owner || !stop_event) return 0;
    owner_ = owner;
    stop_event_ = stop_event;
    // The pauses wait on the stop event itself, so there is no pause event to make.
    initialized_ = true;
    return 1;
}

const CModemSettings& CModemIf::open_settings() const {
    const ModemLines& config = owner_->modem_config();
    return backup_open_ ? config.backup_modem : config.main_modem;
}

int CModemIf::OpenModemPort(bool backup, std::string& text) {
    text.clear();
    if (!initialized_) {
        text = "Not Initialized";
        return 0;
    }
    const ModemLines& config = owner_->modem_config();
    const std::string device = backup ? config.backup_device : config.main_device;
    if (NoPort(device)) {
        text = backup ? "No Backup Port" : "No Main Port";
        return 0;
    }
    if (backup ? backup_open_ : main_open_) return 1;
    // Drops this modem's own claim too; if both settings name one device, AcquireModem would
    // otherwise take that claim for another program's.
    ClosePort();
    if (!AcquireModem(device, text)) return 0;

    const CModemSettings& s = backup ? config.backup_modem : config.main_modem;
    // Blank settings together give 1200 baud, 7 data bits, even parity and one stop bit.
    const int data_bits = s.data_length == "8" ? 8 : 7;
    if (!port_.Open(device, SpeedOf(s.port_speed), ParityOf(s.parity), data_bits, StopBitsOf(s.stop_bits),
                    kNamedFlowCtsRts, false, text))
        return 0;
    (backup ? backup_open_ : main_open_) = true;
    SetExchangeTimeouts();
    // The open flag has to be set by now: the deposit program's command path asks IsOpen(), which
    // reads the flags and not the port.
    if (!IsModemThere()) {
        text = device + ", No Modem Response";
        ClosePort();
        return 0;
    }
    return 1;
}

void CModemIf::SetExchangeTimeouts() {
    // Never 0 on a short test second: time-outs of 0 would mean no limit at all.
    auto ms = [this](std::int64_t m) {
        return static_cast<std::uint32_t>(std::max<std::int64_t>(1, timing_.scaled(m)));
    };
    // At the real second a one-byte read ends within 100 + 100 = 200 ms, so the wait loops get to
    // check their limits between reads; ten bytes may take 1100 ms.
    platform::Timeouts t;
    t.read_interval = ms(kReadIntervalMs);
    t.read_total_multiplier = ms(kPerByteMs);
    t.read_total_constant = ms(kTotalConstantMs);
    t.write_total_multiplier = t.read_total_multiplier;
    t.write_total_constant = t.read_total_constant;
    port_.SetTimeouts(t);
}

void CModemIf::ClosePort() {
    main_open_ = false;
    backup_open_ = false;
    // The port closes before the claim goes, so that the next owner finds the device free.
    port_.Close();
    ReleaseModem();
}

int CModemIf::IsOpen() const {
    return main_open_ || backup_open_;
}

int CModemIf::IsPortOpen() const {
    return main_open_;
}

int CModemIf::IsCarrierDetected() {
    if (!IsOpen()) return 0;
    std::uint32_t bits = 0;
    // A status that cannot be read counts as no carrier.
    return port_.GetModemStatus(&bits) && (bits & platform::kMsRlsd) ? 1 : 0;
}

int CModemIf::AcquireModem(const std::string& port_name, std::string& text) {
    if (!ownership_->release.is_open() && !ownership_->release.create(kReleaseEventName, true, false)) {
        text = "Int Err Creating Modem: " + port_name + " Release Event";
        return 0;
    }
    platform::NamedEvent token;
    bool existed = false;
    if (!token.create(kOwnerEventPrefix + port_name, true, false, &existed)) {
        text = "Int Err Creating Modem: " + port_name + " Owner Event";
        return 0;
    }
    if (existed) {
        // This handle alone would keep the event in existence after its owner let go, so it must
        // close before any waiting.
        token.close();
        if (!ForDeposit()) {
            text = "Posting Using Modem: " + port_name;
            return 0;
        }
        if (!WaitForReleasedModem(port_name, token, text)) return 0;
    }
    ownership_->token = std::move(token);
    return 1;
}

int CModemIf::WaitForReleasedModem(const std::string& port_name, platform::NamedEvent& token,
                                   std::string& text) {
    // The credit program watches the release request and closes its port when it is set; the
    // request is withdrawn afterwards, whatever came of it, so that the credit program takes its
    // modem back.
    ownership_->release.set();
    const std::int64_t start = NowMs();
    int result = 0;
    for (;;) {
        Pause(kReleaseRetryMs);
        bool existed = false;
        if (!token.create(kOwnerEventPrefix + port_name, true, false, &existed)) {
            text = "Int Err Creating Modem: " + port_name + " Owner Event";
            break;
        }
        // On success the new token stays open in the caller's variable, and AcquireModem stores it
        // as the claim.
        if (!existed) {
            result = 1;
            break;
        }
        token.close();
        // A stopping program does not sit out the minute.
        if (ElapsedMs(start) >= timing_.seconds(kReleaseWaitSeconds) || StopAsked()) {
            text = "Credit Auth would not release Modem: " + port_name;
            break;
        }
    }
    ownership_->release.reset();
    return result;
}

void CModemIf::ReleaseModem() {
    ownership_->token.close();
}

platform::NamedEvent* CModemIf::release_request_event() {
    return ownership_->release.is_open() ? &ownership_->release : nullptr;
}

void CModemIf::Pause(std::int64_t ms, bool hold) {
    const std::int64_t real = timing_.scaled(ms);
    if (real <= 0) return;
    if (hold || !stop_event_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(real));
        return;
    }
    // Once stop is set this returns at once, so a loop paced by it has to test StopAsked as well.
    stop_event_->wait(real);
}

bool CModemIf::StopAsked() const {
    return stop_event_ && stop_event_->is_set();
}

std::int64_t CModemIf::NowMs() const {
    return platform::monotonic_ms();
}

std::int64_t CModemIf::ElapsedMs(std::int64_t since) const {
    // Real milliseconds; callers scale the limit instead, through `timing_`.
    return NowMs() - since;
}

bool CModemIf::ForDeposit() const {
    // Without an owner this is false, so the credit program's rules apply.
    return owner_ && owner_->modem_use() == ModemUse::kDepositPosting;
}

bool CModemIf::HasDistinctBackup() const {
    const ModemLines& config = owner_->modem_config();
    // A backup that repeats the main name is the same modem, so WaitDepositDialResult sees none
    // left and lets a modem fault be redialled on number 2.
    return !NoPort(config.backup_device) && config.backup_device != config.main_device;
}

void CModemIf::StatusLine(const void* request, const std::string& text) {
    if (owner_) owner_->modem_status_line(request, text);
}

}  // namespace pos::cr
