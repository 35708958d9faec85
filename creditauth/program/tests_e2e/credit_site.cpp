/*
 * Runs a whole credit site for end-to-end tests and plays the terminals in it. Settings go into
 * the registry first (prepare, then a use_ call), start then brings up the modem simulators and
 * TKV_TS, and from then on the terminal links have a port to connect to. A request travels as a
 * record image: post reads the terminal's record, lays the card fields over it and writes it back,
 * and answer rereads that record until its status and type show a reply. The links sit in one map
 * keyed by terminal, emptied before the server is stopped. Logs, queue files and /proc are read
 * from outside the programs, for checks and for failure texts.
 */
#include "creditauth/program/tests_e2e/credit_site.h"

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/byte_order.h"
#include "platform/clock.h"
#include "platform/named_event.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/testsupport/demo_site.h"
#include "platform/testsupport/loopback_port.h"
#include "platform/testsupport/poll.h"

namespace pos::cr::e2e {

// The fixture's own helpers, in a namespace of their own: the test sources that share its
// translation unit in unity builds keep theirs.
namespace site_detail {

// The image has the key in bytes 0-21 and the content in 22-255; the two bytes after that go back
// to the server as they were read.
constexpr std::size_t kImage = 258;
constexpr std::size_t kQueueRecord = 128;
// The terminal whose link reads the token record.
constexpr int kTokenReader = 4;
constexpr std::int64_t kAnswerReadMs = 100;
// TKV_TS's log grows by every frame it relays: read a few times a second.
constexpr std::int64_t kLogReadMs = 200;
// The stand-in payment library, below the build folder.
constexpr const char* kPaymentLibrary = "tools/ptcoresim/ptcoresim.so";

// poll_for, looking at most once every `period_ms`.
bool poll_every(const std::function<bool()>& done, int limit_ms, std::int64_t period_ms) {
    // Zero lets the first look through at once; only the later ones are held back.
    std::int64_t next_ms = 0;
    return testsupport::poll_for(
        [&] {
            if (platform::monotonic_ms() < next_ms) return false;
            // Set before done() runs, so the period counts from the start of a look: one that
            // takes longer than the period may be followed by the next without a pause.
            next_ms = platform::monotonic_ms() + period_ms;
            return done();
        },
        limit_ms);
}

std::string lower(std::string s) {
    // tolower is undefined for negative values, so a char above 127 has to pass through unsigned
    // char first.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string key_five(int terminal) {
    char five[8];
    // Terminal 4 gives "21004" and terminal 0 gives "21000". A number above 999 would outgrow the
    // five bytes that read_key compares.
    std::snprintf(five, sizeof five, "21%03d", terminal);
    return five;
}

std::vector<QueueRecord> journal_of(const std::filesystem::path& file) {
    std::vector<QueueRecord> out;
    if (file.empty()) return out;
    const std::string bytes = testsupport::read_file(file);
    // Only whole records count: in a file of 300 bytes the records at 0 and 128 are looked at, and
    // the 44 bytes left over, perhaps a record still being written, are passed over.
    for (std::size_t at = 0; at + kQueueRecord <= bytes.size(); at += kQueueRecord) {
        if (bytes[at + 8] == '5') out.push_back(bytes.substr(at, kQueueRecord));
    }
    return out;
}

std::string tail_of(const std::string& text, std::size_t n) {
    return text.size() <= n ? text : text.substr(text.size() - n);
}

// The fields of /proc/<pid>/stat after the command name: [0] is the state (field 3).
std::vector<std::string> stat_fields(pid_t pid, std::string* name = nullptr) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    // A process that has ended and been reaped has no stat file; its empty list makes the callers'
    // size checks fail.
    if (!std::getline(in, line)) return {};
    // The command name may itself hold blanks and parentheses, so it runs from the first "(" to
    // the last ")". Splitting the whole line at blanks would shift the later fields.
    const std::size_t open = line.find('(');
    const std::size_t close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return {};
    if (name) *name = line.substr(open + 1, close - open - 1);
    std::istringstream rest(line.substr(close + 1));
    std::vector<std::string> fields;
    for (std::string f; rest >> f;) fields.push_back(f);
    return fields;
}

// Puts both kinds of end into one number, as a shell does: exit code 3 stays 3, and death by
// signal 9 becomes 137.
int decode_status(int status) {
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

}  // namespace site_detail

CardRequest CardRequest::keyed(std::string account, std::string expiry, std::string amount) {
    CardRequest r;
    r.account = std::move(account);
    r.expiry = std::move(expiry);
    r.amount = std::move(amount);
    return r;
}

// With swiped set, post leaves out the account, expiry, address and cvv, so those need no values
// here.
CardRequest CardRequest::swiped_card(std::string track, std::string amount) {
    CardRequest r;
    r.swiped = true;
    r.track = std::move(track);
    r.amount = std::move(amount);
    return r;
}

// The main modem object exists from construction on, because the use_ calls give it its hosts
// before start runs it. The clock variable and the subreaper flag set here belong to the whole
// process and outlast the fixture.
CreditSite::CreditSite() : main_modem_(std::make_unique<modemsim::ModemSim>(kMainPort)) {
    // The simulator's answers carry today's date by this process's clock: the programs' one.
    ::setenv("POS_FAKE_TIME", kPinnedTime, 1);
    // The servers that lose their terminal server come to this process, which learns their end.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
}

// Tears down from the terminals inwards: links, terminal server, adopted servers, and the modems
// last, so that a credit program still ending keeps its modem until it is gone.
CreditSite::~CreditSite() {
    links_.clear();
    ts_.stop();
    // Adopted servers (their terminal server was killed) end on their own once it is gone.
    for (pid_t pid : {find_child(::getpid(), "TKV_FS"), find_child(::getpid(), "TKV_CR")}) {
        if (pid <= 0) continue;
        // The test is whether an end was seen, not what the code was: an exit code of 0 is a value
        // here and counts as ended. The wait after the kill reaps the process, so no zombie is
        // left to be found by name later.
        if (!wait_child(pid, 30000)) {
            platform::kill_process(pid);
            wait_child(pid, 10000);
        }
    }
    if (backup_modem_) backup_modem_->stop();
    main_modem_->stop();
}

::testing::AssertionResult CreditSite::prepare() {
    if (!testsupport::make_demo_site(root())) {
        return ::testing::AssertionFailure() << "demo site: " << testsupport::read_file(root() / "make.out");
    }
    const std::filesystem::path cr = testsupport::built_path("creditauth/program/TKV_CR");
    if (!std::filesystem::exists(cr)) return ::testing::AssertionFailure() << cr << " is not built";
    // The lookup ignores case, so a program already there under another spelling is kept rather
    // than joined by a second name.
    if (pos_file("TKV_CR").empty()) std::filesystem::create_symlink(cr, pos_dir() / "TKV_CR");

    const std::pair<const char*, const char*> main_values[] = {
        {"Service", "CES"},
        {"Credit Authorized Local", "No"},
        {"Auth Device", kMainPort},
        {"Auth Phone Nbr #1", kPhone1},
        {"Auth Phone Nbr #2", kPhone2},
        {"Visa Accepted", "Yes"},
        {"Master Card Accepted", "Yes"},
        {"American Express Accepted", "Yes"},
        {"Discover Accepted", "Yes"},
        {"Log Transactions", "YES"},
    };
    for (const auto& [name, value] : main_values) set_credit(name, value);
    // These values must be absent, not just empty, before a test chooses its own. Since the use_
    // calls and add_backup_modem write some of them again, prepare has to run before those, or it
    // would undo them.
    for (const char* name : {"Auth Device Backup", "Amex Split Dial", "Diners Club Accepted", "JBC Accepted",
                             "Carte Blanche Accepted", "Debit Accepted", "Check Verification Accepted"}) {
        delete_value(kCreditKey, name);
    }
    set_ces("Merchant Nbr", kMerchantNbr);
    set_ces("Terminal Nbr", kTerminalNbr);
    set_ces("Multi-Trans Capable", "NO");
    delete_key(kMainModemKey);
    delete_key(kBackupModemKey);
    return ::testing::AssertionSuccess();
}

void CreditSite::set_credit(const std::string& name, const std::string& value) {
    set_value(kCreditKey, name, value);
}

void CreditSite::set_ces(const std::string& name, const std::string& value) {
    set_value(kCesKey, name, value);
}

void CreditSite::set_amx(const std::string& name, const std::string& value) {
    set_value(kAmxKey, name, value);
}

void CreditSite::set_ndc(const std::string& name, const std::string& value) {
    set_value(kNdcKey, name, value);
}

void CreditSite::set_nova(const std::string& name, const std::string& value) {
    set_value(kNovaKey, name, value);
}

void CreditSite::set_visanet(const std::string& name, const std::string& value) {
    set_value(kVisaNetKey, name, value);
}

void CreditSite::use_amex_split_dial() {
    set_credit("Amex Split Dial", "YES");
    set_credit("Amex Auth Phone Nbr #1", kAmexPhone1);
    set_credit("Amex Auth Phone Nbr #2", kAmexPhone2);
    set_amx("Merchant Nbr", kAmxMerchantNbr);
    // Both numbers get the host, so a call to the second is answered just like one to the first,
    // while kPhone1 and kPhone2 keep the host they had.
    for (const char* number : {kAmexPhone1, kAmexPhone2})
        main_modem_->set_host(number, modemsim::HostKind::kAmex);
}

// The values differ from each other where two of them share a request, so that one sent in the
// place of the other shows.
void CreditSite::use_ndc() {
    set_credit("Service", "NDC");
    // prepare deletes this value, so checks have to be turned on again here.
    set_credit("Check Verification Accepted", "YES");
    const std::pair<const char*, const char*> values[] = {
        {"Merchant Nbr", "4445556667"},
        {"Bank ID Nbr", "095000"},
        {"Terminal Type", "SN2"},
        {"Industry Code", "Restaurant"},
        {"Allow Duplicate Authorizations For Same Amount", "YES"},
        {"Check Auth Merchant Nbr", "4113"},
        {"Check Auth Bank ID Nbr", "095111"},
        {"Check Auth Terminal Type", "CT3"},
        {"Check Authorization Service", "NONE"},
        {"Enable Check Authorization Threshold", "NO"},
    };
    for (const auto& [name, value] : values) set_ndc(name, value);
    for (const char* number : {kPhone1, kPhone2}) main_modem_->set_host(number, modemsim::HostKind::kNdc);
}

void CreditSite::use_nova() {
    set_credit("Service", "NOVA");
    const std::pair<const char*, const char*> values[] = {
        {"Bank ID Nbr", "401205"},
        {"Terminal Nbr", "99977776"},
        {"Vendor ID", "K7"},
        {"Market Segment", "R - Food/Restaurant"},
    };
    for (const auto& [name, value] : values) set_nova(name, value);
    for (const char* number : {kPhone1, kPhone2}) main_modem_->set_host(number, modemsim::HostKind::kNova);
}

void CreditSite::use_visanet() {
    set_credit("Service", "VISA Net");
    const std::pair<const char*, const char*> values[] = {
        {"Acquirer BIN", "123456"}, {"Merchant Nbr", "987654321098"},
        {"Store Nbr", "0001"},      {"Terminal Nbr", "0042"},
        {"Device Code", "Q"},       {"Industry Code", "Restaurant"},
        {"Currency Code", "840"},   {"Country Code", "124"},
        {"Merchant ZIP", "44113"},  {"Time Zone Differential", "705"},
        {"Category Code", "5812"},  {"Requested ACI", "Y"},
    };
    for (const auto& [name, value] : values) set_visanet(name, value);
    for (const char* number : {kPhone1, kPhone2}) main_modem_->set_host(number, modemsim::HostKind::kVisaNet);
}

::testing::AssertionResult CreditSite::use_paymentech(const std::string& terminal_nbr) {
    set_credit("Service", "Paymentech");
    set_credit("Check Verification Accepted", "YES");
    set_credit("Debit Accepted", "YES");
    set_paymentech("Client Nbr", kPmtClientNbr);
    set_paymentech("Merchant Nbr", kPmtMerchantNbr);
    set_paymentech("Terminal Nbr", terminal_nbr);
    for (const char* number : {kPhone1, kPhone2})
        main_modem_->set_host(number, modemsim::HostKind::kPaymentech);

    const std::filesystem::path txlink = testsupport::built_path("consoletools/txlink/Txlink");
    if (!std::filesystem::exists(txlink)) return ::testing::AssertionFailure() << txlink << " is not built";
    if (pos_file("Txlink").empty()) std::filesystem::create_symlink(txlink, pos_dir() / "Txlink");
    const std::filesystem::path library = testsupport::built_path(site_detail::kPaymentLibrary);
    if (!std::filesystem::exists(library)) return ::testing::AssertionFailure() << library << " is not built";
    // A site whose registry already names a library keeps it, and its link is left alone.
    if (value_of("Libraries", "ptCoreSDK.dll").empty()) {
        std::error_code ec;
        // create_symlink throws when the name is taken, so a leftover link goes first; the error
        // code keeps a missing one from throwing.
        std::filesystem::remove(pos_dir() / "ptCoreSDK.so", ec);
        std::filesystem::create_symlink(library, pos_dir() / "ptCoreSDK.so");
        // The path is written from the site's root, where pos_dir() is C/Pos.
        set_value("Libraries", "ptCoreSDK.dll", "C/Pos/ptCoreSDK.so");
    }
    return ::testing::AssertionSuccess();
}

void CreditSite::set_paymentech(const std::string& name, const std::string& value) {
    set_value(kPaymentechKey, name, value);
}

std::string CreditSite::value_of(const std::string& key, const std::string& name) const {
    // A missing value and an empty one both come back as "", which is why use_paymentech can test
    // for either with empty().
    return platform::Registry::machine().read_string(key, name).value_or("");
}

void CreditSite::set_value(const std::string& key, const std::string& name, const std::string& value) {
    // A failed write marks the test as failed but lets it run on, so the setters need no result of
    // their own.
    EXPECT_TRUE(platform::Registry::machine().write_string(key, name, value)) << key << " " << name;
}

void CreditSite::delete_value(const std::string& key, const std::string& name) {
    platform::Registry::machine().delete_value(key, name);
}

void CreditSite::delete_key(const std::string& key) {
    platform::Registry::machine().delete_key(key);
}

modemsim::ModemSim& CreditSite::add_backup_modem(const std::string& port) {
    // A second call replaces the first simulator, and references handed out for it then dangle.
    // The port is also written as a setting, so this belongs after prepare and before start.
    backup_modem_ = std::make_unique<modemsim::ModemSim>(port);
    set_credit("Auth Device Backup", port);
    return *backup_modem_;
}

::testing::AssertionResult CreditSite::start(bool wait_for_credit) {
    // The modems come up first, so that their ports are there before any program is spawned.
    if (main_modem_wanted_ && !main_modem_->start_for_site()) {
        return ::testing::AssertionFailure() << "modem " << kMainPort << ": " << main_modem_->error();
    }
    if (backup_modem_ && !backup_modem_->start_for_site()) {
        return ::testing::AssertionFailure()
               << "modem " << backup_modem_->port() << ": " << backup_modem_->error();
    }
    // The same port goes to TKV_TS through POS_PORT and is used by link for every connection; 0
    // means that none was found.
    port_ = testsupport::free_loopback_port();
    if (port_ == 0) return ::testing::AssertionFailure() << "no free loopback port";
    testsupport::SpawnOptions o;
    o.args = {"-TEST"};
    o.cwd = pos_dir();
    o.env_extra = {"POS_PORT=" + std::to_string(port_), std::string("POS_FAKE_TIME=") + kPinnedTime};
    // The variables are copied here, so any added to extra_env after start have no effect on the
    // programs.
    o.env_extra.insert(o.env_extra.end(), extra_env.begin(), extra_env.end());
    o.output = root() / "ts.out";
    o.capture = testsupport::SpawnOptions::Capture::kStdoutAndStderr;
    if (!ts_.start(pos_dir() / "TKV_TS", o)) return ::testing::AssertionFailure() << "TKV_TS did not start";

    // Each failed look is harmless: link drops a connection that did not come up and the next look
    // makes a new one. A full-size image shows that the server takes connections and can already
    // deliver records.
    if (!testsupport::poll_for([&] { return read(site_detail::kTokenReader).size() == site_detail::kImage; },
                               60000)) {
        return ::testing::AssertionFailure() << "terminal 4 never read its credit record\n" << diagnostics();
    }
    if (wait_for_credit && !ts_log_shows("Credit Auth Initialized", 60000)) {
        return ::testing::AssertionFailure() << "TKV_CR never said \"Credit Auth Initialized\"\n"
                                             << diagnostics();
    }
    return ::testing::AssertionSuccess();
}

int CreditSite::stop_terminal_server(int limit_ms) {
    // Dropping the links first lets the server shut down without the test's terminals still
    // connected.
    links_.clear();
    ts_.signal(SIGTERM);
    return ts_.wait_exit(limit_ms);
}

// Gives the terminal's open connection, or makes a new one if there is none or it was lost. The
// map owns the socket, so the pointer holds only until the links are cleared or the terminal has
// to reconnect.
shell::CTSock* CreditSite::link(int terminal) {
    auto& slot = links_[terminal];
    if (slot && slot->connected()) return slot.get();
    slot = std::make_unique<shell::CTSock>();
    slot->set_address(static_cast<std::uint16_t>(terminal));
    if (!slot->Connect("127.0.0.1", port_, 500)) {
        // An unconnected socket is not kept; the next call starts from a fresh one.
        slot.reset();
        return nullptr;
    }
    return slot.get();
}

// A reply that came after its request had given up waits on the link: the next request drains
// it and fails, so a read is tried a few times.
Record CreditSite::read_key(shell::CTSock& l, const std::string& five) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::uint8_t request[24];
        // The request is a word of 1 followed by the key padded with blanks to 22 bytes, 24 bytes
        // in all.
        platform::put_u16(request, 1);
        std::string key = five;
        key.resize(22, ' ');
        std::memcpy(request + 2, key.data(), 22);
        std::uint8_t head[5] = {};
        std::uint8_t reply[400];
        l.FlushSocket();
        const int n = l.FSRequest1(2, sizeof request, request, head, reply, sizeof reply);
        // The key is compared as well as the size because one link can carry two records: terminal
        // 4's link reads both "21004" and "21000", and a late reply for one must not pass as the
        // other.
        if (n == static_cast<int>(site_detail::kImage) && std::memcmp(reply, five.data(), 5) == 0) {
            // The length is given explicitly, since the image holds zero bytes that would end a C
            // string.
            return Record(reinterpret_cast<char*>(reply), site_detail::kImage);
        }
    }
    return {};
}

