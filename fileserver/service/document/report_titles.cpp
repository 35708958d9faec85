/*
 * Keeps a table of fixed-width title lines for reports and screens, addressed by title number and
 * line number, both counted from 1. The table is filled in two layers: reset() blanks it and
 * writes the built-in texts, then load() can replace single lines from a text file. Since load()
 * clears nothing first, lines the file does not name keep what they held, and a reset() after it
 * discards the file's texts. line() reads the result back, and every write goes through
 * set_line(), which keeps each line padded to its full width.
 */
#include "fileserver/service/document/report_titles.h"

#include <cstring>
#include <fstream>

namespace pos::fs {
namespace {

// `title` counts from 1 and must not exceed kReportTitles, because reset() uses it as an index
// without a check. Lines left out of an entry are null, just like an explicit nullptr.
struct DefaultTitle {
    int title;
    const char* lines[kTitleLines];
};

// Titles not listed are blank.
constexpr DefaultTitle kDefaults[] = {
    {1, {"         01 ORDERS     Now open         ", " Acct#  Server Nm  Srv#  Pendng HHMM Ts ", nullptr}},
    {2, {"         02 EMPLOYEES On  shift         ", " Crd# Emply Name  On  Off  Job  Time Op ", nullptr}},
    {3, {"         03 EMPLOYEES Off shift         ", " Crd# Emply Name  On  Off  Job  Time Op ", nullptr}},
    {4, {"         04 PRINT ALL Employees         ", " Crd# Emply Name  On  Off  Job  Time Op ", nullptr}},
    {5,
     {" 05 Performance STATEMENT by   FACILITY ", " SALES Group  Freq  $ Sales   FWD  % Sls",
      " Customers  Avg $/C          Count      "}},
    {6, {" 06 Performance STATEMENT   SERVER xxxx ", " SALES Group Units  $ Sales   FWD  % Sls", nullptr}},
    {7, {" TR# Status Oprtr Name      Order Tx Rx ", "TrnTx TrnRx                             ", nullptr}},
    {9, {"           Master Communication Monitor ", "              -------                   ", nullptr}},
    {10, {"  Slave#    Code   Size                 ", "     Cycle    -------                   ", nullptr}},
    {11, {"Requesting  TERMINATION of run    Y:N=  ", nullptr, nullptr}},
    {12, {"Requesting  Release CONCURRENCY   Y:N=  ", nullptr, nullptr}},
    {13, {"Requesting Authorization report   Y:N=  ", nullptr, nullptr}},
    {14, {"Requesting  PRINT  Trans as taken Y:N=  ", nullptr, nullptr}},
    {15, {"Requesting  DISPLAY Remote trans  Y:N=  ", nullptr, nullptr}},
    {16, {"Requesting  DISPLAY Remote pollingY:N=  ", nullptr, nullptr}},
    {17, {"Requesting  Refresh monitor screenY:N=  ", nullptr, nullptr}},
    {18, {"Requesting  BACK-UP processor OFF Y:N=  ", nullptr, nullptr}},
    {19, {"Requesting  DAY CLOSING procedure Y:N=  ", nullptr, nullptr}},
    {20, {"    NET   Sales +       Adjustments -   ", "    ADJ   Net           TAX, Etc    +   ", nullptr}},
    {21, {"       TOTAL Due           RECEIPTS     ", "          *                   *         ", nullptr}},
    {22,
     {"     NET   Sales         ADJUSTMENTS    ", "     TAX, Etc            RECEIPTS       ",
      "     PAID Out            PAID In        "}},
    {23, {" 07 Performance STATEMENT Location xxxx ", " SALES Group Units  $ Sales   FWD  % Sls", nullptr}},
    {24, {" 08 NON-Resettable TOTALS by   FACILITY ", nullptr, nullptr}},
    {25, {" 09 Department     TOTALS by   FACILITY ", " Dept Descrptn      Sales    Units  Freq", nullptr}},
    {26, {" 7x    FUEL Sales Volume         MMDDYY ", nullptr, nullptr}},
    {27, {" 8x    TANK Sales Volume         MMDDYY ", " Tank# Gal/Shift    Gal/Day   Gal/ToDate", nullptr}},
    {28, {" 23      All CHARGE Transactions        ", " Srvr Cshr Name   ID#   /  Tips  Amount ", nullptr}},
    {29, {" 25   Charge Tips & Trans / Server#xxxx ", " Srvr Cshr Name   ID#   /  Tips  Amount ", nullptr}},
    {30, {" 27  Charge Tips & Trans / Cashier#xxxx ", " Srvr Cshr Name   ID#   /  Tips  Amount ", nullptr}},
    {31, {" 33  Charge & Check Trans / Lane # xxxx ", " Srvr Cshr Name   ID#   /  Tips  Amount ", nullptr}},
    {32, {" 35  Charge Transactions /  Lane # xxxx ", " Srvr Cshr Name   ID#   /  Tips  Amount ", nullptr}},
    {33, {" 37  Offline Chg Trans   /  Lane # xxxx ", " Srvr Cshr Name   ID#   /  Tips  Amount ", nullptr}},
    {35,
     {" Tax       Chg Srv   PAID Out  PAID Srvc", " PAID In   Other                        ",
      "         OPEN                           "}},
    {36, {"  Phone #                               ", "EAT  In PICK Up DELIVER                 ", nullptr}},
    {40, {" X-Sales                                ", nullptr, nullptr}},
};

// Blanking first removes the rest of a longer earlier text. Text beyond kTitleWidth is cut off,
// and no terminating zero is stored.
void set_line(std::array<char, kTitleWidth>& dst, std::string_view text) {
    dst.fill(' ');
    std::memcpy(dst.data(), text.data(), text.size() < kTitleWidth ? text.size() : kTitleWidth);
}

// A plain range test, so bytes above 127 are just not digits, whatever the locale or the sign of
// char.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// The blanks must come first: a title without an entry, such as 8, and the null lines of the
// others are not written by the second loop.
void ReportTitles::reset() {
    for (auto& title : lines_) {
        for (auto& l : title) l.fill(' ');
    }
    for (const DefaultTitle& d : kDefaults) {
        for (int u = 0; u < kTitleLines; ++u) {
            if (d.lines[u]) set_line(lines_[d.title - 1][u], d.lines[u]);
        }
    }
}

bool ReportTitles::load(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string text;
    while (std::getline(in, text)) {
        // A longer line is read on as further lines of at most 120 characters.
        for (std::size_t at = 0; at == 0 || at < text.size(); at += kTitlerLineLimit) {
            // Each further piece needs its own three digits, or it is skipped. A line of 300
            // characters gives pieces at 0, 120 and 240.
            std::string piece = text.substr(at, kTitlerLineLimit);
            // The file is opened in binary and getline removes only the '\n', so the '\r' of a
            // CRLF ending would otherwise land in the title.
            if (!piece.empty() && piece.back() == '\r') piece.pop_back();
            // At least one character must follow the digits: "052" alone changes nothing, while
            // "052" and a space blanks that line.
            if (piece.size() < 4 || !is_digit(piece[0]) || !is_digit(piece[1]) || !is_digit(piece[2])) continue;
            int t = (piece[0] - '0') * 10 + (piece[1] - '0');
            int u = piece[2] - '0';
            if (t < 1 || t > kReportTitles || u < 1 || u > kTitleLines) continue;
            set_line(lines_[t - 1][u - 1], std::string_view(piece).substr(3));
        }
    }
    return true;
}

// A valid line comes back at full width with its trailing blanks, even when nothing was set; an
// empty string means that a number was out of range.
std::string ReportTitles::line(int title, int line_number) const {
    if (title < 1 || title > kReportTitles || line_number < 1 || line_number > kTitleLines) return {};
    const auto& l = lines_[title - 1][line_number - 1];
    return std::string(l.data(), l.size());
}

}  // namespace pos::fs
