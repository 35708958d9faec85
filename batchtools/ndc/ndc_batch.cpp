/*
 * Turns a file of charge records into the processor's deposit file in two passes over the same
 * records. The first sums the run's counters, from which the header line is built; the second
 * makes a text of each charge that counts as a transaction, with its journaled authorization where
 * one is found, and packs the texts into detail lines. Both passes ask Classify, so the header's
 * figures agree with the lines below it. The result is the transaction count, or -1 when loading
 * or committing fails.
 */
#include "batchtools/ndc/ndc_batch.h"

#include <cstdlib>
#include <string_view>

#include "batchtools/deposit/amount_text.h"
#include "batchtools/deposit/charge_file.h"
#include "batchtools/deposit/deposit_file.h"
#include "batchtools/ndc/ndc_journal.h"
#include "batchtools/ndc/ndc_layout.h"
#include "batchtools/ndc/ndc_lines.h"
#include "batchtools/ndc/ndc_transaction.h"

namespace pos::batch {

namespace {

using namespace ndc;

// The marks must all hold at once. The approval is compared over its whole field, so only one that
// reads exactly RRRRRR is refused.
bool Qualifies(const char* c) {
    return c[charge::kKind] == charge::kKindCharge && c[charge::kSecondAmountPoint] == '.' &&
           c[charge::kVoidMark] != charge::kVoided && !charge::IsCheck(c) &&
           c[charge::kAuthorizedMark] == charge::kAuthorized &&
           std::string_view(c + charge::kApproval.at, charge::kApproval.len) != charge::kNeverDeposited;
}

long Amount(const char* c) {
    return ParseAmount(c + charge::kAmount.at, charge::kAmount.len);
}

// A charge of amount 0 gets no transaction, so it counts nowhere: the header's counts and totals
// are those of the transactions the lines carry.
enum class Disposition { kNone, kApart, kTransaction };

Disposition Classify(const BatchRun& run, const char* c) {
    if (!Qualifies(c) || Amount(c) == 0) return Disposition::kNone;
    // With the split deposit on, these cards go into the amex counters only: no detail line and no
    // share in the header.
    if (run.config.amex_split_deposit && IsAmexCard(c)) return Disposition::kApart;
    return Disposition::kTransaction;
}

void ResetCounters(BatchRun& run) {
    run.sales_count = run.credit_count = run.amex_count = 0;
    run.sales_total = run.credit_total = run.net_amount = 0;
    run.amex_sales_total = run.amex_credit_total = run.amex_net = 0;
    run.detail_sequence = 0;
    run.transaction_count = 0;
}

// The first fill record ends the data, here as in DetailLines, so both passes cover the same
// charges. Amounts are in cents: a sale of 12.34 and a credit of -2.00 give sales_total 1234,
// credit_total 200 and net_amount 1034.
void FirstPass(BatchRun& run, const ChargeFile& file) {
    for (int n = 1; n <= file.records() && !file.IsFill(n); ++n) {
        const char* c = file.record(n);
        const long amount = Amount(c);
        switch (Classify(run, c)) {
            case Disposition::kTransaction:
                if (amount > 0) {
                    run.sales_total += amount;
                    ++run.sales_count;
                } else {
                    run.credit_total -= amount;
                    ++run.credit_count;
                }
                break;
            case Disposition::kApart:
                if (amount > 0) run.amex_sales_total += amount;
                if (amount < 0) run.amex_credit_total -= amount;
                // One count for sales and credits together, unlike the two above.
                ++run.amex_count;
                break;
            case Disposition::kNone:
                break;
        }
    }
    run.transaction_count = run.sales_count + run.credit_count;
    run.net_amount = run.sales_total - run.credit_total;
    run.amex_net = run.amex_sales_total - run.amex_credit_total;
}

// Cards authorized directly with American Express left no exchange of this processor.
bool Searched(const BatchRun& run, const char* c) {
    return c[charge::kNoJournalMark] != charge::kNoJournal && !(run.config.amex_split_dial && IsAmexCard(c));
}

std::vector<std::string> DetailLines(const BatchRun& run, const ChargeFile& file) {
    const NdcJournal journal(file);
    NdcBlockPacker packer(run.config.ndc);
    for (int n = 1; n <= file.records() && !file.IsFill(n); ++n) {
        const char* c = file.record(n);
        if (Classify(run, c) != Disposition::kTransaction) continue;
        // Starts with values from the charge alone; they stand when no exchange is sought or
        // found.
        CNdcTransaction transaction(c);
        if (Searched(run, c)) {
            if (const auto exchange = journal.FindExchange(n))
                transaction.FillFromExchange(exchange->request, exchange->response);
        }
        packer.Add(transaction.Text());
    }
    packer.Finish();
    return packer.lines();
}

}  // namespace

int CreateNdcBatch(BatchRun& run, const WriterEnv& env) {
    // Stands until the charges are loaded, so a failed load leaves no earlier count behind. A
    // batch without transactions returns 0 and is still written.
    run.transaction_count = -1;
    ChargeFile file;
    if (!file.Load(env.fs, run.input_name)) return -1;
    ResetCounters(run);
    FirstPass(run, file);

    NdcBatchTotals totals;
    totals.sales_count = run.sales_count;
    totals.sales_total = run.sales_total;
    totals.credit_count = run.credit_count;
    totals.credit_total = run.credit_total;
    totals.transaction_count = run.transaction_count;
    totals.batch_number = std::atoi(run.config.batch_number.c_str());

    DepositFile out;
    out.Write(BatchHeaderLine(run.config.ndc, totals) + "\n");
    for (const std::string& line : DetailLines(run, file)) out.Write(line + "\n");
    // The first pass has already set the count, so a failed commit must put it back to -1.
    if (!out.Commit(env.fs, env.deposit_path)) {
        run.transaction_count = -1;
        return -1;
    }
    return run.transaction_count;
}

}  // namespace pos::batch
