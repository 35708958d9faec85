// The stand-in payment library against the simulator running for the site in this process: the
// library loaded by path and called as the payment transmission tool calls it (processor,
// transaction, merchant and terminal IDs, method, send, then the response or the error), each
// scenario of the host's conduct once.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "consoletools/txlink/pt_core_sdk.h"
#include "platform/dynlib.h"
#include "platform/testsupport/temp_site.h"
#include "tools/modemsim/modem_console.h"
#include "tools/modemsim/modem_sim.h"
#include "tools/modemsim/tests/host_dialogue.h"

namespace pos::modemsim {
namespace {

// How long a test waits for what the simulator keeps: only a fault runs into it.
constexpr int kEventLimitMs = 60000;

using test::frame;

// A swiped Visa sale of 25.00 (client 1234, merchant 000123456789, terminal 002, transaction
// 001), framed as the request file holds it.
const std::string kSwipedVisa = frame(
    "K.A0200012340001234567890021000001F021034111111111111111=25121010000000000000|25.00|00000000|||"
    "0020000000200000.000000||||||",
    0x43);
// The host's approval of it: "A", blank, approval, date, reference, time, message (32), card
// type, transaction number.
const std::string kApproved =
    frame("A 123456121524R0000001143045APPROVAL 123456                 VI001", 0x2E);

// What one run brought back. `sent` stays -1 when the run ends before the send; the error fields
// are filled only after a send that returned nonzero, the response only after one that returned 0.
struct LibraryRun {
    bool processor = false;
    int sent = -1;  // PT_send_transaction's result
    int error_code = 0;
    std::string error_message;
    std::string response;
};

// Each test gets a new temporary site with a simulator started for it, so the counts of sends and
// the reference numbers begin afresh in every test.
class PaymentLibrary : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(lib_.open(POS_PTCORESIM_LIBRARY)) << lib_.error();
        // The simulator has to be up before the first call: a library that cannot connect still
        // makes a processor and fails only at the send, with 9001.
        ASSERT_TRUE(sim.start_for_site()) << sim.error();
        ASSERT_TRUE(sim.serves_payment_library());
    }
    // Some tests stop the simulator themselves, so this may be the second stop.
    void TearDown() override { sim.stop(); }

    // The payment transmission tool's calls, in its order.
    LibraryRun run(const std::string& request, int method = PT_METHOD_DEFAULT) {
        LibraryRun r;
        // The entries are looked up by name with their signatures written out here, so the
        // compiler does not compare them with pt_core_sdk.h; a changed entry has to be changed
        // here too.
        auto create = lib_.function<PT_processor (*)(int)>("PT_create_processor");
        auto transaction = lib_.function<PT_transaction (*)()>("PT_create_transaction");
        auto merchant = lib_.function<void (*)(PT_transaction, const char*)>("PT_merchant_ID");
        auto terminal = lib_.function<void (*)(PT_transaction, const char*)>("PT_terminal_ID");
        auto set_method = lib_.function<void (*)(PT_transaction, int)>("PT_set_method");
        auto send =
            lib_.function<int (*)(PT_processor, PT_transaction, const char*, int)>("PT_send_transaction");
        auto code = lib_.function<int (*)(PT_transaction)>("PT_error_code");
        auto message = lib_.function<const char* (*)(PT_transaction)>("PT_error_message");
        auto size = lib_.function<int (*)(PT_transaction)>("PT_response_size");
        auto data = lib_.function<void (*)(PT_transaction, char*, int)>("PT_response_data");
        auto free_transaction = lib_.function<void (*)(PT_transaction)>("PT_free_transaction");
        auto destroy = lib_.function<void (*)(PT_processor)>("PT_destroy_processor");
        if (!create || !transaction || !merchant || !terminal || !set_method || !send || !code || !message ||
            !size || !data || !free_transaction || !destroy) {
            ADD_FAILURE() << "an entry is missing: " << lib_.error();
            return r;
        }
        PT_processor p = create(0);
        r.processor = p != nullptr;
        // A refused run ends before a transaction is made, so there is nothing to free and `sent`
        // keeps its -1.
        if (!p) return r;
        PT_transaction t = transaction();
        merchant(t, "000123456789");
        terminal(t, "002");
        set_method(t, method);
        // The length goes with the pointer, so the framed request may hold any byte, zero
        // included.
        r.sent = send(p, t, request.data(), static_cast<int>(request.size()));
        if (r.sent != 0) {
            r.error_code = code(t);
            // The pointer leads into the transaction's own string, so the text is copied here,
            // before the transaction is freed.
            r.error_message = message(t);
        } else {
            // The buffer takes the size the library reports. An empty response gives size 0, for
            // which PT_response_data returns without touching the buffer.
            r.response.resize(static_cast<std::size_t>(size(t)));
            data(t, r.response.data(), static_cast<int>(r.response.size()));
        }
        free_transaction(t);
        destroy(p);
        return r;
    }

