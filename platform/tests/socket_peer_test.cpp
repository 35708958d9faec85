// The process at the other end of a loopback connection, and a program that goes with its parent.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/process.h"
#include "platform/socket.h"
#include "platform/tests/helpers/helper_launch.h"
#include "platform/testsupport/temp_site.h"

namespace pos::platform {
namespace {

using helper::file_appears;
using helper::finish;
using helper::install_helper;
using helper::kill_and_reap;
using helper::start_helper;

TEST(SocketPeer, TheProcessThatConnectedHoldsThePeerEndAndNoOtherDoes) {
    POS_REQUIRE_HELPER();
    testsupport::TempSiteRoot site;
    install_helper(site, helper::kHelperFile);
    TcpSocket listener;
    ASSERT_TRUE(listener.listen(0, 5, "127.0.0.1"));
    Process connector =
        start_helper({"connect", std::to_string(listener.local_port()), (site.path() / "ready").string()});
    ASSERT_TRUE(file_appears(site.path() / "ready"));
    TcpSocket accepted;
    ASSERT_TRUE(listener.accept(&accepted));

    LocalPeer peer;
    ASSERT_TRUE(find_local_peer(accepted.fd(), &peer));
    EXPECT_NE(peer.inode, 0u);
    EXPECT_EQ(peer.uid, ::getuid());
    EXPECT_TRUE(accepted.peer_is_process(connector.id()));
    // This process holds the accepted end, not the peer's; nor does anyone else.
    EXPECT_FALSE(accepted.peer_is_process(::getpid()));
    EXPECT_FALSE(accepted.peer_is_process(::getppid()));
    EXPECT_FALSE(accepted.peer_is_process(1));

    kill_and_reap(connector);
    EXPECT_FALSE(accepted.peer_is_process(connector.id()));
}

TEST(SocketPeer, BothEndsInOneProcessAndNoPeerAtAll) {
    TcpSocket listener, client, server;
    ASSERT_TRUE(listener.listen(0, 5, "127.0.0.1"));
    ASSERT_TRUE(client.connect("127.0.0.1", listener.local_port(), 2000));
    ASSERT_TRUE(listener.accept(&server));
    EXPECT_TRUE(server.peer_is_process(::getpid()));
    EXPECT_TRUE(client.peer_is_process(::getpid()));
    LocalPeer a, b;
    ASSERT_TRUE(find_local_peer(server.fd(), &a));
    ASSERT_TRUE(find_local_peer(client.fd(), &b));
    EXPECT_NE(a.inode, b.inode);  // each names the other's end
    // A listener has no peer; a closed socket has nothing at all.
    EXPECT_FALSE(find_local_peer(listener.fd(), &a));
    EXPECT_FALSE(peer_is_process(-1, ::getpid()));
    EXPECT_FALSE(process_holds_socket(0, b.inode));
}

// The child is handed on to init when its parent ends, out of the test's reach: it writes its id
// first, and the test ends it if it has not answered, so that a failure never leaves a process
// holding the test run's output. The helper gives up after two minutes; the test waits longer.
TEST(ProcessParent, AProgramIsToldWhenItsParentEnds) {
    constexpr std::int64_t kGenerousMs = 180000;
    POS_REQUIRE_HELPER();
    testsupport::TempSiteRoot site;
    install_helper(site, helper::kHelperFile);
    const auto result = site.path() / "result";
    Process parent = start_helper({"leave-child", result.string(), (site.path() / "ready").string()});
    EXPECT_EQ(finish(parent, kGenerousMs), 0);
    const pid_t child = static_cast<pid_t>(std::atoi(site.read("ready").c_str()));
    ASSERT_GT(child, 0) << "the child never said it was ready";
    struct EndUnanswered {
        std::filesystem::path result;
        pid_t child;
        ~EndUnanswered() {
            if (!std::filesystem::exists(result)) kill_process(child);
        }
    } end_unanswered{result, child};
    ASSERT_TRUE(file_appears(result, kGenerousMs));
    EXPECT_EQ(site.read("result"), "terminated handed-on");
}

TEST(ProcessParent, ItsOwnParentHasNotEnded) {
    EXPECT_FALSE(parent_has_ended(::getppid()));
    EXPECT_TRUE(parent_has_ended(::getpid()));
}

}  // namespace
}  // namespace pos::platform
