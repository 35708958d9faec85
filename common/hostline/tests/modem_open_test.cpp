// Opening the main or backup modem port, and the modem ownership two programs share.
#include <gtest/gtest.h>

#include "common/hostline/named_serial_port.h"
#include "common/hostline/tests/modem_fixture.h"
#include "platform/named_event.h"

namespace pos::cr::test {
namespace {

class ModemOpen : public ModemFixture {};

TEST_F(ModemOpen, OnlyOnceInitialisedAndWithAPortNamed) {
    // A modem without Initialize, unlike the fixture's own, which its constructor has already
    // initialised.
    CModemIf fresh;
    std::string text;
    EXPECT_EQ(fresh.OpenModemPort(false, text), 0);
    EXPECT_EQ(text, "Not Initialized");
    // Owner and stop event are both required; after the refusals a proper call still succeeds, and
    // repeating it does no harm.
    EXPECT_EQ(fresh.Initialize(nullptr, &stop_), 0);
    EXPECT_EQ(fresh.Initialize(&owner_, nullptr), 0);
    EXPECT_EQ(fresh.Initialize(&owner_, &stop_), 1);
    EXPECT_EQ(fresh.Initialize(&owner_, &stop_), 1);

    struct Row {
        const char* device;
        bool backup;
        const char* text;
    };
    // "NONE" in any case means the same as an empty name, and the text tells which of the two
    // ports is lacking.
    const Row rows[] = {
        {"", false, "No Main Port"},      {"NONE", false, "No Main Port"}, {"none", false, "No Main Port"},
        {"NONE", true, "No Backup Port"}, {"", true, "No Backup Port"},
    };
    for (const Row& r : rows) {
        // The device is changed after Initialize, so this also shows that the configuration is
        // read at each open and not copied beforehand.
        SCOPED_TRACE(r.text + std::string(" for \"") + r.device + "\"");
        (r.backup ? owner_.config.backup_device : owner_.config.main_device) = r.device;
        EXPECT_EQ(modem_.OpenModemPort(r.backup, text), 0);
        EXPECT_EQ(text, r.text);
        EXPECT_EQ(modem_.IsOpen(), 0);
    }
    EXPECT_TRUE(peer_->commands().empty());
}

TEST_F(ModemOpen, TheMainPortWhenTheModemAnswers) {
    // The release request does not exist until the first attempt to open a port.
    EXPECT_EQ(modem_.release_request_event(), nullptr);
    std::string text = "stale";
    ASSERT_EQ(modem_.OpenModemPort(false, text), 1);
    // Success clears the text, so a caller never sees the message of an earlier failure.
    EXPECT_EQ(text, "");
    EXPECT_EQ(modem_.IsOpen(), 1);
    EXPECT_EQ(modem_.IsPortOpen(), 1);
    EXPECT_EQ(peer_->commands(), (std::vector<std::string>{"AT"}));
    // Open already: nothing is sent again.
    EXPECT_EQ(modem_.OpenModemPort(false, text), 1);
    EXPECT_EQ(peer_->commands().size(), 1u);
    EXPECT_NE(modem_.release_request_event(), nullptr);

    modem_.ClosePort();
    EXPECT_EQ(modem_.IsOpen(), 0);
    // The backup port is its own switch.
    ASSERT_EQ(modem_.OpenModemPort(true, text), 1) << text;
    EXPECT_EQ(modem_.IsOpen(), 1);
    // IsOpen is 1 for either port; IsPortOpen is 1 for the main port only.
    EXPECT_EQ(modem_.IsPortOpen(), 0);
}

TEST_F(ModemOpen, AModemThatDoesNotAnswerIsGivenUp) {
    peer_->set_silent(true);
    ShortSeconds();
    std::string text;
    EXPECT_EQ(modem_.OpenModemPort(false, text), 0);
    EXPECT_EQ(text, "COM6, No Modem Response");
    EXPECT_EQ(modem_.IsOpen(), 0);
    // Port and ownership are free for another.
    platform::NamedEvent token;
    // Opening by name succeeds only if the event exists, so the failure shows that the ownership
    // was given up.
    EXPECT_FALSE(token.open("TKV_ACQUIRE_MODEM_COM6"));
    CNamedSerialPort port;
    // Opening the port under quite different settings shows that nothing still holds it.
    EXPECT_EQ(port.Open("COM6", 1200, 2, 7, 0, 1, false, text), 1) << text;
}

TEST_F(ModemOpen, APortThatCannotBeOpenedGivesThePortsText) {
    // The mapping leads to a path that does not exist, so the open fails in the port and not in
    // the modem's own checks.
    MapPort("COM7", (site_.path() / "no-such-device").string());
    owner_.config.main_device = "COM7";
    std::string text;
    EXPECT_EQ(modem_.OpenModemPort(false, text), 0);
    EXPECT_EQ(text, "Could Not Create COM7 Er: 2");
    EXPECT_EQ(modem_.IsOpen(), 0);

    CNamedSerialPort holder;
    // The holder takes the port without the ownership event. The modem therefore gets past the
    // ownership check and fails on the port, with another text than "Posting Using Modem".
    ASSERT_EQ(holder.Open("COM6", 1200, 2, 7, 0, 1, false, text), 1) << text;
    // The backup port is used because main_device now names COM7 while the backup is still COM6.
    EXPECT_EQ(modem_.OpenModemPort(true, text), 0);
    EXPECT_EQ(text, "Port COM6 In Use");
}

class ModemOwnership : public ModemFixture {};

TEST_F(ModemOwnership, AModemOwnedElsewhereIsNotTouched) {
    // Another program (the deposit program) owns the modem.
    platform::NamedEvent other;
    // Preset to true so that the false checked below must have been written by create.
    bool existed = true;
    // Ownership is the existence of this event, whose name ends in the port's name; whether it is
    // signalled plays no part.
    ASSERT_TRUE(other.create("TKV_ACQUIRE_MODEM_COM6", true, false, &existed));
    ASSERT_FALSE(existed);
    std::string text;
    EXPECT_EQ(modem_.OpenModemPort(false, text), 0);
    EXPECT_EQ(text, "Posting Using Modem: COM6");
    EXPECT_EQ(modem_.IsOpen(), 0);
    // The ownership is checked before anything is sent, so a call in progress elsewhere is not
    // disturbed.
    EXPECT_TRUE(peer_->commands().empty());
    // The release request exists now, for the worker to wait on.
    ASSERT_NE(modem_.release_request_event(), nullptr);

    // This was the only handle, so closing it removes the event and frees the modem.
    other.close();
    ASSERT_EQ(modem_.OpenModemPort(false, text), 1) << text;

    // A second modem of this program is refused the same way while the first owns it.
    CModemIf second;
    ASSERT_EQ(second.Initialize(&owner_, &stop_), 1);
    EXPECT_EQ(second.OpenModemPort(false, text), 0);
    EXPECT_EQ(text, "Posting Using Modem: COM6");
    // Asking for the ownership alone is refused with the same text as opening the port.
    EXPECT_EQ(second.AcquireModem("COM6", text), 0);
    EXPECT_EQ(text, "Posting Using Modem: COM6");
    // Closing the port gives the ownership up.
    modem_.ClosePort();
    EXPECT_EQ(second.OpenModemPort(false, text), 1) << text;
}

TEST_F(ModemOwnership, TheReleaseRequestOfAnotherProgramReachesTheWorker) {
    OpenMain();
    platform::NamedEvent asker;
    // The asker opens the event by name, which works only because OpenMain has already created it.
    ASSERT_TRUE(asker.open("TKV_RELEASE_MODEM"));
    platform::NamedEvent* request = modem_.release_request_event();
    ASSERT_NE(request, nullptr);
    EXPECT_FALSE(request->is_set());
    ASSERT_TRUE(asker.set());
    // The minute is only an upper limit; the event is already set, so the wait returns at once.
    EXPECT_EQ(request->wait(60000), platform::WaitResult::kSignaled);
    modem_.ClosePort();
    // The request event outlives ClosePort, so the worker can still reset it after giving the
    // modem up.
    ASSERT_TRUE(request->reset());
    platform::NamedEvent token;
    bool existed = true;
    ASSERT_TRUE(token.create("TKV_ACQUIRE_MODEM_COM6", true, false, &existed));
    // The name did not exist any more, so closing the port has let the asker take the ownership.
    EXPECT_FALSE(existed);
}

}  // namespace
}  // namespace pos::cr::test
