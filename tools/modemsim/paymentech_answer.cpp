#include "tools/modemsim/paymentech_answer.h"

#include <cstdio>

#include "tools/modemsim/sim_host.h"

namespace pos::modemsim {
namespace {

// The request's text (between STX and ETX): "K.", "M." or "L.", "A02000", client 4, merchant 12,
// terminal 3, the more-requests indicator, "000", the transaction number, "F", then the kind's
// own fields.
constexpr char kCheckHead[] = "M.";
constexpr char kDebitOrGiftHead[] = "L.";
constexpr std::size_t kIndicatorAt = 27;
constexpr char kKeepLine = '2';
constexpr std::size_t kTransactionAt = 31;
constexpr std::size_t kTransactionWidth = 3;
// Credit: kind 2, "1", entry "02"/"03", then the track or the account.
constexpr std::size_t kCardDataAt = 40;
// "L.": the transaction code 2, then "1" for debit ("2", or a reference for code "78": gift).
constexpr std::size_t kDebitMarkAt = 37;
constexpr char kDebitMark = '1';

// The answer's fields, as positions from the STX at 0 (the text starts at 1).
struct Field {
    std::size_t at;
    std::size_t width;
};
constexpr Field kResult{1, 1};
constexpr Field kApproval{3, 6};
constexpr Field kDate{9, 6};
constexpr Field kReference{15, 8};
constexpr Field kTime{23, 6};
constexpr Field kMessage{29, 32};
constexpr Field kCardType{61, 2};
constexpr Field kTransaction{63, 3};
constexpr std::size_t kAnswerEnd = 66;  // where the ETX goes

constexpr char kApproved[] = "A";
constexpr char kRefused[] = "E";
constexpr char kApprovalMessage[] = "APPROVAL ";

void put(std::string& text, Field f, const std::string& value) {
    std::string v = value.substr(0, f.width);
    v.resize(f.width, ' ');
    text.replace(f.at - 1, f.width, v);
}

std::string pairs(int a, int b, int c) {
    char out[16];
    std::snprintf(out, sizeof out, "%02d%02d%02d", a % 100, b % 100, c % 100);
    return out;
}

std::string card_type_by_number(const std::string& request) {
    for (std::size_t i = kCardDataAt; i < request.size() && request[i] != ctl::kFs; ++i) {
        switch (request[i]) {
            case '3':
                return "AX";
            case '4':
                return "VI";
            case '5':
                return "MC";
            case '6':
                return "DS";
            default:
                // A track's start sentinel comes before the number; any other digit is a card
                // this host does not name.
                if (request[i] >= '0' && request[i] <= '9') return "  ";
        }
    }
    return "  ";
}

}  // namespace

std::string AnswerReferences::next() {
    char out[16];
    std::snprintf(out, sizeof out, "R%07ld", ++issued_ % 10000000);
    return out;
}

std::string paymentech_card_type(const std::string& request) {
    if (request.rfind(kCheckHead, 0) == 0) return "CK";
    if (request.rfind(kDebitOrGiftHead, 0) == 0)
        return request.size() > kDebitMarkAt && request[kDebitMarkAt] == kDebitMark ? "DB" : "SV";
    return card_type_by_number(request);
}

bool paymentech_keeps_line(const std::string& request) {
    return request.size() > kIndicatorAt && request[kIndicatorAt] == kKeepLine;
}

std::string paymentech_answer(const std::string& request, const HostScenario& s, const std::tm& now,
                              const std::string& reference) {
    const bool ok = s.decline_text.empty();
    std::string text(kAnswerEnd - 1, ' ');
    put(text, kResult, ok ? kApproved : kRefused);
    put(text, kApproval, ok ? s.approval : "");
    put(text, kDate, pairs(now.tm_mon + 1, now.tm_mday, now.tm_year));
    put(text, kReference, reference);
    put(text, kTime, pairs(now.tm_hour, now.tm_min, now.tm_sec));
    put(text, kMessage, ok ? kApprovalMessage + s.approval : s.decline_text);
    put(text, kCardType, paymentech_card_type(request));
    put(text, kTransaction,
        request.size() > kTransactionAt ? request.substr(kTransactionAt, kTransactionWidth) : "");
    return text;
}

}  // namespace pos::modemsim
