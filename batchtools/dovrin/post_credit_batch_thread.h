// The deposit program's posting thread: it checks the deposit file with the poster of the
// service, opens the modem (main port, then backup), dials, lets the poster post, hangs up, and
// archives an accepted deposit. The archive copy is made before the message that closes the
// batch goes out, so that a run ended at any point after the host may have taken the batch leaves
// it where the next run's duplicate search finds it; it is removed again when the host's answer
// (or a line that broke before that message) shows the batch was not taken. It is the modem's owner (the deposit lines and numbers) and the
// posters' line (the modem's bytes, refused once the program asks the thread to stop).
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
    ArchiveOutcome CopyToArchive();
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
    // After the poster's run: the archive copy made before the closing message is kept or
    // removed by what is known of the outcome.
    void SettleArchiveCopy(int result);

    // ClosingMessageWatch.
    bool BeforeClosingMessage() override;
    void ClosingMessageAnswered() override { closing_answered_ = true; }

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
    std::string archived_name_;     // the copy made before the closing message; empty: none
    bool closing_answered_ = false;
};

}  // namespace pos::batch
