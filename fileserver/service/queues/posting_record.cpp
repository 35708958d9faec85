#include "fileserver/service/queues/posting_record.h"

#include <cstring>

#include "fileserver/service/queues/order_queue_fields.h"
#include "fileserver/service/queues/plu_file.h"
#include "fileserver/service/queues/table_status.h"

namespace pos::queues {
namespace {

constexpr char kTax[] = "TAX   ";
constexpr char kXSale[] = "XSALE ";
constexpr char kExtra[] = "911   ";
constexpr char kTips[] = "TIPS  ";
constexpr char kXTran[] = "XTRAN ";
constexpr char kGratuityItem[] = "99998";

struct Values {
    std::int32_t units, amount1, amount2;
};

// Where one posting's values go: the facility and the record's location (left out for an order
// of state 'A'), and the servers.
class Poster {
  public:
    Poster(ServerContext& ctx, const std::uint8_t* record, const std::uint8_t* header)
        : totals_(ctx.totals),
          location_(record[oq::kLnLocation] - '0'),
          house_(header[oq::kHdrState] != 'A') {}

    void house(const char* category, Values v) const {
        if (!totals_ || !house_) return;
        totals_->up_facil(1, category, v.units, v.amount1, v.amount2);
        totals_->up_loc(location_, category, v.units, v.amount1, v.amount2);
    }
    void server(int number, const char* category, Values v) const {
        if (totals_) totals_->up_serv(number, category, v.units, v.amount1, v.amount2);
    }

