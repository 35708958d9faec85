/*
 * Lays out a demo site in a directory of its own, runs an X server, the servers and a simulated
 * receipt printer for it, and gives the cases helpers to drive Pelmora and read what it left. What
 * belongs to the site lives in a DemoSiteRun, to which the fixture's members are bound. SetUp
 * brings the site up, start_to_sign_on starts Pelmora, and TearDown decides whether the run may
 * serve the next case. While sharing is on, a kept run is taken over with offsets into its logs,
 * tape and order queue, so that a case reads just what came after its own start.
 */
#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QSet>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/registry.h"
#include "platform/testsupport/demo_site.h"
#include "platform/testsupport/loopback_port.h"
#include "platform/testsupport/poll.h"
#include "tools/dbtool/db_text.h"

namespace pos::xtest {

namespace fsys = std::filesystem;
using testsupport::built_path;
using testsupport::read_file;
using testsupport::SpawnOptions;

namespace {

constexpr int kSiteUpLimitMs = 90000;  // TKV_FS links 5 s after its start, and the run is parallel

constexpr char kCreditKey[] = "Software\\Tolvan Kestrane Corporation\\Credit Authorization";
constexpr char kCesKey[] = "Software\\Tolvan Kestrane Corporation\\Credit Authorization\\CES";
// Used twice in prepare_real_credit_program, as the registry's "Auth Device" and as the port of
// the modem simulator; the two must agree, or the program would dial on a port with no modem
// behind it.
constexpr char kCreditModemPort[] = "COM6";

// The directory is made on demand, and one that exists already is no error. Any other failure
// throws, since no error code is passed.
fsys::path screenshot_dir() {
    const fsys::path dir = built_path("test-artifacts") / "screenshots";
    fsys::create_directories(dir);
    return dir;
}

}  // namespace

// These statics outlive the fixture object, which gtest makes anew for each case; they are how one
// case hands its site to the next.
bool PelmoraOnDemoSite::sharing_ = false;
std::shared_ptr<DemoSiteRun> PelmoraOnDemoSite::kept_;
std::vector<std::string> PelmoraOnDemoSite::own_site_cases_;

// Runs in the constructor, before SetUp; gtest has set the current test by then, so the case's
// name can be looked up. A kept run is handed on only while sharing is on and the name is not
// among own_site_cases_.
std::shared_ptr<DemoSiteRun> PelmoraOnDemoSite::next_run() {
    if (sharing_ && kept_) {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        bool own = false;
        for (const std::string& c : own_site_cases_) own = own || c == name;
        if (!own) return kept_;
    }
    // The site kept so far is stopped (and its root restored) before the next one is laid out.
    kept_.reset();
    return std::make_shared<DemoSiteRun>();
}

// The other members are taken from the run, so run_ has to be initialised first. C++ follows the
// order of declaration in the class, not the order written here; moving run_ below them in the
// class would read an unset pointer.
PelmoraOnDemoSite::PelmoraOnDemoSite()
    : run_(next_run()),
      site(run_->site),
      pos_dir(run_->pos_dir),
      touch_map(run_->touch_map),
      port(run_->port),
      x(run_->x),
      driver(run_->driver),
      ts(run_->ts),
      pelmora(run_->pelmora),
      receipt_sim(run_->receipt_sim),
      receipt_printer(run_->receipt_printer) {}

// Has to run before the suite's first fixture is constructed, because next_run reads both values
// there. The names are those of the cases alone, without the suite. A listed case gets a fresh
// site, but TearDown may still keep that site for the case after it.
void SharedDemoSite::share_site(std::vector<std::string> own_site_cases) {
    sharing_ = true;
    own_site_cases_ = std::move(own_site_cases);
}

// Leaves kept_ alone: a following suite that shares as well can take the site over, while one that
// does not share drops it in next_run.
void SharedDemoSite::TearDownTestSuite() {
    sharing_ = false;
    own_site_cases_.clear();
}

namespace {

// Stops the site kept after the process's last case, while the test program still runs.
class KeptSiteStop : public ::testing::Environment {
  public:
    void TearDown() override { SharedDemoSite::stop_kept_site(); }
};

::testing::Environment* const kKeptSiteStop = ::testing::AddGlobalTestEnvironment(new KeptSiteStop);

}  // namespace

// Drops the static reference. The run is destroyed here if no fixture holds it any more, which is
// so once the last case is over.
void SharedDemoSite::stop_kept_site() {
    kept_.reset();
}

// Sums up what a running site cannot change afterwards; SetUp compares it with the text stored at
// the start. At 800 by 600 on terminal 4 with no extra arguments it begins "800x600 terminal 4
// paper ". A new option that shapes the site must be added here, or a case could take over a site
// started without it.
std::string PelmoraOnDemoSite::site_settings() const {
    std::ostringstream s;
    s << screen_size.width() << 'x' << screen_size.height() << " terminal " << pelmora_terminal;
    for (const std::string& a : pelmora_more_args) s << " arg " << a;
    for (const std::string& e : pelmora_more_env) s << " env " << e;
    s << " paper " << receipt_paper << " credit " << credit_program << ' ' << real_credit_program;
    return s.str();
}

// Rebuilds the run in the same storage instead of allocating another, because the fixture's
// members were bound to its parts in the constructor. The kept reference goes first; run_ still
// holds the object while it is destroyed and made again.
void PelmoraOnDemoSite::renew_site() {
    kept_.reset();
    std::destroy_at(run_.get());
    std::construct_at(run_.get());
}

// Either takes over a running site and returns early, or builds one: files first, then credit
// program, printer, port and display, and the servers last, as they need the files and the port.
// Pelmora is not started here.
void PelmoraOnDemoSite::SetUp() {
    // A site kept from a case of other settings gives way to one of this fixture's.
    if (run_->started && run_->settings != site_settings()) renew_site();
    if (run_->started) {
        // The site of the case before: what this case reads begins here.
        std::fprintf(stderr, "(on the site of the case before, Pelmora signed off at its dialog)\n");
        took_over_ = true;
        // The readers cut off as much as these offsets say, and the offsets are not yet set here,
        // so each size is that of the whole text. With 5000 bytes already in the console file,
        // console() then starts at byte 5000. The queue is counted in records instead, which
        // queued_orders skips.
        console_from_ = console().size();
        pelmora_output_from_ = pelmora_output().size();
        receipt_tape_from_ = receipt_tape().size();
        que_records_before_ = order_que_records(find_without_case(pos_dir, "ORDER.QUE"));
        return;
    }
    if (const std::string why = missing_xvfb(); !why.empty()) GTEST_SKIP() << why;
    // A missing Xvfb skips the case above, but a missing xdotool fails it.
    ASSERT_EQ(missing_xdotool(), "");
    clear_display_environment();

    ASSERT_TRUE(testsupport::make_demo_site(site.path())) << read_file(site.path() / "make.out");
    pos_dir = site.path() / "C" / "Pos";
    ASSERT_FALSE(credit_program && real_credit_program) << "one credit program answers a site";
    if (credit_program) {
        ASSERT_TRUE(testsupport::install_credit_simulator(site.path()))
            << read_file(site.path() / "install-creditsim.out");
    }
    // Must come before the servers start, so that they find the linked program and its registry
    // values in place.
    if (real_credit_program) {
        ASSERT_TRUE(prepare_real_credit_program());
    }
    touch_map = site.path() / "touch.map";
    // Needs the laid-out site, since it puts its socket and link into the site's run directory.
    ASSERT_TRUE(start_receipt_printer()) << "terminal 4's receipt printer could not be made";
    // The same number goes to the server and to Pelmora as POS_PORT, and into the line awaited
    // below.
    port = testsupport::free_loopback_port();
    ASSERT_NE(port, 0);

    // The size is set before the start because an Xvfb screen gets its size when the server comes
    // up.
    x.set_screen_size(screen_size.width(), screen_size.height());
    ASSERT_TRUE(x.start(site.path())) << "Xvfb did not come up: " << read_file(site.path() / "xvfb.out");
    driver = std::make_unique<TouchDriver>(x, touch_map);

    ASSERT_TRUE(start_terminal_server(false));
    const std::string ts_up = "TKV_TS: site up on port " + std::to_string(port) + ", TKV_FS linked\n";
    const std::string fs_up = "TKV_FS: site up, data base open and registered with TKV_TS\n";
    ASSERT_TRUE(testsupport::poll_for(
        [&] {
            // Both lines are looked for in one reading of the file. Either may come last, and both
            // are needed: one tells that the servers are linked, the other that the data base is
            // open.
            const std::string c = console();
            return c.find(ts_up) != std::string::npos && c.find(fs_up) != std::string::npos;
        },
        kSiteUpLimitMs))
        << diagnostics();
    // Recorded only once the site is up. A SetUp that fails earlier leaves started unset, and
    // reusable_after_case then refuses the run.
    run_->settings = site_settings();
    run_->started = true;
}

::testing::AssertionResult PelmoraOnDemoSite::prepare_real_credit_program() {
    const fsys::path built = built_path("creditauth/program/TKV_CR");
    if (!fsys::exists(built)) return ::testing::AssertionFailure() << built << " is not built";
    // Whatever the site holds as its credit program (an older link, the simulator) gives way.
    std::error_code ec;
    // Removes a link itself, not the program it points to. The error code is not looked at here:
    // if the old entry stayed, create_symlink fails on the existing name and that is reported.
    fsys::remove(find_without_case(pos_dir, "TKV_CR"), ec);
    fsys::create_symlink(built, pos_dir / "TKV_CR", ec);
    if (ec) return ::testing::AssertionFailure() << "cannot link " << built << ": " << ec.message();

    platform::Registry& r = platform::Registry::machine();
    const std::pair<const char*, const char*> credit[] = {
        {"Service", "CES"},
        {"Credit Authorized Local", "No"},
        {"Auth Device", kCreditModemPort},
        {"Auth Phone Nbr #1", "5550142"},
        {"Auth Phone Nbr #2", "5550143"},
        {"Visa Accepted", "Yes"},
        {"Master Card Accepted", "Yes"},
        {"American Express Accepted", "Yes"},
        {"Discover Accepted", "Yes"},
        {"Log Transactions", "YES"},
    };
    for (const auto& [name, value] : credit) {
        if (!r.write_string(kCreditKey, name, value))
            return ::testing::AssertionFailure() << "registry: " << name;
    }
    // Clears any backup device the site's registry may hold, which leaves the port written above
    // as the authorization device. The result is not checked.
    r.delete_value(kCreditKey, "Auth Device Backup");
    const std::pair<const char*, const char*> ces[] = {
        {"Merchant Nbr", "000012345678"},
        {"Terminal Nbr", "000042"},
        {"Multi-Trans Capable", "NO"},
    };
    for (const auto& [name, value] : ces) {
        if (!r.write_string(kCesKey, name, value))
            return ::testing::AssertionFailure() << "registry: " << name;
    }

    // Owned by the run, not the fixture, so the modem lasts as long as the site does, even across
    // cases.
    run_->modem = std::make_unique<modemsim::ModemSim>(kCreditModemPort);
    if (!run_->modem->start_for_site())
        return ::testing::AssertionFailure() << "modem " << kCreditModemPort << ": " << run_->modem->error();
    return ::testing::AssertionSuccess();
}

// More than a check: once the cheap tests pass, it touches CLEAR or Send to bring the terminal
// back to its sign-on dialog. True means that dialog is up, which is what start_to_sign_on counts
// on after a takeover.
bool PelmoraOnDemoSite::reusable_after_case() {
    if (HasFailure() || IsSkipped() || !run_->started || run_->spoiled) return false;
    if (devicesim.pid() > 0) return false;  // the terminal's devices go with the case
    // Both still run (a case may have stopped them).
    if (ts.pid() <= 0 || ts.wait_exit(0) != -1 || pelmora.pid() <= 0 || pelmora.wait_exit(0) != -1)
        return false;
    // Signed on at an empty order number prompt: CLEAR signs off.
    constexpr int kSettleMs = 10000;  // how long the dialog may take to open before a restart is cheaper
    const auto m = read_touch_map(touch_map);
    if (!m) return false;
    if (m->shows_window(kFrameWindow) && field_shows(*m, "?????? Enter  Order #") && m->key("CLEAR")) {
        if (!driver->touch(*m->key("CLEAR"))) return false;
    } else if (std::all_of(m->targets.begin(), m->targets.end(),
                           [](const MapTarget& t) { return t.window == kFrameWindow; }) &&
               field_shows(*m, "Item Entry") && m->key("Send")) {
        // An order left open at its item entry is sent, as a server leaves it: the terminal
        // signs off. The next case reads only what is queued after it.
        if (!driver->touch(*m->key("Send"))) return false;
    } else if (!waits_for_sign_on(*m)) {
        // Left in an order, a menu or a box: the next case starts its own site.
        const MapTarget* prompt = m->field_with_id(top_view::kPromptLine);
        std::string windows;
        for (const MapTarget& t : m->targets)
            if (windows.find(t.window) == std::string::npos) windows += " " + t.window;
        std::fprintf(stderr, "(the site is not kept: the prompt reads \"%s\", windows%s)\n",
                     prompt ? prompt->caption.c_str() : "", windows.c_str());
        return false;
    }
    // The dialog opens a moment after the frame's "SIGN ON" prompt; a case that ended with the
    // dialog cancelled leaves the prompt alone, and the next case starts its own site.
    return testsupport::poll_for(
        [&] {
            // The map is read afresh on each try, because the one read above predates the touch.
            const auto now = read_touch_map(touch_map);
            return now && sign_on_dialog_shown(*now);
        },
        kSettleMs);
}

void PelmoraOnDemoSite::TearDown() {
    if (!sharing_) return;
    // Keeping the run here is what lets it outlive the fixture. With nullptr the fixture holds the
    // last reference, and the site ends with it. Without sharing nothing is kept at all.
    kept_ = reusable_after_case() ? run_ : nullptr;
}

// ASSERT returns from this function only, so a caller has to ask HasFatalFailure, as
// start_to_sign_on does.
void PelmoraOnDemoSite::start_pelmora() {
    SpawnOptions o;
    o.args = {"127.0.0.1", pelmora_terminal};
    o.args.insert(o.args.end(), pelmora_more_args.begin(), pelmora_more_args.end());
    o.env_extra = {x.variable(), "POS_PORT=" + std::to_string(port), "POS_TOUCH_MAP=" + touch_map.string()};
    o.env_extra.insert(o.env_extra.end(), pelmora_more_env.begin(), pelmora_more_env.end());
    o.output = site.path() / "pelmora.out";
    o.capture = SpawnOptions::Capture::kStdoutAndStderr;
    // took_over_ is still set when a case on a shared site calls this directly, or through
    // start_to_sign_on with box pictures wanted; both need a site of their own.
    ASSERT_FALSE(took_over_) << "Pelmora runs already: a case that starts it itself starts a site of its own";
    ASSERT_TRUE(pelmora.start(POS_PELMORA, o));
}

std::optional<TouchMap> PelmoraOnDemoSite::touch_program_key(
    int id, const std::function<bool(const TouchMap&)>& after) {
    // The target chosen below points into this map, so it must stay alive until the touch is done.
    const auto before = driver->wait_for([](const TouchMap& m) { return m.key("Send") != nullptr; });
    if (!before) return std::nullopt;
    const MapTarget* program_key = nullptr;
    // Several enabled buttons may carry the same id; the leftmost wins. Of two with left edges at
    // 10 and 400, the one at 10 is touched.
    for (const MapTarget& t : before->targets)
        if (t.kind == "button" && t.id == id && t.enabled &&
            (!program_key || t.rect.left() < program_key->rect.left()))
            program_key = &t;
    if (!program_key || !driver->touch(*program_key)) return std::nullopt;
    // Waits for a map newer than the one before the touch, so the old screen cannot satisfy the
    // condition.
    return driver->wait_for_change(before->generation, after);
}

std::optional<TouchMap> PelmoraOnDemoSite::start_to_sign_on(const std::string& box_shots) {
    // On a shared site the case before left the terminal signed off at the dialog.
    if (took_over_ && box_shots.empty()) {
        // Cleared so that the takeover counts once: a case that stops Pelmora and calls this again
        // gets a real start.
        took_over_ = false;
        return driver->wait_for(sign_on_dialog_shown);
    }
    start_pelmora();
    if (HasFatalFailure()) return std::nullopt;
    // Stays empty when no pictures are asked for, and after_load is then given an empty function.
    std::function<void(int)> keep_box;
    if (!box_shots.empty())
        keep_box = [&](int box) { keep_screenshot(box_shots + "_" + std::to_string(box)); };
    if (!after_load(*driver, keep_box)) return std::nullopt;
    return driver->wait_for(sign_on_dialog_shown);
}

// The steps run in this order, and the first that fails ends the chain, so a false result leaves
// the terminal at that step.
bool PelmoraOnDemoSite::start_order(const SaleScript& s) {
    return start_to_sign_on() && sign_on(*driver, s) && open_order(*driver, s);
}

// The text is searched from the case's own start, so a line from the case before does not count. A
// line already printed within this case does match at once; the text should therefore name the
// order. An empty result means the wait ran out or the queue holds no new order.
std::vector<QueuedOrder> PelmoraOnDemoSite::orders_once_posted(const std::string& posted) {
    if (!testsupport::poll_for([&] { return console().find(posted) != std::string::npos; }, kScreenLimitMs))
        return {};
    return queued_orders();
}

std::vector<QueuedOrder> PelmoraOnDemoSite::queued_orders() const {
    return read_order_que(find_without_case(pos_dir, "ORDER.QUE"), que_records_before_);
}

QImage PelmoraOnDemoSite::keep_screenshot(const std::string& name, XDisplay& on) {
    const fsys::path file = screenshot_dir() / (name + ".png");
    // An earlier picture of the same name goes first, or it could pass for the new one if the
    // capture failed.
    fsys::remove(file);
    EXPECT_TRUE(on.screenshot(file)) << read_file(on.dir() / "xshot.out");
    QImage shot(QString::fromStdString(file.string()));
    EXPECT_EQ(shot.size(), QSize(on.width(), on.height())) << file;
    // A blank screen has one colour; a window with captions and lines has many.
    QSet<QRgb> colours;
    // Takes every third pixel of every third row, at most 267 by 200 samples at 800 by 600, and
    // stops after the row that brings the count above 16. An image that did not load has no rows
    // and so fails as blank too.
    for (int y = 0; y < shot.height() && colours.size() <= 16; y += 3) {
        for (int x_ = 0; x_ < shot.width(); x_ += 3) colours.insert(shot.pixel(x_, y));
    }
    EXPECT_GT(colours.size(), 16) << file << " looks blank";
    return shot;
}

std::string PelmoraOnDemoSite::console() const {
    const std::string all = read_file(site.path() / "console.out");
    // substr throws when its start lies past the end; the min turns a file shorter than the offset
    // into an empty text.
    return all.substr(std::min(console_from_, all.size()));
}

bool PelmoraOnDemoSite::start_terminal_server(bool again, const std::vector<std::string>& extra_env) {
    SpawnOptions o;
    o.cwd = pos_dir;
    o.env_extra = {"POS_PORT=" + std::to_string(port), "POS_CONSOLE_STATUS=1"};
    o.env_extra.insert(o.env_extra.end(), extra_env.begin(), extra_env.end());
    o.output = site.path() / "console.out";
    o.capture = SpawnOptions::Capture::kStdoutAndStderr;
    // A restart appends, so the offset of console() stays valid and a test can count a start line
    // for the second time. The first start does not append.
    o.append = again;
    return ts.start(pos_dir / "TKV_TS", o);
}

bool PelmoraOnDemoSite::start_printer_simulator(testsupport::SpawnedProgram& sim) {
    // Set before the start, so a simulator that fails to come up rules out reuse as well.
    run_->spoiled = true;  // the kitchen's printers go with the case
    testsupport::SpawnOptions o;
    o.args = {"--site", site.path().string(),
              "--out",  (site.path() / "printers").string(),
              "--type", "COM1:2=22",
              "--type", "COM2:0=16",
              "COM1/2", "COM2"};
    o.output = site.path() / "printersim.out";
    o.capture = testsupport::SpawnOptions::Capture::kStdoutAndStderr;
    return sim.start(testsupport::built_path("tools/printersim/printersim"), o);
}

bool PelmoraOnDemoSite::start_device_simulator(const std::vector<std::string>& devices) {
    testsupport::SpawnOptions o;
    o.args = {"--site", site.path().string()};
    o.args.insert(o.args.end(), devices.begin(), devices.end());
    o.output = site.path() / "devicesim.out";
    o.capture = testsupport::SpawnOptions::Capture::kStdoutAndStderr;
    o.input = site.path() / "devicesim.in";
    // Commands reach the simulator through this pipe, which must exist before the simulator
    // starts. One left by an earlier start is used again.
    if (::mkfifo(o.input.c_str(), 0600) != 0 && errno != EEXIST) return false;
    if (!devicesim.start(testsupport::built_path("tools/devicesim/devicesim"), o)) return false;
    // Waits for the ready line so that the caller can send commands and start the terminal with
    // the devices already there.
    return testsupport::poll_for(
        [&] { return devices_output().find("devicesim: ready") != std::string::npos; }, kScreenLimitMs);
}

// Terminals other than 4 and 5 have no devices here; start_terminal_devices then reports success
// without starting anything.
std::vector<std::string> PelmoraOnDemoSite::terminal_devices() const {
    if (pelmora_terminal == "4") return {"--scale", "COM4", "--pole", "COM5"};
    if (pelmora_terminal == "5") return {"--reply", "COM4", "--pad", "COM5"};
    return {};
}

bool PelmoraOnDemoSite::start_terminal_devices() {
    const std::vector<std::string> devices = terminal_devices();
    return devices.empty() || start_device_simulator(devices);
}

bool PelmoraOnDemoSite::devices_command(const std::string& line) {
    // With O_NONBLOCK the open fails at once when nothing reads the pipe, instead of hanging the
    // test until a reader comes.
    const int fd = ::open((site.path() / "devicesim.in").c_str(), O_WRONLY | O_NONBLOCK);
    if (fd < 0) return false;
    const std::string text = line + "\n";
    // A partial write counts as a failure. Success means the line is in the pipe, not that the
    // simulator has acted on it.
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return written;
}

std::string PelmoraOnDemoSite::devices_output() const {
    return testsupport::read_file(site.path() / "devicesim.out");
}

bool PelmoraOnDemoSite::start_receipt_printer() {
    // This local port hides the fixture's member of the same name, which is the servers' TCP port.
    tools::SimulatedPort& port = receipt_sim.add_port("COM3", 0);
    if (!port.ok()) return false;
    tools::SimPrinter printer;
    printer.receipt = true;
    // Without paper the simulated printer is not ready, which is how a case tries a printer that
    // cannot print.
    printer.ready = receipt_paper;
    port.set_printer(0, printer);
    // The names make-demo-site gives COM3: the line socket first, then the device's link.
    if (!port.serve_lines((site.path() / "run" / "printersim-COM3.lines").string())) return false;
    std::error_code ec;
    fsys::create_directories(site.path() / "run", ec);
    // A link left from before has to go, as create_symlink does not replace one. Only the last
    // error code is examined, and it fails too if the directory could not be made.
    fsys::remove(site.path() / "run" / "printersim-COM3.tty", ec);
    fsys::create_symlink(port.device_path(), site.path() / "run" / "printersim-COM3.tty", ec);
    if (ec) return false;
    receipt_sim.start();
    // Set last, so the pointer stays null after a failure; receipt_tape tests for that.
    receipt_printer = &port;
    return true;
}

std::string PelmoraOnDemoSite::data_base_text() {
    const fsys::path copy = site.path() / "pos-r-copy";
    std::error_code ec;
    // The dump reads a copy, so the tool does not open the files the servers work on. Later calls
    // overwrite the copy and so see the state of that moment.
    fsys::create_directories(copy, ec);
    for (const char* name : {"POS-R", "POS-R.XXX"})
        fsys::copy_file(find_without_case(pos_dir, name), copy / name,
                        fsys::copy_options::overwrite_existing, ec);
    const std::string posdb = testsupport::built_path("tools/dbtool/posdb").string();
    const fsys::path text = site.path() / "pos-r-dump.txt";
    const std::string command = posdb + " dump " + (copy / "POS-R").string() + " " +
                                (copy / "POS-R.XXX").string() + " " + text.string() + " > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return {};
    std::stringstream s;
    s << std::ifstream(text).rdbuf();
    return s.str();
}

std::string PelmoraOnDemoSite::stored_record(const std::string& key) {
    const std::string text = data_base_text();
    // Keys fill a column of 22 characters: "ABC" gets 19 blanks. A key longer than 22 must not be
    // passed, as the subtraction would wrap around.
    const std::string padded = key + std::string(22 - key.size(), ' ');
    // The line break before and the tab after tie the match to a whole first column, so the same
    // text inside a record's data is not taken for its key.
    const std::size_t at = text.find("\n" + padded + "\t");
    if (at == std::string::npos) return {};
    // Cuts out the line without its line breaks: with one break at 100 and the next at 180 it
    // takes 79 characters from 101.
    const std::string line = text.substr(at + 1, text.find('\n', at + 1) - at - 1);
    std::string data;
    if (!tools::unescape_bytes(line.substr(line.rfind('\t') + 1), &data)) return {};
    // The key is put back in front, so the record's data starts at offset 22 of the result.
    return padded + data;
}

std::string PelmoraOnDemoSite::receipt_tape() {
    const std::string all = receipt_printer ? receipt_printer->text(0) : std::string();
    return all.substr(std::min(receipt_tape_from_, all.size()));
}

std::string PelmoraOnDemoSite::simulator_output() const {
    return read_file(site.path() / "printersim.out");
}

std::string PelmoraOnDemoSite::pelmora_output() const {
    const std::string all = read_file(site.path() / "pelmora.out");
    return all.substr(std::min(pelmora_output_from_, all.size()));
}

std::string PelmoraOnDemoSite::diagnostics() const {
    // Can be called at any point of SetUp: before the display is up there is no driver, and the
    // map is left out.
    return "console:\n" + console() + "\nPelmora:\n" + pelmora_output() + "\n" +
           (driver ? driver->describe_map() : std::string());
}

}  // namespace pos::xtest
