#include "fileserver/business/closing/closing_progress.h"

#include <cerrno>
#include <cstdio>
#include <memory>

#include "fileserver/service/shared/test_stop_point.h"
#include "platform/file.h"

namespace pos::biz {

namespace {

constexpr char kHead[] = "CLOSING CYCLE\r\n";
constexpr char kEnd[] = "END\r\n";
constexpr char kDoneMark = '+';
constexpr char kInitializePrefix[] = "[CDrovik32Doc::Initialize] ";

std::string format(const std::string& fmt, const std::string& prefix, const CycleAction& a, int error) {
    char text[512];
    if (error != 0) {
        std::snprintf(text, sizeof text, fmt.c_str(), prefix.c_str(), error, a.from.c_str(), a.to.c_str());
    } else {
        std::snprintf(text, sizeof text, fmt.c_str(), prefix.c_str(), a.from.c_str(), a.to.c_str());
    }
    return text;
}

}  // namespace

int rename_refusing_target(queues::ServerContext& ctx, std::string_view from, std::string_view to) {
    const auto source = ctx.resolve(from);
    const auto target = ctx.resolve(to);
    if (!ctx.fs.exists(source)) return ENOENT;
    // The names are matched without regard to case: one file spelt two ways is no conflict.
    if (source == target) return 0;
    if (ctx.fs.exists(target)) return EEXIST;
    errno = 0;
    if (ctx.fs.rename(source, target)) return 0;
    return errno != 0 ? errno : EIO;
}

bool CyclePlan::pending() const { return ctx_.fs.exists(ctx_.resolve(kClosingProgressName)); }

bool CyclePlan::begin(const std::vector<CycleAction>& actions) {
    std::string text = kHead;
    for (const CycleAction& a : actions) {
        text += static_cast<char>(a.kind);
        text += ' ' + a.from + ' ' + (a.kind == CycleAction::kRename ? a.to : std::string("-")) + "\r\n";
    }
    text += kEnd;
    errno = 0;
    if (!platform::write_file_atomic(ctx_.fs, ctx_.resolve(kClosingProgressName), text.data(), text.size())) {
        char line[160];
        std::snprintf(line, sizeof line, "%sError: %d Writing %s", prefix_.c_str(), errno, kClosingProgressName);
        ctx_.log(line);
        return false;
    }
    actions_ = actions;
    done_ = 0;
    live_ = true;
    return true;
}

bool CyclePlan::load(std::vector<CycleAction>* actions, std::size_t* done) const {
    auto file = ctx_.fs.open(ctx_.resolve(kClosingProgressName), platform::OpenMode::kRead);
    if (!file) return false;
    const long long size = file->size();
    if (size <= 0 || size > (1 << 20)) return false;
    std::string text(static_cast<std::size_t>(size), '\0');
    if (file->read_at(0, text.data(), text.size()) != size) return false;
    if (text.rfind(kHead, 0) != 0) return false;
    const std::size_t end = text.find(kEnd);
    if (end == std::string::npos) return false;
    actions->clear();
    std::size_t at = sizeof kHead - 1;
    while (at < end) {
        const std::size_t eol = text.find("\r\n", at);
        if (eol == std::string::npos || eol > end) return false;
        const std::string line = text.substr(at, eol - at);
        at = eol + 2;
        const std::size_t s1 = line.find(' '), s2 = line.find(' ', s1 + 1);
        if (line.size() < 5 || s1 != 1 || s2 == std::string::npos) return false;
        CycleAction a;
        if (line[0] == CycleAction::kRename) {
            a.kind = CycleAction::kRename;
            a.to = line.substr(s2 + 1);
        } else if (line[0] == CycleAction::kDelete) {
            a.kind = CycleAction::kDelete;
        } else {
            return false;
        }
        a.from = line.substr(s1 + 1, s2 - s1 - 1);
        actions->push_back(a);
    }
    std::size_t marks = 0;
    for (std::size_t i = end + sizeof kEnd - 1; i < text.size(); ++i)
        if (text[i] == kDoneMark) ++marks;
    *done = marks < actions->size() ? marks : actions->size();
    return true;
}

void CyclePlan::take(const CycleAction& a, bool live) {
    if (live && !a.note.empty()) ctx_.log(format(a.note, prefix_, a, 0));
    if (a.kind == CycleAction::kDelete) {
        const auto path = ctx_.resolve(a.from);
        if (!ctx_.fs.exists(path)) return;
        errno = 0;
        if (ctx_.fs.remove(path)) {
            if (!live) ctx_.log(prefix_ + "Removed " + a.from);
            return;
        }
        const int error = errno != 0 ? errno : EIO;
        if (live && !a.error.empty()) {
            ctx_.log(format(a.error, prefix_, a, error));
        } else {
            ctx_.log(prefix_ + "Error: " + std::to_string(error) + " Removing " + a.from);
        }
        return;
    }
    const int error = rename_refusing_target(ctx_, a.from, a.to);
    if (error == 0) {
        if (!live) ctx_.log(prefix_ + "Renamed " + a.from + " To: " + a.to);
        return;
    }
    // A missing source is an absent generation, or the action of a plan taken again that was
    // done before the end.
    if (error == ENOENT) return;
    if (live && !a.error.empty()) {
        ctx_.log(format(a.error, prefix_, a, error));
    } else {
        ctx_.log(prefix_ + "Error: " + std::to_string(error) + " Renaming " + a.from + " To: " + a.to);
    }
}

bool CyclePlan::mark_done() {
    auto file = ctx_.fs.open(ctx_.resolve(kClosingProgressName), platform::OpenMode::kReadWrite);
    if (!file) return false;
    const long long size = file->size();
    const char mark = kDoneMark;
    return size >= 0 && file->write_at(static_cast<std::uint64_t>(size), &mark, 1) && file->sync();
}

void CyclePlan::run(const std::function<bool(std::size_t)>& after) {
    if (!live_) {
        if (!load(&actions_, &done_)) return;
    }
    for (; done_ < actions_.size(); ++done_) {
        take(actions_[done_], live_);
        if (!mark_done()) {
            // Stopped as a crash would stop it: the plan stays, and the next try takes this
            // action again, which then finds its source gone (a rename) or absent (a delete).
            // Going on would let a later action's mark count for this one.
            ctx_.log(prefix_ + "Error: Marking " + kClosingProgressName + ", cycle stopped");
            ctx_.show(queues::kErrorText, "Closing cycle stopped: cannot mark its progress");
            live_ = false;
            return;
        }
        shared::test_stop_point(("closing_rename_" + std::to_string(done_)).c_str());
        if (after && !after(done_)) return;
    }
    errno = 0;
    if (!ctx_.fs.remove(ctx_.resolve(kClosingProgressName))) {
        ctx_.log(prefix_ + "Error: " + std::to_string(errno) + " Removing " + kClosingProgressName);
    }
    actions_.clear();
    done_ = 0;
    live_ = false;
}

bool finish_interrupted_cycle(queues::ServerContext& ctx) {
    CyclePlan plan(ctx, kInitializePrefix);
    if (!plan.pending()) return false;
    std::vector<CycleAction> actions;
    std::size_t done = 0;
    if (!plan.load(&actions, &done)) {
        // Cut short while it was written: no rename had begun.
        ctx.log(std::string(kInitializePrefix) + "Removing unfinished " + kClosingProgressName);
        ctx.fs.remove(ctx.resolve(kClosingProgressName));
        return false;
    }
    ctx.log(std::string(kInitializePrefix) + "Finishing the closing cycle: " + std::to_string(actions.size() - done) +
            " of " + std::to_string(actions.size()) + " renames left");
    ctx.show(queues::kErrorText, "Closing cycle finished at start-up");
    plan.run();
    return true;
}

}  // namespace pos::biz
