/*
 * Turns the batch settings, a charge and its journaled exchange into the header, detail and
 * trailer texts. Each builder decides which fields are present and hands them over as a map, from
 * which the bitmap follows, so leaving out a map entry also leaves its bit unset. A detail prefers
 * the values of the journaled exchange for card, expiry and approval, and uses the charge's own
 * bytes where those are empty. Amounts and the date come from the charge.
 */
#include "batchtools/ces/ces_records.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "batchtools/ces/ces_journal_fields.h"
#include "batchtools/ces/ces_layout.h"
#include "batchtools/ces/ces_message.h"
#include "batchtools/deposit/amount_text.h"
#include "batchtools/deposit/charge_record.h"

namespace pos::batch {

namespace {

namespace cr_ = charge_record;
namespace dt = ces::detail;
namespace ad = ces::auth_data;

std::string Bytes(const char* rec, cr_::Field f) {
    return std::string(rec + f.at, f.len);
}

std::string_view TrimBoth(std::string_view s) {
    const std::size_t first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::string DigitsOf(const char* charge, cr_::Field f) {
    return CesAmountDigits(std::string_view(charge + f.at, f.len));
}

// The digits read as a number, as the host reads them (leading digits only).
long DigitsValue(const std::string& digits) {
    return std::strtol(digits.c_str(), nullptr, 10);
}

std::string Printed(const char* format, long value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Characters [at, at + width) of `data`, or `width` blanks when the data ends before it.
std::string SpanOr(const std::string& data, ad::Span p) {
    // A part is taken whole or not at all: 22 characters of data reach into the validation code at
    // 20 to 23, but it still becomes four blanks. The fixed width keeps the parts after it in
    // place.
    if (data.size() < static_cast<std::size_t>(p.at + p.width)) return std::string(p.width, ' ');
    return data.substr(p.at, p.width);
}

// Field 21: the response's authorization data and the amount the card was authorized for, which
// a restaurant's authorization raises by the overage the site allows for the tip.
std::string AuthData(const CBatchConfig& config, const std::string& data, const char* charge) {
    // The digits have lost their minus sign, so a credit's amount is positive here too. With
    // 12.00, a second amount of 2.00 and 20 percent in a food site, the base is 1000, the overage
    // 200, and both printed amounts are 1200.
    const long amount = DigitsValue(DigitsOf(charge, cr_::kAmount));
    long second = 0;
    // For a charge of 0 the second amount is not read, which keeps the base at 0 instead of below
    // it.
    if (amount != 0) second = DigitsValue(DigitsOf(charge, cr_::kSecondAmount));
    const long base = amount - second;
    const int percentage = config.ces.overage_percentage;
    // The division drops fractions of a cent: a base of 1055 at 15 percent gives 158.
    const long overage =
        base > 0 && percentage != 0 && config.ces_food_industry ? base * percentage / 100 : 0;

    std::string text = ad::kTag;
    text += SpanOr(data, ad::kIndicator);
    text += SpanOr(data, ad::kTransactionId);
    text += SpanOr(data, ad::kValidation);
    text += SpanOr(data, ad::kLastChar);
    // Exactly 25 characters fill the parts up to the last one and get no mark; it takes a 26th.
    if (data.size() > static_cast<std::size_t>(ad::kLongData)) text += ad::kLongMark;
    text += Printed("%012.12ld", base + overage);
    text += Printed("%012.12ld", amount);
    return text;
}

const char* DetailCode(const char* charge) {
    // The minus sign is looked for first, so a credit keeps its code even when the charge also has
    // the mark tested below.
    if (std::memchr(charge + cr_::kAmount.at, '-', cr_::kAmount.len) != nullptr) return dt::kCreditCode;
    return charge[cr_::kNoJournalMark] == '1' ? dt::kNoJournalCode : dt::kSaleCode;
}

}  // namespace

std::string CesAmountDigits(std::string_view text) {
    std::string digits;
    // Just the outer blanks, minus signs and points are removed; other characters inside the text
    // stay, and a later numeric reading stops at them.
    for (char c : TrimBoth(text))
        if (c != '-' && c != '.') digits += c;
    if (digits.empty()) return "00";
    if (digits.size() == 1) digits.insert(0, "0");
    return digits.substr(0, dt::kAmountWidth);
}

std::string BuildCesHeader(const CBatchConfig& config) {
    const char* type = config.ces.multi_trans ? ces::header::kMultiType : ces::header::kSingleType;
    // The two numbers are part of the type piece, not fields, so the bitmap has no bit set and the
    // message ends with the code.
    return BuildCesMessage(type + config.ces.merchant_nbr + config.ces.terminal_nbr, ces::header::kCode, {});
}

std::string BuildCesDetail(const CBatchConfig& config, const CesDetailInput& in) {
    const char* charge = in.charge;
    const CCesRequestFields& request = *in.request;
    const CCesResponseFields& response = *in.response;
    const char* code = DetailCode(charge);
    const bool credit = std::strcmp(code, dt::kCreditCode) == 0;

    CesFields fields;
    fields[dt::kAmount] = DigitsOf(charge, cr_::kAmount);
    // Track data and the account with its expiry exclude each other: a swiped card gets field 4,
    // and any other charge gets fields 5 and 6. Account and expiry fall back separately, so a
    // request lacking just the expiry still supplies the account.
    if (!request.field4.empty()) {
        fields[dt::kTrack] = request.field4;
    } else {
        fields[dt::kAccount] =
            !request.field5.empty() ? request.field5 : std::string(TrimBoth(Bytes(charge, cr_::kCardNumber)));
        fields[dt::kExpiry] = !request.field6.empty() ? request.field6 : Bytes(charge, cr_::kExpiry);
    }
    fields[dt::kMonthDay] = Bytes(charge, {cr_::kDate.at, dt::kMonthDayWidth});
    if (IsAmexCard(charge)) {
        const bool split = Bytes(charge, cr_::kCesAmexDescription) == dt::kAmexDescriptionCode;
        fields[dt::kAmexDescription] = split ? dt::kAmexSplitDescription : dt::kAmexFoodDescription;
    }
    if (config.ces_food_industry) {
        // Going through a number drops leading zeros, unlike field 3: "0.05" becomes "005" and
        // then "5", and "0.00" becomes "0". The cut then keeps the low digits, so 1234567 would
        // give "34567".
        const std::string second = Printed("%ld", DigitsValue(DigitsOf(charge, cr_::kSecondAmount)));
        fields[dt::kSecondAmount] = second.substr(
            second.size() > dt::kSecondAmountWidth ? second.size() - dt::kSecondAmountWidth : 0);
        fields[dt::kChargeCode] = Bytes(charge, cr_::kCesCode);
        fields[dt::kReference] = Bytes(charge, cr_::kReference);
    }
    // Without authorization data the whole field is left out, amounts included, rather than sent
    // with blanks.
    if (!response.auth_data.empty()) fields[dt::kAuthData] = AuthData(config, response.auth_data, charge);
    // A credit carries no approval field, even when the charge or the response has a code.
    if (!credit)
        fields[dt::kApproval] =
            !response.approval.empty() ? response.approval : Bytes(charge, cr_::kApproval);
    // This is the highest field number of a detail and its text is not empty, so no separators are
    // stripped from the end and empty fields before it keep their places.
    fields[dt::kSequence] = std::to_string(in.sequence);
    return BuildCesMessage(dt::kType, code, fields);
}

std::string BuildCesTrailer(int transaction_count, long net_amount) {
    CesFields fields;
    fields[ces::trailer::kCount] = std::to_string(transaction_count);
    // The net is plain cents without padding or point, so 490 is written "490". Zero gives "0",
    // not an empty text, so an empty batch still has both trailer fields.
    fields[ces::trailer::kNet] = Printed("%ld", net_amount).substr(0, ces::trailer::kNetWidth);
    return BuildCesMessage(ces::trailer::kType, ces::trailer::kCode, fields);
}

}  // namespace pos::batch