    // Declared before the simulator and so destroyed after it: the folder outlasts what is served
    // from it.
    testsupport::TempSiteRoot site;
    // The expected answers carry the date 121524 and the time 143045, which match only while the
    // clock is pinned.
    test::PinnedClock pinned;
    // The port's name begins the console's lines about this simulator, as in "COM6 payment send
    // 1".
    ModemSim sim{"COM6"};

  private:
    platform::DynamicLibrary lib_;
};

// The host's own code and text for a send; the library hands the code back both as the send's
// result and as the transaction's error code.
HostScenario failing_send(int code, const std::string& text) {
    HostScenario s;
    s.send_error_code = code;
    s.send_error_text = text;
    return s;
}

// A send that succeeds with no bytes: result 0, no error, response size 0.
HostScenario empty_response() {
    HostScenario s;
    s.empty_response = true;
    return s;
}

// One scenario and what the library must report for it. `what` becomes the end of the test's name,
// so it has to be unique and made of letters and digits.
struct SendCase {
    const char* what;
    HostScenario scenario;
    int sent;
    int error_code;
    std::string error_message;
    std::string response;
};

// Has to stay below kApproved, which it copies: objects of one file are initialized in the order
// they are defined. Each case runs in a new fixture, so both framed host replies carry the first
// reference, R0000001.
const SendCase kSendCases[] = {
    {"Approved", HostScenario::approve(), 0, 0, "", kApproved},
    {"Declined", HostScenario::decline("NO SUCH ACCOUNT"), 0, 0, "",
     frame("E       121524R0000001143045NO SUCH ACCOUNT                 VI001", 0x40)},
    {"RawAnswer", HostScenario::raw("a 999999"), 0, 0, "", frame("a 999999", 0x42)},
    {"FailedSend", failing_send(3012, "HOST DOWN"), 3012, 3012, "HOST DOWN", ""},
    {"EmptyAnswer", empty_response(), 0, 0, "", ""},
};

class PaymentSends : public PaymentLibrary, public ::testing::WithParamInterface<SendCase> {};

TEST_P(PaymentSends, EachSendIsAnsweredByTheScenario) {
    const SendCase& c = GetParam();
    // A standing scenario, not a queued one: it would serve further sends as well.
    sim.set_scenario(c.scenario);
    const LibraryRun r = run(kSwipedVisa);
    ASSERT_TRUE(r.processor);
    EXPECT_EQ(r.sent, c.sent);
    EXPECT_EQ(r.error_code, c.error_code);
    EXPECT_EQ(r.error_message, c.error_message);
    EXPECT_EQ(r.response, c.response);
    // The simulator's own record is compared too, so that a request changed on its way through the
    // library or the socket shows up even when the answer is right.
    const std::vector<PaymentRecord> kept = sim.payment_requests();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].request, kSwipedVisa);
    EXPECT_EQ(kept[0].merchant, "000123456789");
    EXPECT_EQ(kept[0].terminal, "002");
    // run() was given no method, and PT_METHOD_DEFAULT reaches the simulator as 99.
    EXPECT_EQ(kept[0].method, 99);
    EXPECT_EQ(kept[0].answer, c.response);
    EXPECT_EQ(kept[0].error_code, c.error_code);
    EXPECT_FALSE(kept[0].held);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, PaymentSends, ::testing::ValuesIn(kSendCases),
                         [](const ::testing::TestParamInfo<SendCase>& info) { return info.param.what; });

