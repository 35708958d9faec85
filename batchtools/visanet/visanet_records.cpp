/*
 * Composes the header, parameter, detail and trailer lines as fixed-width text. Each builder
 * starts a blank Record of the line's full length with its tag and type, lays the fields over it
 * at the offsets of the layout header, and takes the finished string out. Writing a field replaces
 * as many characters as it inserts, so the fields behind it do not shift and positions without a
 * field stay blank. Line ends are left to the caller.
 */
#include "batchtools/visanet/visanet_records.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "batchtools/deposit/charge_record.h"
#include "batchtools/visanet/visanet_layout.h"

namespace pos::batch::visanet {

namespace {

namespace cr_ = charge_record;

// A record first filled with blanks, its fields written by position.
class Record {
  public:
    Record(int length, const char* type) : text_(length, ' ') {
        Put({0, 4}, kRecordTag);
        Put({4, 5}, type);
    }

    // Left-aligned, at most the field's width: a shorter text leaves the blanks behind it.
    void Put(Field f, std::string_view text) {
        // Both sides of the replacement are cut to the same count, which keeps the line's length:
        // 15 characters in the 25-wide merchant name leave 10 blanks.
        text_.replace(f.at, std::min<std::size_t>(text.size(), f.width), text.substr(0, f.width));
    }
    // Reads exactly the target's width and needs no terminator, so the source must hold at least
    // that many bytes.
    void Copy(Field to, const char* from) { Put(to, std::string_view(from, to.width)); }
    void Fill(Field f, char c) { text_.replace(f.at, f.width, f.width, c); }

    // Zero-filled to the width; a negative value keeps the width with its sign in front.
    void PutZeroFilled(Field f, long value) { PutNumber(f, "%0*ld", value); }
    // Right-aligned, blank padded.
    void PutRight(Field f, long value) { PutNumber(f, "%*ld", value); }

    std::string Take() { return std::move(text_); }

  private:
    // The format must take an int width and then a long. In a width of 4, 12345 becomes "2345";
    // zero-filled to 12, 1250 becomes "000000001250".
    void PutNumber(Field f, const char* format, long value) {
        char buf[32];
        int n = std::snprintf(buf, sizeof buf, format, f.width, value);
        // A value wider than its field keeps its low digits, so that the line keeps its layout.
        if (n > f.width)
            Put(f, std::string_view(buf + (n - f.width), f.width));
        else
            Put(f, std::string_view(buf, n));
    }