Record CreditSite::read(int terminal) {
    shell::CTSock* l = link(terminal == 0 ? site_detail::kTokenReader : terminal);
    return l ? read_key(*l, site_detail::key_five(terminal)) : Record();
}

bool CreditSite::write(int terminal, const Record& image) {
    shell::CTSock* l = link(terminal);
    if (!l || image.size() != site_detail::kImage) return false;
    // The servers' notices to the terminal may wait on the link: dropped, so that the write is
    // not refused for them.
    l->FlushSocket();
    std::uint8_t head[5] = {};
    std::uint8_t reply[64];
    // Any result that is not negative counts as written; the reply's bytes are not looked at.
    return l->FSRequest1(9, site_detail::kImage, image.data(), head, reply, sizeof reply) >= 0;
}

Record CreditSite::post(int terminal, const CardRequest& r) {
    Record image = read(terminal);
    if (image.size() != site_detail::kImage) return {};
    // Clears bytes 22-255, so nothing of an earlier request or answer remains. The key before them
    // and the two bytes after them stay as read.
    std::memset(image.data() + 22, 0, 256 - 22);
    // Status 1 marks a fresh request. answer waits for 2, so an answer left from the request
    // before cannot be taken for the new one.
    put_word_at(image, 22, 1);
    image[24] = static_cast<char>(r.type);
    put_word_at(image, 25, r.swiped ? 1 : 0);
    // Text longer than its field is cut, and shorter text leaves the zero bytes behind it. Bytes
    // 50, 55 and 96 belong to no field written here and stay zero.
    auto put = [&](std::size_t at, const std::string& text, std::size_t width) {
        std::memcpy(image.data() + at, text.data(), std::min(text.size(), width));
    };
    put(27, r.transaction_code, 3);
    // The track goes in before the address and cvv because they share its bytes: track 56-95,
    // address 56-65, cvv 67-95. For a keyed card that has them, they must win.
    put(56, r.track, 40);
    if (!r.swiped) {
        put(30, r.account, 20);
        put(51, r.expiry, 4);
        if (!r.address.empty()) put(56, r.address, 10);
        if (!r.cvv.empty()) put(67, r.cvv, 29);
    }
    put(97, r.amount, 9);
    put(106, r.tail, 150);
    return write(terminal, image) ? image : Record();
}

