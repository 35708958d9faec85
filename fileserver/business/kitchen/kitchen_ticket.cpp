/*
 * Turns the routed lines of one order into one in-memory ticket for each printer that gets a line,
 * and hands the tickets to the spool when the end mark arrives. format_kitchen_ticket matches the
 * item to categories, and those to the terminal's and the extra groups; each hit goes through
 * print_line, which writes prefix, header and text. A line_count_ of 0 marks a new order, so lines
 * of two orders must not be mixed and each order must close with its end mark. Lines that a bad or
 * absent route keeps off paper collect in dropped_ until that same end.
 */
#include "fileserver/business/kitchen/kitchen_ticket.h"

#include <cstdio>
#include <cstring>

#include "fileserver/business/kitchen/printer_commands.h"

namespace pos::biz {
namespace {

// Positions of the routed line image (order line bytes with the order header's over 94-120).
namespace at {
inline constexpr std::size_t kKind = 8;
inline constexpr std::size_t kTime = 4;  // HH 4-5, MM 6-7
inline constexpr std::size_t kDate = 9;  // MM 9-10, DD 11-12
inline constexpr std::size_t kTerminal = 16;
inline constexpr std::size_t kServerDigits = 18;
inline constexpr std::size_t kOrderNumber = 20;
inline constexpr std::size_t kQuantityDigit = 28;
inline constexpr std::size_t kItem = 30;
inline constexpr std::size_t kShortText = 36;  // 8 characters
inline constexpr std::size_t kLongText = 45;   // 24 characters
// The long text fills 45 to 68, so the quantity, its point and the ".00" share its last six
// columns. The code looks for the point or the ".00" to tell which of them a line carries.
inline constexpr std::size_t kQuantity = 63;   // 63-64, point at 65
inline constexpr std::size_t kZeroCents = 65;  // ".00"
inline constexpr std::size_t kAmount = 69;
inline constexpr std::size_t kLineType = 79;
inline constexpr std::size_t kOwner = 90;
inline constexpr std::size_t kOrderKind = 95;
inline constexpr std::size_t kCustomer = 96;  // 8 characters
inline constexpr std::size_t kHold1 = 105;
inline constexpr std::size_t kHold2 = 106;
inline constexpr std::size_t kSaved = 109;  // 109-120 saved from the first line
inline constexpr std::size_t kRecharge = 121;
}  // namespace at

constexpr std::size_t kCustomerLine = 24;
// The title: order number 0-5, the saved header text 7-12, the server number 15-18.
constexpr std::size_t kTitleWidth = 19;
constexpr std::size_t kTitleServer = 15;

bool blank(const std::uint8_t* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] != ' ') return false;
    return true;
}

// Inner blanks count and only trailing ones are cut; an all-blank text gives 0.
std::size_t long_text_length(const std::uint8_t* m) {
    std::size_t n = 24;
    while (n > 0 && m[at::kLongText + n - 1] == ' ') --n;
    return n;
}

}  // namespace

// Each replaced byte becomes one blank, so the columns keep their places. Prefixes and printer
// commands have to go through spool_bytes, since this would blank the backslash that opens a
// prefix.
void KitchenTicket::spool_text(int p, const void* text, std::size_t n) {
    std::string& t = ticket_[static_cast<std::size_t>(p)];
    const auto* b = static_cast<const std::uint8_t*>(text);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t c = b[i];
        t += (c == 0 || c == '\\' || c == 0xFF) ? ' ' : static_cast<char>(c);
    }
}

