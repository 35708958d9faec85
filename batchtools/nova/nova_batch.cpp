/*
 * Builds the NOVA deposit from a charge file in two passes over the same records. The first adds
 * up totals and counts, because the header line goes out ahead of the detail lines and needs them;
 * the second makes one record for each deposited charge, completed from its journaled exchange
 * when one is found. Both passes must select charges alike, or the header and trailer would
 * disagree with the records between them. The totals and the sequence number live in the BatchRun
 * that the caller passes in.
 */
#include "batchtools/nova/nova_batch.h"

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "batchtools/deposit/amount_text.h"
#include "batchtools/deposit/charge_file.h"
#include "batchtools/deposit/charge_record.h"
#include "batchtools/deposit/deposit_file.h"
#include "batchtools/nova/nova_journal.h"
#include "batchtools/nova/nova_layout.h"
#include "batchtools/nova/nova_lines.h"
#include "batchtools/nova/nova_transaction.h"
#include "platform/clock.h"

namespace pos::batch {

namespace {

namespace cr_ = charge_record;

// The test at byte 66 makes sure that the second amount has its decimal point in place before it
// is parsed: "    0.00" starting at byte 61 has its point there.
bool Qualifies(const char* rec) {
    return rec[cr_::kKind] == cr_::kKindCharge && rec[nova::kChargeSecondAmountPoint] == '.' &&
           rec[cr_::kVoidMark] != 'V' && !cr_::IsCheck(rec) && rec[cr_::kAuthorizedMark] == '6' &&
           std::string_view(rec + cr_::kApproval.at, cr_::kApproval.len) != nova::kNeverDeposited;
}

long AmountOf(const char* rec) {
    return ParseAmount(rec + cr_::kAmount.at, cr_::kAmount.len);
}

long SecondAmountOf(const char* rec) {
    return ParseAmount(rec + cr_::kSecondAmount.at, cr_::kSecondAmount.len);
}

// The last record before the end of the data (a 0x1A record or the end of the copy).
int LastDataRecord(const ChargeFile& file) {
    // Records count from 1, so fill in record 9 gives 8, and fill in record 1 gives 0, which keeps
    // the loops up to `last` from running at all.
    for (int n = 1; n <= file.records(); ++n)
        if (file.IsFill(n)) return n - 1;
    return file.records();
}

// Uses local time, not UTC, so the date follows the machine's time zone; 15 December gives "1215".
std::string MonthDay(const platform::Clock& clock) {
    const std::time_t now = clock.now();
    std::tm local{};
    localtime_r(&now, &local);
    char text[8];
    std::strftime(text, sizeof text, "%m%d", &local);
    return text;
}

// FirstPass only adds, so values left from an earlier run have to go first. The sequence starts at
// 0 because it is incremented before use, which numbers the first record 1.
void ResetTotals(BatchRun& run) {
    run.sales_total = run.credit_total = run.net_amount = run.second_total = 0;
    run.amex_sales_total = run.amex_credit_total = run.amex_net = run.amex_second_total = 0;
    run.sales_count = run.credit_count = run.amex_count = 0;
    run.detail_sequence = 0;
    run.transaction_count = 0;
}

// Every qualifying charge counts as a transaction of the job, the ones deposited apart and those
// of amount 0 included; the header and trailer count only what the detail lines carry.
void FirstPass(BatchRun& run, const ChargeFile& file, int last) {
    for (int n = 1; n <= last; ++n) {
        const char* rec = file.record(n);
        if (!Qualifies(rec)) continue;
        const long amount = AmountOf(rec);
        // With the split off, Amex charges take the other branch and are deposited like the rest.
        if (run.config.amex_split_deposit && IsAmexCard(rec)) {
            if (amount > 0) run.amex_sales_total += amount;
            // Credits are negative amounts, so subtracting them keeps the credit total positive:
            // -500 raises it by 500.
            if (amount < 0) run.amex_credit_total -= amount;
            ++run.amex_count;
            run.amex_second_total += SecondAmountOf(rec);
        } else {
            if (amount > 0) {
                run.sales_total += amount;
                ++run.sales_count;
            } else if (amount < 0) {
                run.credit_total -= amount;
                ++run.credit_count;
            }
            run.second_total += SecondAmountOf(rec);
        }
        ++run.transaction_count;
    }
    run.net_amount = run.sales_total - run.credit_total;
    run.amex_net = run.amex_sales_total - run.amex_credit_total;
}

std::vector<std::string> TransactionRecords(BatchRun& run, const ChargeFile& file, int last) {
    const nova::NovaJournalSearch journal(file, last);
    std::vector<std::string> records;
    for (int n = 1; n <= last; ++n) {
        const char* rec = file.record(n);
        // These two skips mirror FirstPass, where a zero amount raises neither count and split
        // Amex charges go to their own totals. Change one side only and the record count in the
        // header goes wrong.
        if (!Qualifies(rec) || AmountOf(rec) == 0) continue;
        if (run.config.amex_split_deposit && IsAmexCard(rec)) continue;
        CNovaTransaction t;
        t.FillFromCharge(rec, ++run.detail_sequence);
        if (rec[cr_::kNoJournalMark] != '1') {
            const nova::NovaExchange exchange = journal.Find(n);
            if (exchange.found) {
                // The request goes first: it replaces n9, and the response may then append to it.
                t.FillFromRequest(exchange.request);
                t.FillFromResponse(exchange.response);
            } else {
                // A charge searched for in vain gets its full amount in n14; one marked '1' is not
                // searched for and keeps the amount less the second amount.
                t.n14 = t.n13;
            }
        }
        records.push_back(t.Record());
    }
    return records;
}

}  // namespace

int CreateNovaBatch(BatchRun& run, const WriterEnv& env) {
    // Set before loading, so that the early return leaves -1 behind.
    run.transaction_count = -1;
    ChargeFile charges;
    if (!charges.Load(env.fs, run.input_name)) return -1;
    const int last = LastDataRecord(charges);
    ResetTotals(run);
    FirstPass(run, charges, last);

    const cr::CNovaSettings& settings = run.config.nova;
    nova::NovaTotals totals;
    // Counts transaction records, not lines: 3 sales and 1 credit give 6, even when all four share
    // one detail line.
    totals.record_count = run.sales_count + run.credit_count + 2;
    totals.sales = run.sales_total;
    totals.credits = run.credit_total;
    totals.second_amounts = run.second_total;

    DepositFile out;
    out.Write(nova::HeaderLine(settings, totals) + "\n");
    const std::string prefix = nova::LinePrefix(settings, nova::kKindDetail);
    for (const std::string& line : nova::PackDetailLines(prefix, TransactionRecords(run, charges, last)))
        out.Write(line + "\n");
    out.Write(nova::TrailerLine(settings, totals, MonthDay(env.clock)) + "\n");
    // FirstPass has already stored a real count, so a failed commit must put -1 back.
    if (!out.Commit(env.fs, env.deposit_path)) {
        run.transaction_count = -1;
        return -1;
    }
    return run.transaction_count;
}

}  // namespace pos::batch
