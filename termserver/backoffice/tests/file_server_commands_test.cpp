// The file server's commands as the terminal server queues them, byte by byte.
#include "termserver/backoffice/file_server_commands.h"

#include <gtest/gtest.h>

#include <string>

namespace pos::backoffice {
namespace {

// Copies by iterator, so the null bytes inside a frame are kept and count towards the length
// compared.
std::string body(const frames::CTermMsg& m) {
    return std::string(m.body().begin(), m.body().end());
}

TEST(FileServerCommands, PlainCommandsAreTwelveBytesFromAddressOne) {
    const struct {
        FileServerCommand command;
        // Each literal is given its length of 12, because a string built from the bare literal
        // would end at the first \x00. The three copy and release commands share 0x62 and differ
        // only in the byte 0x00, 0x01 or 0x04 near the end.
        std::string bytes;
    } cases[] = {
        {kSetupNewPlus, std::string("::::\x0C\x00\x04\x00\x60\x00\x00\x00", 12)},
        {kOverrideCycleTest, std::string("::::\x0C\x00\x04\x00\x61\x00\x00\x00", 12)},
        {kCopyPosRToPosB, std::string("::::\x0C\x00\x04\x00\x62\x00\x00\x00", 12)},
        {kCopySkuRToSkuB, std::string("::::\x0C\x00\x04\x00\x62\x00\x01\x00", 12)},
        {kReleaseConcurrency, std::string("::::\x0C\x00\x04\x00\x62\x00\x04\x00", 12)},
    };
    for (const auto& k : cases) {
        const frames::CTermMsg m = file_server_command_frame(k.command);
        EXPECT_EQ(m.m_addr, 1);
        EXPECT_EQ(m.m_length, 12);
        EXPECT_EQ(body(m), k.bytes) << k.command.number << "/" << k.command.subcode;
        // The rest of the body is blanks.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.m_mesg) + 12, frames::kMaxBody - 12),
                  std::string(frames::kMaxBody - 12, ' '));
    }
}

TEST(FileServerCommands, ClosingRequestCarriesTheNextBusinessDay) {
    const frames::CTermMsg m = closing_request_frame({2005, 3, 16});
    EXPECT_EQ(m.m_addr, 1);
    EXPECT_EQ(m.m_length, 26);
    // The day follows as 20050316 and six zeros, 14 characters after the 12 bytes, which makes 26.
    // The byte that is 0x04 in the plain commands grows by the same 14 to 0x12.
    EXPECT_EQ(body(m), std::string("::::\x0C\x00\x12\x00\x63\x00\x01\x00", 12) + "20050316000000");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.m_mesg) + 26, frames::kMaxBody - 26),
              std::string(frames::kMaxBody - 26, ' '));
}

}  // namespace
}  // namespace pos::backoffice
