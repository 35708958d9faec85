// The charge files of the deposit writers' hand-worked cases, as lists of fields (charges and
// the exchange journal records between them), and the settings those cases need.
#pragma once

#include <initializer_list>
#include <vector>

namespace pos::batch::oracle {

// One 128-byte charge-file record: every byte blank (0x20) except the fields listed, bytes
// 126-127 CR LF. Fields are written in list order, so a later field overwrites an earlier one.
struct Field {
    int at;
    const char* text;
};
using Record = std::vector<Field>;

inline Record Join(std::initializer_list<Record> parts) {
    Record out;
    for (const Record& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// A registry value of the credit settings: key "" is the main key
// "Software\Tolvan Kestrane Corporation\Credit Authorization", otherwise the name of its subkey.
struct Setting {
    const char* key;
    const char* name;
    const char* value;
};

// The queue's header record (file record 1); no writer takes it for a charge.
inline const Record kQueueHeader = {{0, "0001"}};

// A record of the credit program's exchange journal (12-15-26, the program's address "01"):
// 4-7 time, 8 "5", 9-14 date, 16-17 address, 18 direction ("1" sent, "2" received), 19 piece
// number, 20 "1", 21-125 at most 105 characters of text with FS stored as backslash.
inline Record Journal(const char* hhmm, const char* direction, const char* piece, const char* text) {
    return {{4, hhmm},       {8, "5"},    {9, "121526"}, {16, "01"},
            {18, direction}, {19, piece}, {20, "1"},     {21, text}};
}

}  // namespace pos::batch::oracle
