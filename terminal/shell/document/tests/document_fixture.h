// A document on a temporary site whose main port is a free loopback port, with loopback peers
// that play the terminal server (and the outside hosts) on 127.0.0.x addresses of that port.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>
#include <memory>
#include <string>

#include "platform/socket.h"
#include "platform/testsupport/loopback_port.h"
#include "platform/testsupport/temp_site.h"
#include "terminal/shell/document/pelmora_doc.h"
#include "terminal/shell/testsupport/shell_fakes.h"

namespace pos::shell::testing {

// POS_PORT for as long as the object lives.
class PortSetting {
  public:
    explicit PortSetting(std::uint16_t port) {
        if (const char* old = std::getenv("POS_PORT")) old_ = old;
        ::setenv("POS_PORT", std::to_string(port).c_str(), 1);
    }
    ~PortSetting() {
        if (old_.empty()) {
            ::unsetenv("POS_PORT");
        } else {
            ::setenv("POS_PORT", old_.c_str(), 1);
        }
    }

  private:
    std::string old_;
};

// A host that listens on one loopback address.
class Host {
  public:
    Host(const std::string& address, std::uint16_t port) : address_(address) {
        EXPECT_TRUE(listener_.listen(port, 5, address)) << address << ":" << port;
        listener_.set_blocking(false);
    }
    // Takes a connection that has been made (false when none waits).
    bool accept() {
        platform::TcpSocket conn;
        if (!listener_.accept(&conn)) return false;
        conn.set_blocking(true);
        connections_.push_back(std::make_unique<platform::TcpSocket>(std::move(conn)));
        return true;
    }
    platform::TcpSocket& last() { return *connections_.back(); }
    std::size_t accepted() const { return connections_.size(); }
    void stop_listening() { listener_.close(); }
    const std::string& address() const { return address_; }

  private:
    std::string address_;
    platform::TcpSocket listener_;
    std::vector<std::unique_ptr<platform::TcpSocket>> connections_;
};

// Reads n bytes from a connection, fewer when it ends or nothing comes for a minute.
inline std::vector<std::uint8_t> LinkPeerRead(platform::TcpSocket& s, std::size_t n) {
    std::vector<std::uint8_t> out;
    while (out.size() < n) {
        bool readable = false;
        if (!s.wait(&readable, nullptr, 60000) || !readable) break;
        std::uint8_t buf[1024];
        long r = s.recv(buf, std::min(sizeof buf, n - out.size()));
        if (r <= 0) break;
        out.insert(out.end(), buf, buf + r);
    }
    return out;
}

// A port that was free on each loopback address the hosts listen on (the servers' list names
// three): a port free on 127.0.0.1 may be held on another address by another program.
inline std::uint16_t port_free_on_the_hosts_addresses() {
    for (int tries = 0; tries < 100; ++tries) {
        const std::uint16_t port = testsupport::free_loopback_port();
        bool free = port != 0;
        for (const char* address : {"127.0.0.2", "127.0.0.3"}) {
            platform::TcpSocket probe;
            free = free && probe.listen(port, 5, address);
        }
        if (free) return port;
    }
    return 0;
}

class DocumentTest : public ::testing::Test {
  protected:
    DocumentTest() : port(port_free_on_the_hosts_addresses()), port_setting(port) {
        site.mkdir("C/Pos");
        site.mkdir("C/Report");
        window.answer("run_reconnect_dialog", CPelmoraDoc::kExitProgram);
        window.answer("show_progress", 1);
    }
    // F_S.Doc on the share of the server named `server`.
    void host_list_on_share(const std::string& server, const std::string& text) {
        site.write(server == "127.0.0.1" ? "C/Pos/F_S.Doc" : "shares/" + server + "/C/POS/F_S.Doc", text);
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> m;
        for (const auto& c : window.calls) {
            if (c.name == "message_box") m.push_back(c.text);
        }
        return m;
    }
    std::unique_ptr<CPelmoraDoc> make_doc(const std::string& computer = "TERM04", std::uint16_t feed = kDefaultFeedPort,
                                          std::uint16_t exchange = kDefaultExchangePort) {
        return std::make_unique<CPelmoraDoc>(
            DocumentServices{loop, window, pause, trace, tables, computer, feed, exchange});
    }

    testsupport::TempSiteRoot site;
    std::uint16_t port;
    PortSetting port_setting;
    RecordingWindowSide window;
    RecordingTrace trace;
    PollLoop loop;
    CountingPause pause;
    RecordTable tables;
};

}  // namespace pos::shell::testing
