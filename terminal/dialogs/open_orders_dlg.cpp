/*
 * Shows a server's open orders as a list and answers the one the operator picks. OnInitDialog
 * keeps the request and server number, lays out the columns and runs LoadOrders, which turns a
 * fetched report into rows. An order's name comes first from the request, then from the names file
 * where that has one, and the names file is rewritten from the finished list. A double click or OK
 * on a chosen row ends in OnDoubleClick, which puts the order number in the bridge buffer and
 * closes the dialog.
 */
#include "terminal/dialogs/open_orders_dlg.h"

#include <QEvent>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "platform/clock.h"
#include "platform/file.h"
#include "terminal/shell/files/local_copies.h"
#include "terminal/shell/files/open_order_list.h"
#include "common/ui/control_ids.h"
#include "common/ui/qt_text.h"
#include "terminal/shell/window/report_list_ctrl.h"

namespace pos::shell {

namespace {
namespace open_orders {

constexpr int kOpenOrdersReport = 68;
constexpr std::size_t kLineChars = 40;
constexpr std::size_t kOrderChars = 6;
constexpr std::size_t kNameChars = 8;
// A names record that begins with this mark is passed over when names are taken from the file.
constexpr char kWrapMark = '~';
constexpr int kWidenBy = 10;

struct Column {
    const char* caption;
    std::size_t width;  // the cell's characters
};
// The order here is the order in which LoadOrders builds each row, so the two must change
// together. The start text, such as " 09:05 03/14", is 12 characters and fits its 14.
constexpr Column kColumnList[] = {{"Order #", 6},           {"Customer ", 8},    {"SrvName", 6},
                                  {"Start Time      ", 14}, {"Time Open  ", 10}, {"# Trans", 5}};

// Columns counted from 1, both ends included, blank filled beyond the line's end.
std::string col(const std::string& line, std::size_t first, std::size_t last) {
    // Columns 8 to 13 become offset 7, length 6. A line of 10 characters yields its last 3 and
    // then 3 blanks, so callers get the full width even from a short line.
    std::string c = line.size() >= first ? line.substr(first - 1, last - first + 1) : std::string();
    c.resize(last - first + 1, ' ');
    return c;
}

// Blank or non-numeric text counts as 0, and leading blanks are skipped.
int number(const std::string& text) {
    return std::atoi(text.c_str());
}

}  // namespace open_orders
}  // namespace

COpenOrdersDlg::COpenOrdersDlg(QWidget* parent, BridgeText& buffer, OpenOrdersSite site)
    : FormDialog(parent, kFormId, "COpenOrdersDlg", kCaption), buffer_(buffer), site_(std::move(site)) {
    list_ = new CReportListCtrl(this);
    set_control_id(list_, kListId);
    list_->setRootIsDecorated(false);
    // A fixed-pitch font keeps the blank-filled cells lined up from row to row.
    list_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // A double click on a row, or on the list where it has none.
    list_->viewport()->installEventFilter(this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    set_control_id(ok, kIdOk);
    ok->setMinimumSize(120, 48);
    // On a touch screen a row is touched, then OK: that answers the row as a double click does.
    // OK with no row chosen answers nothing.
    connect(ok, &QPushButton::clicked, this, [this] {
        const int row = list_->GetSelectedItem();
        if (row >= 0) {
            OnDoubleClick(row);
            return;
        }
        accept();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addWidget(ok, 0, Qt::AlignRight);
    resize(640, 440);
}

// Only the double click on the list's viewport is consumed here. Below the last row there is no
// item, so -1 goes on and the answer is blank.
bool COpenOrdersDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        QTreeWidgetItem* item = list_->itemAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        OnDoubleClick(item ? list_->indexOfTopLevelItem(item) : -1);
        return true;
    }
    return FormDialog::eventFilter(watched, event);
}

std::string COpenOrdersDlg::names_file() const {
    // Where the customer-name step records the names, so that both keep the same file.
    return open_order_list_path(server_, site_.server_name, site_.report.on_server_pc);
}

void COpenOrdersDlg::OnInitDialog(std::string_view request, int server, int value) {
    // The copy is cut to the entries that request_name searches. It and the server number must be
    // set before LoadOrders, which uses both.
    request_ = std::string(request.substr(0, std::min(request.size(), kRequestEntries * kEntryBytes)));
    server_ = server;
    value_ = value;
    // Rows and columns are dropped first, so a second call does not append a second set of
    // columns.
    list_->clear();
    list_->setColumnCount(0);
    for (std::size_t c = 0; c < std::size(open_orders::kColumnList); ++c) {
        list_->AddColumn(open_orders::kColumnList[c].caption, list_->columnCount());
        widths_[c] = list_->columnWidth(static_cast<int>(c));
    }
    LoadOrders();
}

// Each entry starts with a 6-character order number followed by its 8-character name. The number
// must match exactly, blanks included, and the first match wins. An order that is not in the
// request gets 8 blanks.
std::string COpenOrdersDlg::request_name(std::string_view order) const {
    for (std::size_t e = 0; e < kRequestEntries; ++e) {
        const std::size_t at = e * kEntryBytes;
        if (at + open_orders::kOrderChars > request_.size()) break;
        if (std::string_view(request_).substr(at, open_orders::kOrderChars) == order)
            return request_.substr(
                at + open_orders::kOrderChars,
                std::min(open_orders::kNameChars, request_.size() - at - open_orders::kOrderChars));
    }
    return std::string(open_orders::kNameChars, ' ');
}

void COpenOrdersDlg::LoadOrders() {
    using namespace open_orders;
    // Without a link, or with an empty report path below, the list keeps just its headings and the
    // names file stays as it was.
    if (!site_.report.link) return;
    // One clock reading serves both the report request and the open times, so all rows are
    // measured against the same moment.
    loaded_ = platform::local_now();
    const auto report = fetch_server_report(site_.report, kOpenOrdersReport, server_, loaded_);
    if (report.empty()) return;
    std::vector<std::array<std::string, kColumns>> rows;
    {
        std::ifstream in(report, std::ios::binary);
        std::string line;
        while (rows.size() < static_cast<std::size_t>(kMostRows) && std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // Fields sit at fixed columns: order 1-6, server name 8-13, month and day 15-18, hour
            // and minute 20-23, transactions 39-40.
            line = line.substr(0, std::min(line.size(), kLineChars));
            const std::string order = col(line, 1, 6);
            const std::string month = col(line, 15, 16), day = col(line, 17, 18);
            const std::string hour = col(line, 20, 21), minute = col(line, 22, 23);
            const int open = minutes_open(number(month), number(day), number(hour), number(minute), loaded_);
            char start[32];
            std::snprintf(start, sizeof start, " %2.2s:%2.2s %2.2s/%2.2s", hour.c_str(), minute.c_str(),
                          month.c_str(), day.c_str());
            rows.push_back({order, request_name(order), col(line, 8, 13), start, time_open_text(open),
                            col(line, 39, 40)});
        }
    }
    // The stream's block has ended, so the report is closed before it is deleted. With the error
    // code, a failed delete does not throw.
    std::error_code ec;
    std::filesystem::remove(report, ec);

    // The names the customer-name step recorded.
    const auto names_path = resolved(names_file());
    if (!names_path.empty()) {
        std::ifstream in(names_path, std::ios::binary);
        const std::string names((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Records are found by position, one slot apart, so each must keep its exact length. A
        // record cut short by the file's end stops the reading.
        for (std::size_t r = 0; r < static_cast<std::size_t>(kMostRows); ++r) {
            const std::size_t at = r * kOpenOrderSlotBytes;
            if (at + kOpenOrderTextBytes > names.size()) break;
            const std::string record = names.substr(at, kOpenOrderTextBytes);
            const std::string name = record.substr(kOrderChars, kNameChars);
            // A blank name is skipped so that it does not wipe out one already taken from the
            // request.
            if (record[0] == kWrapMark || name == std::string(kNameChars, ' ')) continue;
            for (auto& row : rows) {
                // Only the first row with this number takes the name. If two records carry the
                // same number, the later one wins.
                if (row[0] == record.substr(0, kOrderChars)) {
                    row[1] = name;
                    break;
                }
            }
        }
    }

    int item = 0;
    for (const auto& row : rows) {
        for (int c = 0; c < kColumns; ++c) {
            const std::string text = cell(row[static_cast<std::size_t>(c)], kColumnList[c].width);
            list_->SetItem(item, c, text);
            const int needed = list_->fontMetrics().horizontalAdvance(screen_text(text)) + kWidenBy;
            // Columns only grow: a heading wider than its cells keeps its width, and widths_
            // follows each change.
            if (list_->columnWidth(c) < needed) {
                list_->setColumnWidth(c, needed);
                widths_[static_cast<std::size_t>(c)] = needed;
            }
        }
        ++item;
    }

    // The names file anew: the listed orders, then the record that ends the list.
    std::string file;
    // The file is rebuilt from the list alone, so records of orders no longer listed disappear. A
    // blank order number ends the writing, even if rows follow it.
    for (int r = 0; r < list_->count() && r < kMostRows; ++r) {
        const std::string order = list_->text(r, 0);
        if (order.find_first_not_of(' ') == std::string::npos) break;
        file += cell(order, kOrderChars) + cell(list_->text(r, 1), kNameChars) + "\r\n";
    }
    // This end record is written even when no order is listed.
    file += std::string(kOpenOrderTextBytes, '\0') + "\r\n";
    if (!names_path.empty())
        platform::write_file_atomic(platform::default_fs(), names_path, file.data(), file.size());
}

// A row outside the list gives an empty order, which is answered as six blanks.
void COpenOrdersDlg::OnDoubleClick(int row) {
    std::string order = row >= 0 && row < list_->count() ? list_->text(row, 0) : std::string();
    while (!order.empty() && order.back() == ' ') order.pop_back();
    char text[16];
    // Trailing blanks are gone by now, so the number is right-aligned in six characters: "42    "
    // is answered as "    42".
    std::snprintf(text, sizeof text, "%6.6s", order.c_str());
    buffer_.put(text, std::char_traits<char>::length(text));
    // The choice travels in the buffer, not in the result code, which is kIdCancel even when an
    // order was picked.
    done(kIdCancel);
}

}  // namespace pos::shell
