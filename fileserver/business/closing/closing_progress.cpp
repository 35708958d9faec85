/*
 * Writes the steps of a closing to a text file, takes them one by one and marks each in that file,
 * so that an ended server can go on at the first unmarked step. A step becomes one line of a kind
 * letter and two encoded words, and load() turns the lines back into steps. The process that
 * called begin() runs from memory with its own log texts; a later process has only what the file
 * holds and logs in a plainer form. The change comes before its mark, so a crash between the two
 * repeats the step, and steps must bear being taken twice.
 */
#include "fileserver/business/closing/closing_progress.h"

#include <cerrno>
#include <cstdio>
#include <memory>

#include "platform/test_stop_point.h"
#include "platform/file.h"

namespace pos::biz {

namespace {

constexpr char kHead[] = "CLOSING PLAN\r\n";
// The head of a plan of the queue renames alone, as earlier servers wrote it: read and finished
// the same way.
constexpr char kRenamesHead[] = "CLOSING CYCLE\r\n";
constexpr char kEnd[] = "END\r\n";
constexpr char kDoneMark = '+';
constexpr char kOpenMark = '-';
constexpr char kNone[] = "-";
constexpr char kInitializePrefix[] = "[CDrovik32Doc::Initialize] ";
constexpr std::size_t kRecordBytes = queues::oq::kRecordBytes;
// Bounds what load() reads into memory: 1 << 20 is 1,048,576 bytes, and a longer file counts as
// one that does not read.
constexpr long long kLargestPlan = 1 << 20;

// The error form passes the prefix, the error number, then the two names; the plain form leaves
// the number out. A format must therefore match the form it is used with. A line is cut at 511
// characters.
std::string format(const std::string& fmt, const std::string& prefix, const CycleAction& a, int error) {
    char text[512];
    if (error != 0) {
        std::snprintf(text, sizeof text, fmt.c_str(), prefix.c_str(), error, a.from.c_str(), a.to.c_str());
    } else {
        std::snprintf(text, sizeof text, fmt.c_str(), prefix.c_str(), a.from.c_str(), a.to.c_str());
    }
    return text;
}

// A word of a plan line: blanks, line ends and '%' as %XX; empty as "-".
std::string encode(const std::string& s) {
    if (s.empty()) return kNone;
    std::string out;
    for (unsigned char c : s) {
        // A name that is just "-" becomes "%2D", since the bare "-" stands for an empty word. A
        // blank becomes "%20", which keeps the two words of a line separable at the blanks. The
        // unsigned char matters here: with a signed one, bytes from 0x80 up would compare as below
        // the blank and print with too many digits.
        if (c <= ' ' || c == '%' || c >= 0x7F || (c == '-' && s.size() == 1)) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Undoes encode(): "a%20b" gives "a b", as 2 * 16 + 0 = 32. A '%' without two hexadecimal digits
// after it makes the whole word fail, and `out` then holds only the part before it.
bool decode(const std::string& word, std::string* out) {
    out->clear();
    if (word == kNone) return true;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (word[i] != '%') {
            *out += word[i];
            continue;
        }
        const int hi = i + 1 < word.size() ? hex_digit(word[i + 1]) : -1;
        const int lo = i + 2 < word.size() ? hex_digit(word[i + 2]) : -1;
        if (hi < 0 || lo < 0) return false;
        *out += static_cast<char>(hi * 16 + lo);
        // Steps over the two digits; the loop's own increment passes the '%'.
        i += 2;
    }
    return true;
}

// Keeps a letter outside the enum from being cast to a kind: take() has no case for it and would
// answer that the step was done.
bool known_kind(char k) {
    switch (k) {
        case CycleAction::kRename: case CycleAction::kReplace: case CycleAction::kDelete:
        case CycleAction::kRecord: case CycleAction::kFuelRoll: case CycleAction::kDuesNote:
        case CycleAction::kProgram:
            return true;
        default:
            return false;
    }
}

// The name of the test stop point after a step (test_stop_point.h): its kind and its source, or
// what it does.
std::string stop_point_name(const CycleAction& a) {
    if (a.kind == CycleAction::kProgram) return "closing_program";
    if (a.kind == CycleAction::kDuesNote) return "closing_dues";
    return std::string("closing_") + static_cast<char>(a.kind) + "_" + a.from;
}

// Only the kind, the names and, for a record, its number and bytes reach the disk. The log texts
// and the step's own prefix are lost, which is why a loaded plan runs with `live` false.
std::string plan_line(const CycleAction& a) {
    std::string second = a.to;
    // A record step has no target name, so the second word carries "number:bytes", for example
    // "12:" followed by 256 hexadecimal digits.
    if (a.kind == CycleAction::kRecord) second = std::to_string(a.record) + ":" + record_to_hex(
        reinterpret_cast<const std::uint8_t*>(a.data.data()), a.data.size());
    return std::string(1, static_cast<char>(a.kind)) + ' ' + encode(a.from) + ' ' + encode(second) + "\r\n";
}

bool parse_line(const std::string& line, CycleAction* a) {
    const std::size_t s1 = line.find(' '), s2 = line.find(' ', s1 + 1);
    // The kind is one letter, so the first blank must be at index 1. The shortest line is five
    // characters, such as "D x -".
    if (line.size() < 5 || s1 != 1 || s2 == std::string::npos || !known_kind(line[0])) return false;
    a->kind = static_cast<CycleAction::Kind>(line[0]);
    if (!decode(line.substr(s1 + 1, s2 - s1 - 1), &a->from)) return false;
    std::string second;
    if (!decode(line.substr(s2 + 1), &second)) return false;
    if (a->kind != CycleAction::kRecord) {
        a->to = second;
        return true;
    }
    const std::size_t colon = second.find(':');
    // The number has one to five digits, so it stays at or below 99999 and cannot overflow the
    // long.
    if (colon == std::string::npos || colon == 0 || colon > 5) return false;
    a->record = 0;
    for (std::size_t i = 0; i < colon; ++i) {
        if (second[i] < '0' || second[i] > '9') return false;
        a->record = a->record * 10 + (second[i] - '0');
    }
    // Record numbers start at 1, because take_record() subtracts one to get the offset. Data of
    // any other length than one record is refused, as it would leave a record partly written or
    // run into the next one.
    return a->record >= 1 && hex_to_record(std::string_view(second).substr(colon + 1), &a->data) &&
           a->data.size() == kRecordBytes;
}

}  // namespace

std::string record_to_hex(const std::uint8_t* record, std::size_t n) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(2 * n);
    for (std::size_t i = 0; i < n; ++i) {
        out += kDigits[record[i] >> 4];
        out += kDigits[record[i] & 0x0F];
    }
    return out;
}

// An odd number of digits is refused before `bytes` is touched; a bad digit later leaves it partly
// filled. An empty text gives no bytes and counts as success, so the caller checks the length it
// needs.
bool hex_to_record(std::string_view hex, std::string* bytes) {
    if (hex.size() % 2 != 0) return false;
    bytes->clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = hex_digit(hex[i]), lo = hex_digit(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        *bytes += static_cast<char>(hi * 16 + lo);
    }
    return true;
}

CycleAction plan_step(CycleAction::Kind kind, std::string from, std::string to, std::string note, std::string error) {
    CycleAction a;
    a.kind = kind;
    a.from = std::move(from);
    a.to = std::move(to);
    a.note = std::move(note);
    a.error = std::move(error);
    return a;
}

int rename_refusing_target(queues::ServerContext& ctx, std::string_view from, std::string_view to) {
    const auto source = ctx.resolve(from);
    const auto target = ctx.resolve(to);
    // This comes before the target is looked at, so a rename already taken answers ENOENT even
    // though its target now exists. The other way round, a step taken again would report a
    // conflict.
    if (!ctx.fs.exists(source)) return ENOENT;
    // The names are matched without regard to case: one file spelt two ways is no conflict.
    if (source == target) return 0;
    if (ctx.fs.exists(target)) return EEXIST;
    errno = 0;
    if (ctx.fs.rename(source, target)) return 0;
    // A failure that sets no errno is reported as EIO, because 0 would tell the caller that the
    // rename was done.
    return errno != 0 ? errno : EIO;
}

bool CyclePlan::pending() const { return ctx_.fs.exists(ctx_.resolve(kClosingProgressName)); }

bool CyclePlan::begin(const std::vector<CycleAction>& actions) {
    std::string text = kHead;
    for (const CycleAction& a : actions) text += plan_line(a);
    text += kEnd;
    // The offset of the first mark, taken before the marks are added. mark_done() finds the mark
    // of step i at this offset plus i, so nothing may come between the end line and the marks.
    const std::uint64_t marks_at = text.size();
    text += std::string(actions.size(), kOpenMark) + "\r\n";
    errno = 0;
    if (!platform::write_file_atomic(ctx_.fs, ctx_.resolve(kClosingProgressName), text.data(), text.size())) {
        char line[160];
        std::snprintf(line, sizeof line, "%sError: %d Writing %s", prefix_.c_str(), errno != 0 ? errno : EIO,
                      kClosingProgressName);
        ctx_.log(line);
        failure_ = std::string("cannot write ") + kClosingProgressName;
        return false;
    }
    // The state changes only once the file is in place. The steps are kept in memory with their
    // log texts, and `loaded_` makes run() use them instead of reading the file back.
    actions_ = actions;
    done_ = 0;
    marks_at_ = marks_at;
    live_ = true;
    loaded_ = true;
    failure_.clear();
    platform::test_stop_point("closing_step_0");
    return true;
}

bool CyclePlan::load(std::vector<CycleAction>* actions, std::size_t* done) const {
    auto file = ctx_.fs.open(ctx_.resolve(kClosingProgressName), platform::OpenMode::kRead);
    if (!file) return false;
    const long long size = file->size();
    // An empty file fails here too. Together with the refusal of a short read below, this keeps a
    // cut plan from being taken as a shorter one.
    if (size <= 0 || size > kLargestPlan) return false;
    std::string text(static_cast<std::size_t>(size), '\0');
    if (file->read_at(0, text.data(), text.size()) != size) return false;
    std::size_t at = 0;
    if (text.rfind(kHead, 0) == 0) {
        // sizeof counts the closing NUL of the text, hence the minus one.
        at = sizeof kHead - 1;
    } else if (text.rfind(kRenamesHead, 0) == 0) {
        at = sizeof kRenamesHead - 1;
    } else {
        return false;
    }
    actions->clear();
    for (;;) {
        const std::size_t eol = text.find("\r\n", at);
        // Running out of lines before the end line means the plan is incomplete: no step of it is
        // taken.
        if (eol == std::string::npos) return false;
        const std::string line = text.substr(at, eol - at);
        at = eol + 2;
        if (line + "\r\n" == kEnd) break;
        CycleAction a;
        if (!parse_line(line, &a)) return false;
        actions->push_back(a);
    }
    // Only the unbroken run of '+' from the start counts: "++-" is two steps done. The count stops
    // at the first other byte, or at the end of the text, and is held to the number of steps.
    std::size_t marks = 0;
    while (at + marks < text.size() && text[at + marks] == kDoneMark) ++marks;
    *done = marks < actions->size() ? marks : actions->size();
    return true;
}

std::size_t CyclePlan::find(CycleAction::Kind kind, std::size_t from) const {
    for (std::size_t i = from; i < actions_.size(); ++i)
        if (actions_[i].kind == kind) return i;
    return actions_.size();
}

// Records the reason for failure() and tells both the log and the screen. It does not touch the
// plan's file, so the failed step stays unmarked and is the first one taken next time.
void CyclePlan::fail(const std::string& what) {
    failure_ = what;
    ctx_.log(prefix_ + "Error: " + what + ", closing stopped: " + kClosingProgressName + " kept");
    ctx_.show(queues::kErrorText, "Closing stopped: " + what);
}

const std::string& CyclePlan::prefix_of(const CycleAction& a) const { return a.prefix.empty() ? prefix_ : a.prefix; }

bool CyclePlan::take_rename(const CycleAction& a, bool live, bool replace) {
    int error = 0;
    if (replace) {
        // The target is not checked here, since replacing an older copy is the purpose. Only the
        // source tells whether the step is still to be done.
        const auto source = ctx_.resolve(a.from);
        // Its copy was put in place before the end: nothing left to do.
        if (!ctx_.fs.exists(source)) return true;
        errno = 0;
        if (!ctx_.fs.rename(source, ctx_.resolve(a.to))) error = errno != 0 ? errno : EIO;
    } else {
        error = rename_refusing_target(ctx_, a.from, a.to);
        // A missing source is an absent generation, or the step of a plan taken again that was
        // done before the end.
        if (error == ENOENT) return true;
    }
    // Live, the step logs its own text, if it has one; a plan read from disk has none and gets the
    // general line. Neither is written when the source was missing, as both branches above have
    // returned by then.
    if (error == 0) {
        if (!live) ctx_.log(prefix_ + "Renamed " + a.from + " To: " + a.to);
        if (live && !a.done_note.empty()) ctx_.log(format(a.done_note, prefix_of(a), a, 0));
        return true;
    }
    if (!live) {
        ctx_.log(prefix_ + "Error: " + std::to_string(error) + " Renaming " + a.from + " To: " + a.to);
    } else if (!a.error.empty()) {
        ctx_.log(format(a.error, prefix_of(a), a, error));
    }
    // A target that is there is kept, and the file stays under its name: nothing is lost, and the
    // closing goes on. Any other failure is taken again at the next start.
    if (error == EEXIST) return true;
    fail("cannot rename " + a.from + " to " + a.to);
    return false;
}

// A removal that fails leaves a file too many, never one too few: logged, and the closing goes on.
bool CyclePlan::take_delete(const CycleAction& a, bool live) {
    const auto path = ctx_.resolve(a.from);
    if (!ctx_.fs.exists(path)) return true;
    errno = 0;
    if (ctx_.fs.remove(path)) {
        if (!live) ctx_.log(prefix_ + "Removed " + a.from);
        if (live && !a.done_note.empty()) ctx_.log(format(a.done_note, prefix_of(a), a, 0));
        return true;
    }
    const int error = errno != 0 ? errno : EIO;
    if (!live) {
        ctx_.log(prefix_ + "Error: " + std::to_string(error) + " Removing " + a.from);
    } else if (!a.error.empty()) {
        ctx_.log(format(a.error, prefix_of(a), a, error));
    }
    return true;
}

bool CyclePlan::take_record(const CycleAction& a) {
    const auto path = ctx_.resolve(a.from);
    // A missing file is logged but counts as done; failing here would stop the closing again at
    // each start for a file that may not come back.
    if (!ctx_.fs.exists(path)) {
        ctx_.log(prefix_ + "Error: " + std::to_string(ENOENT) + " Writing record " + std::to_string(a.record) +
                 " of " + a.from);
        return true;
    }
    errno = 0;
    auto file = ctx_.fs.open(path, platform::OpenMode::kReadWrite);
    // Record 1 is at offset 0 and record 3 at 2 * 128 = 256. The sync comes before the answer, so
    // that the mark made next does not reach the disk ahead of the record it vouches for.
    if (file && file->write_at(static_cast<std::uint64_t>(a.record - 1) * kRecordBytes, a.data.data(), a.data.size()) &&
        file->sync()) {
        return true;
    }
    ctx_.log(prefix_ + "Error: " + std::to_string(errno != 0 ? errno : EIO) + " Writing record " +
             std::to_string(a.record) + " of " + a.from);
    fail("cannot write record " + std::to_string(a.record) + " of " + a.from);
    return false;
}

bool CyclePlan::take(const CycleAction& a, bool live) {
    if (live && !a.note.empty()) ctx_.log(format(a.note, prefix_of(a), a, 0));
    // Runs a step that belongs to another part of the server. Without a routine the step counts as
    // done; a routine that answers false stops the plan, and the step is offered to it again on
    // the next run.
    auto other = [&](const std::function<bool(const CycleAction&)>& step, const char* what) {
        if (step && !step(a)) {
            fail(std::string("cannot ") + what);
            return false;
        }
        if (live && !a.done_note.empty()) ctx_.log(format(a.done_note, prefix_of(a), a, 0));
        return true;
    };
    switch (a.kind) {
        case CycleAction::kRename: return take_rename(a, live, false);
        case CycleAction::kReplace: return take_rename(a, live, true);
        case CycleAction::kDelete: return take_delete(a, live);
        case CycleAction::kRecord: return take_record(a);
        case CycleAction::kFuelRoll: return other(steps_.fuel_roll, "roll the fuel day");
        case CycleAction::kDuesNote: return other(steps_.dues_note, "note the closing in the kitchen dues");
        case CycleAction::kProgram: return other(steps_.program, "start the closing program");
    }
    return true;
}

// Overwrites one reserved byte, so the file does not grow. `done_` is still the index of the step
// just taken, as run() advances it only after this succeeds.
bool CyclePlan::mark_done() {
    auto file = ctx_.fs.open(ctx_.resolve(kClosingProgressName), platform::OpenMode::kReadWrite);
    if (!file) return false;
    const char mark = kDoneMark;
    return file->write_at(marks_at_ + done_, &mark, 1) && file->sync();
}

// Each round takes the step, marks it on disk and only then advances `done_`. If the server ends
// after the third change but before its mark, the file shows "++-" and the next start takes the
// third step again. When a step or mark fails, `done_` stays too, so another call on the same
// object resumes at that step.
bool CyclePlan::run(const std::function<bool(std::size_t)>& after, std::size_t until) {
    if (!loaded_) {
        if (!load(&actions_, &done_)) return false;
        // The marks follow the end line; an earlier server's plan appended them there.
        auto file = ctx_.fs.open(ctx_.resolve(kClosingProgressName), platform::OpenMode::kRead);
        std::string text(file ? static_cast<std::size_t>(file->size() > 0 ? file->size() : 0) : 0, '\0');
        if (file && !text.empty()) file->read_at(0, text.data(), text.size());
        const std::size_t end = text.find(kEnd);
        // The marks begin right behind the end line, whose length is sizeof kEnd - 1 = 5 bytes.
        marks_at_ = end == std::string::npos ? text.size() : end + sizeof kEnd - 1;
        loaded_ = true;
        live_ = false;
    }
    failure_.clear();
    for (; done_ < actions_.size() && done_ < until;) {
        if (!take(actions_[done_], live_)) return false;
        if (!mark_done()) {
            // Stopped as a crash would stop it: the plan stays, and the next try takes this step
            // again. Going on would let a later step's mark count for this one.
            ctx_.log(prefix_ + "Error: Marking " + kClosingProgressName + ", closing stopped");
            failure_ = std::string("cannot mark its progress in ") + kClosingProgressName;
            ctx_.show(queues::kErrorText, "Closing cycle stopped: cannot mark its progress");
            return false;
        }
        const std::size_t index = done_++;
        platform::test_stop_point(("closing_step_" + std::to_string(done_)).c_str());
        platform::test_stop_point(stop_point_name(actions_[index]).c_str());
        // The step is already marked here, so stopping does not make it run twice.
        if (after && !after(index)) return false;
    }
    // Reached `until` with steps left: this is a success, and the plan stays on disk and in memory
    // so that the next run() goes on from `done_`.
    if (done_ < actions_.size()) return true;
    errno = 0;
    // A plan that cannot be removed has all its marks set. The next start loads it, finds no step
    // left and only tries the removal again, so the failure is logged and not returned.
    if (!ctx_.fs.remove(ctx_.resolve(kClosingProgressName))) {
        ctx_.log(prefix_ + "Error: " + std::to_string(errno) + " Removing " + kClosingProgressName);
    }
    actions_.clear();
    done_ = 0;
    live_ = false;
    loaded_ = false;
    return true;
}

bool finish_interrupted_cycle(queues::ServerContext& ctx, const PlanSteps& steps) {
    CyclePlan plan(ctx, kInitializePrefix, steps);
    if (!plan.pending()) return false;
    // These are local copies, used to test that the plan reads and to count the steps left. The
    // plan object stays unloaded, so run() below reads the file itself and logs as a plan from
    // disk.
    std::vector<CycleAction> actions;
    std::size_t done = 0;
    if (!plan.load(&actions, &done)) {
        // Written whole under another name and renamed: a plan that does not read was damaged
        // afterwards. It is kept for the operator; what it did cannot be known.
        ctx.log(std::string(kInitializePrefix) + "Error: " + kClosingProgressName + " does not read, kept as " +
                kClosingProgressAsideName);
        ctx.show(queues::kErrorText, std::string(kClosingProgressName) + " does not read: kept as " +
                                         kClosingProgressAsideName);
        // Moving the file away ends pending(), which looks only at whether the name exists. Left
        // in place, the plan would still count as an unfinished closing.
        ctx.fs.rename(ctx.resolve(kClosingProgressName), ctx.resolve(kClosingProgressAsideName));
        return false;
    }
    ctx.log(std::string(kInitializePrefix) + "Finishing the closing cycle: " + std::to_string(actions.size() - done) +
            " of " + std::to_string(actions.size()) + " steps left");
    if (plan.run()) {
        ctx.show(queues::kErrorText, "Closing cycle finished at start-up");
    } else {
        ctx.log(std::string(kInitializePrefix) + "Closing cycle not finished: " + plan.failure());
    }
    // True says that a plan was found and tried, also when run() failed; the caller has to ask
    // pending() to tell the two apart.
    return true;
}

}  // namespace pos::biz
