#include "terminal/shell/files/order_queue_transfer.h"

#include "platform/byte_order.h"
#include "platform/clock.h"
#include "terminal/shell/files/local_copies.h"
#include "terminal/shell/files/server_services.h"
#include "common/frames/message_bodies.h"

namespace pos::shell {

namespace {

constexpr std::uint8_t kFillByte = 0x1A;
// A record's own number: its 16th character is the ten-thousands digit, characters 1-4 the rest.
constexpr std::size_t kNumberHighDigit = 15;
constexpr std::size_t kNumberLowDigits = 4;

long own_number(const std::uint8_t* record) {
    long n = record[kNumberHighDigit] - '0';
    for (std::size_t i = 0; i < kNumberLowDigits; ++i) n = n * 10 + (record[i] - '0');
    return n;
}

}  // namespace

std::string OrderQueueTransfer::on_share(const char* name) const {
    return doc_.share_path() + name;
}

int OrderQueueTransfer::RunOrderQueueTask(bool& task_flag, std::int32_t idle_polls) {
    behind_ = false;
    if (!task_flag) return 0;
    // A fetch under way finishes as it would have in one piece, busy terminal or not.
    if (fetching()) return TransferOrderQueue(task_flag);
    if (refreshing()) {
        advance();
        behind_ = step_ != Step::kNone;
        if (behind_) return 0;
    }
    if (position_ < 0) {
        // Only the records the server adds from now on are transferred.
        position_ = 0;
        transfer_active_ = true;
        next_record_ = 0;
        QueryOrderQueueCount();
        next_record_ = server_count_;
        return 0;
    }
    if (idle_polls < kIdlePolls) return 0;
    RefreshBackupDataBase();
    const int result = TransferOrderQueue(task_flag);
    if (refreshing()) behind_ = true;
    return result;
}

void OrderQueueTransfer::QueryOrderQueueCount() {
    CTSock* link = doc_.main_link();
    if (!transfer_active_ || !link) return;
    std::uint8_t body[4];
    platform::put_u32(body, static_cast<std::uint32_t>(next_record_));
    std::uint8_t header[frames::type2::kHeaderSize] = {};
    std::uint8_t reply[kRecordReplyLimit] = {};
    const int got =
        Type2Request(*link, doc_.terminal_number(), kFunctionQueueRecord, kSubfunctionOrderJournalCount, body,
                     sizeof body, header, reply, kRecordReplyLimit);
    if (got >= 4) server_count_ = static_cast<std::int32_t>(platform::get_u32(reply));
}

int OrderQueueTransfer::TransferOrderQueue(bool& task_flag) {
    task_flag = true;
    behind_ = false;
    if (!transfer_active_) return 1;
    if (!doc_.main_link()) return 0;
    if (!files_fetched_) {
        if (!FetchOrderQueueFiles()) {
            behind_ = true;
            return 0;
        }
        files_fetched_ = true;
    }
    QueryOrderQueueCount();
    if (next_record_ >= server_count_) return 0;
    const auto path = resolved(kLocalOrderQueue);
    auto local = path.empty() ? nullptr : env_.fs.open(path, platform::OpenMode::kReadWrite);
    if (!local) return 1;
    // The queue holds the day's card numbers and tracks: a copy left readable by others by an
    // earlier version is made its owner's alone before a record is added.
    if (!keep_owner_only(kLocalOrderQueue)) {
        env_.trace_line("[PmBios::TransferOrderQueue] %s cannot be made its owner's alone; not written",
                        kLocalOrderQueue);
        return 1;
    }
    const int result = copy_new_records(*local);
    local->sync();
    return result;
}

int OrderQueueTransfer::copy_new_records(platform::RandomFile& local) {
    int result = 1;
    behind_ = false;
    CTSock* link = doc_.main_link();
    const std::int64_t slice_end = platform::monotonic_ms() + kSliceMs;
    for (int copied = 0; link; ++copied) {
        if (copied == kRecordsPerSlice || (copied > 0 && platform::monotonic_ms() >= slice_end)) {
            // The place stays where it is: the next run goes on from here.
            behind_ = true;
            return result;
        }
        std::uint8_t body[4];
        platform::put_u32(body, static_cast<std::uint32_t>(next_record_));
        std::uint8_t header[frames::type2::kHeaderSize] = {};
        std::uint8_t record[kRecordReplyLimit] = {};
        const int got =
            Type2Request(*link, doc_.terminal_number(), kFunctionQueueRecord, kSubfunctionOrderJournalRecord,
                         body, sizeof body, header, record, kRecordReplyLimit);
        // A reply of another size leaves the place as it is: the record is asked for again.
        if (got != static_cast<int>(kRecordBytes)) return result;
        result = 0;
        if (record[kNumberHighDigit] == kFillByte) break;
        const long number = own_number(record);
        if (number < 1 || number > kHighestRecord) break;
        if (!local.write_at(static_cast<std::uint64_t>(number - 1) * kRecordBytes, record, kRecordBytes)) {
            env_.trace_line("[PmBios::TransferOrderQueue] local record %ld not written; asked again later",
                            number);
            return result;
        }
        if (++next_record_ > server_count_) break;
    }
    next_record_ = server_count_;
    return result;
}

namespace {

struct PairFiles {
    std::uint16_t sub;
    const char* share_data;
    const char* share_index;
    const char* local_data;
    const char* local_index;
    std::optional<unsigned> perms;  // the data base of the terminals' records holds card data
};

const PairFiles kPosPair{kCopyPosRToPosB, kSharePosB, kSharePosBIndex, kLocalPosR, kLocalPosRIndex, kCardDataCopyPerms};
const PairFiles kSkuPair{kCopySkuRToSkuB, kShareSkuB, kShareSkuBIndex, kLocalSkuR, kLocalSkuRIndex, std::nullopt};

}  // namespace

void OrderQueueTransfer::ask_pair(Step step) {
    step_ = Step::kNone;
    const PairFiles& pair = step == Step::kSkuB ? kSkuPair : kPosPair;
    CTSock* link = doc_.main_link();
    if (!link || RequestServerService(*link, pair.sub) == 0) return;
    watch_ = StableFileWatch(on_share(pair.share_data));
    step_ = step;
}

void OrderQueueTransfer::advance() {
    while (step_ != Step::kNone) {
        const StableFileWatch::State state = watch_.poll(env_.fs, env_.clock.elapsed_ms());
        if (state == StableFileWatch::State::kWaiting) return;
        const bool came = state == StableFileWatch::State::kStable;
        if (step_ == Step::kOrderQueue) {
            finish_order_queue(came);
        } else {
            finish_pair(came);
        }
    }
}

void OrderQueueTransfer::finish_order_queue(bool came) {
    step_ = Step::kNone;
    const std::string queue = on_share(kShareOrderQueueCopy);
    if (!came) {
        // A server that did not answer made no copy: nothing the operator can mend, and the order
        // behind the transfer may well have posted. Only an answered request earns the box.
        if (queue_asked_ > 0) {
            env_.message("Unable to find File Orderw.que--File Status ERROR!");
        } else {
            env_.trace_line("[CPelmoraDoc::FetchOrderQueueFiles] Orderw.que not found; the server did not answer");
        }
    }
    if (!copy_file_safely(env_.fs, queue, kLocalOrderQueue, kCardDataCopyPerms)) {
        env_.trace_line("[CPelmoraDoc::FetchOrderQueueFiles] Orderw.que not copied: the local copy stays");
    }
    copy_file_safely(env_.fs, on_share(kShareOrderJournal), kLocalOrderJournal, kCardDataCopyPerms);
    ask_pair(Step::kPosB);
}

void OrderQueueTransfer::finish_pair(bool came) {
    const PairFiles& pair = step_ == Step::kSkuB ? kSkuPair : kPosPair;
    // The full fetch goes on to the SKU copy only after a good POS copy; a refresh ends here.
    const Step next = step_ == Step::kPosB && !refreshing_ ? Step::kSkuB : Step::kNone;
    step_ = Step::kNone;
    if (!came) {
        env_.trace_line("[PmBios] %s did not come from the server: the local copy stays", pair.share_data);
        return;
    }
    if (!copy_pair_safely(env_.fs, watch_.path(), on_share(pair.share_index), pair.local_data,
                          pair.local_index, pair.perms)) {
        env_.trace_line("[PmBios] %s not copied: the local copy stays", pair.share_data);
        return;
    }
    if (next != Step::kNone) ask_pair(next);
}

void OrderQueueTransfer::RefreshBackupDataBase() {
    // A fetch or refresh under way already brings the copy: the next one is due after it.
    if (!transfer_active_ || step_ != Step::kNone) return;
    const std::time_t now = env_.clock.now();
    if (last_refresh_ == 0) {
        last_refresh_ = now;
        return;
    }
    if (now - last_refresh_ < kRefreshSeconds) return;
    last_refresh_ = now;
    refreshing_ = true;
    ask_pair(Step::kPosB);
    advance();
}

bool OrderQueueTransfer::FetchOrderQueueFiles() {
    if (refreshing()) {
        // The refresh asked the server first: the fetch starts once the server's copy is in.
        advance();
        if (step_ != Step::kNone) return false;
    }
    if (step_ == Step::kNone) {
        position_ = -1;
        if (!run_dir_ready_) env_.message("Message x2 m_RunDir is false");
        CTSock* link = doc_.main_link();
        if (!link) return true;
        queue_asked_ = RequestServerService(*link, kWriteOrderwQue);
        if (queue_asked_ == 0) return true;
        refreshing_ = false;
        watch_ = StableFileWatch(on_share(kShareOrderQueueCopy));
        step_ = Step::kOrderQueue;
    }
    advance();
    return step_ == Step::kNone;
}

}  // namespace pos::shell
