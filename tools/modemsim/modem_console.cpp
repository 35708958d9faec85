/*
 * Turns typed lines into settings of the simulated modems and prints what passed through them.
 * command() splits a line, picks the ports it is for and calls run() for each; run() parses the
 * arguments completely before it changes a modem. Traffic is shown in two ways: show() prints
 * everything kept, while look() prints only what came since its last pass. For that look() keeps
 * counters per port in shown_, which have to go back to zero when a modem's records are cleared.
 */
#include "tools/modemsim/modem_console.h"

#include <cstdlib>
#include <sstream>

#include "platform/serial_names.h"
#include "tools/modemsim/sim_host.h"

namespace pos::modemsim {

const char kConsoleHelp[] =
    "Commands (one a line; a first word COMn applies it to that port only, else to every port):\n"
    "  scenario WHAT     the host's conduct on every call (and payment send) that finds none queued\n"
    "  next WHAT         the host's conduct on the next call or payment send only (queued in order)\n"
    "    WHAT: approve [CODE]        approved with the six-digit approval CODE (123456)\n"
    "          decline TEXT...       refused with TEXT as the host's message\n"
    "          nak N                 the request is refused with NAK N times, then taken\n"
    "          badlrc N              N answers with a wrong check byte, then a good one\n"
    "          dc2 EVERY FOR         DC2 every EVERY seconds for FOR seconds, then the answer\n"
    "          noenq                 silence: no ENQ after CONNECT\n"
    "          noanswer              the request is never answered (CES and VisaNet acknowledge it)\n"
    "          eot                   EOT instead of ENQ\n"
    "          drop [enq|request|ack]  the carrier drops after that step (request by default;\n"
    "                                ack: CES and VisaNet after they acknowledged the request,\n"
    "                                the others once the terminal acknowledged the answer)\n"
    "          slow SECONDS          the answer comes SECONDS after the request was taken\n"
    "          close                 EOT right after the terminal's ACK, also on a \"T.\" call\n"
    "          text TEXT...          TEXT is the answer between STX and ETX (\"|\" stands for FS,\n"
    "                                \"~\" for RS)\n"
    "          syn EVERY FOR         as dc2, with SYN as the keep-alive\n"
    "          eotreq                EOT instead of any answer once the request has come\n"
    "          second [TEXT]         NOVA: a second message after the terminal's ACK (TEXT, or an\n"
    "                                approval 654321), EOT once that one is acknowledged\n"
    "          quiet                 nothing at all after the terminal's ACK\n"
    "        for the deposit hosts (visanet-deposit, paymentech-deposit, ces-deposit, ndc-deposit,\n"
    "        nova-deposit):\n"
    "          code CODE [short]     VisaNet: the trailer's answer carries CODE (GB at first: GB, GL,\n"
    "                                QD, RB, RX or any other); short: 68 bytes instead of 69;\n"
    "                                NOVA: its code in field 14 (GBOK at first, QDUP or any other)\n"
    "          ackfirst              VisaNet: the trailer acknowledged before its answer comes\n"
    "          ackack [N]            VisaNet, NOVA: block N (2) gets the acknowledgement the block\n"
    "                                before got (ACK after ACK)\n"
    "          refuse CODE           CES: the message's answer carries the status CODE (NG...) in\n"
    "                                place of OK; NDC: the code CODE (051...) in place of 000; the\n"
    "                                host ends the call once that answer is acknowledged\n"
    "          shorttext             CES: the trailer accepted with a text of 12 characters\n"
    "          batch NUMBER          NDC: the batch number of the header's answer (0001 at first);\n"
    "                                NOVA: field 1 of the trailer's answer (001 at first)\n"
    "          header KC|none        Paymentech: the header's answer, kind and code (A901 at first,\n"
    "                                E905...); none: the header only acknowledged, then EOT\n"
    "          trailer KC            Paymentech: the trailer's answer (A100 at first, E903...)\n"
    "        any WHAT may end with \"at N\": its NAKs, keep-alives, refusal, EOT or carrier drop\n"
    "        fall on the batch's message N (1 at first)\n"
    "        for the payment library's sends (approve, decline and text also serve there):\n"
    "          sendfail CODE [TEXT...]  the send fails with the error CODE and TEXT\n"
    "          hold                  the send is never answered: the library waits until it is\n"
    "                                ended (or the simulator stops)\n"
    "          empty                 the send is answered with 0 bytes\n"
    "          noprocessor           the library cannot create its processor\n"
    "  number NUMBER|* OUTCOME       what a dial of NUMBER (* every other) gives:\n"
    "    OUTCOME: answer [SPEED] (CONNECT, CONNECT 1200, CONNECT 2400: SPEED 0, 1200, 2400),\n"
    "             busy, nocarrier, noanswer, nodialtone, error, silent\n"
    "  host NUMBER|* KIND            the host that answers a call to NUMBER (* every other):\n"
    "    KIND: ces, amex, ndc, nova, visanet, paymentech, visanet-deposit, paymentech-deposit,\n"
    "          ces-deposit, ndc-deposit, nova-deposit\n"
    "          (ces at first)\n"
    "  busy NUMBER       short for \"number NUMBER busy\"\n"
    "  silent            every dial gets no result (\"number * silent\")\n"
    "  off / on          no modem at all (not even \"AT\" is answered) / the modem back\n"
    "  fail PREFIX       command lines beginning with PREFIX are answered ERROR\n"
    "  drop              the carrier drops now\n"
    "  show              every call kept (card numbers show their last four digits only)\n"
    "  clear             forget the calls and commands kept\n"
    "  quit\n";

namespace {

std::vector<std::string> split(const std::string& line) {
    // Extraction skips any run of white space, so no word is empty and a line of blanks gives no
    // words. Blanks inside a typed text are not kept as typed: rest() later joins the words with
    // one blank each.
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string s; in >> s;) w.push_back(s);
    return w;
}

int seconds_ms(const std::string& s) {
    // Fractions are allowed: "1.5" gives 1500. A word that is no number gives 0, as atof does.
    return static_cast<int>(std::atof(s.c_str()) * 1000);
}

std::string rest(const std::vector<std::string>& w, std::size_t from) {
    std::string r;
    // A blank goes before each word but the first. When `from` lies past the last word the loop
    // does not run and the result is empty, which callers use for an optional text.
    for (std::size_t i = from; i < w.size(); ++i) r += (r.empty() ? "" : " ") + w[i];
    return r;
}

// A person cannot type FS or RS: "|" and "~" stand for them.
std::string typed_text(std::string text) {
    // The copy passed in is changed in place, so the caller's words stay as typed: "A|B~" becomes
    // "A" FS "B" RS.
    for (char& c : text) {
        if (c == '|') c = ctl::kFs;
        if (c == '~') c = ctl::kRs;
    }
    return text;
}

// The kinds parse_host_kind() tries. One that is missing here cannot be chosen at the console,
// even if host_kind_name() has a word for it.
constexpr HostKind kHostKinds[] = {HostKind::kCes,
                                   HostKind::kAmex,
                                   HostKind::kNdc,
                                   HostKind::kNova,
                                   HostKind::kVisaNet,
                                   HostKind::kPaymentech,
                                   HostKind::kVisaNetDeposit,
                                   HostKind::kPaymentechDeposit,
                                   HostKind::kCesDeposit,
                                   HostKind::kNdcDeposit,
                                   HostKind::kNovaDeposit};

// "A901", "E903": a kind letter and a three-digit code.
bool kind_code(const std::string& word) {
    // The length is tested first, so the letter can be read and exactly three characters are left
    // for the digit test: "A901" passes, "A90" and "B901" do not.
    return word.size() == 4 && (word[0] == 'A' || word[0] == 'E') &&
           word.find_first_not_of("0123456789", 1) == std::string::npos;
}

// Declared ahead because parse_scenario() calls it from outside the unnamed namespace; the
// definition further down belongs to the same unnamed namespace.
bool parse_scenario_words(const std::vector<std::string>& w, HostScenario* s, std::string* error);

}  // namespace

