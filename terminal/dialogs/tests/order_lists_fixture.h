// What the order list dialogs' tests share: a site of their own, a fixed local time, and a file
// server on the main link whose service function 12 writes the asked report's file on its disk
// ("C:\Pos\RPnnMMDD"), as the file server does.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "platform/clock.h"
#include "platform/testsupport/temp_site.h"
#include "terminal/dialogs/tests/file_server.h"
#include "terminal/shell/document/tests/scripted_server.h"
#include "common/hostlink/ctsock.h"
#include "terminal/shell/window/testsupport/qt_test_support.h"

namespace pos::shell::testing {

struct OrderListsSite {
    testsupport::TempSiteRoot site;
};

class OrderListsTest : protected OrderListsSite, public ::testing::Test, protected QtApplicationFirst {
  protected:
    OrderListsTest() {
        platform::set_clock(&clock);
        site.mkdir("C/POS");
        site.mkdir("C/report");
    }
    ~OrderListsTest() override {
        // The link's server answers with members declared after it: it stops first.
        main_link.peer.reset();
        platform::set_clock(nullptr);
    }

    void set_time(int year, int month, int day, int hour, int minute) {
        clock.set(platform::make_local_time(year, month, day, hour, minute, 0));
        month_ = month;
        day_ = day;
    }
    // The report's text, written by the server when it is asked for (none: no file).
    void set_report(int number, const std::string& text) {
        std::lock_guard lock(mutex);
        reports[number] = text;
    }
    void drop_report(int number) {
        std::lock_guard lock(mutex);
        reports.erase(number);
    }
    std::vector<std::vector<std::uint8_t>> service_requests() {
        std::lock_guard lock(mutex);
        return requests;
    }
    // Where the server writes the report (its C:\Pos folder).
    std::string server_file(int number) const {
        char name[32];
        std::snprintf(name, sizeof name, "C/POS/RP%02d%02d%02d", number, month_, day_);
        return name;
    }

    std::mutex mutex;
    std::map<int, std::string> reports;
    std::vector<std::vector<std::uint8_t>> requests;
    bool server_file_there_at_request = false;
    platform::FixedClock clock{platform::make_local_time(2026, 12, 15, 22, 0, 0)};
    ServedLink main_link{[this](const frames::CTermMsg& m) { return answer(m); }};
    CTSock& link = main_link.link;

  private:
    std::optional<std::vector<std::uint8_t>> answer(const frames::CTermMsg& m) {
        if (!is_type1(m, 12)) return std::nullopt;
        std::lock_guard lock(mutex);
        const std::uint8_t* data = m.m_mesg + 8;
        requests.emplace_back(data, data + 4);
        const int number = platform::get_u16(data);
        server_file_there_at_request = std::filesystem::exists(site.path() / server_file(number));
        auto it = reports.find(number);
        if (it != reports.end()) site.write(server_file(number), it->second);
        return short_reply();
    }

    int month_ = 12;
    int day_ = 15;
};

}  // namespace pos::shell::testing
