// Fake file servers behind the scripted bridge's host transactions. A host answers as the
// window side hands an answer to the engine: the bridge's result (1 done, 0xFFFE or 0xFFFF not
// done, 0 no answer in time), the reply's head and its data.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>

namespace pos::engine::testing {

// A transaction message as the server sends it: its head (the first byte, the line number and
// the message length) and its text, blank padded over the reply.
void put_transaction_message(std::uint8_t* head, std::uint8_t* reply, std::uint8_t irc, std::int16_t number,
                             std::uint16_t length, std::string text);

class FakeHost {
  public:
    virtual ~FakeHost() = default;
    virtual std::uint16_t request1(std::uint16_t function, const void* data, std::uint16_t length,
                                   std::uint8_t* head, std::uint8_t* reply) = 0;
    virtual std::uint16_t request8(const std::uint8_t* header, const void* data, std::uint16_t length,
                                   std::uint8_t* reply_header, std::uint8_t* reply);
    // A whole frame body (an order's transaction message); one reply consumed.
    virtual std::uint16_t send_raw(const void* data, std::uint16_t length);
    // One more reply read without a request (a message the server sends on its own): its
    // 5-byte head and its data.
    virtual std::uint16_t receive8(std::uint8_t* reply_header, std::uint8_t* reply);
};

// Answers with a function per kind of request (each counted).
class ScriptHost : public FakeHost {
  public:
    using Type1 = std::function<std::uint16_t(std::uint16_t function, const std::uint8_t* data, std::uint16_t length,
                                              std::uint8_t* head, std::uint8_t* reply)>;
    using Type2 = std::function<std::uint16_t(const std::uint8_t* header, const std::uint8_t* data,
                                              std::uint16_t length, std::uint8_t* reply_header, std::uint8_t* reply)>;
    using Receive = std::function<std::uint16_t(std::uint8_t* reply_header, std::uint8_t* reply)>;
    Type1 type1;
    Type2 type2;
    Receive receive;
    int requests = 0;

    std::uint16_t request1(std::uint16_t function, const void* data, std::uint16_t length, std::uint8_t* head,
                           std::uint8_t* reply) override;
    std::uint16_t request8(const std::uint8_t* header, const void* data, std::uint16_t length,
                           std::uint8_t* reply_header, std::uint8_t* reply) override;
    std::uint16_t receive8(std::uint8_t* reply_header, std::uint8_t* reply) override;
};

// A keyed data base that answers record reads (function 2) and writes (function 9) as the file
// server does: a found record with status 0 (3 for an employee whose number another terminal
// holds), total length 263 (279 with mode 5's date and time), the 258-byte record; not found:
// the 6 bytes 2, 1, 6, ':'. The server's own services (command 98) get no reply.
class RecordServer : public FakeHost {
  public:
    using Record = std::array<std::uint8_t, 258>;

    // Stores a record under its 22-character key (blank padded) with data and a record number.
    void put(const std::string& key, const std::string& data, std::uint16_t record_number);
    bool has(const std::string& key) const;
    const Record& record(const std::string& key) const { return records_.at(padded(key)); }
    // Employee numbers another terminal holds: reads of their "19" records answer status 3.
    std::set<std::string> held_employees;

    std::map<std::uint16_t, int> requests_by_function;
    int writes = 0;

    std::uint16_t request1(std::uint16_t function, const void* data, std::uint16_t length, std::uint8_t* head,
                           std::uint8_t* reply) override;

    static std::string padded(const std::string& key);

  private:
    std::map<std::string, Record> records_;
    std::uint16_t next_number_ = 1;
};

}  // namespace pos::engine::testing
