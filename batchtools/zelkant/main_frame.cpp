/*
 * Turns one command line into one call of a deposit writer and an exit code. The parse and the
 * registry read fill run_, the first service test that holds picks the writer, and the writer gets
 * run_ by reference. Its count goes back into run_, where RunJob reads it.
 */
#include "batchtools/zelkant/main_frame.h"

#include "batchtools/ces/ces_batch.h"
#include "batchtools/ndc/ndc_batch.h"
#include "batchtools/nova/nova_batch.h"
#include "batchtools/paymentech/paymentech_batch.h"
#include "batchtools/visanet/visanet_batch.h"
#include "common/cardsettings/setting_text.h"
#include "platform/file.h"

namespace pos::batch {

namespace {

// Marks the deposit lines for framing with STX and ETX.
constexpr const char* kFramingOption = "-I";

// The exit code a writer's transaction count gives.
constexpr int kExitBatch = 0;
constexpr int kExitFailed = 1;
constexpr int kExitNoTransaction = 2;

}  // namespace

DepositWriters::DepositWriters()
    : ces(batch::CreateCesBatch),
      ndc(batch::CreateNdcBatch),
      nova(batch::CreateNovaBatch),
      paymentech(batch::CreatePaymentechBatch),
      visanet(batch::CreateVisaNetBatch) {}

// Built on the first call and shared by every CMainFrame in the process, so a replaced writer
// stays until it is put back.
DepositWriters& deposit_writers() {
    static DepositWriters writers;
    return writers;
}

// Each failed step returns before a writer is called. Nothing here resets the count, so each job
// needs a fresh CMainFrame.
int CMainFrame::RunJob(const std::string& command_line, platform::Registry& reg, const WriterEnv& env) {
    if (!ParseCommandLine(command_line)) return kExitFailed;
    if (!env.fs.exists(run_.input_name)) return kExitFailed;
    if (!run_.config.ReadRegistry(reg)) return kExitFailed;
    BuildBatch(env);
    // A count of -5 gives 1, 0 gives 2 and 250 gives 0.
    if (run_.transaction_count < 0) return kExitFailed;
    return run_.transaction_count == 0 ? kExitNoTransaction : kExitBatch;
}

bool CMainFrame::ParseCommandLine(const std::string& command_line) {
    run_.framing = 0;
    std::string name = command_line;
    // At the first character "-I" cannot follow a name, so it is taken as part of one.
    if (const size_t at = name.find(kFramingOption, 1); at != std::string::npos) {
        run_.framing = 1;
        // The search starts at 1, so at - 1 cannot wrap. The erase runs to the end: "A.QUE -I
        // B.QUE" leaves "A.QUE".
        name.erase(at - 1);  // the blank that separates it from the name
    }
    // Trimming follows the cut, so " -I" leaves an empty name and fails with framing already 1.
    run_.input_name = cr::TrimBlanks(name);
    return !run_.input_name.empty();
}

void CMainFrame::BuildBatch(const WriterEnv& env) {
    const CBatchConfig& c = run_.config;
    if (c.IsServiceCES())
        CreateCesBatch(env);
    else if (c.IsServiceNOVA())
        CreateNovaBatch(env);
    else if (c.IsServiceNDC())
        CreateNdcBatch(env);
    else if (c.IsServicePaymentech())
        CreatePaymentechBatch(env);
    else if (c.IsServiceVisaNet())
        CreateVisaNetBatch(env);
}

int CMainFrame::CreateCesBatch(const WriterEnv& env) {
    // The returned value replaces any count the writer itself set in run_.
    run_.transaction_count = deposit_writers().ces(run_, env);
    return run_.transaction_count;
}

int CMainFrame::CreateNovaBatch(const WriterEnv& env) {
    run_.transaction_count = deposit_writers().nova(run_, env);
    return run_.transaction_count;
}

int CMainFrame::CreateNdcBatch(const WriterEnv& env) {
    run_.transaction_count = deposit_writers().ndc(run_, env);
    return run_.transaction_count;
}

int CMainFrame::CreatePaymentechBatch(const WriterEnv& env) {
    run_.transaction_count = deposit_writers().paymentech(run_, env);
    return run_.transaction_count;
}

int CMainFrame::CreateVisaNetBatch(const WriterEnv& env) {
    run_.transaction_count = deposit_writers().visanet(run_, env);
    return run_.transaction_count;
}

}  // namespace pos::batch
