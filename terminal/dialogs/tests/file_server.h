// The file server of the dialog tests on the terminal's main link: keyed 258-byte records read
// (function 2) and written (function 9: record number 0 stores by key and numbers the record,
// a negated number deletes it), the service requests (function 12) that write a report file,
// and a silent mode in which nothing is answered (or only a key's read, or the writes, go
// unanswered). FileServerOnLink puts it at the far end of a real main link; ServedLink gives
// another link to the same server (or to a server of a test's own).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "platform/socket.h"
#include "terminal/shell/document/tests/scripted_server.h"
#include "common/hostlink/ctsock.h"

namespace pos::shell::testing {

struct FileServer {
    using Record = std::array<std::uint8_t, 258>;
    struct Write {
        std::string key;
        std::int16_t number;
        Record image;
    };

    std::optional<std::vector<std::uint8_t>> answer(const frames::CTermMsg& m) {
        std::lock_guard lock(mutex);
        const std::uint8_t* data = m.m_mesg + 8;
        if (silent) return std::nullopt;
        if (is_type1(m, 2)) {
            const std::string key(reinterpret_cast<const char*>(data + 2), 22);
            reads.push_back(key);
            read_request_bytes.emplace_back(data, data + 24);
            if (key == unanswered) return std::nullopt;
            auto it = records.find(key);
            if (it == records.end()) return std::vector<std::uint8_t>{2, 1, 0, 6, 0, ':'};
            std::vector<std::uint8_t> reply{2, 0, 0, 7, 1};
            reply.insert(reply.end(), it->second.begin(), it->second.end());
            return reply;
        }
        if (is_type1(m, 9)) {
            Record r;
            std::memcpy(r.data(), data, r.size());
            const std::string key(reinterpret_cast<const char*>(data), 22);
            const auto number = static_cast<std::int16_t>(platform::get_u16(r.data() + 256));
            writes.push_back({key, number, r});
            if (writes_unanswered) return std::nullopt;
            if (number < 0) {
                records.erase(key);
            } else {
                if (number == 0) platform::put_u16(r.data() + 256, next_number++);
                records[key] = r;
            }
            return short_reply();
        }
        if (is_type1(m, 12)) {
            service_requests.emplace_back(data, data + 4);
            file_there_at_request = std::filesystem::exists(report_file);
            if (!report.empty()) {
                std::filesystem::create_directories(report_file.parent_path());
                std::ofstream(report_file, std::ios::binary) << report;
            }
            return short_reply();
        }
        if (is_type1(m, 96)) {
            saved_notices.push_back(writes.size());
            return short_reply();
        }
        others.push_back(platform::get_u16(m.m_mesg + 4));
        return std::nullopt;
    }
    void put(const Record& r, std::uint16_t number) {
        std::lock_guard lock(mutex);
        Record stored = r;
        platform::put_u16(stored.data() + 256, number);
        records[std::string(reinterpret_cast<const char*>(r.data()), 22)] = stored;
    }
    std::optional<Record> get(const std::string& key) {
        std::lock_guard lock(mutex);
        auto it = records.find(key);
        if (it == records.end()) return std::nullopt;
        return it->second;
    }
    std::vector<Write> written() {
        std::lock_guard lock(mutex);
        return writes;
    }
    // The images written, as they were sent.
    std::vector<std::vector<std::uint8_t>> written_images() {
        std::lock_guard lock(mutex);
        std::vector<std::vector<std::uint8_t>> images;
        for (const Write& w : writes) images.emplace_back(w.image.begin(), w.image.end());
        return images;
    }
    // The read requests (mode and key, 24 bytes) as they came.
    std::vector<std::vector<std::uint8_t>> read_requests() {
        std::lock_guard lock(mutex);
        return read_request_bytes;
    }
    void forget() {
        std::lock_guard lock(mutex);
        reads.clear();
        read_request_bytes.clear();
        writes.clear();
    }
    void set_silent(bool on) {
        std::lock_guard lock(mutex);
        silent = on;
    }

    std::mutex mutex;
    std::map<std::string, Record> records;
    std::vector<Write> writes;
    std::vector<std::string> reads;
    std::vector<std::vector<std::uint8_t>> read_request_bytes;
    std::vector<std::uint16_t> others;  // the functions of other requests, which get no answer
    // The PLU editor's notices that records were saved (function 96), answered: for each, the
    // number of writes the server had taken by then.
    std::vector<std::size_t> saved_notices;
    std::vector<std::vector<std::uint8_t>> service_requests;
    std::uint16_t next_number = 60;
    std::string report;
    std::filesystem::path report_file;
    bool file_there_at_request = false;
    bool silent = false;
    std::string unanswered;  // a read of this key gets no answer
    bool writes_unanswered = false;
};

// A terminal link of the test's own whose far end `script` answers, or a file server (terminal
// address 4).
struct ServedLink {
    explicit ServedLink(ScriptedServer::Script script) {
        EXPECT_TRUE(listener.listen(0, 5, "127.0.0.1"));
        EXPECT_TRUE(link.Connect("127.0.0.1", listener.local_port()));
        link.set_address(4);
        link.set_reply_wait_ms(kAnsweredReplyWaitMs);
        platform::TcpSocket conn;
        EXPECT_TRUE(listener.accept(&conn));
        peer = std::make_unique<ScriptedServer>(std::move(conn), std::move(script));
    }
    explicit ServedLink(FileServer& server)
        : ServedLink([&server](const frames::CTermMsg& m) { return server.answer(m); }) {}

    platform::TcpSocket listener;
    CTSock link;
    std::unique_ptr<ScriptedServer> peer;
};

// The file server at the far end of the terminal's main link.
struct FileServerOnLink {
    // The server stops answering (or answers again), and the link's wait for a reply follows:
    // while silent it answers nothing at all.
    void set_server_silent(bool on) {
        server.set_silent(on);
        link.set_reply_wait_ms(on ? kSilentReplyWaitMs : kAnsweredReplyWaitMs);
    }

    FileServer server;
    ServedLink far_end{server};
    CTSock& link = far_end.link;
};

}  // namespace pos::shell::testing
