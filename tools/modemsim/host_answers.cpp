/*
 * Writes the replies of the American Express, NDC, NOVA and VisaNet hosts from a scenario and,
 * where the format echoes something, from the terminal's request. Each builder lets one decision,
 * approves(), pick whatever result code, approval and message its format has, so that they agree
 * with each other. The helpers do the padding, the date and time digits and the splitting at FS.
 * The builders keep no state and take the time as an argument, so equal arguments give equal text.
 */
#include "tools/modemsim/host_answers.h"

#include <cstdio>
#include <vector>

#include "tools/modemsim/paymentech_answer.h"
#include "tools/modemsim/sim_host.h"

namespace pos::modemsim {
namespace {

using ctl::kFs;
using ctl::kRs;

constexpr char kApprovalMessage[] = "APPROVAL ";
constexpr char kNdcApproved[] = "000";
constexpr char kNdcRefused[] = "005";
constexpr char kNdcFieldsRest[] = "00";  // between the time and the result
constexpr char kNdcCheck[] = "*02CHECK VERIFY REQ";
constexpr std::size_t kNdcIndicatorField = 2;  // the field whose last character asks to keep the line
// The entry field's character 6 tells a swiped card (its track in one field) from a keyed one
// (number and expiry in two), and so where the amount stands.
constexpr std::size_t kNdcEntryField = 3;
// Counted from zero, so this is the seventh character; an entry field shorter than seven counts as
// keyed.
constexpr std::size_t kNdcEntrySwipedAt = 6;
constexpr char kNdcEntrySwiped = '2';
constexpr std::size_t kNdcSwipedAmountField = 5;
constexpr std::size_t kNdcKeyedAmountField = 6;
constexpr char kNovaApproved[] = "AA";
constexpr char kNovaRefused[] = "ND";
constexpr char kNovaSecondField[] = "NV";
constexpr char kVisaNetApproved[] = "00";
constexpr char kVisaNetRefused[] = "05";
constexpr char kVisaNetKeepLine[] = "K2.";
constexpr std::size_t kVisaNetEcho = 17;  // positions 1-17 of the answer
constexpr int kVisaNetMessageWidth = 16;

// `text` cut or blank-padded on the right to `width`.
std::string fixed(const std::string& text, int width) {
    std::string f = text.substr(0, static_cast<std::size_t>(width));
    // The cut is done by now, so this can only add blanks: "AB" at width 6 gets four, an empty
    // approval gets six.
    f.resize(static_cast<std::size_t>(width), ' ');
    return f;
}

std::string stamp(const char* format, int a, int b, int c) {
    char out[32];
    std::snprintf(out, sizeof out, format, a, b, c);
    return out;
}

std::string mmddyy(const std::tm& t) {
    // tm_mon counts from 0 and tm_year from 1900: tm_mon 2, tm_mday 5 and tm_year 124 give
    // "030524".
    return stamp("%02d%02d%02d", t.tm_mon + 1, t.tm_mday, t.tm_year % 100);
}

std::string hhmmss(const std::tm& t) {
    return stamp("%02d%02d%02d", t.tm_hour, t.tm_min, t.tm_sec);
}

bool approves(const HostScenario& s) {
    // An empty refusal text is the mark of an approval, so a refusal needs some text to be taken
    // as one.
    return s.decline_text.empty();
}

std::vector<std::string> fields(const std::string& text) {
    // Starting from one empty field makes n separators give n + 1 fields: "a" FS FS "b" gives "a",
    // "" and "b". Blank fields keep their place, which the fixed field numbers above rely on.
    std::vector<std::string> f(1);
    for (char c : text) {
        if (c == kFs)
            f.emplace_back();
        else
            f.back().push_back(c);
    }
    return f;
}

// The amount of a purchase or return as the request carried it; empty when it has none.
std::string ndc_amount(const std::string& request) {
    const std::vector<std::string> f = fields(request);
    if (f.size() <= kNdcEntryField) return "";
    const std::string& entry = f[kNdcEntryField];
    const bool swiped = entry.size() > kNdcEntrySwipedAt && entry[kNdcEntrySwipedAt] == kNdcEntrySwiped;
    const std::size_t at = swiped ? kNdcSwipedAmountField : kNdcKeyedAmountField;
    return at < f.size() ? f[at] : "";
}

}  // namespace

std::string amx_answer(const HostScenario& s) {
    return approves(s) ? kApprovalMessage + s.approval : s.decline_text;
}

std::string ndc_answer(const std::string& request, const HostScenario& s, const std::tm& now) {
    const bool ok = approves(s);
    const std::string message = ok ? kApprovalMessage + s.approval : s.decline_text;
    // substr(0, 4) drops the seconds, as this format carries hours and minutes only.
    const std::string when = mmddyy(now) + hhmmss(now).substr(0, 4) + kNdcFieldsRest;
    const std::string dated = when + (ok ? kNdcApproved : kNdcRefused);
    const std::string approval = ok ? s.approval : "";
    if (request.rfind(kNdcCheck, 0) == 0)
        return std::string("02") + kFs + message + kFs + dated + kFs + approval;
    // Four separators leave fields 3 to 5 empty, so the dated result is field 6, the approval
    // field 8 and the amount field 9.
    const std::string four(4, kFs);
    // Field 9 echoes the amount: the deposit pairs the answer with its request by it.
    return std::string("02") + kFs + message + four + dated + kFs + kFs + approval + kFs +
           ndc_amount(request);
}

std::string nova_answer(const HostScenario& s, const std::string& approval, const std::tm& now) {
    // The approval printed is the caller's argument, not s.approval; the scenario settles only
    // approval or refusal and the refusal's text.
    const bool ok = approves(s);
    return std::string(ok ? kNovaApproved : kNovaRefused) + "000" + fixed(ok ? approval : "", 6) +
           mmddyy(now) + hhmmss(now) + kFs + kNovaSecondField + kFs +
           (ok ? kApprovalMessage + approval : s.decline_text) + kFs + kRs;
}

std::string visanet_answer(const std::string& request, const HostScenario& s, const std::tm& now) {
    const bool ok = approves(s);
    // The widths are 17 + 2 + 6 + 6 + 6 + 16, so the answer is 53 characters whatever the
    // request's length. "APPROVAL 123456" has 15 and gets one blank.
    return fixed(request, kVisaNetEcho) + (ok ? kVisaNetApproved : kVisaNetRefused) +
           fixed(ok ? s.approval : "", 6) + mmddyy(now) + hhmmss(now) +
           fixed(ok ? kApprovalMessage + s.approval : s.decline_text, kVisaNetMessageWidth);
}

bool keeps_line(HostKind kind, const std::string& request) {
    switch (kind) {
        case HostKind::kNdc: {
            const std::vector<std::string> f = fields(request);
            return f.size() > kNdcIndicatorField && !f[kNdcIndicatorField].empty() &&
                   f[kNdcIndicatorField].back() == '1';
        }
        case HostKind::kNova:
            return !request.empty() && request[0] == '#';
        case HostKind::kVisaNet:
            return request.rfind(kVisaNetKeepLine, 0) == 0;
        case HostKind::kPaymentech:
            return paymentech_keeps_line(request);
        case HostKind::kCes:
        case HostKind::kAmex:
        case HostKind::kVisaNetDeposit:
        case HostKind::kPaymentechDeposit:
        case HostKind::kCesDeposit:
        case HostKind::kNdcDeposit:
        case HostKind::kNovaDeposit:
            break;
    }
    // Kinds that break out of the switch have no such request, so the line is not kept for them.
    return false;
}

}  // namespace pos::modemsim
