// A terminal's credit request built byte by byte from the record layout as the terminals write
// it (offsets written out here, not taken from the code under test), and the reply image the
// main thread queues it as.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace pos::cr::testing {

struct TestRequest {
    int terminal = 4;
    int type = 3;
    int card_input = 0;  // 1 swiped, 0 keyed
    std::string account;
    std::string expiry;
    std::string track;    // swiped: track 2; keyed: ignored
    std::string address;  // keyed: address verification text at 56
    std::string cvv;      // keyed: card verification text at 67
    std::string amount = "25.00";
    std::string order = "0004711";
    char tender_kind = ' ';
};

inline void PutTestText(std::uint8_t* r, std::size_t offset, const std::string& s) {
    std::memcpy(r + offset, s.data(), s.size());
}

// 258 bytes: key at 0, status 1 at 22, type at 24, card input word at 25, account at 30 (21),
// expiry at 51 (5), track at 56 (41), amount at 97 (9), authorization code at 106, order at 115,
// further data at 122, tender kind at 127, then the further request data and the record number.
inline std::array<std::uint8_t, 258> MakeRequestRecord(const TestRequest& t) {
    std::array<std::uint8_t, 258> r{};
    char key[6];
    std::snprintf(key, sizeof key, "21%03d", t.terminal);
    std::memset(r.data(), ' ', 22);
    std::memcpy(r.data(), key, 5);
    r[22] = 1;
    r[23] = 0;
    r[24] = static_cast<std::uint8_t>(t.type);
    r[25] = static_cast<std::uint8_t>(t.card_input & 0xFF);
    r[26] = static_cast<std::uint8_t>(t.card_input >> 8);
    PutTestText(r.data(), 30, t.account);
    PutTestText(r.data(), 51, t.expiry);
    if (t.card_input == 1) {
        PutTestText(r.data(), 56, t.track);
    } else {
        PutTestText(r.data(), 56, t.address);
        PutTestText(r.data(), 67, t.cvv);
    }
    std::string amount = t.amount;
    if (amount.size() < 8) amount.insert(0, 8 - amount.size(), ' ');
    PutTestText(r.data(), 97, amount);
    PutTestText(r.data(), 106, "AUTHCD");
    PutTestText(r.data(), 115, t.order);
    PutTestText(r.data(), 122, "WXYZ");
    r[127] = static_cast<std::uint8_t>(t.tender_kind);
    for (std::size_t i = 128; i < 256; ++i) r[i] = static_cast<std::uint8_t>(i);
    r[256] = static_cast<std::uint8_t>(t.terminal);
    r[257] = 0;
    return r;
}

// The reply of a record read: status word (4 bytes), a flag byte, then the record.
inline std::array<std::uint8_t, 263> MakeReply(const TestRequest& t) {
    std::array<std::uint8_t, 263> reply{};
    const auto record = MakeRequestRecord(t);
    std::memcpy(reply.data() + 5, record.data(), record.size());
    return reply;
}

inline std::string Bytes(const std::uint8_t* p, std::size_t n) {
    return std::string(reinterpret_cast<const char*>(p), n);
}

}  // namespace pos::cr::testing
