// A site for the kitchen printing tests: the routing records of a small kitchen in the data base,
// the business routines' shared areas over it, and the routed order lines laid out by hand.
//
// Printers: 1 the journal (COM1 channel 1, type 13), 3 the grill (COM1 channel 3, type 13), 5 the
// bar (COM2 channel 2, type 22). Categories: 10 (items 101, 102) and 30 (items starting "10") go to
// printer 3, 20 (items starting "5") to printer 5; terminal 4 routes all three, and the extra
// groups route category 40 (item 777) to printer 5 for every terminal.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fileserver/business/shared/biz_shared.h"
#include "fileserver/business/kitchen/kitchen_printing.h"
#include "fileserver/business/shared/tests/biz_test_db.h"
#include "fileserver/service/document/later_routines_recorder.h"
#include "common/keyeddb/keyed_files.h"
#include "fileserver/service/queues/posting_links.h"
#include "platform/paths.h"

namespace pos::biz::testing {

class ShownLines : public queues::StatusDisplay {
  public:
    void display_terminal_line(int, int, int, std::string_view) override {}
    void display_pane_text(std::string_view text) override { lines.push_back("2:" + std::string(text)); }
    void display_error_text(std::string_view text) override { lines.push_back("3:" + std::string(text)); }
    std::vector<std::string> lines;
};

// A 128-byte queue record, blank, with fields put at byte offsets.
struct Line {
    std::uint8_t b[128];
    Line() {
        std::memset(b, ' ', sizeof b);
        b[126] = '\r';
        b[127] = '\n';
    }
    Line& at(std::size_t pos, const std::string& s) {
        std::memcpy(b + pos, s.data(), s.size());
        return *this;
    }
    Line& set(std::size_t pos, char c) {
        b[pos] = static_cast<std::uint8_t>(c);
        return *this;
    }
};

// An order line of order 001042 from terminal 4, server 12, at 12:30 on 06-15-24.
inline Line item(const std::string& number, const std::string& name, const char* quantity = "    1.00") {
    return Line()
        .at(4, "1230")
        .set(8, '1')
        .at(9, "061524")
        .at(16, "04")
        .at(18, "12")
        .at(20, "001042")
        .at(30, number)
        .at(36, name)
        .at(60, quantity)
        .at(69, "    8.95")
        .set(79, 'i')
        .at(90, "0042");
}

// The order's header as posting holds it: guests "03" at 23-24, "TBL07" from 25.
inline Line order_header() {
    return Line().set(8, '0').at(20, "001042").at(23, "03").at(25, "TBL07    ").set(74, '7');
}

// Records of the kitchen.
inline std::vector<Rec> kitchen_records(int feed_lines = 20, int journal_mode = 2, int remote_switch = 0) {
    Rec location = location_record();
    location.u16(190, static_cast<std::uint16_t>(journal_mode))
        .u16(192, static_cast<std::uint16_t>(feed_lines));
    location.u16(194, static_cast<std::uint16_t>(remote_switch));
    Rec printers("170001");
    for (int p = 0; p < 20; ++p) printers.u16(94 + 2 * p, 0).u16(134 + 2 * p, 0).u16(174 + 2 * p, 0);
    printers.u16(94, 13).u16(134, 1).u16(174, 1);              // printer 1: COM1 ch 1
    printers.u16(94 + 4, 13).u16(134 + 4, 1).u16(174 + 4, 3);  // printer 3: COM1 ch 3
    printers.u16(94 + 8, 22).u16(134 + 8, 2).u16(174 + 8, 2);  // printer 5: COM2 ch 2
    Rec categories("170000");
    auto entry = [&](int e, int code, std::vector<int> items) {
        std::size_t at = 94 + 20 * static_cast<std::size_t>(e);
        categories.u16(at, static_cast<std::uint16_t>(code));
        for (std::size_t i = 0; i < 9; ++i)
            categories.u16(at + 2 + 2 * i, static_cast<std::uint16_t>(i < items.size() ? items[i] : 0));
    };
    entry(0, 10, {101, 102});
    entry(1, 20, {5});
    entry(2, 30, {10});
    for (int e = 3; e < 8; ++e) entry(e, 0, {});
    Rec more("170002");  // categories 9 to 16
    for (int e = 0; e < 8; ++e) more.u16(94 + 20 * e, 0);
    more.u16(94, 40).u16(96, 777);
    for (int i = 1; i < 9; ++i) more.u16(96 + 2 * i, 0);
    Rec extra("170003");
    for (int w = 0; w < 60; ++w) extra.u16(126 + 2 * w, 0);
    extra.u16(126, 40).u16(128, 5);
    Rec terminal("17004");
    for (int w = 0; w < 36; ++w) terminal.u16(174 + 2 * w, 0);
    terminal.u16(174, 10).u16(176, 3).u16(182, 20).u16(184, 5).u16(190, 30).u16(192, 3);
    return {Rec("001600"), location, printers, categories, more, extra, terminal};
}

class KitchenSite {
  public:
    explicit KitchenSite(const std::vector<Rec>& records = kitchen_records()) {
        site.mkdir("C/Pos");
        site.mkdir("C/TDrive");
        make_data_base(records);
        keyed.set_resolver([this](const char* name) { return ctx.resolve(name); });
        int status = 1;
        keyed.copfd(0, "POS-R      ", ctx.pos_r_fcb, &status);
        keyed.copfx(1, 0, "POS-R   XXX", &status);
        ctx.keyed = &keyed;
        ctx.status = &shown;
        ctx.trace = [this](std::string_view l) { trace.push_back(std::string(l)); };
        std::memcpy(ctx.order.header, order_header().b, 128);
        kitchen.load_printer_routing();
        kitchen.spool().prepare();
    }
    ~KitchenSite() {
        int status = 0;
        keyed.cclfx(1, &status);
        keyed.cclfd(ctx.pos_r_fcb, &status);
    }

    // Posts an order's lines as posting does: each line, then the end with the header; then the
    // request is done and its text goes into the spool.
    void post(const std::vector<Line>& lines) {
        std::int16_t count = 0;
        for (const Line& l : lines) kitchen.route_order_to_printers(0, count, l.b);
        kitchen.route_order_to_printers(1, count, ctx.order.header);
        kitchen.release_tickets();
        routed = count;
    }

    // The text waiting in a printer's spool, as bytes, once the request that made it is done.
    std::string spooled(int printer) {
        kitchen.release_tickets();
        auto st = kitchen.spool().state(printer);
        std::string file = testsupport::read_file(platform::resolve_path(routing::kRemoteSpoolName));
        std::string out;
        for (std::uint32_t i = 0; i < st.pending; ++i)
            out += file[static_cast<std::size_t>(printer - 1) * routing::kRegionBytes +
                        (st.read + i) % routing::kRegionBytes];
        return out;
    }

    testsupport::TempSiteRoot site;
    queues::ServerContext ctx;
    kdb::KeyedFiles keyed;
    fs::LaterRoutinesRecorder later{ctx};
    BizShared shared{ctx, later};
    ShownLines shown;
    std::vector<std::string> trace;
    KitchenPrinting kitchen{shared};
    int routed = 0;
};

inline int occurrences(const std::string& s, const std::string& part) {
    int n = 0;
    for (std::size_t at = s.find(part); at != std::string::npos; at = s.find(part, at + 1)) ++n;
    return n;
}

}  // namespace pos::biz::testing
