// Charge files written by hand for the VisaNet writer's tests: every byte placed at the offset
// that the charge and journal record tables give, and a run of the writer into a temp folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "batchtools/deposit/tests/writer_run.h"
#include "platform/file.h"

namespace pos::batch::visanet_test {

using deposit_test::CrLfLines;
using deposit_test::QueueHeader;
using deposit_test::Rec;

// A charge of 14 March 2024 at 14:02, approved, searched in the journal, entered by swipe.
inline Rec Charge(std::string_view card, std::string_view amount, std::string_view second,
                  std::string_view approval) {
    return Rec()
        .at(4, "1402")
        .at(8, "1")
        .at(9, "031424")
        .at(45, card)
        .at(61, second)
        .at(69, amount)
        .at(79, "6")
        .at(82, approval)
        .at(106, "0")
        .at(107, "2");
}

// A charge whose byte 106 "1" spares it the journal search.
inline Rec NoSearch(Rec r) {
    return r.at(106, "1");
}

// A journal record of the credit program: time, "5", date, direction at 18, piece "0", "1" at 20.
inline Rec Journal(char direction) {
    return Rec()
        .at(4, "1401")
        .at(8, "5")
        .at(9, "031424")
        .at(18, std::string(1, direction))
        .at(19, "0")
        .at(20, "1")
        .at(126, "\r\n");
}

// The request sent for a card: its message carries the card data from byte 85.
inline Rec Request(std::string_view card_data) {
    return Journal('1').at(85, card_data);
}

// A response: authorization source "S" (24), ACI "A" (33), response code "00" (38-39), the
// approval code (40-45), date "0316" (46-49), time "1403" (52-55), seconds "27" (56-57), AVS "Y"
// (74) and the text fields from 88.
inline Rec Response(std::string_view approval, std::string_view text) {
    return Journal('2')
        .at(24, "S")
        .at(33, "A")
        .at(38, "00")
        .at(40, approval)
        .at(46, "0316")
        .at(52, "1403")
        .at(56, "27")
        .at(74, "Y")
        .at(88, text);
}

inline std::string Bytes(const std::vector<Rec>& recs) {
    std::string out;
    for (const Rec& r : recs) out += r.b;
    return out;
}

// The site's VisaNet settings as the reader leaves them (cut and padded), except the merchant
// name and city, shorter than their fields.
inline cr::CVisaNetSettings Settings(const std::string& industry) {
    cr::CVisaNetSettings s;
    s.acquirer_bin = "400123";
    s.agent_nbr = "000456";
    s.chain_nbr = "000789";
    s.merchant_nbr = "700000001234";
    s.store_nbr = "0012";
    s.terminal_nbr = "0034";
    s.device_code = "D";
    s.industry_code = industry;
    s.currency_code = "840";
    s.time_zone_differential = "705";
    s.country_code = "840";
    s.merchant_zip = "55401    ";
    s.category_code = "5812";
    s.merchant_name = "BLUE HERON CAFE";
    s.merchant_city = "SPRINGFIELD";
    s.merchant_state = "MN";
    s.merchant_location_nbr = "00001";
    s.terminal_id_nbr = "12345678";
    s.requested_aci = "Y";
    return s;
}

// One line from its fields, written in table order.
template <typename... Fields>
std::string J(const Fields&... fields) {
    return (std::string() + ... + std::string(fields));
}

// Runs the writer on a charge file in a fresh folder, on 15 March 2024, batch "007".
class WriterRun : public deposit_test::WriterRun {
  public:
    explicit WriterRun(platform::FileSystem& fs = platform::default_fs());
};

}  // namespace pos::batch::visanet_test
