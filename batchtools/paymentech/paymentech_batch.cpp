/*
 * Turns a charge file into a Paymentech deposit in two passes over the same records. The first
 * pass sums and counts the charges, because the two header lines that open the deposit already
 * carry the count and the net amount. The second pass builds one line per counted charge, looking
 * up the journaled response for sales. Both passes rely on Classify, so the count in the headers
 * agrees with the lines that follow. The counters live in the BatchRun and must be reset before
 * the first pass. The deposit is committed only after the trailer has been written.
 */
#include "batchtools/paymentech/paymentech_batch.h"

#include <cstdlib>
#include <string>

#include "batchtools/deposit/amount_text.h"
#include "batchtools/deposit/charge_file.h"
#include "batchtools/deposit/deposit_file.h"
#include "batchtools/paymentech/pmt_card_type.h"
#include "batchtools/paymentech/pmt_deposit_lines.h"
#include "batchtools/paymentech/pmt_record_fields.h"

namespace pos::batch {

namespace {

using namespace pmt;

constexpr char kSTX = 0x02;
constexpr char kETX = 0x03;
// The sequence has three digits in the lines, so a larger number would widen the line and shift
// what follows it.
constexpr int kLastSequence = 999;

// The first pass's test: a charge of this processor that is neither voided nor refused.
bool Qualifies(const char* c) {
    // Stored-value cards ('g') follow their own rules: they need neither the point in the second
    // amount nor the "6" mark, but a void mark of '9' excludes them alone. A void mark of 'V' and
    // an approval of "RRRRRR" exclude every kind.
    const char kind = c[charge::kCardKind];
    const bool stored_value = kind == 'g';
    return c[charge::kKind] == charge::kKindCharge && c[charge::kPaymentechMark] == '9' &&
           !(c[charge::kVoidMark] == '9' && stored_value) &&
           (c[charge::kSecondAmountPoint] == '.' || stored_value) && c[charge::kVoidMark] != 'V' &&
           (c[charge::kAuthorizedMark] == '6' || stored_value) && Bytes(c, charge::kApproval) != "RRRRRR";
}

long Amount(const char* c) {
    return ParseAmount(c + charge::kAmount.at, charge::kAmount.len);
}

// A qualifying charge gets a detail line unless it is a check, is an American Express card
// deposited apart, or carries no amount. Only these count in the headers and the trailer, so
// that the poster's line count (header count + 3) holds.
enum class Disposition { kNone, kApart, kDetail };

// The result depends only on the record and the configuration, so neither may change between the
// two passes. The split is tested last, so a check or a zero amount is dropped even when American
// Express is deposited apart.
Disposition Classify(const BatchRun& run, const char* c) {
    if (!Qualifies(c) || charge::IsCheck(c) || Amount(c) == 0) return Disposition::kNone;
    if (run.config.amex_split_deposit && IsAmexCard(c)) return Disposition::kApart;
    return Disposition::kDetail;
}

// Credits are summed as positive numbers: amounts of 2000 and -500 give sales 2000 and credits
// 500, from which FirstPass makes a net of 1500.
void AddToTotals(long amount, long& sales, long& credits) {
    if (amount > 0) sales += amount;
    if (amount < 0) credits -= amount;
}

// Replaces the -1 that CreatePaymentechBatch sets as its failure value, since FirstPass counts up
// from what it finds here.
void ResetCounters(BatchRun& run) {
    run.sales_total = run.credit_total = run.net_amount = 0;
    run.amex_sales_total = run.amex_credit_total = run.amex_net = 0;
    run.amex_count = 0;
    run.detail_sequence = 0;
    run.transaction_count = 0;
}

// Records are numbered from 1, and the first fill record ends the charges even if more records
// follow. SecondPass must stop at the same place.
void FirstPass(BatchRun& run, const ChargeFile& file) {
    for (int n = 1; n <= file.records() && !file.IsFill(n); ++n) {
        const char* c = file.record(n);
        switch (Classify(run, c)) {
            case Disposition::kDetail:
                AddToTotals(Amount(c), run.sales_total, run.credit_total);
                ++run.transaction_count;
                break;
            case Disposition::kApart:
                AddToTotals(Amount(c), run.amex_sales_total, run.amex_credit_total);
                ++run.amex_count;
                break;
            case Disposition::kNone:
                break;
        }
    }
    run.net_amount = run.sales_total - run.credit_total;
    run.amex_net = run.amex_sales_total - run.amex_credit_total;
}

// A header or trailer line carries its line end inside the frame, a detail line outside it.
void WriteOuterLine(DepositFile& out, int framing, const std::string& line) {
    if (framing) {
        // The ETX comes after the line end, so the STX of the next line follows it directly.
        out.Write(std::string(1, kSTX) + line + "\n" + kETX);
    } else {
        out.Write(line + "\n");
    }
}

void WriteDetailLine(DepositFile& out, int framing, const std::string& line) {
    if (framing) {
        out.Write(std::string(1, kSTX) + line + kETX + "\n");
    } else {
        out.Write(line + "\n");
    }
}

// The response a sale's lines take from the journal; a charge marked "1" at byte 106 is never
// looked for and counts as having none.
PmtResponse ResponseFor(const BatchRun& run, const ChargeFile& file, int n, bool credit) {
    const char* c = file.record(n);
    PmtResponse response;
    // This mark is tested before the credit flag, but a marked credit still gets entry code "06",
    // as CreditCardEntryCode looks at the credit flag first.
    if (c[charge::kNoJournalMark] == '1') {
        response.no_response_mark = true;
        return response;
    }
    // These charges are not searched for and carry no mark either, so a sale among them is written
    // with entry code "01" and zeros for the response characters.
    if (credit || (run.config.amex_split_dial && IsAmexCard(c))) return response;
    return FindResponse(file, n);
}

// False when a credit card line is needed under an industry code without a layout.
bool SecondPass(BatchRun& run, const ChargeFile& file, int batch_number, DepositFile& out) {
    const std::string& industry = run.config.paymentech.industry_code;
    for (int n = 1; n <= file.records() && !file.IsFill(n); ++n) {
        const char* c = file.record(n);
        if (Classify(run, c) != Disposition::kDetail) continue;
        const long amount = Amount(c);
        PmtDetail d;
        d.charge = c;
        d.credit = amount < 0;
        // The sign moves into `credit`: -1250 becomes a credit of 1250 cents.
        d.amount_cents = d.credit ? -amount : amount;
        d.response = ResponseFor(run, file, n, d.credit);
        // Runs from 1 to 999 and then starts again at 1, so 0 is never written.
        run.detail_sequence = run.detail_sequence >= kLastSequence ? 1 : run.detail_sequence + 1;
        d.sequence = run.detail_sequence;
        d.card_type = CardTypeCode(c);

        std::string line;
        switch (c[charge::kCardKind]) {
            case 'd':
                line = DebitLine(d);
                break;
            case 'g':
                line = StoredValueLine(d);
                break;
            default:
                // Reached only for cards that are neither debit nor stored value, so a batch
                // without credit card lines passes under any industry code.
                if (!HasIndustryLayout(industry)) return false;
                line = CreditCardLine(d, industry, batch_number);
                break;
        }
        WriteDetailLine(out, run.framing, line);
    }
    return true;
}

}  // namespace

int CreatePaymentechBatch(BatchRun& run, const WriterEnv& env) {
    // Set before anything can fail, so that the early return leaves the failure value in the run
    // as well.
    run.transaction_count = -1;
    ChargeFile file;
    if (!file.Load(env.fs, run.input_name)) return -1;
    ResetCounters(run);
    FirstPass(run, file);

    const cr::CPaymentechSettings& settings = run.config.paymentech;
    PmtHeader header;
    header.client_nbr = settings.client_nbr;
    header.merchant_nbr = settings.merchant_nbr;
    header.terminal_nbr = settings.terminal_nbr;
    header.batch_number = std::atoi(run.config.batch_number.c_str());
    header.transaction_count = run.transaction_count;
    header.net_cents = run.net_amount;

    DepositFile out;
    // Both header lines carry the same data and differ only in the record type.
    WriteOuterLine(out, run.framing, HeaderLine(header, "51"));
    WriteOuterLine(out, run.framing, HeaderLine(header, "54"));
    if (!SecondPass(run, file, header.batch_number, out)) {
        DepositFile::Discard(env.fs, env.deposit_path);
        run.transaction_count = -1;
        return -1;
    }
    // The trailer takes the number after the last detail line: 12 transactions give 13, and 999
    // give 1.
    const int sequence = run.transaction_count + 1 > kLastSequence ? 1 : run.transaction_count + 1;
    WriteOuterLine(out, run.framing, TrailerLine(sequence));
    if (!out.Commit(env.fs, env.deposit_path)) {
        run.transaction_count = -1;
        return -1;
    }
    // Up to here this field held the number of detail lines; from now on it holds the trailer's
    // sequence, the same value that is returned.
    run.transaction_count = sequence;
    return sequence;
}

}  // namespace pos::batch
