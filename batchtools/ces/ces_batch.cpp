/*
 * Builds the deposit in two passes over one loaded charge file, both ending at the same last
 * record and using the same tests. The first pass sums the qualifying charges into the totals in
 * BatchRun. The second looks up the journaled exchange of each charge not kept apart and writes
 * its detail between the header and the trailer. A change to the tests must reach both passes, or
 * the trailer's count and net no longer match the details above it.
 */
#include "batchtools/ces/ces_batch.h"

#include <cstdlib>
#include <cstring>

#include "batchtools/ces/ces_exchange.h"
#include "batchtools/ces/ces_journal_fields.h"
#include "batchtools/ces/ces_layout.h"
#include "batchtools/ces/ces_records.h"
#include "batchtools/deposit/amount_text.h"
#include "batchtools/deposit/charge_file.h"
#include "batchtools/deposit/charge_record.h"
#include "batchtools/deposit/deposit_file.h"

namespace pos::batch {

namespace {

namespace cr_ = charge_record;

constexpr int kSecondAmountPoint = 66;
constexpr char kAuthorized = '6';
constexpr const char* kNeverDeposited = "RRRRRR";

// The charge is one the batch deposits.
bool Qualifies(const char* rec) {
    // The point is part of the test: a second amount of "    2.00" has it at this byte, while "
    // 200" does not and keeps the charge out of the batch.
    return rec[cr_::kKind] == cr_::kKindCharge && rec[kSecondAmountPoint] == '.' &&
           rec[cr_::kVoidMark] != 'V' && !cr_::IsCheck(rec) && rec[cr_::kAuthorizedMark] == kAuthorized &&
           std::memcmp(rec + cr_::kApproval.at, kNeverDeposited, cr_::kApproval.len) != 0;
}

bool KeptApart(const BatchRun& run, const char* rec) {
    return run.config.amex_split_deposit && IsAmexCard(rec);
}

// The last record before the end of the data (a 0x1A record or the end of the copy).
int LastDataRecord(const ChargeFile& file) {
    // Records count from 1, so a fill at record 5 gives 4, and a fill at record 1 gives 0, which
    // leaves both passes with nothing to do. Records behind the first fill are ignored even when
    // they look like charges.
    for (int n = 1; n <= file.records(); ++n)
        if (file.IsFill(n)) return n - 1;
    return file.records();
}

void ResetTotals(BatchRun& run) {
    run.sales_total = run.credit_total = run.net_amount = 0;
    run.amex_sales_total = run.amex_credit_total = run.amex_net = 0;
    run.amex_count = 0;
    run.detail_sequence = 0;
    run.transaction_count = 0;
}

// Every qualifying charge counts, a charge of 0 too: each gets a detail message.
void AddToTotals(BatchRun& run, const char* rec) {
    // The sign picks the total and credits are summed as positive cents: "  -20.00" adds 2000 to
    // the credits.
    const long amount = ParseAmount(rec + cr_::kAmount.at, cr_::kAmount.len);
    const bool apart = KeptApart(run, rec);
    long& sales = apart ? run.amex_sales_total : run.sales_total;
    long& credits = apart ? run.amex_credit_total : run.credit_total;
    if (amount > 0)
        sales += amount;
    else if (amount < 0)
        credits += -amount;
    ++(apart ? run.amex_count : run.transaction_count);
}

}  // namespace

int CreateCesBatch(BatchRun& run, const WriterEnv& env) {
    // Set before the load so that an early return already reports failure; the other totals then
    // keep what they held before the call.
    run.transaction_count = -1;
    ChargeFile charges;
    if (!charges.Load(env.fs, run.input_name)) return -1;

    ResetTotals(run);
    const int last = LastDataRecord(charges);
    for (int n = 1; n <= last; ++n) {
        const char* rec = charges.record(n);
        if (Qualifies(rec)) AddToTotals(run, rec);
    }
    // The net has no sign: sales of 1250 and credits of 2000 give 750.
    run.net_amount = std::labs(run.sales_total - run.credit_total);
    run.amex_net = std::labs(run.amex_sales_total - run.amex_credit_total);

    DepositFile out;
    out.Write(BuildCesHeader(run.config) + "\n");
    CCesRequestFields request;
    CCesResponseFields response;
    for (int n = 1; n <= last; ++n) {
        const char* rec = charges.record(n);
        if (!Qualifies(rec) || KeptApart(run, rec)) continue;
        // The result can be ignored because a miss clears both objects, so nothing from an earlier
        // charge reaches this detail.
        FindCesExchange(charges, n, request, response);
        // Just the detail number wraps: with 1001 charges the last detail carries 2, while the
        // trailer still counts 1001.
        if (++run.detail_sequence > ces::detail::kMaxSequence) run.detail_sequence = 1;
        out.Write(BuildCesDetail(run.config, {rec, &request, &response, run.detail_sequence}) + "\n");
    }
    out.Write(BuildCesTrailer(run.transaction_count, run.net_amount) + "\n");

    if (!out.Commit(env.fs, env.deposit_path)) {
        run.transaction_count = -1;
        return -1;
    }
    return run.transaction_count;
}

}  // namespace pos::batch