    std::string text_;
};

// The response's text fields (up to the first two backslashes from byte 88) into the detail.
void PutResponseText(Record& rec, const char* response) {
    const char* text = response + journal::kTextFields;
    const char* second = nullptr;
    // An empty first field keeps the zeros that BuildDetail put there, and the second field starts
    // right after the backslash.
    if (*text == journal::kFieldEnd) {
        second = text + 1;
    } else {
        // Up to 19 characters can stand before the backslash, of which Put keeps the first 15.
        // With no backslash in range, neither field is taken.
        const void* end = std::memchr(text, journal::kFieldEnd, journal::kFirstFieldScan);
        if (end != nullptr) {
            const char* stop = static_cast<const char*>(end);
            rec.Put(detail::kFirstText, std::string_view(text, stop - text));
            second = stop + 1;
        }
    }
    if (second == nullptr) return;
    const void* end = std::memchr(second, journal::kFieldEnd, journal::kSecondFieldScan);
    // A second field that is empty or longer than 4 characters leaves its place blank.
    if (end != nullptr && end != second)
        rec.Put(detail::kSecondText, std::string_view(second, static_cast<const char*>(end) - second));
}

}  // namespace

std::string BuildHeader(const cr::CVisaNetSettings& s, const std::string& month_day,
                        const std::string& batch_number) {
    Record rec(header::kLength, header::kType);
    rec.Put(header::kAcquirerBin, s.acquirer_bin);
    rec.Put(header::kAgentNbr, s.agent_nbr);
    rec.Put(header::kChainNbr, s.chain_nbr);
    rec.Put(header::kMerchantNbr, s.merchant_nbr);
    rec.Put(header::kStoreNbr, s.store_nbr);
    rec.Put(header::kTerminalNbr, s.terminal_nbr);
    rec.Put(header::kDeviceCode, s.device_code);
    rec.Put(header::kIndustryCode, s.industry_code);
    rec.Put(header::kCurrencyCode, s.currency_code);
    rec.Fill(header::kZeros, '0');
    rec.Put(header::kTimeZone, s.time_zone_differential);
    rec.Put(header::kDate, month_day);
    rec.Put(header::kBatchNumber, batch_number);
    rec.Fill(header::kLastZero, '0');
    return rec.Take();
}

std::string BuildParameter(const cr::CVisaNetSettings& s) {
    Record rec(parameter::kLength, parameter::kType);
    rec.Put(parameter::kCountryCode, s.country_code);
    rec.Put(parameter::kMerchantZip, s.merchant_zip);
    rec.Put(parameter::kCategoryCode, s.category_code);
    rec.Put(parameter::kMerchantName, s.merchant_name);
    rec.Put(parameter::kMerchantCity, s.merchant_city);
    rec.Put(parameter::kMerchantState, s.merchant_state);
    rec.Put(parameter::kLocationNbr, s.merchant_location_nbr);
    rec.Put(parameter::kTerminalIdNbr, s.terminal_id_nbr);
    return rec.Take();
}

// A sale without a response gets source "N", ACI "E", a blank response code and the charge's own
// date and time. A credit differs from that in its code "CR", ACI "9" and a blank approval.
std::string BuildDetail(const DetailInput& in) {
    const bool credit = in.amount < 0;
    // A credit takes nothing from a response (none is looked for).
    const char* response = credit ? nullptr : in.response;
    Record rec(in.food_industry ? detail::kFoodLength : detail::kRetailLength,
               in.food_industry ? detail::kFoodType : detail::kRetailType);
    rec.Put(detail::kTransactionCode, credit ? "CR" : "54");
    rec.Put(detail::kAt, "@");
    rec.Put(detail::kEntry, in.charge[cr_::kEntryMark] == '1' ? "T" : "D");
    rec.Copy(detail::kCardNumber, in.charge + cr_::kCardNumber.at);
    rec.Put(detail::kY, "Y");
    rec.Put(detail::kAuthSource, response ? std::string_view(response + journal::kAuthSource, 1) : "N");
    if (credit)
        rec.Put(detail::kAci, "9");
    else
        rec.Put(detail::kAci, response ? std::string_view(response + journal::kAci, 1) : "E");
    rec.PutRight(detail::kSequence, in.sequence);
    if (response) rec.Copy(detail::kResponseCode, response + journal::kResponseCode.at);
    if (!credit) rec.Copy(detail::kApproval, in.charge + cr_::kApproval.at);
    if (response) {
        rec.Copy(detail::kMonthDay, response + journal::kMonthDay.at);
        rec.Copy(detail::kTime, response + journal::kTime.at);
        rec.Copy(detail::kSeconds, response + journal::kSeconds.at);
        rec.Put(detail::kAvs, std::string_view(response + journal::kAvs, 1));
    } else {
        // The copy takes just the target's 4 bytes, so a charge date of "031424" gives "0314".
        rec.Copy(detail::kMonthDay, in.charge + cr_::kDate.at);
        rec.Copy(detail::kTime, in.charge + cr_::kTime.at);
        rec.Fill(detail::kSeconds, '0');
        rec.Fill(detail::kAvs, '0');
    }
    // The zeros must go in first, because the response text may cover just the front of the field:
    // "AB" leaves 13 zeros behind it.
    rec.Fill(detail::kFirstText, '0');
    if (response) PutResponseText(rec, response);
    rec.Fill(detail::kZeros, '0');
    rec.Fill(detail::kZero, '0');
    const long amount = std::labs(in.amount);
    const long second = credit ? 0 : in.second_amount;
    rec.PutZeroFilled(detail::kAmount, amount);
    // A sale of 12.50 with a second amount of 2.00 gives 1050 here when a response was found, and
    // zeros otherwise.
    rec.PutZeroFilled(detail::kAmountLessSecond, response ? amount - second : 0);
    // Blank padded, unlike the two amounts before it: 200 is written as nine blanks and "200".
    if (in.food_industry) rec.PutRight(detail::kSecondAmount, second);
    return rec.Take();
}

// Credits come in as a positive sum. Sales of 1000 and credits of 1500 give a gross of 2500 and a
// net of 500, written without its sign.
std::string BuildTrailer(const std::string& month_day, const std::string& batch_number, int details,
                         long sales_total, long credit_total) {
    Record rec(trailer::kLength, trailer::kType);
    rec.Put(trailer::kDate, month_day);
    rec.Put(trailer::kBatchNumber, batch_number);
    rec.PutRight(trailer::kRecordCount, details + trailer::kOtherRecords);
    rec.PutZeroFilled(trailer::kGrossTotal, sales_total + credit_total);
    rec.Fill(trailer::kZeros, '0');
    rec.PutZeroFilled(trailer::kNetTotal, std::labs(sales_total - credit_total));
    return rec.Take();
}

}  // namespace pos::batch::visanet