Record CreditSite::answer(int terminal, int limit_ms) {
    Record r;
    // The type is raised by ten in an answer, so a request of type 3 is done at 13, the lowest
    // value accepted; the status alone is not enough. The unsigned cast keeps types from 128 up
    // from comparing as negative.
    const auto answered = [&] {
        return r.size() == site_detail::kImage && word_at(r, 22) == 2 &&
               static_cast<unsigned char>(r[24]) >= 13;
    };
    // Each read is a frame through both servers and lines in TKV_TS's log: a few a second do.
    site_detail::poll_every(
        [&] {
            r = read(terminal);
            return answered();
        },
        limit_ms, site_detail::kAnswerReadMs);
    // Judges the last image read, so a time-out returns an empty record and never a half-finished
    // one.
    return answered() ? r : Record();
}

int CreditSite::token(int terminal) {
    const Record t = read(0);
    // The tokens are words from byte 22 on, counted from terminal 1: terminal 1 is at 22, terminal
    // 4 at 22 + 2 * 3 = 28. Terminal 0 has no token.
    return t.size() == site_detail::kImage ? word_at(t, 22 + 2 * static_cast<std::size_t>(terminal - 1)) : -1;
}

std::filesystem::path CreditSite::pos_file(const std::string& name) const {
    std::error_code ec;
    // With the error code, a missing folder gives an empty loop instead of an exception. If two
    // names differ only in case, the one listed first is returned.
    for (const auto& e : std::filesystem::directory_iterator(pos_dir(), ec)) {
        if (site_detail::lower(e.path().filename().string()) == site_detail::lower(name)) return e.path();
    }
    return {};
}

