#include "termserver/server/trans_list.h"

#include <cstdio>
#include <cstring>

#include "common/services/card_mask.h"
#include "platform/paths.h"
#include "common/frames/frame_builders.h"

namespace pos::ts {

using namespace pos::shared;
using namespace pos::frames;

namespace {

constexpr const char* kCreatePrefix = "[CTransList::CreateTransaction] ";
constexpr const char* kAddPrefix = "[CTransList::AddTransaction] ";

std::string printf_line(const char* fmt, const char* prefix, const std::string& a) {
    char buf[512];
    std::snprintf(buf, sizeof buf, fmt, prefix, a.c_str());
    return masked(buf);
}

}  // namespace

std::string spool_windows_path(std::int16_t terminal_addr) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "C:\\tdrive\\trans%02d", static_cast<int>(terminal_addr));
    return buf;
}

int header_transaction_count(const std::uint8_t* header) {
    int n = 0;
    for (std::size_t i = 0; i < spool::kCountDigits; ++i) {
        std::uint8_t c = header[spool::kCountOffset + i];
        n = n * 10 + ((c >= '0' && c <= '9') ? c - '0' : 0);
    }
    return n;
}

CTransList::CTransList(SpoolObserver& observer, platform::FileSystem& fs) : observer_(observer), fs_(fs) {}

// The record as "%128.128s" shows it: up to its first NUL, right-aligned in 128 columns.
std::string CTransList::added_line(const char* prefix, const std::uint8_t* record) const {
    std::string text(reinterpret_cast<const char*>(record), spool::kRecordSize);
    text.resize(std::strlen(text.c_str()));
    text.insert(0, spool::kRecordSize - text.size(), ' ');
    return masked(std::string(prefix) + "File: " + temp_path_.string() + " Added: |" + text + "|");
}

bool CTransList::CreateTransaction(const CTermMsg& msg) {
    terminal_address_ = static_cast<std::int16_t>(msg.m_addr);
    path_ = platform::resolve_path(spool_windows_path(terminal_address_));
    temp_path_ = path_;
    temp_path_ += spool::kTempSuffix;
    // Whatever happens below, the earlier set of this terminal is over.
    remaining_ = 0;
    failed_ = false;

    const std::uint8_t* header = msg.m_mesg + spool::kHeaderPayload;
    {
        auto file = fs_.open(temp_path_, platform::OpenMode::kCreateTrunc, spool::kPerms);
        if (!file) {
            TransErrorAbort(1);
            return false;
        }
        observer_.trace(printf_line("%sCreated File: %s", kCreatePrefix, temp_path_.string()));
        if (!file->write_at(0, header, spool::kRecordSize)) {
            file.reset();
            fs_.remove(temp_path_);
            TransErrorAbort(1);
            return false;
        }
        observer_.trace(added_line(kCreatePrefix, header));
    }
    order_id_.assign(reinterpret_cast<const char*>(header), spool::kOrderIdSize);
    remaining_ = static_cast<std::int16_t>(header_transaction_count(header));
    failed_ = false;
    return true;
}

CTransList::AddResult CTransList::AddTransaction(const CTermMsg& msg) {
    if (!set_open()) {
        observer_.trace(
            printf_line("%sNo open set, Transaction not spooled: %s", kAddPrefix, temp_path_.string()));
        return AddResult::kError;
    }
    const std::uint8_t* record = msg.m_mesg + spool::kTransRecord;
    {
        auto file = fs_.open(temp_path_, platform::OpenMode::kReadWrite);
        if (!file) {
            fail(2);
            return AddResult::kError;
        }
        long long end = file->size();
        // The file holds whole records only; anything else means an earlier write went wrong.
        if (end < 0 || end % static_cast<long long>(spool::kRecordSize) != 0 ||
            !file->write_at(static_cast<std::uint64_t>(end), record, spool::kRecordSize)) {
            fail(3);
            return AddResult::kError;
        }
        observer_.trace(added_line(kAddPrefix, record));
        --remaining_;
    }
    char buf[128];
    std::snprintf(buf, sizeof buf, "%sKey: %s Trans Count %d", kAddPrefix, order_id_.c_str(), remaining_);
    observer_.trace(masked(buf));
    if (remaining_ > 0) return AddResult::kAdded;
    if (!finish_set()) {
        remaining_ = 1;  // the set was not handed over: it is still incomplete
        fail(3);
        return AddResult::kError;
    }
    return AddResult::kLast;
}

// Puts the complete set under the spool's name in one step, so that the file server never reads
// part of a set. It is not synced: the file server reads it from the running system, makes its
// posting durable before the order is answered, and this server's start removes every spool, so
// no spool is read after a crash of the machine. A sync here would stop every terminal's relay
// for as long as the disk takes.
bool CTransList::finish_set() {
    return fs_.rename_unsynced(temp_path_, path_);
}

void CTransList::HandOver(CTermMsg& msg) {
    to_transaction_set_request(msg, static_cast<std::uint16_t>(terminal_address_));
    MarkSent();
}

void CTransList::fail(int kind) {
    failed_ = true;
    TransErrorAbort(kind);
}

void CTransList::TransErrorAbort(int kind) {
    const char* fmt = kind == 1   ? "Cannot Create Trans Log File %d"
                      : kind == 2 ? "Cannot Open Trans Log File %d"
                                  : "Cannot Write Trans Log File %d";
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, terminal_address_);
    observer_.show_message_line(0, buf);
    observer_.trace(buf);
}

bool SpoolList::addActiveTrans(const CTermMsg& msg) {
    CTransList* list = findActiveTrans(msg);
    if (!list) {
        lists_.push_back(std::make_unique<CTransList>(observer_, fs_));
        list = lists_.back().get();
    }
    return list->CreateTransaction(msg);
}

CTransList* SpoolList::findActiveTrans(const CTermMsg& msg) {
    return find(static_cast<std::int16_t>(msg.m_addr));
}

CTransList* SpoolList::find(std::int16_t terminal_addr) {
    for (auto& l : lists_) {
        if (l->terminal_address() == terminal_addr) return l.get();
    }
    return nullptr;
}

}  // namespace pos::ts