void KitchenTicket::format_kitchen_ticket(const std::uint8_t* m) {
    // The count stays 0 until a line prints, so this reset runs again for each line before that,
    // and saved_ ends up with the bytes of the first line that prints. dropped_ is left alone
    // here: it may already hold notes from earlier lines of the same order.
    if (line_count_ == 0) {
        pending_.fill(0);
        for (auto& t : ticket_) t.clear();
        std::memcpy(saved_, m + at::kSaved, sizeof saved_);
        phone_line_.assign(kTicketWidth, ' ');
        phone_line_.replace(2, 7, "Phone #");
        for (auto& r : remembered_) r.clear();
    }
    if (m[0] == kEndOfOrder) {
        end_of_order();
        return;
    }
    if (m[at::kKind] != '1' || m[at::kHold1] == 'R' || m[at::kHold2] == 'R' || m[at::kRecharge] == 'r')
        return;
    // "07" gives 7. A blank tens digit, as in " 7", gives -160 + 7 = -153, which terminal_routed
    // refuses before anything is indexed with it.
    const int terminal = (m[at::kTerminal] - '0') * 10 + (m[at::kTerminal + 1] - '0');
    if (!t_.terminal_routed(terminal) || blank(m + at::kItem, 4)) return;
    // Cleared for each line, not each order: an item may be in several categories and a category
    // in several groups, yet one printer prints the line once.
    printed_.fill(false);
    bool any_group = false;
    int ungrouped_code = 0;
    for (int k = 1; k <= kCategories; ++k) {
        const KitchenCategory& c = t_.categories[static_cast<std::size_t>(k)];
        if (c.code <= 0) continue;
        bool in_category = false;
        for (const auto& code : c.items) {
            std::size_t len = kItemCodeChars;
            while (len > 0 && code[len - 1] == ' ') --len;
            // A stored code matches as a prefix: "12" with two trailing blanks takes items "1234"
            // and "1299". A code of blanks only has length 0 and is passed over, or it would match
            // every item.
            if (len > 0 && std::memcmp(m + at::kItem, code.data(), len) == 0) in_category = true;
        }
        if (!in_category) continue;
        bool grouped = false;
        for (int g = 1; g <= kAllGroups; ++g) {
            // The terminal's own groups come before the extra ones, so when both name the same
            // printer, the terminal's group prints the line and its backup printers form the
            // prefix.
            Group words = t_.group(terminal, g);
            const int p = words[1];
            if (words[0] == c.code) grouped = true;
            // A group of the category that names no printer prints the line nowhere, as set up.
            if (words[0] != c.code || p == 0) continue;
            char why[96];
            // This must come before printers is indexed and before the shift by p - 1 below.
            // Routing errors are noted before the filter is looked at, so they are told even for a
            // printer that the filter leaves out.
            if (p < 0 || p > kKitchenPrinters) {
                std::snprintf(why, sizeof why, "printer %d is none of 1 to 20", p);
                drop(m, why);
                continue;
            }
            const int location = t_.printers[static_cast<std::size_t>(p)].location;
            if (location < 1 || location > 5) {
                std::snprintf(why, sizeof why, "printer %d has location %d, none of 1 to 5", p, location);
                drop(m, why);
                continue;
            }
            if ((filter_ & (1u << (p - 1))) == 0 || printed_[static_cast<std::size_t>(p)]) continue;
            print_line(m, p, words);
        }
        // One category with a group, even a group that names printer 0, is enough to count the
        // line as routed. The note names the first category in table order that has no group.
        if (grouped) any_group = true;
        if (!grouped && ungrouped_code == 0) ungrouped_code = c.code;
    }
    // A kitchen dish that the terminal's routing never mentions would be lost without a word (a
    // terminal whose routing was never set up).
    if (!any_group && ungrouped_code != 0) {
        char why[96];
        std::snprintf(why, sizeof why, "terminal %02d has no routing for category %d", terminal, ungrouped_code);
        drop(m, why);
        unrouted_ = true;
    }
}

void KitchenTicket::drop(const std::uint8_t* m, const std::string& why) {
    // The fixed layout matters: six characters of order number, a blank, then the reason.
    // end_of_order cuts the note at 6 and 7. Equal notes are kept once, so five lines lost to the
    // same printer fault give one alert.
    const std::string note = std::string(reinterpret_cast<const char*>(m + at::kOrderNumber), 6) + " " + why;
    for (const std::string& d : dropped_)
        if (d == note) return;
    dropped_.push_back(note);
}

void KitchenTicket::print_line(const std::uint8_t* m, int p, Group g) {
    // The prefix: the locations of the group's three printers.
    std::string address = "\\";
    // Holds the last good location byte. With the first printer at location 2, channel 3, the byte
    // is 2 x 16 + 3 = 35; if the second word names no usable printer, 35 is written again in its
    // place.
    std::uint8_t previous = 0;
    for (int w = 1; w <= 3; ++w) {
        std::uint8_t b = 0;
        if (!t_.location_byte(g[w], &b)) {
            // The range test guards the index, as words 3 and 4 of a group have not been checked
            // before this point.
            if (g[w] >= 1 && g[w] <= kKitchenPrinters) {
                const int channel = t_.printers[static_cast<std::size_t>(g[w])].channel;
                char text[48];
                std::snprintf(text, sizeof text, "Bad Remote Printer Location %d", channel);
                s_.ctx.show(queues::kStatusText, text);
                s_.ctx.log(std::string("[format_kitchen_ticket] ") + text);
            }
            // A channel that does not fit the location byte would name another location.
            if (w == 1) {
                char why[96];
                std::snprintf(why, sizeof why, "printer %d has channel %d, none of 0 to 15", p,
                              t_.printers[static_cast<std::size_t>(p)].channel);
                drop(m, why);
                return;
            }
            // A backup that is no printer is none: the location before it stands (its byte 0
            // would throw the ticket away while the printer is off).
            b = previous;
        }
        previous = b;
        address += static_cast<char>(b);
    }
    const auto pi = static_cast<std::size_t>(p);
    // Set only once the first location is known to be good, so a group refused above leaves the
    // printer open to a later group of the same line.
    printed_[pi] = true;
    ++pending_[pi];
    ++line_count_;
    // The prefix is written again only when it differs from the last one in this ticket.
    // remembered_ is empty at the start of an order, so a ticket always opens with its prefix,
    // ahead of the header.
    if (address != remembered_[pi]) {
        spool_bytes(p, address);
        remembered_[pi] = address;
    }
    const int type = type_of(p);
    if (pending_[pi] == 1) header(m, p, type);
    line_text(m, p, type);
}

