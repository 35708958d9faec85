// The deposit program's posting thread: it checks the deposit file with the poster of the
// service, opens the modem (main port, then backup), dials, lets the poster post, hangs up, and
// archives an accepted deposit. Before the message that closes the batch goes out it writes the
// batch's mark "Unanswered.<nnn>" (synced and renamed into place), and before it acknowledges the
// host's answer to that message it turns the mark into the archive copy (accepted) or removes it
// (refused): a run ended before the mark posts the batch again, one ended after the answer finds
// it archived, and one ended between them leaves the mark, so that the next run says the outcome
// is unknown instead of posting the batch a second time or dropping it. It is the modem's owner
// (the deposit lines and numbers) and the posters' line (the modem's bytes, refused once the
// program asks the thread to stop).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "batchtools/dovrin/deposit_archive.h"
#include "batchtools/posters/deposit_posters.h"
#include "batchtools/posters/posting_env.h"
#include "batchtools/posting/deposit_exchange.h"
#include "common/hostline/link_line.h"
#include "common/hostline/modem_if.h"
#include "common/hostline/modem_owner.h"
#include "common/services/worker_thread.h"

namespace pos::batch {

struct CDovrinDoc;

// How long a port is tried before the next one (or the run) is given up, and the pause between
// tries, in modem milliseconds (ModemTiming shortens them in tests).
inline constexpr std::int64_t kPortOpenTryMs = 10000;
inline constexpr std::int64_t kPortOpenPauseMs = 1000;

class CPostCreditBatchThread : public shared::CWorkerThread,
                               private cr::ModemOwner,
                               private cr::LinkLine,
                               private ClosingMessageWatch {
  public:
    CPostCreditBatchThread();
    ~CPostCreditBatchThread() override;

    int PostBatch();
    // Copies the deposit file into the archive under the next free name of today.
    ArchiveOutcome CopyToArchive(platform::FileSystem& files);
    void ArchiveDepositFile();

    // The code the program was asked to end with instead of the thread's result; -1 when none.
    int requested_exit_code() const { return requested_exit_code_.load(); }
    cr::CModemIf& modem() { return modem_; }

  protected:
    int Run() override;

  private:
    // The deposit-file check of the service's poster: 0 to go on, else its result (1 when no
    // poster serves the service, with its ERROR line).
    int CheckBatch();
    // The service's poster on the dialled line.
    int PostWithService();
    // Tries the main or the backup port for kPortOpenTryMs; `text` keeps the last error.
    bool OpenPortWithRetries(bool backup, std::string& text);
    void LogError(const std::string& message) const;
    void TrimTraceLog() const;

    // ClosingMessageWatch.
    bool BeforeClosingMessage() override;
    void ClosingMessageAnswered(bool accepted) override;
    void ClosingMessageWritten() override;

    // ModemOwner.
    const cr::ModemLines& modem_config() const override;
    cr::ModemUse modem_use() const override { return cr::ModemUse::kDepositPosting; }
    void modem_status_line(const void* request, const std::string& text) override;

    // LinkLine.
    bool ReceiveChar(std::uint8_t& byte, int seconds, bool stop_on_carrier_loss) override;
    bool WriteBuffer(const std::uint8_t* data, std::size_t n) override;
    bool IsCarrierDetected() override;
    bool StopRequested() override;
    std::int64_t NowSeconds() override;
    bool DialledFirstNumber() override;

    cr::CModemIf modem_;
    CDovrinDoc* doc_ = nullptr;
    std::unique_ptr<PostingEnv> env_;
    std::unique_ptr<CPostCesBatch> ces_;
    std::unique_ptr<CPostNdcBatch> ndc_;
    std::unique_ptr<CPostNovaBatch> nova_;
    std::unique_ptr<CPostPmtBatch> pmt_;
    std::unique_ptr<CPostVsnBatch> vsn_;
    std::atomic<int> requested_exit_code_{-1};
    std::string mark_name_;      // the mark of the closing message sent and not answered; empty: none
    std::string archived_name_;  // the archive copy the mark became; empty: none
};

}  // namespace pos::batch
