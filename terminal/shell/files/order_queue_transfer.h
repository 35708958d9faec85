// The terminal's local copy of the server's order queue, kept up to date while the terminal is
// idle: the first run takes the server's record count as the place to start from, the first
// transfer fetches the whole queue with the backup data bases, and each later transfer copies the
// records the server added since, each to the place its own number names. The backup data base
// is refreshed at most every ten minutes.
//
// The full fetch and the backup refresh wait for the server to prepare its copies, up to ten
// seconds a file. They run on the window thread, so they go in steps: each run asks, looks at the
// file once its pause has passed, or copies, and returns; behind() brings the next run soon. A
// request 407 that comes meanwhile takes the same fetch a step further and never starts another.
//
// The task flag is the bridge's order-queue enable flag (request 408); a transfer sets it too.
#pragma once

#include <cstdint>
#include <ctime>

#include "terminal/shell/files/file_ops_document.h"
#include "terminal/shell/files/file_ops_env.h"
#include "common/sharefiles/stable_file_watch.h"

namespace pos::shell {

inline constexpr char kLocalOrderQueue[] = "C:\\RunDir\\ORDER.QUE";
inline constexpr char kLocalOrderJournal[] = "C:\\RunDir\\ORDERQ.SEQ";
inline constexpr char kLocalPosR[] = "C:\\RunDir\\POS-R";
inline constexpr char kLocalPosRIndex[] = "C:\\RunDir\\POS-R.XXX";
inline constexpr char kLocalSkuR[] = "C:\\RunDir\\SKU-R";
inline constexpr char kLocalSkuRIndex[] = "C:\\RunDir\\SKU-R.XXX";
// On the server's share, after the share path.
inline constexpr char kShareOrderQueueCopy[] = "POS\\Orderw.Que";
inline constexpr char kShareOrderJournal[] = "POS\\ORDERQ.Seq";
inline constexpr char kSharePosB[] = "POS\\POS-B";
inline constexpr char kSharePosBIndex[] = "POS\\POS-B.XXX";
inline constexpr char kShareSkuB[] = "POS\\SKU-B";
inline constexpr char kShareSkuBIndex[] = "POS\\SKU-B.XXX";

class OrderQueueTransfer {
  public:
    static constexpr std::int32_t kIdlePolls = 400;
    static constexpr std::time_t kRefreshSeconds = 600;
    static constexpr std::size_t kRecordBytes = 128;
    static constexpr int kRecordReplyLimit = 520;
    static constexpr long kHighestRecord = 99999;
    // The journal gives one record per round trip and the transfer runs on the window thread: a
    // transfer copies at most this many, and starts no new round trip after kSliceMs, so a touch
    // waits for a few round trips at most, also on a slow server; the rest follows in the next
    // runs (behind() says there is more).
    static constexpr int kRecordsPerSlice = 16;
    static constexpr std::int64_t kSliceMs = 50;

    OrderQueueTransfer(FileOpsEnv& env, FileOpsDocument& doc) : env_(env), doc_(doc) {}

    // Requests 406 and the key view's timer; nothing while the task flag is clear. A fetch or
    // refresh in steps goes on whether or not the terminal is idle.
    int RunOrderQueueTask(bool& task_flag, std::int32_t idle_polls);
    // Request 407 and the task: 1 when no record came, else 0 (also while the full fetch is in
    // steps).
    int TransferOrderQueue(bool& task_flag);
    void QueryOrderQueueCount();
    // Starts the refresh when it is due; it goes on in the task's next runs.
    void RefreshBackupDataBase();
    // The first transfer's full fetch of the order queue and the data base copies: starts it, or
    // takes the one under way as far as it goes without waiting. True once it is over.
    bool FetchOrderQueueFiles();

    // Request 59: the next task run starts again from the server's count; a fetch in steps is
    // dropped (the next transfer starts it again).
    void StopTransfer() {
        transfer_active_ = false;
        behind_ = false;
        step_ = Step::kNone;
    }
    void set_run_dir_ready(bool ready) { run_dir_ready_ = ready; }

    bool transfer_active() const { return transfer_active_; }
    bool files_fetched() const { return files_fetched_; }
    long next_record() const { return next_record_; }
    long server_count() const { return server_count_; }
    // The last run stopped at its slice's end with records of the count still to copy, or left a
    // fetch or refresh waiting for the server's file.
    bool behind() const { return behind_; }
    bool fetching() const { return step_ != Step::kNone && !refreshing_; }
    bool refreshing() const { return step_ != Step::kNone && refreshing_; }
    int position() const { return position_; }

  private:
    // What the fetch or refresh under way waits for: the server's copy of the queue, or a pair.
    enum class Step { kNone, kOrderQueue, kPosB, kSkuB };

    // Copies records from the next one on into the open local queue; the transfer's result.
    int copy_new_records(platform::RandomFile& local);
    // Asks service `sub` of the server for the pair of `step`; kNone when it answered nothing.
    void ask_pair(Step step);
    // Steps while no wait is due; then kNone when the fetch or refresh is over.
    void advance();
    // The file of the step came or was given up on: copies it, and asks for the next.
    void finish_order_queue(bool came);
    void finish_pair(bool came);
    std::string on_share(const char* name) const;

    FileOpsEnv& env_;
    FileOpsDocument& doc_;
    bool transfer_active_ = false;
    bool files_fetched_ = false;
    bool run_dir_ready_ = false;
    bool behind_ = false;
    long next_record_ = 1;
    long server_count_ = 0;
    int position_ = -1;  // below 0: the next task run takes its place from the server's count
    std::time_t last_refresh_ = 0;
    Step step_ = Step::kNone;
    bool refreshing_ = false;  // the step belongs to a backup refresh, which ends after POS-B
    int queue_asked_ = 0;      // the service's answer for Orderw.que: above 0 when it answered
    StableFileWatch watch_;
};

}  // namespace pos::shell