bool parse_scenario(const std::vector<std::string>& words, HostScenario* s, std::string* error) {
    // "... at N": the deposit message the fault falls on.
    std::vector<std::string> w = words;
    // 1 stands both for "no at N was typed" and for a typed 1; the merge below cannot tell the two
    // apart.
    int fault_message = 1;
    // Three words at least, so that something is left to parse once the last two are taken off:
    // "nak 2 at 3" becomes "nak 2" with message 3.
    if (w.size() >= 3 && w[w.size() - 2] == "at") {
        fault_message = std::atoi(w.back().c_str());
        // atoi gives 0 for a word that is no number, so such a word is refused here as well. *s
        // has not been touched yet.
        if (fault_message < 1) {
            *error = "at N: a message of the batch, 1 or more";
            return false;
        }
        w.resize(w.size() - 2);
    }
    // This replaces *s as a whole, so the message number can be put in only afterwards.
    if (!parse_scenario_words(w, s, error)) return false;
    // "ackack" sets a message of its own, and a plain 1 must not overwrite it: "ackack" alone
    // keeps 2, "ackack at 3" ends with 3. For the other scenarios the typed number is taken.
    if (fault_message != 1 || s->fault_message == 1) s->fault_message = fault_message;
    return true;
}

namespace {

// Each branch builds a new scenario, so nothing of an earlier one stays in *s. A word whose
// argument is missing or of the wrong shape fails its branch condition and falls to the last else:
// "nak" alone is reported as no such scenario. On false, *s is as it was and *error holds the
// message.
bool parse_scenario_words(const std::vector<std::string>& w, HostScenario* s, std::string* error) {
    const std::string what = w.empty() ? "" : w[0];
    const std::string arg = w.size() > 1 ? w[1] : "";
    if (what == "approve") {
        *s = HostScenario::approve(arg.empty() ? "123456" : arg);
    } else if (what == "decline" && !arg.empty()) {
        *s = HostScenario::decline(rest(w, 1));
    } else if (what == "nak" && !arg.empty()) {
        *s = HostScenario::nak(std::atoi(arg.c_str()));
    } else if (what == "badlrc" && !arg.empty()) {
        *s = HostScenario::bad_lrc(std::atoi(arg.c_str()));
    } else if (what == "dc2" && w.size() > 2) {
        *s = HostScenario::keep_alive(seconds_ms(arg), seconds_ms(w[2]));
    } else if (what == "noenq") {
        *s = HostScenario::no_enq();
    } else if (what == "noanswer") {
        *s = HostScenario::no_answer();
    } else if (what == "eot") {
        *s = HostScenario::eot_instead_of_enq();
    } else if (what == "drop") {
        // Any word other than "enq" and "ack" gives kAfterRequest here, which is right for
        // "request" and for no word at all; the test that follows turns the rest away before the
        // value is used.
        const CarrierDrop where = arg == "enq"   ? CarrierDrop::kAfterEnq
                                  : arg == "ack" ? CarrierDrop::kAfterAck
                                                 : CarrierDrop::kAfterRequest;
        if (!arg.empty() && arg != "enq" && arg != "ack" && arg != "request") {
            *error = "drop after enq, request or ack";
            return false;
        }
        *s = HostScenario::carrier_drop(where);
    } else if (what == "slow" && !arg.empty()) {
        *s = HostScenario::slow(seconds_ms(arg));
    } else if (what == "close") {
        *s = HostScenario::closes_after_answer();
    } else if (what == "text" && !arg.empty()) {
        *s = HostScenario::raw(typed_text(rest(w, 1)));
    } else if (what == "syn" && w.size() > 2) {
        *s = HostScenario::keep_alive(seconds_ms(arg), seconds_ms(w[2]));
        // The two times are read just as for dc2; this switch alone makes the difference.
        s->keepalive_syn = true;
    } else if (what == "eotreq") {
        *s = HostScenario{};
        s->eot_for_request = true;
    } else if (what == "second") {
        *s = HostScenario{};
        s->second_message = true;
        // Without a TEXT this is empty, and the second message is then the host's own approval.
        s->second_answer = typed_text(rest(w, 1));
    } else if (what == "quiet") {
        *s = HostScenario{};
        s->silent_after_ack = true;
    } else if (what == "sendfail" && std::atoi(arg.c_str()) != 0) {
        *s = HostScenario{};
        // The branch condition has ruled out 0, which show_payment() reads as "did not fail".
        // "sendfail 12 line down" gives code 12 and the text "line down".
        s->send_error_code = std::atoi(arg.c_str());
        s->send_error_text = rest(w, 2);
    } else if (what == "hold") {
        *s = HostScenario{};
        s->hold_send = true;
    } else if (what == "empty") {
        *s = HostScenario{};
        s->empty_response = true;
    } else if (what == "noprocessor") {
        *s = HostScenario{};
        s->no_processor = true;
    } else if (what == "code" && !arg.empty() && (w.size() == 2 || (w.size() == 3 && w[2] == "short"))) {
        *s = HostScenario{};
        s->deposit_code = arg;
        // The branch lets a third word through only when it is "short", so the count alone tells.
        s->short_deposit_answer = w.size() == 3;
    } else if (what == "ackfirst") {
        *s = HostScenario{};
        s->ack_trailer_first = true;
    } else if (what == "ackack") {
        *s = HostScenario{};
        s->repeat_ack = true;
        // 2 is the first block that has an acknowledgement before it to repeat.
        s->fault_message = arg.empty() ? 2 : std::atoi(arg.c_str());
    } else if (what == "header" && (arg == "none" || kind_code(arg))) {
        *s = HostScenario{};
        // Empty means that the header is only acknowledged. kind_code() wants four characters, so
        // no typed code can be mistaken for it.
        s->header_answer = arg == "none" ? "" : arg;
    } else if (what == "trailer" && kind_code(arg)) {
        *s = HostScenario{};
        s->trailer_answer = arg;
    } else if (what == "refuse" && w.size() == 2) {
        *s = HostScenario{};
        s->refuse_code = arg;
    } else if (what == "shorttext" && w.size() == 1) {
        *s = HostScenario{};
        s->short_trailer_text = true;
    } else if (what == "batch" && w.size() == 2 && arg.find_first_not_of("0123456789") == std::string::npos) {
        *s = HostScenario{};
        // Kept as text, not as a number, so leading zeros survive: "0001" stays four characters.
        s->deposit_batch = arg;
    } else {
        *error = "no such scenario: " + rest(w, 0);
        return false;
    }
    return true;
}

}  // namespace

