// The static areas that the file server's business routines share with each other and with the
// service (which owns the request being served, the keyed data base and the date fields in its
// ServerContext), and the file helpers of the family: the ten file units of the direct files,
// reopening the data files, reading a record by key, and the transport of the request.
//
// The routines run on the server's one thread and are not re-entrant; status words are 0 done,
// 1 failed or not found.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "fileserver/service/document/record_hooks.h"
#include "fileserver/service/queues/posting_context.h"
#include "platform/file.h"

namespace pos::biz {

inline constexpr std::size_t kRecordBytes = 256;
inline constexpr std::size_t kKeyBytes = 22;
inline constexpr std::size_t kDirectRecordBytes = 128;
inline constexpr int kFileUnits = 10;
inline constexpr int kFirstUnit = 11;
inline constexpr std::size_t kUnitNameBytes = 11;
inline constexpr int kPendingMax = 100;
inline constexpr int kTokens = 70;
inline constexpr int kMemorySlotPumpList = 101;
inline constexpr int kMemorySlotTokens = 102;

// The employee accountability records ("19" + employee + 12 blanks + "0002") that a terminal
// marks for the next read with mode 5.
struct PendingEntry {
    char employee[4];
    std::int8_t byte;
};

struct PendingAccountabilityList {
    int count = 0;
    std::array<PendingEntry, kPendingMax> entries{};
};

struct FileUnit {
    char name[kUnitNameBytes] = {};  // first byte NUL: free
    std::unique_ptr<platform::RandomFile> file;
};

struct ReportArea {
    std::int16_t number = 0;
    bool to_file = false;
    std::int16_t server = 0;     // the server, cashier or lane of the reports that take one
    char line[40] = {};
    bool overflow = false;       // format_real_field saw a value it cannot show
    bool decimal_point = false;  // parse_decimal_thousandths saw a point
};

struct BizShared {
    BizShared(queues::ServerContext& context, fs::LaterRoutines& later_routines);

    queues::ServerContext& ctx;
    fs::LaterRoutines& later;

    std::uint8_t record[kRecordBytes] = {};   // the record buffer
    std::uint8_t record2[kRecordBytes] = {};  // the second record buffer
    std::uint16_t current_record = 0;
    std::uint8_t key_tag = 0;
    char key[kKeyBytes] = {};
    std::uint8_t work_image[110] = {};        // the item image that build_plu_item_image leaves

    std::uint8_t slot_pump_list[kRecordBytes] = {};  // memory slot 101: "009991"
    std::uint8_t slot_tokens[kRecordBytes] = {};     // memory slot 102: "21000"
    PendingAccountabilityList pending;
    char employee_template[kKeyBytes];

    std::array<FileUnit, kFileUnits> units;
    ReportArea report;
    int year = 0;
    std::array<std::int32_t, 6> constants{};
};

// ---- memory slots, date, constants ----

// 'R' copies slot 101 or 102 into the record, any other mode the record into the slot; other
// slot numbers change nothing.
void access_shared_record_slot(BizShared& s, char mode, int slot, std::uint8_t* record);
// Refreshes the shared date and time fields and the year word.
void set_date_time_fields(BizShared& s);
// "Load constants to RAM".
void load_constants(BizShared& s);

// ---- data base and transport ----

// Reads the record of `key` (index 1, find mode 1-4, other modes as 1) into the record buffer
// unless its key is dead. Status 0 when read.
int read_record_by_key(BizShared& s, const char* key, int mode);
// Closes the data file and opens it again under the 8-character name and three blanks.
void reopen_data_file(BizShared& s, char* fcb, int mode, const char* name8);
// Closes index slot n and opens it again under the name followed by "XXX".
void reopen_index_file(BizShared& s, int slot, int mode, const char* name8);
// The transport of the request being served.
bool send_message_to_terminal(BizShared& s, int address, const std::uint8_t* buffer, std::size_t length);
long receive_message_from_terminal(BizShared& s, int address, std::uint8_t* buffer, std::size_t length);

// ---- direct files of 128-byte records ----

// 10 + the slot holding the 11-character name, else the first free slot taken for it, else 0.
int assign_file_unit(BizShared& s, const char* name11);
void release_file_unit(BizShared& s, int unit);
// Modes: 0 and 6 store the name in the descriptor and open the file; 1 reads record n, 2 writes
// it (status 1 on an error); 3 nothing; 4 and 5 close the file and free its unit. `descriptor`
// is one byte and the 11-character name.
void access_direct_file(BizShared& s, int mode, char* descriptor, const char* name11, long n, std::uint8_t* buffer,
                        int* status);

}  // namespace pos::biz
