#include "batchtools/dovrin/post_credit_batch_thread.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "batchtools/depositlog/deposit_result.h"
#include "batchtools/dovrin/deposit_archive.h"
#include "batchtools/dovrin/dovrin_doc.h"
#include "batchtools/dovrin/trace_trim.h"
#include "batchtools/posters/poster_texts.h"
#include "common/services/worker_event.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "platform/test_stop_point.h"

namespace pos::batch {

namespace {

constexpr const char* kTraceLogPath = "C:\\Pos\\Dovrin.Log";
constexpr const char* kTraceTmpPath = "C:\\Pos\\Dovrin.Tmp";
// The dial routine picks the American Express numbers for this card type.
constexpr const char* kAmericanExpressCardType = "AX";

// The real file system, whose rename first passes a test stop point: a test ends the program
// where a file is written whole under its temporary name and not renamed yet.
class StopBeforeRename : public platform::FileSystem {
  public:
    explicit StopBeforeRename(const char* point) : point_(point) {}
    std::unique_ptr<platform::RandomFile> open(const std::filesystem::path& path, platform::OpenMode mode,
                                               unsigned perms) override {
        return platform::default_fs().open(path, mode, perms);
    }
    bool exists(const std::filesystem::path& path) override { return platform::default_fs().exists(path); }
    bool remove(const std::filesystem::path& path) override { return platform::default_fs().remove(path); }
    bool rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        platform::test_stop_point(point_);
        return platform::default_fs().rename(from, to);
    }

  private:
    const char* point_;
};

}  // namespace

CPostCreditBatchThread::CPostCreditBatchThread() : shared::CWorkerThread(shared::WorkerVariant::kDeposit) {}

CPostCreditBatchThread::~CPostCreditBatchThread() = default;

int CPostCreditBatchThread::Run() {
    doc_ = static_cast<CDovrinDoc*>(context());
    if (doc_ == nullptr) {
        // Without the document there is no log folder of the run; the default one gets the line.
        const DepositResultLog log(platform::clock(), "");
        write_deposit_result(log, kDepositError, "", "", "", false, "", "No Thread Params");
        return 1;
    }
    modem_.Initialize(this, &GetStopEvent());

    const CDepositConfig& config = doc_->config;
    env_ = std::make_unique<PostingEnv>(PostingEnv{
        doc_->log,
        doc_->registry,
        doc_->clock,
        config.deposit_file_name,
        platform::resolve_path(config.deposit_file_name),
        platform::resolve_path(config.archive_dir),
        doc_->increment_batch,
        [this](int code) { requested_exit_code_.store(code); },
        this,
        doc_->repost,
    });
    ces_ = std::make_unique<CPostCesBatch>(*env_);
    ndc_ = std::make_unique<CPostNdcBatch>(*env_);
    nova_ = std::make_unique<CPostNovaBatch>(*env_);
    pmt_ = std::make_unique<CPostPmtBatch>(*env_);
    vsn_ = std::make_unique<CPostVsnBatch>(*env_);

    const int result = PostBatch();
    if (config.log_transactions) TrimTraceLog();
    return result;
}

int CPostCreditBatchThread::PostBatch() {
    const CDepositConfig& config = doc_->config;
    RemoveStaleTemporaries(platform::resolve_path(config.archive_dir));
    if (const int checked = CheckBatch(); checked != 0) return checked;

    // A program asked to stop tries no further port: the backup's acquisition alone may wait a
    // minute for the credit program.
    std::string text;
    if (!OpenPortWithRetries(false, text) &&
        !(config.HasBackupDevice() && !StopRequested() && OpenPortWithRetries(true, text))) {
        LogError(text.empty() ? "Port Open Error" : text);
        return 1;
    }

    const std::string card_type = config.amex_split_dial ? kAmericanExpressCardType : "";
    if (!modem_.Dial(nullptr, text, card_type)) {
        const bool try_backup = modem_.IsPortOpen() && config.HasBackupDevice() && !StopRequested();
        modem_.ClosePort();
        if (!try_backup) {
            LogError(text);
            return 2;
        }
        if (!modem_.OpenModemPort(true, text)) {
            LogError(text.empty() ? "Port Open Error" : text);
            return 2;
        }
        if (!modem_.Dial(nullptr, text, card_type)) {
            modem_.ClosePort();
            LogError(text);
            return 2;
        }
    }

    int result = PostWithService();
    if (!mark_name_.empty()) {
        // The closing message may have reached the host and its answer never came: the mark
        // stays, and no run posts the batch again until the operator says so.
        LogError(poster_text::kOutcomeUnknown);
        result = kResultOutcomeUnknown;
    }
    modem_.HangUp();
    modem_.ClosePort();
    if (result == 0 && archived_name_.empty()) ArchiveDepositFile();
    return result;
}

int CPostCreditBatchThread::CheckBatch() {
    const CDepositConfig& config = doc_->config;
    if (config.IsServiceCES()) return ces_->ValidateBatch();
    if (config.IsServiceNDC()) return ndc_->ValidateBatch();
    if (config.IsServiceNOVA()) return nova_->ValidateBatch();
    if (config.IsServicePaymentech()) return pmt_->ValidateBatch();
    if (config.IsServiceVisaNet()) return vsn_->ValidateBatch();
    LogError("No Credit Service Defined");
    return 1;
}

int CPostCreditBatchThread::PostWithService() {
    const CDepositConfig& config = doc_->config;
    if (config.IsServiceCES()) return ces_->PostBatch(*this);
    if (config.IsServiceNDC()) return ndc_->PostBatch(*this);
    if (config.IsServiceNOVA()) {
        nova_->SetDialIndicator(modem_.first_number() ? 1 : 0);
        return nova_->PostBatch(*this);
    }
    if (config.IsServiceVisaNet()) return vsn_->PostBatch(*this);
    if (config.IsServicePaymentech()) return pmt_->PostBatch(*this);
    return 1;
}