void KitchenTicket::header(const std::uint8_t* m, int p, int type) {
    const PrinterCommands cmd = printer_commands(type, feed_count_);
    // The number moves on only when the order number changes, so the tickets of one order on
    // several printers share it, and so does an order formatted twice in a row. It runs from 1 to
    // 99 and then starts at 1 again.
    if (std::memcmp(m + at::kOrderNumber, last_order_, sizeof last_order_) != 0) {
        sequence_ = sequence_ >= 99 ? 1 : sequence_ + 1;
        std::memcpy(last_order_, m + at::kOrderNumber, sizeof last_order_);
    }
    spool_bytes(p, wide_command(type));
    spool_bytes(p, "\r");
    spool_text(p, std::string(kTicketWidth, ' '));
    spool_bytes(p, "\r\n");

    std::string title(kTitleWidth, ' ');
    title.replace(0, 6, reinterpret_cast<const char*>(m + at::kOrderNumber), 6);
    title.replace(7, 6, reinterpret_cast<const char*>(saved_ + 2), 6);  // bytes 111-116
    title.replace(kTitleServer, 4, reinterpret_cast<const char*>(m + at::kOwner), 4);
    spool_bytes(p, cmd.size_on);
    spool_bytes(p, height_command(type, true));
    spool_text(p, title);
    spool_bytes(p, height_command(type, false));
    spool_bytes(p, cmd.size_off);
    spool_bytes(p, "\r\n");

    // Fixed columns: each put replaces as many characters as it writes, so the later positions
    // hold. Printer 7 shows as "07" at 20 and sequence 42 as "042" at 30.
    std::string info(33, ' ');
    auto put = [&](std::size_t pos, const void* src, std::size_t n) {
        info.replace(pos, n, static_cast<const char*>(src), n);
    };
    put(0, m + at::kServerDigits, 2);
    info[2] = 's';
    put(4, saved_, 2);  // bytes 109-110
    info[6] = 'g';
    put(8, m + at::kTime, 2);
    info[10] = ':';
    put(11, m + at::kTime + 2, 2);
    put(14, m + at::kDate, 2);
    info[16] = '-';
    put(17, m + at::kDate + 2, 2);
    char digits[8];
    std::snprintf(digits, sizeof digits, "%02d", p);
    put(20, digits, 2);
    put(25, m + at::kTerminal, 2);
    info[28] = 't';
    std::snprintf(digits, sizeof digits, "%03d", sequence_);
    put(30, digits, 3);
    spool_text(p, info);
    if (type != 23) spool_bytes(p, cmd.size_off);

    const std::uint8_t kind = m[at::kOrderKind];
    if (kind == '4' || kind == '5' || kind == '6') phone_block(m, p, type);
}

void KitchenTicket::phone_block(const std::uint8_t* m, int p, int type) {
    const PrinterCommands cmd = printer_commands(type, feed_count_);
    // The customer record: "16" and the customer number, left-justified.
    std::string number(reinterpret_cast<const char*>(m + at::kCustomer), 8);
    // Leading blanks are cut for the key only: "    1234" gives "161234", padded with blanks to
    // the key length. The phone line keeps the eight characters as they came.
    number.erase(0, number.find_first_not_of(' ') == std::string::npos ? number.size()
                                                                       : number.find_first_not_of(' '));
    std::string key = "16" + number;
    key.resize(kKeyBytes, ' ');
    const bool found = read_record_by_key(s_, key.c_str(), 1) == 0;
    phone_line_.replace(10, 8, reinterpret_cast<const char*>(m + at::kCustomer), 8);
    const std::uint8_t kind = m[at::kOrderKind];
    // The three texts are seven characters each, which keeps the line at its 38 columns.
    phone_line_.replace(23, 7, kind == '4' ? "EAT  In" : kind == '5' ? "PICK Up" : "DELIVER");
    spool_bytes(p, "\r\n");
    spool_bytes(p, cmd.size_on);
    spool_text(p, phone_line_);
    spool_bytes(p, cmd.size_off);
    spool_bytes(p, "\r\n");
    if (!found) return;
    spool_bytes(p, "\r\n");
    // Four adjoining fields of 24 characters, bytes 22 to 117, read from the shared record buffer,
    // so no other read may come between the lookup and this loop. Without a record the ticket
    // still carries the phone line.
    for (std::size_t from : {22, 46, 70, 94}) {
        spool_bytes(p, cmd.size_on);
        spool_text(p, s_.record + from, kCustomerLine);
        spool_bytes(p, cmd.size_off);
        spool_bytes(p, "\r\n");
    }
}

