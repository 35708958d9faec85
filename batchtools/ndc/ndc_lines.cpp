/*
 * Builds the lines of the deposit file from settings, totals and finished transaction texts.
 * BatchHeaderLine is a single join of fields; NdcBlockPacker keeps one open line and moves it to
 * its list when the next transaction doesn't fit. Finish has to come after the last Add, because
 * the waiting transaction and the open line reach the list only there.
 */
#include "batchtools/ndc/ndc_lines.h"

#include <cstdio>

#include "batchtools/ndc/ndc_layout.h"
#include "common/cardsettings/credit_auth_config.h"

namespace pos::batch::ndc {

namespace {

const std::string kFs(1, line::kFs);

// The last n characters of a longer value, `pad` in front of a shorter one.
std::string LastChars(const std::string& held, std::size_t n, char pad) {
    // For six places filled with '0', 1234567 becomes 234567 and 42 becomes 000042.
    if (held.size() >= n) return held.substr(held.size() - n);
    return std::string(n - held.size(), pad) + held;
}

// A count or total the host takes as absent when there is none.
std::string UnlessNone(long value) {
    return value > 0 ? std::to_string(value) : std::string();
}

std::string BatchNumber(int number) {
    char out[16];
    std::snprintf(out, sizeof out, "%.4d", number);
    return out;
}

}  // namespace

std::string BatchHeaderLine(const cr::CNdcSettings& ndc, const NdcBatchTotals& t) {
    std::string h = line::kTag + kFs;
    h += LastChars(ndc.bank_id, line::kBankIdWidth, '0') + ndc.merchant_nbr + kFs;
    h += LastChars(ndc.terminal_type, line::kTerminalTypeWidth, ' ') + line::kBatchHeader + kFs + kFs + kFs;
    h += line::kIndustryPrefix + ndc.industry_code.substr(0, 1) + line::kIndustrySuffix + kFs;
    h += line::kSender + kFs;
    // An absent figure leaves its separator standing, so the fields after it keep their places.
    h += UnlessNone(t.sales_count) + kFs + UnlessNone(t.sales_total) + kFs;
    h += UnlessNone(t.credit_count) + kFs + UnlessNone(t.credit_total) + kFs;
    h += kFs + kFs + kFs + kFs;
    h += std::to_string(t.transaction_count) + kFs + BatchNumber(t.batch_number);
    return h;
}

NdcBlockPacker::NdcBlockPacker(const cr::CNdcSettings& ndc)
    : prefix_(line::kTag + kFs + ndc.bank_id + ndc.merchant_nbr + kFs + ndc.terminal_type) {}

// A transaction waits for the next one, so that the last of the batch is known when it is placed.
void NdcBlockPacker::Add(std::string transaction) {
    if (pending_) Place(waiting_);
    waiting_ = std::move(transaction);
    pending_ = true;
}

void NdcBlockPacker::Finish() {
    if (pending_) Place(waiting_);
    pending_ = false;
    // Only a batch without transactions has no open line here; it gets an empty one to close.
    if (!open_) Start();
    Close(true);
}

void NdcBlockPacker::Place(const std::string& transaction) {
    if (!open_) Start();
    // The 1 is the separator before the slot. With a header of 40 characters and texts of 230, the
    // second gives 40 + 231 + 1 + 230 = 502 and joins; a third would give 733 and starts a new
    // line.
    const std::size_t joined = HeaderLength() + slots_length_ + 1 + transaction.size();
    if (slots_.size() >= line::kSlots || joined >= line::kLineLimit) {
        Close(false);
        Start();
    }
    slots_.push_back(transaction);
    slots_length_ += 1 + transaction.size();
}

void NdcBlockPacker::Start() {
    // Numbers run from 1 to 3333 and then begin at 1 again.
    sequence_ = sequence_ >= line::kLastBlockSequence ? 1 : sequence_ + 1;
    slots_.clear();
    slots_length_ = 0;
    open_ = true;
}

std::size_t NdcBlockPacker::HeaderLength() const {
    // Both block codes have six characters, so the length holds whichever one Close picks.
    return prefix_.size() + std::string(line::kBlockHeader).size() + 1 + std::to_string(sequence_).size();
}

void NdcBlockPacker::Close(bool final_block) {
    std::string l = prefix_ + (final_block ? line::kFinalBlockHeader : line::kBlockHeader) + kFs +
                    std::to_string(sequence_);
    for (const std::string& t : slots_) l += kFs + t;
    // Unused slots keep their separators: a line of two transactions ends with one more.
    for (std::size_t free = slots_.size(); free < line::kSlots; ++free) l += kFs;
    lines_.push_back(std::move(l));
    open_ = false;
}

}  // namespace pos::batch::ndc
