// Writing an answer into a request's working copy of the terminal credit record. Every answer,
// a host's or the credit program's own refusal, writes all of bytes 22-78 (short texts
// blank-padded, never NUL) and blanks 79-96, the rest of the track field, so that no track data
// stays in the record the terminal reads back. Bytes from 97 on keep the request's values.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace pos::cr {

struct AnswerFields {
    std::string_view code;       // "AP", "ER" (NDC also "ID")
    std::string_view message;    // cut to 30
    std::string_view approval;   // cut to 6
    std::string_view date;       // MMDDYY, cut to 6
    std::string_view time;       // HHMM, cut to 4
    std::string_view card_type;  // two blanks when empty
};

// The answer date "MMDDYY" and time "HHMM" of a local time.
std::string AnswerDate(const std::tm& t);
std::string AnswerTime(const std::tm& t);

// Status 2, the request's type + 10, the fields, the input type byte (1 when the request's card
// input is 1, else 2), "000", and 79-96 blanked. `request` is the record as received, `answer`
// its working copy; they may be the same bytes.
void StoreAnswer(const std::uint8_t* request, std::uint8_t* answer, const AnswerFields& fields);

// The credit program's own refusal: "ER", the message, "000000", now from the process clock.
void StoreErrorAnswer(const std::uint8_t* request, std::uint8_t* answer, std::string_view message,
                      std::string_view card_type);

}  // namespace pos::cr