bool parse_host_kind(const std::string& word, HostKind* kind) {
    // The match is exact, including case, and *kind is left alone when no name fits.
    for (HostKind k : kHostKinds) {
        if (word == host_kind_name(k)) {
            *kind = k;
            return true;
        }
    }
    return false;
}

bool parse_outcome(const std::vector<std::string>& w, NumberBehaviour* b) {
    const std::string what = w.empty() ? "" : w[0];
    // Built on the first call and kept for later ones. These words are also those of the console's
    // help and of the usage line in run(), so a new outcome belongs in all three.
    static const std::map<std::string, DialOutcome> kOutcomes = {
        {"answer", DialOutcome::kAnswer},         {"busy", DialOutcome::kBusy},
        {"nocarrier", DialOutcome::kNoCarrier},   {"noanswer", DialOutcome::kNoAnswer},
        {"nodialtone", DialOutcome::kNoDialtone}, {"error", DialOutcome::kError},
        {"silent", DialOutcome::kSilent}};
    auto it = kOutcomes.find(what);
    // Left before *b is touched, so a wrong word changes nothing.
    if (it == kOutcomes.end()) return false;
    b->outcome = it->second;
    // Without a speed the one already in *b stays. "answer 1200" stores 1200, and words after the
    // speed are not looked at.
    if (w.size() > 1) b->connect_speed = std::atoi(w[1].c_str());
    return true;
}

