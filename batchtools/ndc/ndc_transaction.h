// One NDC deposit transaction: the 24 values a detail line's slot carries, from the charge alone
// or with what the credit program journaled of the charge's authorization.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace pos::batch::ndc {

// A journaled message cut at its backslashes (the host's FS), numbered from 0; an empty piece
// counts. A piece beyond the end reads as empty.
class JournalPieces {
  public:
    JournalPieces() = default;
    explicit JournalPieces(std::vector<std::string> pieces) : pieces_(std::move(pieces)) {}
    static JournalPieces Split(std::string_view text);

    const std::string& operator[](std::size_t n) const;
    std::size_t size() const { return pieces_.size(); }

  private:
    std::vector<std::string> pieces_;
};

// The request's pieces as the transaction numbers them: from the piece with the processing code
// on, a keyed card's expiry left out.
JournalPieces NumberedRequestPieces(std::string_view request_text);

// An amount text of the charge as the host takes it: the digits of the units without leading
// zeros, then two of cents ("12.34" "1234", "0.05" "05"); the sign dropped.
std::string AmountDigits(std::string_view text);

class CNdcTransaction {
  public:
    static constexpr int kValues = 24;

    // V1 to V24 from the charge record alone.
    explicit CNdcTransaction(const char* charge);

    // The values the journaled exchange gives: `request` numbered as NumberedRequestPieces does,
    // `response` as the host's answer was cut.
    void FillFromExchange(const JournalPieces& request, const JournalPieces& response);

    // The slot's text: the values in their order with their separators (V24 is not listed).
    std::string Text() const;

    // Value n, 1 to 24.
    const std::string& V(int n) const { return values_[n - 1]; }

  private:
    std::string& Set(int n) { return values_[n - 1]; }
    std::array<std::string, kValues> values_;
};

}  // namespace pos::batch::ndc
