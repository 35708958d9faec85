/*
 * Reads the bytes of a receipt printer, whose commands depend on its type, by first rewriting them
 * as a small ESC/POS stream. receipt_command finds the length and effect of the command at an
 * index, and as_escpos puts out only text, line feeds, cuts and drawer kicks. The kitchen decoder
 * then turns that stream into text or a cut count, so line and blank handling lives in one place.
 * The type must be the one the bytes were made for, since the same letter can feed on one type and
 * cut on another.
 */
#include "tools/printersim/receipt_decoder.h"

#include <algorithm>
#include <cstdint>

#include "tools/printersim/printer_decoder.h"

namespace pos::tools {
namespace receipt_bytes {

constexpr std::uint8_t kBel = 0x07;
constexpr std::uint8_t kLf = 0x0A;
constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kSi = 0x0F;
constexpr std::uint8_t kDle = 0x10;
constexpr std::uint8_t kEot = 0x04;
constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kFs = 0x1C;
constexpr std::uint8_t kGs = 0x1D;
// Type 6 feeds its paper out with carriage returns: 4 (16 without vouchers) in a row.
constexpr int kType6CutReturns = 4;

enum class Does { kNothing, kCut, kFeed, kDrawer };

struct Command {
    std::size_t length = 1;
    Does does = Does::kNothing;
};

bool escpos_type(int type) {
    // Not the range of command_set_for_type: that one also takes 12 and 22 and leaves out 16.
    return type >= 13 && type <= 16;
}

// ESC and the bytes after it on a printer of `type`.
Command receipt_escape(int type, std::string_view b, std::size_t i) {
    if (i + 1 >= b.size()) return {b.size() - i};
    const auto x = static_cast<std::uint8_t>(b[i + 1]);
    const std::uint8_t arg = i + 2 < b.size() ? static_cast<std::uint8_t>(b[i + 2]) : 0;
    // These commands are settled for every type first, so the type tables below never see them.
    switch (x) {
        case kSi:  // the amount in words' small print
        case '@':
        case 'M':
            return {2};
        case '!':
            return {3};
        // On type 12, ESC p 8 is a print mode of three bytes, while ESC p 0 is a drawer kick of
        // five.
        case 'p':
            // Type 12's header sets a print mode with ESC p n; a drawer kick names drawer 0 or 1.
            if (type == 12 && arg > 1 && arg != '0' && arg != '1') return {3};
            return {5, Does::kDrawer};
        default:
            break;
    }
    if (escpos_type(type)) {
        switch (x) {
            case 'd':
                // Only the length and the effect are given here; as_escpos reads the count from
                // the third byte itself.
                return {3, Does::kFeed};
            case 'm':
            case 'i':
                return {2, Does::kCut};
            case 'R':
            case 't':
            case 'a':
            case 'E':
            case '-':
            case 'G':
            case 'r':
                return {3};
            case '8':  // type 16's *CUT is the older printers' cut
                return {2, type == 16 ? Does::kCut : Does::kNothing};
            default:
                return {2};
        }
    }
    // The same letter differs by type: ESC d cuts on type 10, is skipped as two bytes on type 5,
    // and has already been taken as a feed for types 13 to 16.
    switch (type) {
        case 4:
        case 9:
            if (x == 'F' || x == 'h') return {3};
            if (x == 'q') return {2, Does::kCut};
            return {2};
        case 5:
        case 7:
            return x == 'a' ? Command{3, Does::kCut} : Command{2};
        case 10:
        case 11:
            return x == 'd' ? Command{3, Does::kCut} : Command{2};
        case 12:
            if (x == 'u' || x == 'I') return {3};
            return x == 'z' ? Command{2, Does::kCut} : Command{2};
        case 2:
        case 3:
        case 6:
            // No ESC sequence cuts here. Type 6 cuts by its carriage returns; types 2 and 3 never
            // report a cut.
            return {2};
        default:  // 0, 1, 8 and types outside the table
            return x == '8' ? Command{2, Does::kCut} : Command{2};
    }
}

Command receipt_group(std::string_view b, std::size_t i) {
    if (i + 1 >= b.size()) return {b.size() - i};
    const auto x = static_cast<std::uint8_t>(b[i + 1]);
    if (x == 'V') {
        const std::uint8_t m = i + 2 < b.size() ? static_cast<std::uint8_t>(b[i + 2]) : 0;
        return {std::min<std::size_t>(m == 'A' || m == 'B' || m == 65 || m == 66 ? 4 : 3, b.size() - i),
                Does::kCut};
    }
    if (x == '/' || x == '!' || x == 'B' || x == 'h' || x == 'w')
        return {std::min<std::size_t>(3, b.size() - i)};
    return {2};
}

Command receipt_command(int type, std::string_view b, std::size_t i) {
    const auto c = static_cast<std::uint8_t>(b[i]);
    if (c == kEsc) return receipt_escape(type, b, i);
    if (c == kFs) return {std::min<std::size_t>(3, b.size() - i)};
    if (c == kGs && escpos_type(type)) return receipt_group(b, i);
    if (c == kDle && i + 1 < b.size() && static_cast<std::uint8_t>(b[i + 1]) == kEot)
        return {std::min<std::size_t>(3, b.size() - i)};
    // On the other types BEL falls through to the last line and is dropped as a control byte.
    if (c == kBel && type == 7) return {std::min<std::size_t>(2, b.size() - i), Does::kDrawer};
    if (c == kCr && type == 6) {
        std::size_t n = 1;
        while (i + n < b.size() && static_cast<std::uint8_t>(b[i + n]) == kCr) ++n;
        // The whole run is one command, so 16 returns make one cut, not four, and 3 make none.
        return {n, n >= kType6CutReturns ? Does::kCut : Does::kNothing};
    }
    return {1};
}

// The receipt bytes as the kitchen decoder's ESC/POS: text and line feeds as they came, each
// cut as ESC m, each drawer kick as ESC p, every other command gone.
std::string as_escpos(std::string_view b, int type) {
    std::string out;
    for (std::size_t i = 0; i < b.size();) {
        const Command cmd = receipt_command(type, b, i);
        const auto c = static_cast<std::uint8_t>(b[i]);
        switch (cmd.does) {
            case Does::kCut:
                // The line feed ends a line still open; when none is, Page::cut removes the blank
                // line it causes. The escape \x1b ends at the "m" only because that is no hex
                // digit.
                out += "\n\x1bm";
                break;
            case Does::kDrawer:
                // The length is needed because the literal holds zero bytes. Without it the string
                // would end after ESC p, and the kitchen decoder, which takes five bytes, would
                // swallow the next three of the receipt.
                out += std::string("\x1bp\0\0\0", 5);
                break;
            case Does::kFeed:
                // ESC d 3 becomes three line feeds; a count that has not arrived gives none.
                out.append(i + 2 < b.size() ? static_cast<std::uint8_t>(b[i + 2]) : 0, '\n');
                break;
            case Does::kNothing:
                // What is neither a line feed nor a printing byte is dropped here, including a
                // lone ESC at the end, which also has length 1.
                if (c == kLf)
                    out += '\n';
                else if (cmd.length == 1 && c >= 0x20 && c != 0x7F)
                    out += static_cast<char>(c);
                break;
        }
        i += std::max<std::size_t>(cmd.length, 1);
    }
    return out;
}

}  // namespace receipt_bytes

std::string decode_receipt_bytes(std::string_view bytes, int receipt_type) {
    // For type 10, "Sum" and ESC d 0 become "Sum", LF, ESC m, which decode to the line "Sum" and
    // the cut line.
    return decode_printer_bytes(receipt_bytes::as_escpos(bytes, receipt_type), CommandSet::kEscPos);
}

int count_receipt_cuts(std::string_view bytes, int receipt_type) {
    // Counts in the rewritten stream, so a cut made of carriage returns counts like any other.
    return count_cuts(receipt_bytes::as_escpos(bytes, receipt_type), CommandSet::kEscPos);
}

}  // namespace pos::tools