std::string CreditSite::ts_log() const {
    // The path is looked up on every call, so a log that appears only after the server has started
    // is still found.
    const auto p = pos_file("TKV_TS.Log");
    return p.empty() ? std::string() : testsupport::read_file(p);
}

std::string CreditSite::cr_log() const {
    const auto p = pos_file("TKV_CR.Log");
    return p.empty() ? std::string() : testsupport::read_file(p);
}

std::string CreditSite::ts_output() const {
    return testsupport::read_file(root() / "ts.out");
}

std::vector<QueueRecord> CreditSite::order_que_journal() const {
    return site_detail::journal_of(pos_file("ORDER.QUE"));
}

std::vector<QueueRecord> CreditSite::charge_que_journal() const {
    return site_detail::journal_of(pos_file("CHARGE.QUE"));
}

bool CreditSite::ts_log_shows(const std::string& text, int limit_ms) const {
    // Every look searches the whole log from its beginning, so text written before the call counts
    // too. It cannot tell a second occurrence from the first.
    return site_detail::poll_every([&] { return ts_log().find(text) != std::string::npos; }, limit_ms,
                                   site_detail::kLogReadMs);
}

pid_t CreditSite::credit_pid() const {
    // Only direct children of TKV_TS are searched, so an adopted TKV_CR is not found here. One
    // that has ended but is not yet reaped still is, which diagnostics relies on to report its
    // exit code.
    return ts_.pid() > 0 ? find_child(ts_.pid(), "TKV_CR") : -1;
}

