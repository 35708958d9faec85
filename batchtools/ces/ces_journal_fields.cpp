/*
 * Reads the journaled authorization messages back into fields by taking their pieces strictly in
 * order. A response has fixed positions, but in a request the bitmap decides which field each
 * piece belongs to, so type, bitmap and code must be taken first. Both parsers clear their object
 * before they start, so one object can be reused from message to message.
 */
#include "batchtools/ces/ces_journal_fields.h"

#include <algorithm>

#include "batchtools/ces/ces_layout.h"
#include "batchtools/ces/ces_message.h"

namespace pos::batch {

namespace {

namespace bm = ces::bitmap;
namespace rq = ces::request;
namespace rs = ces::response;

// Hands out the text's pieces one by one; past the end every piece is empty.
class Pieces {
  public:
    explicit Pieces(std::string_view text) : rest_(text), done_(text.empty()) {}

    std::string_view Next() {
        if (done_) return {};
        const std::size_t end = rest_.find(ces::kJournalFs);
        std::string_view piece = rest_.substr(0, end);
        // The last piece has no separator after it, so it takes the whole rest and ends the
        // sequence.
        if (end == std::string_view::npos) {
            done_ = true;
            rest_ = {};
        } else {
            rest_.remove_prefix(end + 1);
        }
        return piece;
    }

  private:
    std::string_view rest_;
    bool done_;
};

bool TakesText(int field) {
    return std::any_of(std::begin(rq::kFieldsWithText), std::end(rq::kFieldsWithText),
                       [field](const rq::FieldRange& r) { return field >= r.first && field <= r.last; });
}

std::string Cut(std::string_view piece, int width) {
    return std::string(piece.substr(0, static_cast<std::size_t>(width)));
}

}  // namespace

void CCesRequestFields::Parse(std::string_view text) {
    Clear();
    Pieces pieces(text);
    type = pieces.Next();
    bitmap = pieces.Next();
    code = pieces.Next();
    // Fields above 32 are read only when the flag is set and the bitmap really has the eight
    // characters that name them; otherwise the loop stops at 32.
    const bool extended = IsCesFieldSet(bm::kExtensionFlag, bitmap) &&
                          bitmap.size() >= static_cast<std::size_t>(bm::kExtendedChars);
    const int last = extended ? bm::kLastField : bm::kExtensionFlag;
    struct Kept {
        rq::KeptField field;
        std::string* into;
    };
    const Kept kept[] = {{rq::kAmount, &field3}, {rq::kTrack, &field4},       {rq::kAccount, &field5},
                         {rq::kExpiry, &field6}, {rq::kDescription, &field8}, {rq::kCardBlock, &field21}};
    // Each marked field that carries text must use up a piece, even when it is not kept, or all
    // later pieces would shift to the wrong field. With "r" as the first bitmap character, fields
    // 3, 4 and 7 are marked: the first two pieces are stored, the third is taken and dropped.
    for (int n = rq::kFirstField; n <= last; ++n) {
        if (!IsCesFieldSet(n, bitmap) || !TakesText(n)) continue;
        const std::string_view piece = pieces.Next();
        for (const Kept& k : kept)
            if (k.field.number == n) *k.into = Cut(piece, k.field.width);
    }
}

void CCesResponseFields::Parse(std::string_view text) {
    Clear();
    Pieces pieces(text);
    status = Cut(pieces.Next(), rs::kStatusWidth);
    std::string_view code = pieces.Next();
    while (!code.empty() && code.back() == ' ') code.remove_suffix(1);
    // Blanks go first so that they do not count among the six: "00123456  " becomes "00123456" and
    // then "123456". A shorter code is kept whole.
    approval = code.substr(code.size() > rs::kApprovalWidth ? code.size() - rs::kApprovalWidth : 0);
    date = Cut(pieces.Next(), rs::kDateWidth);
    piece3 = Cut(pieces.Next(), rs::kPiece3Width);
    auth_data = Cut(pieces.Next(), rs::kAuthDataWidth);
}

}  // namespace pos::batch
