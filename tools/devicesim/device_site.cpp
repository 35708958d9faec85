/*
 * Runs simulated devices for one site, each on a pseudo-terminal that the site's registry names.
 * start() takes the instance lock, makes and names a device for each wired port, opens the library
 * link if asked for, and starts the thread last. That thread answers traffic in run(), while the
 * caller drives the devices through command(). Notices go from the thread to the caller's look()
 * through a list guarded by a mutex. stop() joins the thread before it gives back the names and
 * the lock.
 */
#include "tools/devicesim/device_site.h"

#include <poll.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <sstream>
#include <system_error>

#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/serial_names.h"
#include "platform/single_instance.h"

namespace pos::tools {

// The header only forward-declares this type, which keeps the lock's own header out of it.
class SingleInstanceHold {
  public:
    platform::SingleInstance lock;
};

std::string devicesim_device_name(const std::string& port) { return "run/devicesim-" + port + ".tty"; }

DeviceSite::DeviceSite(DeviceWiring wiring) : wiring_(std::move(wiring)) {}

// Defined here because destroying instance_ needs the complete SingleInstanceHold. It also undoes
// a start that failed halfway.
DeviceSite::~DeviceSite() { stop(); }

bool DeviceSite::fail(const std::string& why) {
    error_ = why;
    return false;
}

bool DeviceSite::name_device(SimDevice& d) {
    if (!d.pty().ok()) return fail("cannot make a pseudo-terminal for " + d.port());
    const std::filesystem::path root = platform::site_root();
    // The registry gets this relative name, while the link itself is made under the root. The name
    // depends on the port alone, so it holds even when the pseudo-terminal's path differs.
    const std::string name = devicesim_device_name(d.port());
    std::string error;
    if (!naming_.link(d.pty().slave_path(), root / name, error)) return fail(error);
    if (!naming_.set(d.port(), name)) return fail("cannot write the registry of " + root.string());
    // These devices need no modem lines of a simulator: a line socket named for the port (the
    // printer simulator's) is set aside while this one runs.
    naming_.set_aside(d.port() + " Lines");
    return true;
}

bool DeviceSite::start(std::ostream& out) {
    const std::filesystem::path root = platform::site_root();
    std::error_code ec;
    std::filesystem::create_directories(root / "run", ec);
    instance_ = std::make_unique<SingleInstanceHold>();
    // started_ is still false if this fails, so stop() does nothing and leaves alone the names
    // held by the devicesim already running.
    if (!instance_->lock.acquire(kDeviceSimInstance))
        return fail("devicesim is already running for the site " + root.string());
    // Set before the first device is named, so that stop() gives back what was linked or
    // registered even if a later step fails.
    started_ = true;
    // An empty port counts as success without a device. The reference stays good after the move
    // into devices_, since only the owning pointer moves.
    auto add = [&](const std::string& port, auto make) -> bool {
        if (port.empty()) return true;
        auto d = make(platform::serial_port_name(port));
        SimDevice& ref = *d;
        devices_.push_back(std::move(d));
        if (!name_device(ref)) return false;
        out << ref.port() << ": " << ref.kind() << ", device " << ref.pty().slave_path() << "\n";
        return true;
    };
    // The chain stops at the first failure, with the reason already in error_. Each maker also
    // keeps a typed pointer, which command() tests to see whether that device exists.
    if (!add(wiring_.scale,
             [this](std::string p) {
                 auto d = std::make_unique<SimScale>(std::move(p));
                 scale_ = d.get();
                 return d;
             }) ||
        !add(wiring_.pad,
             [this](std::string p) {
                 auto d = std::make_unique<SimPinPad>(std::move(p));
                 pad_ = d.get();
                 return d;
             }) ||
        !add(wiring_.pole,
             [this](std::string p) {
                 auto d = std::make_unique<SimPoleDisplay>(std::move(p));
                 pole_ = d.get();
                 return d;
             }) ||
        !add(wiring_.reply,
             [this](std::string p) {
                 auto d = std::make_unique<SimReplyLine>(std::move(p));
                 reply_ = d.get();
                 return d;
             }) ||
        !add(wiring_.card, [this](std::string p) {
            auto d = std::make_unique<SimCardTerminal>(std::move(p));
            card_ = d.get();
            return d;
        }))
        return false;
    // The test is whether a list was given, not whether it has entries: an empty list still opens
    // the link.
    if (library_devices_) {
        libraries_ = std::make_unique<LibraryHost>(*library_devices_);
        if (!libraries_->start(error_)) return false;
        out << "library link: " << (root / link::kLinkSocket).string() << ", named by \"" << link::kLinkValue
            << "\" of the key \"" << link::kLibrariesKey << "\"\n";
    }
    // Started last, because run() reads devices_ and libraries_ without a lock; neither may change
    // from here until the join.
    thread_ = std::thread([this] { run(); });
    return true;
}

void DeviceSite::run() {
    const Notice notice = [this](const std::string& line) {
        std::lock_guard lock(notices_mu_);
        notices_.push_back(line);
    };
    std::vector<pollfd> fds;
    // The 20 ms poll timeout bounds how long an idle pass takes to notice stop_.
    while (!stop_) {
        fds.clear();
        // Devices come first and in order, so fds[i] belongs to devices_[i]. The library host gets
        // the rest: with two devices and three library descriptors, it is served from fds[2] with
        // a count of 3.
        for (auto& d : devices_) fds.push_back({d->pty().master_fd(), POLLIN, 0});
        if (libraries_) libraries_->poll_fds(fds);
        ::poll(fds.data(), fds.size(), 20);
        for (std::size_t i = 0; i < devices_.size(); ++i)
            if (fds[i].revents & POLLIN) devices_[i]->take(notice);
        if (libraries_) libraries_->serve(fds.data() + devices_.size(), fds.size() - devices_.size(), notice);
    }
}

void DeviceSite::stop() {
    // Makes a second call harmless, as when the destructor follows an explicit stop.
    if (!started_) return;
    started_ = false;
    stop_ = true;
    // There is no thread to join when start() failed before its last step.
    if (thread_.joinable()) thread_.join();
    if (libraries_) libraries_->stop();
    // Names are given back before the lock is released, so a new run cannot register its own names
    // and then lose them to this one.
    naming_.give_back();
    instance_.reset();
}

void DeviceSite::look(std::ostream& out) {
    std::vector<std::string> lines;
    {
        std::lock_guard lock(notices_mu_);
        // The swap empties the list under the lock; printing happens after it, so slow output does
        // not hold up the device thread.
        lines.swap(notices_);
    }
    for (const auto& l : lines) out << l << "\n";
    if (!lines.empty()) out.flush();
}

// "card KIND ANSWER": how the card terminal answers messages whose second character is KIND
// ('*' every other kind). A body's '_' stands for a blank.
void DeviceSite::card_command(std::istringstream& in, std::ostream& out) {
    std::string kind_word, answer;
    in >> kind_word >> answer;
    if (kind_word.size() != 1 || answer.empty()) {
        out << "card KIND reply BODY | silent | long | offline | busy | decline TEXT | id RESULT ACCOUNT | "
               "balance CENTS [PREFIX] | shopperdecline PREFIX | notpart\n";
        return;
    }
    const char kind = kind_word[0];
    // Words are split at blanks, so "decline NO_FUNDS" is how the body "D00NO FUNDS" is typed.
    auto blanks = [](std::string t) {
        std::replace(t.begin(), t.end(), '_', ' ');
        return t;
    };
    std::string body;
    std::string a, b;
    in >> a >> b;
    // This answer and "long" have setters of their own and return early; the others build a body
    // for set_reply() at the end.
    if (answer == "silent") {
        card_->set_silent(kind);
        out << "card terminal: '" << kind << "' not answered\n";
        return;
    }
    if (answer == "long") {
        card_->set_long(kind);
        out << "card terminal: '" << kind << "' answered with 120 characters, no ETX\n";
        return;
    }
    if (answer == "reply")
        body = blanks(a);
    else if (answer == "offline")
        body = "O";
    else if (answer == "busy")
        body = "SW";
    else if (answer == "decline")
        body = "D00" + blanks(a);
    else if (answer == "id")
        body = SimCardTerminal::id_body(blanks(a) + std::string(10, ' '), b + std::string(12, ' '));
    else if (answer == "balance") {
        long cents = 0;
        const auto [end, error] = std::from_chars(a.data(), a.data() + a.size(), cents);
        std::optional<std::string> balance;
        // The whole word must be a number: "-250" passes, while "2.50" stops at the point and an
        // empty word fails at once. balance_body() may still refuse the amount by returning
        // nothing.
        if (error == std::errc() && end == a.data() + a.size())
            balance = SimCardTerminal::balance_body(cents, b);
        if (!balance) {
            out << "card terminal: a balance is whole cents of at most 8 digits, not '" << a << "'\n";
            return;
        }
        body = *balance;
    } else if (answer == "shopperdecline")
        body = SimCardTerminal::shopper_body('D', a);
    else if (answer == "notpart") {
        body = SimCardTerminal::shopper_body(' ');
        // Index 6 is the seventh character, so shopper_body() must give at least seven.
        body[6] = 'N';
    } else {
        out << "card terminal: unknown answer " << answer << "\n";
        return;
    }
    card_->set_reply(kind, body);
    out << "card terminal: '" << kind << "' answered STX " << body << " ETX\n";
}

// Returns false for "quit" alone. A verb whose device is not wired falls through to the library
// host, which is asked before "show" and "quit", and then to the command list.
bool DeviceSite::command(const std::string& line, std::ostream& out) {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    if (verb == "weight" && scale_) {
        double w = 0;
        in >> w;
        scale_->set_weight(w);
        // The first nine characters are the readable part, as in "  1.25 LB", without the CR ETX
        // behind it.
        out << "scale: " << SimScale::reply_for(w).substr(0, 9) << "\n";
    } else if (verb == "settle" && scale_) {
        std::vector<double> ws;
        // Reading ends at the first word that is not a number, so "1.20 1.22 x 1.30" gives two
        // weights.
        for (double w; in >> w;) ws.push_back(w);
        scale_->set_settling(ws);
        out << "scale: settling through " << ws.size() << " weights\n";
    } else if (verb == "silence" && scale_) {
        scale_->set_silent();
        out << "scale: silent\n";
    } else if (verb == "pin" && pad_) {
        std::string pin;
        in >> pin;
        pad_->type_pin(pin);
        // Shows the count of characters, not the PIN itself.
        out << "PIN pad: PIN entered (" << pin.size() << " digits)\n";
    } else if (verb == "eot" && pad_) {
        pad_->next_reply_eot();
        out << "PIN pad: the next reply is EOT\n";
    } else if (verb == "badcheck" && pad_) {
        pad_->next_reply_bad_check();
        out << "PIN pad: the next reply has a bad check byte\n";
    } else if (verb == "line" && reply_) {
        std::string text;
        // Takes the rest of the line with its inner blanks, dropping only those in front.
        std::getline(in >> std::ws, text);
        reply_->type_line(text);
        out << "reply line: sent " << text << "\n";
    } else if (verb == "card" && card_) {
        card_command(in, out);
    } else if (libraries_ && libraries_->command(verb, in, out)) {
    } else if (verb == "show") {
        if (pole_) out << "pole display: [" << pole_->line(1) << "] [" << pole_->line(2) << "]\n";
        if (pad_) out << "PIN pad shows: [" << pad_->display() << "]\n";
        if (libraries_) libraries_->show(out);
    } else if (verb == "quit") {
        return false;
    } else if (!verb.empty()) {
        // A blank line has an empty verb and gets no answer at all.
        out << "commands: weight W, settle W W W..., silence, pin DIGITS, eot, badcheck, line TEXT, "
               "card KIND ANSWER..., online TYPE [NUMBER PORT SLOT SUBTYPE], offline TYPE, swipe T1|T2|T3, "
               "failopen, failcontrol, "
               "usbopen N, usbclose N, show, quit\n";
    }
    out.flush();
    return true;
}

}  // namespace pos::tools