pid_t CreditSite::txlink_pid() const {
    const pid_t credit = credit_pid();
    return credit > 0 ? find_child(credit, "Txlink") : -1;
}

std::string CreditSite::diagnostics() const {
    std::string credit = "--- TKV_CR: ";
    const pid_t pid = credit_pid();
    if (pid <= 0) {
        credit += "none below TKV_TS";
    } else if (const auto code = zombie_exit_code(pid)) {
        credit += "ended with " + std::to_string(*code);
    } else {
        credit += "runs as " + std::to_string(pid);
    }
    // Only the ends of the texts are shown, where the latest events stand, so that a long log does
    // not swamp the failure message.
    return credit + "\n--- TKV_TS output:\n" + site_detail::tail_of(ts_output(), 4000) +
           "\n--- TKV_TS.Log:\n" + site_detail::tail_of(ts_log(), 6000) + "\n--- TKV_CR.Log:\n" +
           site_detail::tail_of(cr_log(), 6000);
}

int word_at(const std::string& image, std::size_t offset) {
    // The offset is not checked against the image: both bytes must lie inside it. A failed read
    // gives an empty record, so callers test the size first.
    return platform::get_u16(reinterpret_cast<const std::uint8_t*>(image.data() + offset));
}

void put_word_at(std::string& image, std::size_t offset, int value) {
    // Only the low 16 bits are stored: 65537 would be written as 1.
    platform::put_u16(reinterpret_cast<std::uint8_t*>(image.data() + offset),
                      static_cast<std::uint16_t>(value));
}