void KitchenTicket::message_text(const std::uint8_t* m, int p, int type) {
    const PrinterCommands cmd = printer_commands(type, feed_count_);
    // These two types print messages without the size commands, though line_text sends them for
    // items.
    const bool sized = type != 5 && type != 23;
    spool_bytes(p, "\r");
    // A ".00" here means that the columns hold figures rather than message text. The carriage
    // return above has gone out by then, even when no message follows.
    if (std::memcmp(m + at::kZeroCents, ".00", 3) == 0 || blank(m + at::kLongText, 24)) return;
    spool_bytes(p, "\n");
    if (sized) spool_bytes(p, cmd.size_on);
    spool_bytes(p, cmd.red);
    spool_text(p, std::string(7, ' '));
    spool_text(p, m + at::kLongText, long_text_length(m));
    if (sized) spool_bytes(p, cmd.size_off);
    spool_bytes(p, "\r");
    spool_bytes(p, cmd.black);
}

void KitchenTicket::line_text(const std::uint8_t* m, int p, int type) {
    // Only the first eight columns of the long text decide. If they are blank, the short text is
    // the item's name and the rest of the long text may still hold a message, printed below the
    // item by the call at the end.
    const bool short_only = blank(m + at::kLongText, 8);
    if (m[at::kLineType] == 'm' || (short_only && blank(m + at::kShortText, 8))) {
        message_text(m, p, type);
        return;
    }
    const PrinterCommands cmd = printer_commands(type, feed_count_);
    spool_bytes(p, "\n\n");
    spool_bytes(p, cmd.size_on);
    spool_bytes(p, height_command(type, true));
    char quantity[2];
    // A quantity of one is left blank: " 1." prints two blanks, " 3." prints "3 " and "12." prints
    // "12". Without a point the single digit at 28 is used, and anything below '2' prints as
    // blank.
    if (m[at::kQuantity + 2] == '.') {
        if (m[at::kQuantity] == ' ') {
            quantity[0] = m[at::kQuantity + 1] == '1' ? ' ' : static_cast<char>(m[at::kQuantity + 1]);
            quantity[1] = ' ';
        } else {
            quantity[0] = static_cast<char>(m[at::kQuantity]);
            quantity[1] = static_cast<char>(m[at::kQuantity + 1]);
        }
    } else {
        quantity[0] = m[at::kQuantityDigit] < '2' ? ' ' : static_cast<char>(m[at::kQuantityDigit]);
        quantity[1] = ' ';
    }
    spool_text(p, quantity, 2);
    if (short_only)
        spool_text(p, m + at::kShortText, 8);
    else
        spool_text(p, m + at::kLongText, long_text_length(m));
    if (m[at::kLineType] == 'U') {
        spool_text(p, " ");
        spool_text(p, m + at::kAmount, 8);
    }
    spool_bytes(p, height_command(type, false));
    spool_bytes(p, cmd.size_off);
    if (short_only) message_text(m, p, type);
}

void KitchenTicket::end_of_order() {
    last_printers_ = 0;
    // Copied before the flag is cleared, so the caller can ask about the order just ended while
    // the next one starts afresh.
    last_unrouted_ = unrouted_;
    unrouted_ = false;
    if (line_count_ > 0) {
        for (int p = 1; p <= kKitchenPrinters; ++p) {
            const auto pi = static_cast<std::size_t>(p);
            // Printers without a line in this order get neither feed nor end command.
            if (pending_[pi] <= 0) continue;
            spool_bytes(p, "\r" + std::string(static_cast<std::size_t>(feed_count_), '\n'));
            spool_bytes(p, printer_commands(type_of(p), feed_count_).end);
            last_printers_ |= 1u << (p - 1);
            // The bit above is set before the spool is asked, so it stands for a refused ticket
            // too. last_prefix moves only when the ticket was taken, because a refused one put no
            // prefix into the spool.
            if (spool_.put_ticket(p, ticket_[pi], "Ticket")) spool_.last_prefix[pi] = remembered_[pi];
        }
    }
    // Outside the test on line_count_, so an order whose lines were all dropped is still alerted.
    for (const std::string& d : dropped_) spool_.ticket_dropped(d.substr(0, 6).c_str(), d.substr(7));
    dropped_.clear();
    line_count_ = 0;
    pending_.fill(0);
    for (auto& t : ticket_) t.clear();
}

}  // namespace pos::biz