// The queue is used up in order, one scenario a run, and then the standing scenario, an approval
// unless set otherwise, takes over.
TEST_F(PaymentLibrary, QueuedScenariosServeOneRunEachAndReferencesAreNew) {
    HostScenario refused;
    refused.no_processor = true;
    sim.queue_scenario(refused);
    sim.queue_scenario(failing_send(7, "LATER"));
    // The refusal is used up when the processor is asked for, so this run never reaches a send.
    EXPECT_FALSE(run(kSwipedVisa).processor);
    EXPECT_EQ(sim.processors_refused(), 1);
    EXPECT_TRUE(sim.payment_requests().empty());  // nothing was sent

    // Making this run's processor does not use up the queued failure; it is still there for the
    // send.
    const LibraryRun failed = run(kSwipedVisa, PT_METHOD_TCS);
    EXPECT_EQ(failed.sent, 7);
    EXPECT_EQ(failed.error_message, "LATER");
    // The failed send took no reference number: the first approval still gets R0000001 and the
    // next one R0000002.
    const LibraryRun first = run(kSwipedVisa);
    const LibraryRun second = run(kSwipedVisa, PT_METHOD_HCS);
    EXPECT_EQ(first.response, kApproved);
    EXPECT_EQ(second.response,
              frame("A 123456121524R0000002143045APPROVAL 123456                 VI001", 0x2D));
    // Three records for four runs, as the refused one left none: [0] is the failed send, [1] and
    // [2] the two approvals.
    const std::vector<PaymentRecord> kept = sim.payment_requests();
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0].method, 1);
    EXPECT_EQ(kept[2].method, 0);
}

// Unlike a queued refusal, one set as the standing scenario is not used up: both runs are refused
// and both are counted.
TEST_F(PaymentLibrary, AStandingNoProcessorRefusesEveryRun) {
    HostScenario refused;
    refused.no_processor = true;
    sim.set_scenario(refused);
    EXPECT_FALSE(run(kSwipedVisa).processor);
    EXPECT_FALSE(run(kSwipedVisa).processor);
    EXPECT_EQ(sim.processors_refused(), 2);
}