// Longer text is cut as well: "ABCD" at width 2 gives "AB", and "AB" at width 4 gives "AB" and two
// blanks.
std::string padded(const std::string& text, std::size_t width) {
    std::string s = text.substr(0, width);
    s.resize(width, ' ');
    return s;
}

pid_t find_child(pid_t parent, const std::string& name) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string dir = e.path().filename().string();
        if (dir.empty() ||
            !std::all_of(dir.begin(), dir.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            continue;
        }
        const pid_t pid = static_cast<pid_t>(std::atol(dir.c_str()));
        std::string comm;
        // A process may vanish between the listing and this read; its empty field list then fails
        // the size test and the search goes on. Linux keeps only 15 characters of a command name,
        // so a longer name would never match.
        const auto fields = site_detail::stat_fields(pid, &comm);
        // fields[1] is the parent (field 4).
        if (fields.size() > 1 && comm == name && std::atol(fields[1].c_str()) == parent) return pid;
    }
    return -1;
}

namespace {

// The terminal server watches its credit program and reaps it when it ends, so the zombie the
// test looks for may be gone before it looks; then the server's own notice of the end tells how.
std::optional<int> end_noticed_by_terminal_server(const CreditSite& site) {
    // The notice is looked for in both the server's output and its log.
    const std::string text = site.ts_output() + site.ts_log();
    if (text.find("TKV_CR ended with exit code 0;") != std::string::npos) return 0;
    for (const char* lead : {"TKV_CR ended unexpectedly with exit code ", "TKV_CR ended unexpectedly by signal "}) {
        // The last notice of each kind is taken, so an earlier end in the same log does not hide
        // the latest one.
        const auto at = text.rfind(lead);
        if (at == std::string::npos) continue;
        const int n = std::atoi(text.c_str() + at + std::strlen(lead));
        // A signal is reported as decode_status would: "by signal 9" gives 137, so the caller sees
        // the same number whichever way the end was learnt.
        return std::string_view(lead).find("signal") != std::string_view::npos ? 128 + n : n;
    }
    return std::nullopt;
}

}  // namespace

