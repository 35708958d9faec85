/*
 * Builds the deposit posting setup on top of the shared modem fixture, opens the port ready for a
 * test's first read, and turns the trace log and the peer's commands into values to compare.
 */
#include "common/hostline/tests/modem_deposit_fixture.h"

#include "platform/paths.h"

namespace pos::cr::test {
namespace {

// "12/15/26 21:38:47  ": the stamp and its two blanks.
constexpr std::size_t kStampWidth = 19;

}  // namespace

DepositModemFixture::DepositModemFixture() {
    owner_.use = ModemUse::kDepositPosting;
    deposit_log_.set_logging(true);
    shared::set_program_trace_log(&deposit_log_);
    peer_->set_answers_escape(true);
}

// deposit_log_ is destroyed right after this body, so the global pointer to it is cleared here.
DepositModemFixture::~DepositModemFixture() {
    modem_.ClosePort();
    shared::set_program_trace_log(nullptr);
}

void DepositModemFixture::OpenDeposit(bool backup) {
    std::string text;
    ASSERT_EQ(modem_.OpenModemPort(backup, text), 1) << text;
    std::uint8_t lf = 0;
    // Left on the line, this LF would be the first byte a test reads; ReadByte takes it without
    // adding a trace message.
    ASSERT_EQ(modem_.ReadByte(lf, 5, false), 1);
    ASSERT_EQ(lf, '\n');
}

std::vector<std::string> DepositModemFixture::TraceMessages() const {
    const std::string text = testsupport::read_file(platform::resolve_path("C:\\Pos\\Dovrin.Log"));
    std::vector<std::string> messages;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) end = text.size();
        // A line of 19 characters or fewer yields an empty message, while a 21-character line
        // yields its last two.
        messages.push_back(end - at > kStampWidth ? text.substr(at + kStampWidth, end - at - kStampWidth)
                                                  : "");
        // After a last line without CR LF this passes the size and ends the loop.
        at = end + 2;
    }
    return messages;
}

std::size_t DepositModemFixture::CommandCount(const std::string& command) const {
    std::size_t n = 0;
    for (const auto& c : peer_->commands()) n += c == command;
    return n;
}

}  // namespace pos::cr::test
