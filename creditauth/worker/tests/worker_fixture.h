// A worker over real queues and settings on a throw-away site, with the clock pinned to
// 15 June 2024 14:05:30 local time, and requests built byte by byte as a terminal writes them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "creditauth/exchange/auth_queues.h"
#include "common/cardsettings/credit_auth_config.h"
#include "creditauth/worker/modem_if_thread.h"
#include "platform/testsupport/pinned_clock.h"
#include "platform/testsupport/poll.h"
#include "platform/testsupport/temp_site.h"
#include "common/frames/card_type_table.h"

namespace pos::cr::test {

using Reply = std::array<std::uint8_t, 263>;

// The reply of a record read: 4 bytes of status, a flag byte, then the 258-byte record.
inline constexpr std::size_t kAt = 5;

// A terminal's credit request. Bytes 106-255 carry a pattern, so that an answer that touches
// them shows.
struct Request {
    int terminal = 4;
    bool swiped = false;
    std::string account = "4111111111111111";  // keyed
    std::string expiry = "1226";               // keyed, MMYY
    std::string track;                         // swiped
    std::string amount = "    25.00";
    std::uint8_t type = 3;

    Reply reply() const {
        Reply r{};
        std::uint8_t* rec = r.data() + kAt;
        char key[23];
        std::snprintf(key, sizeof key, "21%03d%17s", terminal, "");
        std::memcpy(rec, key, 22);
        rec[22] = 1;
        rec[23] = 0;
        rec[24] = type;
        rec[25] = swiped ? 1 : 0;
        rec[26] = 0;
        std::memcpy(rec + 27, "001", 3);
        if (swiped) {
            std::memcpy(rec + 56, track.data(), std::min<std::size_t>(track.size(), 41));
        } else {
            std::memcpy(rec + 30, account.data(), std::min<std::size_t>(account.size(), 20));
            std::memcpy(rec + 51, expiry.data(), std::min<std::size_t>(expiry.size(), 4));
            std::memcpy(rec + 56, "12345", 5);  // address verification
            std::memcpy(rec + 67, "123", 3);    // card verification
        }
        std::memcpy(rec + 97, amount.data(), std::min<std::size_t>(amount.size(), 9));
        for (std::size_t i = 106; i < 256; ++i) rec[i] = static_cast<std::uint8_t>('A' + i % 26);
        rec[256] = static_cast<std::uint8_t>(terminal);
        rec[257] = 0;
        return r;
    }
};

// The answer a cashier expects of an error answer, laid over the request by hand: status 2,
// type + 10, "ER", the message blank-padded to 30, "000000", date and time of the pinned clock,
// input type, card type (or two blanks), "000", and 79-96 blank; every other byte as written.
inline std::array<std::uint8_t, 258> error_answer(const Reply& request, const std::string& message,
                                                  const std::string& card_type) {
    std::array<std::uint8_t, 258> a{};
    std::memcpy(a.data(), request.data() + kAt, 258);
    const bool swiped = a[25] == 1;
    a[22] = 2;
    a[23] = 0;
    a[24] = static_cast<std::uint8_t>(a[24] + 10);
    std::string fields = "ER" + message.substr(0, 30);
    fields.resize(2 + 30, ' ');
    fields += "000000";
    fields += "061524";
    fields += "1405";
    std::memcpy(a.data() + 25, fields.data(), fields.size());  // 25 to 72
    a[73] = swiped ? 1 : 2;
    std::memcpy(a.data() + 74, card_type.empty() ? "  " : card_type.c_str(), 2);
    std::memcpy(a.data() + 76, "000", 3);
    std::memset(a.data() + 79, ' ', 97 - 79);
    return a;
}

class WorkerFixture : public ::testing::Test {
  protected:
    WorkerFixture() : table_(frames::CardTableMode::kCreditProgram), queues_(table_) {
        config_.service = "CES";
        config_.visa_accepted = true;
        config_.master_card_accepted = true;
        config_.american_express_accepted = true;
        config_.main_device = "COM6";
        config_.phone1 = "5551234";
        config_.phone2 = "5559876";
        config_.ces.merchant_nbr = "123456789012";
        config_.ces.terminal_nbr = "654321";
    }
    ~WorkerFixture() override { stop_worker(); }

    // A worker as the credit program makes one: told of every request queued from now on.
    // `ms_per_second` shortens the modem's and the links' second.
    void make_worker(std::int64_t ms_per_second = 1000) {
        if (!worker_) worker_ = std::make_unique<CModemIfThread>(queues_, config_);
        worker_->set_timing(ModemTiming{ms_per_second});
        CModemIfThread* w = worker_.get();
        queues_.set_work_signal([w] { w->SignalWork(); });
    }
    // ...started through its holder.
    void start_worker(std::int64_t ms_per_second = 1000) {
        make_worker(ms_per_second);
        ASSERT_NE(worker_->Start(nullptr), nullptr);
    }
    void stop_worker() {
        if (!worker_) return;
        if (worker_->IsRunning()) worker_->Stop();
        queues_.set_work_signal(nullptr);
        worker_.reset();
    }

    Connection* connection(int n = 1) { return reinterpret_cast<Connection*>(&connections_[n]); }

    void post(const Request& r, int conn = 1) {
        const Reply reply = r.reply();
        queues_.AddAuthRequest(connection(conn), reply.data());
    }

    bool wait_completed(std::size_t n, int limit_ms = 60000) {
        return testsupport::poll_for([&] { return queues_.GetCompletedCount() >= n; }, limit_ms);
    }

    // Takes the oldest answer off the completed queue, as the main thread writes it back.
    std::array<std::uint8_t, 258> take_answer() {
        std::array<std::uint8_t, 258> a{};
        CAuthRequest* done = queues_.GetNextCompleted();
        if (!done) {
            ADD_FAILURE() << "no answer";
            return a;
        }
        std::memcpy(a.data(), done->working.data() + kAt, 258);
        queues_.RemoveCompleted(done);
        return a;
    }

    // Every status line queued so far (the display queue is drained into it).
    std::vector<std::string> status_lines() {
        while (auto m = queues_.GetNextDisplayMsg()) {
            seen_.push_back(m->text);
            queues_.RemoveDisplayMsg();
        }
        return seen_;
    }
    // Lines that follow an answer come after it reaches the completed queue.
    bool wait_status(const std::string& line, int limit_ms = 60000) {
        return testsupport::poll_for(
            [&] {
                const auto lines = status_lines();
                return std::find(lines.begin(), lines.end(), line) != lines.end();
            },
            limit_ms);
    }

    static std::string text(const std::array<std::uint8_t, 258>& a, std::size_t at, std::size_t n) {
        return std::string(reinterpret_cast<const char*>(a.data() + at), n);
    }

    testsupport::TempSiteRoot site_;
    testsupport::PinnedClock clock_{2024, 6, 15, 14, 5, 30};
    frames::CValidateCreditCard table_;
    AuthQueues queues_;
    CCreditAuthConfig config_;
    std::unique_ptr<CModemIfThread> worker_;
    std::array<int, 4> connections_{};
    std::vector<std::string> seen_;
};

}  // namespace pos::cr::test