  private:
    TotalsHooks* totals_;
    int location_;
    bool house_;
};

std::int32_t amount(const std::uint8_t* record, QueueField f) {
    return field_to_amount(reinterpret_cast<const char*>(record + f.at), f.len);
}

int number(const std::uint8_t* record, QueueField f) {
    return static_cast<int>(field_number(record, f));
}

void post_header(ServerContext& ctx, const std::uint8_t* r, const std::uint8_t* header) {
    if (r[oq::kHdrClosed] != '1' || r[oq::kHdrState] == 'A') return;
    const Poster post(ctx, r, header);
    int a = number(r, oq::kHdrSecondOperator), b = number(r, oq::kHdrOwner);
    // No second operator: the owner took the order alone, and its tax and change are the owner's.
    if (field_is_blank(r, oq::kHdrSecondOperator)) a = b;
    std::int32_t t = amount(r, oq::kHdrSales), m = amount(r, oq::kHdrTax), e = amount(r, oq::kHdrExtra);
    std::int32_t units = t != 0 ? number(r, oq::kHdrGuestCount) : 0;

    post.house(kTax, {units, m, 0});
    if (a == b) {
        post.server(b, kTax, {units, m, 0});
        post.server(b, kXSale, {units, 0, 0});
    } else {
        post.server(b, kTax, {units, 0, m});
        post.server(a, kTax, {units, m, 0});
        post.server(b, kXSale, {units, m, 0});
        post.server(a, kXSale, {units, -m, 0});
    }
    if (ctx.totals) ctx.totals->update_nonset_totals(1, r);
    if (ctx.business) ctx.business->update_dept_que(2, r);
    // The header's third amount is the change handed back out of the tenders: the tender lines
    // posted what was tendered, so the change comes off the receipts and they show the money kept.
    if (e == 0) return;
    post.house(kExtra, {0, -e, 0});
    if (a == b) {
        post.server(b, kExtra, {0, -e, 0});
    } else {
        post.server(b, kExtra, {0, 0, -e});
        post.server(a, kExtra, {0, -e, 0});
    }
}

// The item code and units of an ordinary line by its type. The code is empty for types that
// carry none.
std::string_view ordinary_item(const std::uint8_t* r, char type, std::int32_t* units) {
    bool point = r[oq::kLnQuantityPoint] == '.';
    switch (type) {
        case ' ':
        case 'S':
            if (point) *units = amount(r, oq::kLnQuantity) / 100;
            return field_text(r, oq::kLnItem);
        case 'F':
            *units = amount(r, oq::kLnFuelQuantity) / 1000;
            return field_text(r, oq::kLnItem);
        case 'G':
        case 'R': {
            std::string_view code = field_text(r, oq::kLnScanCode);
            std::int32_t q = point ? amount(r, oq::kLnQuantity) : number(r, oq::kLnWholeQuantity);
            *units = code.substr(0, 2) == "02" ? q : q / 100;
            return code;
        }
        case 'U':
            *units = point ? amount(r, oq::kLnQuantity) / 100 : number(r, oq::kLnWholeQuantity);
            return field_text(r, oq::kLnItem);
        default:
            return {};
    }
}

void post_line(ServerContext& ctx, const std::uint8_t* r, const std::uint8_t* header) {
    const bool live = ctx.posting_state == kPostingLive;
    const bool is_void = r[oq::kLnVoid] == 'V';
    const char type = static_cast<char>(r[oq::kLnType]);
    const bool special = r[oq::kLnItem.at] == '9';

    if (is_void && !(live && r[oq::kLnSent] == '1')) return;
    if (type == 'f') return;
    // Fuel lines count once their order is closed (in the replay too: a fuel line of an open
    // order is left out).
    if (type == 'F' && !(header[oq::kHdrClosed] == '1' && !is_void)) return;
    bool difference = false;
    if (live) {
        char state = static_cast<char>(header[oq::kHdrState]);
        if (state != ' ' && state != 'A' && r[oq::kLnStateMark] != ' ') return;
        if (!is_void && state != 'A' && r[oq::kLnSent] == '1' && r[oq::kLnToSend] == '1') {
            if (special && (type == '6' || type == '4')) {
                // a tender line sent again is posted again
            } else if (!special && r[oq::kLnRepost] == '9') {
                difference = true;
            } else {
                return;
            }
        }
    }

    char category[7];
    std::memcpy(category, r + oq::kLnItem.at, 5);
    category[5] = type;
    category[6] = '\0';
    // The priced gratuity is a charge the guest owes, as the service charge is, not a payment:
    // it counts with the charged service, so the receipts stay the money taken.
    if (std::memcmp(category, kGratuityItem, 5) == 0) std::memcpy(category, kTips, 7);
    char digit = static_cast<char>(r[oq::kLnQuantityDigit]);
    std::int32_t units = digit >= '0' && digit <= '9' ? digit - '0' : 0;
    std::int32_t amount1 = 0, amount2 = 0, tip = 0;
    std::string_view code;
    if (special) {
        if ((type == '6' || type == '4') && r[oq::kLnTipPoint] != '.' && r[oq::kLnRecharge] != 'r') return;
        amount1 = amount(r, oq::kLnAmount);
        if (r[oq::kLnTipPoint] == '.') tip = amount(r, oq::kLnTip);
        if (amount1 == 0 && tip == 0) return;
    } else {
        code = ordinary_item(r, type, &units);
        amount1 = amount(r, oq::kLnAmount);
        amount2 = amount(r, oq::kLnAmount2);
        if (difference) {
            amount1 -= amount2;
            amount2 = 0;
            units = 0;
        }
    }

    const int s = number(r, ctx.settings.server_number_second ? oq::kLnOperator2 : oq::kLnOperator1);
    const int p = number(r, oq::kLnOperator2), o = number(r, oq::kLnOperator1);
    // A line an accepted transfer moved in was posted with the order it came from: as the house
    // totals, the department file, the item counts and the grand totals keep that first posting
    // (counted again, the day's department report held the moved items twice). A void line moved
    // in was taken off there too, when its void was sent: taken off again, its department went
    // below what was sold.
    const bool moved = live && header[oq::kHdrState] == 'A' && r[oq::kLnSent] == '1';
    if (ctx.business && !moved) ctx.business->update_dept_que(is_void ? 4 : 1, r);

    if (r[oq::kLnCarry] == 'f') {
        amount2 = amount1;
        amount1 = 0;
        units = 0;
    } else {
        amount2 = 0;
    }
    if (is_void) {
        units = -units;
        amount1 = -amount1;
        amount2 = -amount2;
        tip = -tip;
    }
    // Lines without an item code (special items, kinds without a code) are not counted: they
    // would all count against one blank item record.
    while (!code.empty() && code.back() == ' ') code.remove_suffix(1);
    if (live && ctx.settings.item_counts && !code.empty() && !moved) update_item_count(ctx, -1, code, units);
    if (ctx.totals && !moved) ctx.totals->update_nonset_totals(1, r);

    const Poster post(ctx, r, header);
    post.house(category, {units, amount1, amount2});
    if (special) {
        if (p == o) {
            post.server(o, category, {units, amount1, 0});
            post.server(o, kXSale, {units, 0, 0});
        } else {
            post.server(p, category, {units, amount1, 0});
            post.server(o, category, {units, 0, amount1});
            post.server(o, kXSale, {units, -amount1, 0});
            post.server(p, kXSale, {units, amount1, 0});
        }
    } else {
        // Moved between two orders of one server, the line stays in that server's totals once.
        if (!(moved && p == o)) post.server(s, category, {units, amount1, amount2});
        if (r[oq::kLnCarry] == 'A') {
            if (p == o) {
                post.server(o, kXTran, {units, 0, 0});
            } else {
                // Live, the line was posted to its server once already, with the order it came
                // from, and the posting above is taken back. The replay meets the line once, as it
                // stands now, so it keeps that posting. The move from the server who rang the
                // line to the one who took it is the same day's figure either way: without it a
                // start would leave a paid order open under one server and overpaid under the other.
                if (live) post.server(s, category, {-units, -amount1, -amount2});
                post.server(o, kXTran, {units, -amount1, 0});
                post.server(p, kXTran, {units, amount1, 0});
            }
        }
    }
    if (tip == 0) return;
    post.house(kTips, {0, tip, 0});
    if (p == o) {
        post.server(o, kTips, {0, tip, 0});
        post.server(o, kXSale, {0, 0, 0});
        return;
    }
    if (r[oq::kHdrState] == 'A') {
        post.server(o, kTips, {0, tip, 0});
        post.server(p, kTips, {0, 0, -tip});
    } else {
        post.server(o, kTips, {0, 0, tip});
        post.server(p, kTips, {0, tip, 0});
    }
    post.server(o, kXSale, {0, tip, 0});
    post.server(p, kXSale, {0, -tip, 0});
}

}  // namespace

std::int32_t field_to_amount(const char* text, std::uint16_t length) {
    if (length > 10) length = 10;
    std::int64_t value = 0;
    bool negative = false, point = false;
    for (std::uint16_t i = 0; i < length; ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
        } else if (c == '-') {
            if (!point) negative = true;
        } else if (c == '.') {
            point = true;
        }
    }
    if (value > INT32_MAX) value = INT32_MAX;
    return static_cast<std::int32_t>(negative ? -value : value);
}

void post_order_record(ServerContext& ctx, int mode, const std::uint8_t* record) {
    if (mode == 0) {
        if (!ctx.totals) return;
        ctx.totals->free_flash_totals();
        ctx.totals->get_flash_totals(-1, 0, 0, nullptr, nullptr, nullptr);
        ctx.totals->update_nonset_totals(0, nullptr);
        return;
    }
    QueueRecord r;
    std::memcpy(r, record, oq::kRecordBytes);
    tables_oq(ctx, r);
    if (field_is_blank(r, oq::kHdrAmounts)) return;
    const std::uint8_t* header = ctx.posting_header();
    if (r[oq::kKind] == oq::kKindHeader) {
        post_header(ctx, r, header);
    } else if (r[oq::kKind] == oq::kKindLine) {
        post_line(ctx, r, header);
    }
}

}  // namespace pos::queues