std::optional<int> end_credit_program_by_event(const CreditSite& site, pid_t credit, std::string* failure) {
    platform::NamedEvent event;
    // If the event cannot be opened or set, the program was never told to end, so there is nothing
    // to wait for.
    if (!event.open("CreditAuthEvent") || !event.set()) {
        *failure = "CreditAuthEvent: " + event.error();
        return std::nullopt;
    }
    std::optional<int> code;
    const bool ended = testsupport::poll_for(
        [&] {
            // The zombie is asked first, on every look; the server's notice is needed only once
            // the server has reaped it. Either source may be the one that answers.
            code = zombie_exit_code(credit);
            if (!code) code = end_noticed_by_terminal_server(site);
            return code.has_value();
        },
        60000);
    // An existing /proc entry means the process was not seen to end. Without one, it was reaped
    // before a look caught it and no notice was found. failure is written only when no code is
    // returned.
    if (!ended) {
        *failure = std::filesystem::exists("/proc/" + std::to_string(credit))
                       ? "TKV_CR still runs"
                       : "TKV_CR ended, but neither its zombie nor the terminal server told how";
    }
    return code;
}

std::optional<int> zombie_exit_code(pid_t pid) {
    const auto fields = site_detail::stat_fields(pid);
    // The exit status (field 52, as waitpid gives it) is kept while the parent has not reaped.
    if (fields.size() < 50 || fields[0] != "Z") return std::nullopt;
    // The field holds the raw wait status: 768 decodes to exit code 3, and 9 to 137.
    return site_detail::decode_status(std::atoi(fields[49].c_str()));
}

std::optional<int> wait_child(pid_t pid, int limit_ms) {
    // waitpid takes 0 and negative numbers as groups of children, so a failed find_child passed on
    // as -1 would reap whichever child ended first.
    if (pid <= 0) return std::nullopt;
    int status = 0;
    std::optional<int> code;
    testsupport::poll_for(
        [&] {
            // WNOHANG gives 0 while the child runs, which keeps the polling going. A successful
            // call reaps the child, so its code can be had only once: a second wait for the same
            // pid returns nullopt.
            const pid_t r = ::waitpid(pid, &status, WNOHANG);
            if (r == pid) code = site_detail::decode_status(status);
            return r != 0;  // ended, or no child of ours
        },
        limit_ms);
    return code;
}

}  // namespace pos::cr::e2e
