// The printed journal: order queue records as lines on remote printer 1, filtered by the
// location record's journal print mode (1: lines of type 'F' or 'C', closed and printed headers,
// and every record above kind '1'; 2: everything; else nothing).
//
// Card numbers never reach the paper whole: a card line shows the last four digits of its number,
// and any run of 12 or more digits in a line's text does too (card_digit_mask.h).
#pragma once

#include <cstdint>
#include <string>

#include "fileserver/business/shared/card_digit_mask.h"
#include "fileserver/business/kitchen/kitchen_ticket.h"

namespace pos::biz {

inline constexpr int kJournalPrinter = 1;
inline constexpr std::size_t kJournalWidth = 40;

class JournalPrinter {
  public:
    JournalPrinter(const RoutingTables& tables, KitchenSpool& spool) : t_(tables), spool_(spool) {}

    void set_mode(int mode) { mode_ = mode; }
    int mode() const { return mode_; }

    // One 128-byte order queue record.
    void journal_print_record(const std::uint8_t* q);

    // The journal's text of a record: CR LF and its lines (40 characters and CR LF each).
    static std::string journal_lines(const std::uint8_t* q);

  private:
    bool wanted(const std::uint8_t* q) const;

    const RoutingTables& t_;
    KitchenSpool& spool_;
    int mode_ = 0;
};

}  // namespace pos::biz
