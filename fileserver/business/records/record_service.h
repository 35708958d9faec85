// The record send and receive service: terminals read one record of the keyed data base by key
// (Type 1 function 2) and write one (function 9). Record numbers travel with the record and are
// compared with the index; 0 adds or replaces by key, a negative number deletes. Alternate keys
// (tag 9) are kept beside the primary key; the token record "21000" and the fuel pump list live
// in memory; a few record kinds have side effects (PLU pointers, item reload flags, the tokens).
//
// Writes are checked before anything is stored: a record number must lead to a record that holds
// the key the request names, and a terminal (addresses 4-32) writes only its own "21" record and
// clears only its own token; the credit program (address 2) answers every terminal's record.
#pragma once

#include <cstdint>

#include "fileserver/business/shared/biz_shared.h"
#include "fileserver/service/document/record_hooks.h"

namespace pos::biz {

// Byte layouts of the records the service reads and writes.
namespace rec {
inline constexpr std::size_t kKey = 0;
inline constexpr std::size_t kStatusWord = 22;       // "21" terminal record
inline constexpr std::size_t kTokenClearValue = 8;   // "21000" + terminal + 2: the token value
inline constexpr std::size_t kTokens = 22;           // token t at 22 + 2(t - 1)
inline constexpr std::size_t kAlternateKeyText = 106;  // 12 characters
inline constexpr std::size_t kAlternateKeyLength = 12;
inline constexpr std::size_t kReloadCommand = 254;   // "0088" records
inline constexpr std::size_t kAccountabilityWord = 254;
inline constexpr std::size_t kAccountabilityClear = 72;
inline constexpr std::size_t kAccountabilityByte = 252;
inline constexpr std::size_t kAccountabilityWords = 20;  // word j at 20 + 2j
inline constexpr std::size_t kAlternateMark = 255;   // '@' asks for an alternate key
inline constexpr std::uint8_t kAlternateRequest = 0x40;
inline constexpr std::size_t kItemKind = 204;        // 71: price from the "18" record
inline constexpr std::size_t kItemPluCode = 58;      // 5 characters
inline constexpr std::size_t kItemPrice = 118;       // i32
inline constexpr std::size_t kPluPrice = 122;        // i32 of the "18" record
}  // namespace rec

// Reply layouts of function 2.
namespace sbase_reply {
inline constexpr std::uint8_t kMarker = 2;
inline constexpr std::size_t kStatus = 1;
inline constexpr std::size_t kLength = 3;
inline constexpr std::size_t kData = 5;
inline constexpr std::uint16_t kRecordLength = 263;      // 5 + 256 + 2
inline constexpr std::uint16_t kDatedLength = 279;       // with the 16-character date text
inline constexpr std::uint16_t kNotFoundLength = 6;
inline constexpr std::uint16_t kPumpDateLength = 18;
}  // namespace sbase_reply

class RecordService {
public:
    explicit RecordService(BizShared& shared) : s_(shared) {}

    // Status 0 when a record was read.
    int send_sbase_record(const std::uint8_t* key, int mode, std::uint16_t read_status);
    // Status 0 stored, 1 refused.
    int receive_sbase_record();
    void init_tokens();
    void update_item_from_transaction(const std::uint8_t* transaction);
    void reset();

    BizShared& shared() { return s_; }

private:
    void send_not_found();
    bool find(int slot, int mode, const std::uint8_t* key, std::uint16_t* n, std::uint8_t* tag);
    bool sender_may_write_token(int terminal) const;
    bool record_holds_key(const char* fcb, std::uint16_t n, const std::uint8_t* key, std::uint8_t tag);
    void process_pending(std::uint8_t* record, const char* fcb, bool* write_back_failed);
    int store_token(int terminal, std::uint16_t value);
    int store_record(std::uint8_t* record, std::int32_t r, int slot, const char* fcb);

    BizShared& s_;
};

}  // namespace pos::biz