// The library waits as long as the host holds the send; the simulator's end ends the wait with a
// failure of the library's own.
TEST_F(PaymentLibrary, AHeldSendWaitsUntilTheSimulatorGoes) {
    HostScenario hold;
    hold.hold_send = true;
    sim.queue_scenario(hold);
    // On a thread of its own, since the send blocks in recv until an answer or the end of the
    // connection.
    std::future<LibraryRun> held = std::async(std::launch::async, [&] { return run(kSwipedVisa); });
    // Once the request is recorded, the send is known to be waiting at the host and not still on
    // its way.
    ASSERT_TRUE(sim.wait_until([&] { return !sim.payment_requests().empty(); }, kEventLimitMs));
    EXPECT_EQ(held.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    EXPECT_TRUE(sim.payment_requests()[0].held);
    // Has to come before get(), which would otherwise wait for an answer that never comes. The
    // closed connection makes the library's recv return 0, which it reports as 9002.
    sim.stop();
    const LibraryRun r = held.get();
    EXPECT_EQ(r.sent, 9002);
    EXPECT_EQ(r.error_code, 9002);
    EXPECT_EQ(r.error_message, "the payment simulator ended the exchange without an answer");
}

// A library whose send is held and that gives up (the tool ended): the simulator keeps that, and
// the next send is answered.
TEST_F(PaymentLibrary, ALibraryThatGivesUpOnAHeldSendIsNoted) {
    // A bare socket plays the library here, because the connection has to be dropped in the middle
    // of a send, which the library's entries offer no way to do.
    HostScenario hold;
    hold.hold_send = true;
    sim.queue_scenario(hold);
    const std::string path = (site.path() / "run/modemsim-payment.sock").string();
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // 'S', method 99, merchant "M", terminal "T", request "R" (lengths little-endian).
    const std::string send("S\x63\0\0\0\x01\0\0\0M\x01\0\0\0T\x01\0\0\0R", 20);
    ASSERT_EQ(::write(fd, send.data(), send.size()), static_cast<ssize_t>(send.size()));
    // Closing before the request is recorded would test a broken message instead of a held send.
    ASSERT_TRUE(sim.wait_until([&] { return !sim.payment_requests().empty(); }, kEventLimitMs));
    ::close(fd);
    ASSERT_TRUE(sim.wait_until([&] { return sim.payment_requests()[0].library_gave_up; }, kEventLimitMs));
    const PaymentRecord kept = sim.payment_requests()[0];
    EXPECT_EQ(kept.merchant, "M");
    EXPECT_EQ(kept.terminal, "T");
    EXPECT_EQ(kept.method, 99);
    EXPECT_EQ(kept.request, "R");
    // The hold was queued for one send, so this one meets the standing approval.
    EXPECT_EQ(run(kSwipedVisa).response, kApproved);
}

TEST_F(PaymentLibrary, WithoutTheSimulatorTheSendSaysSo) {
    sim.stop();
    const LibraryRun r = run(kSwipedVisa);
    // A processor is refused only by an answer from the simulator; with nobody to ask, the library
    // makes one and leaves the failure to the send.
    ASSERT_TRUE(r.processor);
    EXPECT_EQ(r.sent, 9001);
    EXPECT_EQ(r.error_code, 9001);
    // Only the part up to the socket's path is compared, as the system's own error text follows
    // it.
    EXPECT_NE(r.error_message.find("cannot reach the payment simulator at " +
                                   (site.path() / "run/modemsim-payment.sock").string()),
              std::string::npos)
        << r.error_message;
}

TEST_F(PaymentLibrary, TheSocketIsTheUsersOnlyAndBadMessagesAreDropped) {
    const std::string path = (site.path() / "run/modemsim-payment.sock").string();
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // 077 covers the rights of the group and of others; none of those bits may be set.
    EXPECT_EQ(st.st_mode & 077, 0u);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    // An unknown message, and a field longer than any request.
    for (const std::string& bad : {std::string("X"), std::string("S\x63\0\0\0\xff\xff\xff\x7f", 9)}) {
        // Each message gets a connection of its own, as the simulator closes the one before. The
        // second message breaks off after a field length of 0x7fffffff, 2147483647 bytes, so it
        // has to be refused by the length alone.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ASSERT_EQ(::write(fd, bad.data(), bad.size()), static_cast<ssize_t>(bad.size()));
        char c = 0;
        // A read of 0 is the end of the connection; an answer of even one byte would give 1.
        EXPECT_EQ(::read(fd, &c, 1), 0);  // closed without an answer
        ::close(fd);
    }
    // Neither message may leave a record, and the simulator must still serve the next library.
    EXPECT_TRUE(sim.payment_requests().empty());
    EXPECT_EQ(run(kSwipedVisa).response, kApproved);
}

// The console shows each send as it comes and in "show", the card number by its last four digits.
TEST_F(PaymentLibrary, TheConsoleShowsTheSendsWithoutTheCardNumber) {
    ModemConsole console({&sim});
    std::ostringstream said;
    // "next" holds for one send: the first run below fails with 3012 and the second is approved.
    console.command("next sendfail 3012 HOST DOWN", said);
    run(kSwipedVisa);
    run(kSwipedVisa);
    std::ostringstream looked, shown;
    console.look(looked);
    console.command("show", shown);
    for (const std::string& text : {looked.str(), shown.str()}) {
        EXPECT_NE(text.find("COM6 payment send 1: merchant [000123456789] terminal [002] method 99 <"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("failed: 3012 HOST DOWN"), std::string::npos) << text;
        EXPECT_NE(text.find("COM6 payment send 2:"), std::string::npos) << text;
        // The approval's 65 characters and the 3 bytes its frame adds.
        EXPECT_NE(text.find("answered 68 bytes"), std::string::npos) << text;
        // The first twelve digits of the card number; the last four alone do not match this.
        EXPECT_EQ(text.find("411111111111"), std::string::npos) << text;
    }
    std::ostringstream again;
    console.look(again);
    // look() tells only what is new since the look before, so the two sends do not come again.
    EXPECT_EQ(again.str().find("payment send"), std::string::npos) << again.str();
}

}  // namespace
}  // namespace pos::modemsim