// Returns false only for "quit", which tells the caller to stop; an empty line, an unknown port
// and a wrong command all return true.
bool ModemConsole::command(const std::string& line, std::ostream& out) {
    std::vector<std::string> words = split(line);
    if (words.empty()) return true;
    // Tested before the port name, so "quit" counts only as the first word; after a port it
    // reaches run(), which does not know it and prints the help.
    if (words[0] == "quit") return false;
    std::vector<ModemSim*> which = modems_;
    const std::string first = platform::serial_port_name(words[0]);
    // More than three characters, so "COM" without a number is taken as a command and not as a
    // port.
    if (first.size() > 3 && first.compare(0, 3, "COM") == 0) {
        which.clear();
        for (ModemSim* m : modems_)
            if (m->port() == first) which.push_back(m);
        // Stops here so that a mistyped port number does not send the command to the other modems.
        if (which.empty()) {
            out << "no modem on " << first << "\n";
            return true;
        }
        // From here on run() sees the same words with or without a port. A port name alone leaves
        // none, and run() answers that with the help.
        words.erase(words.begin());
    }
    // Each port gets the same words, so a command that is wrong for the first is wrong for all;
    // stopping there prints the message once and leaves the other ports unchanged.
    for (ModemSim* m : which)
        if (!run(*m, words, out)) break;
    out.flush();
    return true;
}