bool CPostCreditBatchThread::OpenPortWithRetries(bool backup, std::string& text) {
    const std::int64_t first_try = modem_.NowMs();
    const std::int64_t limit = modem_.timing().scaled(kPortOpenTryMs);
    for (;;) {
        if (modem_.OpenModemPort(backup, text)) return true;
        // A program asked to stop does not sit out the tries.
        if (GetStopEvent().wait(modem_.timing().scaled(kPortOpenPauseMs))) return false;
        if (modem_.NowMs() - first_try >= limit) return false;
    }
}

ArchiveOutcome CPostCreditBatchThread::CopyToArchive(platform::FileSystem& files) {
    const CDepositConfig& config = doc_->config;
    const std::time_t now = doc_->clock.now();
    std::tm local{};
    localtime_r(&now, &local);
    return batch::ArchiveDepositFile(files, platform::resolve_path(config.deposit_file_name),
                                     platform::resolve_path(config.archive_dir), local);
}

void CPostCreditBatchThread::ArchiveDepositFile() {
    const ArchiveOutcome outcome = CopyToArchive(platform::default_fs());
    // A deposit missing from the archive is invisible to the next run's duplicate search: the
    // operator must hear of it although the deposit itself went through.
    if (outcome.deposit_found && !outcome.copied) {
        LogError("Archive Copy Failed: " + doc_->config.archive_dir + "\\" + outcome.name);
    }
}

bool CPostCreditBatchThread::BeforeClosingMessage() {
    const CDepositConfig& config = doc_->config;
    platform::test_stop_point("deposit_closing_next");
    StopBeforeRename files("deposit_closing_record_unrenamed");
    // A batch posted again (-REPOST) keeps the mark of its earlier sending: until this sending is
    // answered, that one's outcome is still not known.
    const ArchiveOutcome outcome =
        WriteUnansweredMark(files, platform::resolve_path(config.deposit_file_name),
                            platform::resolve_path(config.archive_dir), env_->unanswered_mark);
    if (!outcome.copied) {
        // Without the mark a run ended after the host took the batch would post it again: the
        // batch is not closed.
        LogError("Archive Copy Failed: " + config.archive_dir + "\\" + outcome.name);
        return false;
    }
    mark_name_ = outcome.name;
    platform::test_stop_point("deposit_closing_record_written");
    return true;
}

void CPostCreditBatchThread::ClosingMessageWritten() {
    platform::test_stop_point("deposit_closing_sent");
}

void CPostCreditBatchThread::ClosingMessageAnswered(bool accepted) {
    const CDepositConfig& config = doc_->config;
    const std::filesystem::path folder = platform::resolve_path(config.archive_dir);
    if (accepted) {
        const std::time_t now = doc_->clock.now();
        std::tm local{};
        localtime_r(&now, &local);
        const ArchiveOutcome outcome = RecordMarkAsPosted(platform::default_fs(), folder, mark_name_, local);
        if (outcome.copied) {
            archived_name_ = outcome.name;
        } else {
            // The mark stays: the next run says the outcome is unknown rather than post again.
            LogError("Archive Copy Failed: " + config.archive_dir + "\\" + outcome.name);
            return;
        }
    } else {
        // The host has answered and not taken the batch: it may go again.
        platform::default_fs().remove(folder / mark_name_);
    }
    mark_name_.clear();
    platform::test_stop_point("deposit_closing_answered");
}

void CPostCreditBatchThread::LogError(const std::string& message) const {
    write_deposit_result(doc_->log, kDepositError, "", "", "", false, "", message);
}

void CPostCreditBatchThread::TrimTraceLog() const {
    const std::filesystem::path log = platform::resolve_path(kTraceLogPath);
    const std::filesystem::path tmp = platform::resolve_path(kTraceTmpPath);
    if (log.empty() || tmp.empty()) return;
    batch::TrimTraceLog(log, tmp);
}

const cr::ModemLines& CPostCreditBatchThread::modem_config() const {
    return doc_->config;
}

void CPostCreditBatchThread::modem_status_line(const void*, const std::string&) {}

bool CPostCreditBatchThread::ReceiveChar(std::uint8_t& byte, int seconds, bool stop_on_carrier_loss) {
    // A modem second at a time: a program asked to stop does not sit out a 20 s wait for the
    // host.
    const std::int64_t start = modem_.NowMs();
    const std::int64_t limit = modem_.timing().seconds(seconds);
    do {
        if (StopRequested()) return false;
        if (modem_.ReadByte(byte, std::min(seconds, 1), stop_on_carrier_loss) == 1) return true;
        if (!modem_.IsOpen() || (stop_on_carrier_loss && !modem_.IsCarrierDetected())) return false;
    } while (modem_.NowMs() - start < limit);
    return false;
}

bool CPostCreditBatchThread::WriteBuffer(const std::uint8_t* data, std::size_t n) {
    if (StopRequested()) return false;
    return modem_.WriteBytes(data, n) == 1;
}

bool CPostCreditBatchThread::IsCarrierDetected() {
    return modem_.IsCarrierDetected() == 1;
}

bool CPostCreditBatchThread::StopRequested() {
    return GetStopEvent().is_set();
}

std::int64_t CPostCreditBatchThread::NowSeconds() {
    return modem_.NowMs() / std::max<std::int64_t>(1, modem_.timing().ms_per_second);
}

bool CPostCreditBatchThread::DialledFirstNumber() {
    return modem_.first_number();
}

}  // namespace pos::batch
