/*
 * Turns the loaded charge file into the lines of the VisaNet deposit. A first pass over the
 * records sums sales and credits into the run; a second writes a detail for each qualifying,
 * nonzero charge that is not split off for Amex, with the answer JournalSearch finds for a sale.
 * Both passes use the same Qualifies test and the same last record, so the trailer's totals agree
 * with the details. The lines go to the file system at Commit, after both passes, and a failure
 * returns -1 and leaves -1 in the run's count.
 */
#include "batchtools/visanet/visanet_batch.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "batchtools/deposit/amount_text.h"
#include "batchtools/deposit/charge_file.h"
#include "batchtools/deposit/charge_record.h"
#include "batchtools/deposit/deposit_file.h"
#include "batchtools/visanet/visanet_journal.h"
#include "batchtools/visanet/visanet_layout.h"
#include "batchtools/visanet/visanet_records.h"
#include "platform/clock.h"

namespace pos::batch {

namespace {

namespace vn = visanet;
namespace cr_ = charge_record;

// The charge is one the batch deposits (before the amount and card tests of the second pass).
bool Qualifies(const char* rec) {
    // Byte 66 is the decimal point of the second amount, which starts at byte 61, so a charge with
    // that field blank does not qualify.
    return rec[cr_::kKind] == cr_::kKindCharge && rec[cr_::kAuthorizedMark] == vn::charge::kAuthorized &&
           rec[vn::charge::kSecondAmountPoint] == '.' && rec[cr_::kVoidMark] != 'V' && !cr_::IsCheck(rec) &&
           std::memcmp(rec + cr_::kApproval.at, vn::charge::kNeverDeposited, cr_::kApproval.len) != 0;
}

long AmountOf(const char* rec) {
    return ParseAmount(rec + cr_::kAmount.at, cr_::kAmount.len);
}

// The last record before the end of the data (a 0x1A record or the end of the copy).
int LastDataRecord(const ChargeFile& file) {
    // With the first fill at record 4 the result is 3; with fill at record 1 it is 0, and the
    // loops that run up to it do nothing.
    for (int n = 1; n <= file.records(); ++n)
        if (file.IsFill(n)) return n - 1;
    return file.records();
}

std::string MonthDay(const platform::Clock& clock) {
    std::time_t now = clock.now();
    std::tm local{};
    localtime_r(&now, &local);
    char text[8];
    std::strftime(text, sizeof text, "%m%d", &local);
    return text;
}

// Credits are kept as positive sums: an amount of -500 adds 500 to the credit total. A zero amount
// adds nothing.
void AddToTotals(BatchRun& run, const char* rec) {
    const long amount = AmountOf(rec);
    const bool amex = run.config.amex_split_deposit && IsAmexCard(rec);
    long& sales = amex ? run.amex_sales_total : run.sales_total;
    long& credits = amex ? run.amex_credit_total : run.credit_total;
    if (amount > 0)
        sales += amount;
    else if (amount < 0)
        credits += -amount;
}

void ResetTotals(BatchRun& run) {
    run.sales_total = run.credit_total = run.net_amount = 0;
    run.amex_sales_total = run.amex_credit_total = run.amex_net = 0;
    run.detail_sequence = 0;
    run.transaction_count = 0;
}

}  // namespace

int CreateVisaNetBatch(BatchRun& run, const WriterEnv& env) {
    run.transaction_count = -1;
    ChargeFile charges;
    if (!charges.Load(env.fs, run.input_name)) return -1;
    // Only the retail and the food layouts exist; no line is written for another industry.
    const std::string& industry = run.config.visanet.industry_code;
    if (industry != "R" && industry != "F") {
        DepositFile::Discard(env.fs, env.deposit_path);
        return -1;
    }
    const bool food = industry == "F";

    DepositFile out;
    // Read once, so that header and trailer carry the same date even when the run passes midnight.
    const std::string month_day = MonthDay(env.clock);
    const std::string& batch_number = run.config.batch_number;
    out.Write(vn::BuildHeader(run.config.visanet, month_day, batch_number) + "\n");
    out.Write(vn::BuildParameter(run.config.visanet) + "\n");

    ResetTotals(run);
    const int last = LastDataRecord(charges);
    for (int n = 1; n <= last; ++n) {
        const char* rec = charges.record(n);
        if (Qualifies(rec)) AddToTotals(run, rec);
    }
    run.net_amount = run.sales_total - run.credit_total;
    run.amex_net = run.amex_sales_total - run.amex_credit_total;

    const vn::JournalSearch journal(charges, last);
    for (int n = 1; n <= last; ++n) {
        const char* rec = charges.record(n);
        if (!Qualifies(rec)) continue;
        vn::DetailInput in;
        in.charge = rec;
        in.amount = AmountOf(rec);
        // Charges skipped here use up no sequence number; split Amex charges were already summed
        // into their own totals by the first pass.
        if (in.amount == 0 || (run.config.amex_split_deposit && IsAmexCard(rec))) continue;
        if (in.amount > 0) {
            in.second_amount = ParseAmount(rec + cr_::kSecondAmount.at, cr_::kSecondAmount.len);
            if (rec[cr_::kNoJournalMark] != '1') in.response = journal.FindResponse(n);
        }
        // The sequence wraps from 9999 to 1 while transaction_count goes on: detail 10000 has
        // sequence 1, and the trailer then counts 10003 records.
        if (++run.detail_sequence > vn::detail::kMaxSequence) run.detail_sequence = 1;
        in.sequence = run.detail_sequence;
        in.food_industry = food;
        out.Write(vn::BuildDetail(in) + "\n");
        ++run.transaction_count;
    }

    out.Write(
        vn::BuildTrailer(month_day, batch_number, run.transaction_count, run.sales_total, run.credit_total) +
        "\n");
    if (!out.Commit(env.fs, env.deposit_path)) {
        run.transaction_count = -1;
        return -1;
    }
    return run.transaction_count;
}

}  // namespace pos::batch