// False when the command is wrong (it is told once, not for each port).
bool ModemConsole::run(ModemSim& m, const std::vector<std::string>& w, std::ostream& out) {
    const std::string verb = w.empty() ? "" : w[0];
    // With no words the offset has to be 0, since begin() + 1 would lie past end().
    const std::vector<std::string> args(w.begin() + (w.empty() ? 0 : 1), w.end());
    std::string error;
    if (verb == "scenario" || verb == "next") {
        HostScenario s;
        if (!parse_scenario(args, &s, &error)) {
            out << error << "\n";
            return false;
        }
        // "scenario" replaces the standing conduct; "next" adds to a queue, whose entries are used
        // up before the standing one counts again.
        verb == "scenario" ? m.set_scenario(s) : m.queue_scenario(s);
        out << m.port() << ": " << (verb == "next" ? "next call " : "every call ") << rest(args, 0) << "\n";
    } else if (verb == "number" || verb == "busy" || verb == "silent") {
        std::vector<std::string> o = args;
        // Both short forms are rewritten as the arguments of "number": "busy 5551234" becomes
        // "5551234 busy". A "busy" without a number becomes the single word "busy" and gets the
        // usage line below.
        if (verb == "busy") o.insert(o.begin() + (o.empty() ? 0 : 1), "busy");
        if (verb == "silent") o = {"*", "silent"};
        NumberBehaviour b;
        // The size is tested first because begin() + 1 needs a first word to step over;
        // parse_outcome() then sees only the outcome and its speed.
        if (o.size() < 2 || !parse_outcome({o.begin() + 1, o.end()}, &b)) {
            out << "number NUMBER|* answer [SPEED]|busy|nocarrier|noanswer|nodialtone|error|silent\n";
            return false;
        }
        // "*" sets what holds for numbers without an entry of their own; entries already made for
        // single numbers stay.
        o[0] == "*" ? m.set_default_number(b) : m.set_number(o[0], b);
        out << m.port() << ": dialling " << o[0] << " gives " << rest(o, 1) << "\n";
    } else if (verb == "host") {
        HostKind kind{};
        if (args.size() != 2 || !parse_host_kind(args[1], &kind)) {
            out << "host NUMBER|* ces|amex|ndc|nova|visanet|paymentech|visanet-deposit|paymentech-deposit|"
                   "ces-deposit|ndc-deposit|nova-deposit\n";
            return false;
        }
        args[0] == "*" ? m.set_default_host(kind) : m.set_host(args[0], kind);
        out << m.port() << ": dialling " << args[0] << " reaches the " << host_kind_name(kind) << " host\n";
    } else if (verb == "off" || verb == "on") {
        m.set_present(verb == "on");
        out << m.port() << (verb == "on" ? ": modem on\n" : ": no modem\n");
    } else if (verb == "fail" && !args.empty()) {
        m.fail_command(rest(args, 0));
        out << m.port() << ": ERROR to " << rest(args, 0) << "...\n";
    } else if (verb == "drop") {
        m.drop_carrier();
        out << m.port() << ": carrier dropped\n";
    } else if (verb == "show") {
        show(m, out);
    } else if (verb == "clear") {
        m.clear();
        // Goes together with m.clear(): a counter left at 5 would make look() pass over new
        // commands until the list had grown beyond five again.
        shown_.erase(m.port());
        out << m.port() << ": cleared\n";
    } else {
        // Also reached by "fail" without a prefix. Returning false keeps the long text from being
        // printed once for each port.
        out << kConsoleHelp;
        return false;
    }
    return true;
}

void ModemConsole::show_payment(const std::string& port, std::size_t n, const PaymentRecord& p,
                                std::ostream& out) {
    out << port << " payment send " << n << ": merchant [" << p.merchant << "] terminal [" << p.terminal
        << "] method " << p.method << " < " << shown_bytes(p.request) << "\n  ";
    // The order matters: a held send has neither an error nor an answer, so it must be caught
    // before the last branch would report it as answered with 0 bytes. That report is meant for a
    // send that really got an empty answer.
    if (p.held)
        out << "held, no answer" << (p.library_gave_up ? " (the library gave up)" : "") << "\n";
    else if (p.error_code != 0)
        out << "failed: " << p.error_code << " " << p.error_text << "\n";
    else
        out << "answered " << p.answer.size() << " bytes > " << shown_bytes(p.answer) << "\n";
}

