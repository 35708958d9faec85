// What the order list dialogs (closed orders, drive-up orders, open orders by server) read and
// write: the readable text of an order file, the file server's report files fetched for this
// terminal, and how long an open order has been open.
//
// An order file holds 128-character records, each ending with CR LF, read as text lines: column 9
// tells an order header ('0') from a check line ('1'); other records are skipped. A card line's
// number shows with its last four digits only, also from a file written before numbers were
// masked.
#pragma once

#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

namespace pos::shell {

class CTSock;

// Where the order files lie, and the listing file rebuilt beside them for every order shown.
inline constexpr char kOrderListFile[] = "C:\\POS\\OrderList.LST";
std::string order_file_path(std::string_view name);

enum class OrderTextForm {
    kClosedOrder,  // " Order ..." blocks, every check line's description and amount, voids marked
    kBumpSlot,     // the order number first, every check line's quantity, caption and amount
};

struct OrderFileText {
    bool opened = false;       // the order file could be read (else nothing was written)
    std::string order_number;  // the last header's order number (empty without a header)
};

// Reads the order file and writes its text to the listing file (CR LF line ends), which is
// deleted first and then created anew. Nothing is written when the order file cannot be opened.
OrderFileText write_order_listing(std::string_view order_file, std::string_view listing_file,
                                  OrderTextForm form);

// What the list of closed orders tells of an order file: the order number, date and time of its
// first header, "Order %s %s/%s/%s %s:%s" (number, month, day, year, hour, minute); empty when the
// file cannot be read or has no header.
std::string describe_order_file(std::string_view order_file);

// The listing file's text, every line ended with CR LF; empty when there is no such file.
std::string read_listing(std::string_view listing_file);

// Report files of the file server for this terminal: the report is asked for with service
// function 12 ({report, parameter}) over the main link; the server writes "C:\pos\RPnnMMDD" on
// its own disk, which this terminal reaches as "F:\pos\..." unless it is the server's computer,
// and which is copied to "C:\report\RPnnMMDD". The server's file is deleted before the request
// and after the copy. The local copy's path, or empty when anything failed.
struct ReportSite {
    CTSock* link = nullptr;     // the main link (none: no report)
    bool on_server_pc = false;  // this terminal runs on the server's computer
};
std::filesystem::path fetch_server_report(const ReportSite& site, int report, int parameter,
                                          const std::tm& local);

// The minutes an order has been open, from its start (month, day, hour, minute of this year, or
// of last year when that date lies after today) to `now`: whole days at most 10.
int minutes_open(int start_month, int start_day, int start_hour, int start_minute, const std::tm& now);

// The open orders' time text: "%3.2d:%2.2d", hours and minutes.
std::string time_open_text(int minutes);

// The cell text cut or blank padded to `width`.
std::string cell(std::string_view text, std::size_t width);

}  // namespace pos::shell