void ModemConsole::show(ModemSim& m, std::ostream& out) {
    // Numbers the calls from 1 and afterwards tells whether there were none.
    int n = 0;
    for (const CallRecord& c : m.calls()) {
        out << m.port() << " call " << ++n << " (" << host_kind_name(c.host) << " host): " << c.dial_command
            << " -> " << (c.result.empty() ? "(no result)" : c.result) << ", " << c.requests.size()
            << " requests, " << c.answers_acknowledged << " answers acknowledged"
            << (c.ended ? ", ended by " + c.ended_by : ", line up") << "\n"
            << "  host received: " << shown_bytes(c.received) << "\n"
            << "  host sent:     " << shown_bytes(c.sent) << "\n";
    }
    if (n == 0) out << m.port() << ": no calls\n";
    const std::vector<PaymentRecord> payments = m.payment_requests();
    // The number shown starts at 1, as in look(), so a send has the same number in both as long as
    // nothing was cleared.
    for (std::size_t i = 0; i < payments.size(); ++i) show_payment(m.port(), i + 1, payments[i], out);
    if (const int refused = m.processors_refused())
        out << m.port() << ": " << refused << " payment processors refused\n";
}

// Meant to be called again and again. For each port it prints commands, then payment sends, then
// call traffic, and moves the counters in shown_ on by what it printed, so a pass with nothing new
// prints nothing.
void ModemConsole::look(std::ostream& out) {
    for (ModemSim* m : modems_) {
        // operator[] makes an entry of zeros for a port not seen before or erased by "clear", so
        // everything kept counts as new.
        Shown& s = shown_[m->port()];
        const std::vector<std::string> commands = m->commands();
        for (; s.commands < commands.size(); ++s.commands)
            out << m->port() << " < " << commands[s.commands] << "\n";
        const std::vector<PaymentRecord> payments = m->payment_requests();
        // Without this a count of 4 against a list of 1 would hide the new send.
        if (s.payments > payments.size()) s.payments = 0;  // cleared meanwhile
        for (; s.payments < payments.size(); ++s.payments)
            show_payment(m->port(), s.payments + 1, payments[s.payments], out);
        const std::vector<CallRecord> calls = m->calls();
        // Fewer calls than counted means that the list was emptied, so the place within the old
        // call is void too. The payment count is carried over because it was brought up to date
        // just above; at zero the same sends would be printed again.
        if (s.calls > calls.size()) s = Shown{.payments = s.payments};  // cleared meanwhile
        // Each call from its result to its end, one after the other.
        while (s.calls < calls.size() || (s.calls > 0 && s.calls == calls.size())) {
            // s.calls is the number, from 1, of the call being followed, and 0 means none yet. The
            // loop condition also lets in the last call of the list, since that one may have grown
            // since the previous pass.
            if (s.calls == 0) {
                s.calls = 1;
                continue;
            }
            const CallRecord& c = calls[s.calls - 1];
            // Printed once per call: as soon as there is a result, or, for a call that ended
            // without one, as "no result".
            if (!s.result_shown && (!c.result.empty() || c.ended)) {
                out << m->port() << " dialled " << c.number << ": "
                    << (c.result.empty() ? "no result" : c.result) << "\n";
                s.result_shown = true;
            }
            // Only the part after the count already shown is printed: with 1 byte shown and 40
            // received, the 39 from offset 1 on.
            if (c.received.size() > s.call_bytes_in)
                out << m->port() << " host < " << shown_bytes(c.received.substr(s.call_bytes_in)) << "\n";
            if (c.sent.size() > s.call_bytes_out)
                out << m->port() << " host > " << shown_bytes(c.sent.substr(s.call_bytes_out)) << "\n";
            // Set after both directions are printed; set earlier, the new bytes would be lost to
            // the display.
            s.call_bytes_in = c.received.size();
            s.call_bytes_out = c.sent.size();
            // A dial that never connected, such as a busy one, gets its result line and no end
            // line.
            if (c.ended && !s.call_end_shown && c.connected)
                out << m->port() << " call ended (" << c.ended_by << ")\n";
            s.call_end_shown = c.ended;
            // Stays on the last call, because its bytes and its end may still come. Stepping past
            // it would make s.calls larger than the list, which the next pass would take for a
            // cleared one.
            if (s.calls == calls.size()) break;
            ++s.calls;
            // The byte counts and flags belong to one call. Carried into the next, they would cut
            // off the start of its traffic and suppress its result line.
            s.call_bytes_in = s.call_bytes_out = 0;
            s.call_end_shown = s.result_shown = false;
        }
    }
    out.flush();
}

}  // namespace pos::modemsim
