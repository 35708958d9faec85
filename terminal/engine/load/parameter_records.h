// The program load's reading of the parameter records: their fields into FacilityParameters, the
// second pass of their texts, and the keys the records are read by (the offsets: parameter_layout.h).
#pragma once

#include <cstdint>

#include "terminal/engine/core/parameter_layout.h"

namespace pos::engine {

struct Engine;

// Copies the fields of the record just read (the shared record image) into FacilityParameters;
// kinds other than 1-6 are taken as the file header.
void unpack_parameter_record(Engine& e, std::int16_t kind);
// The second pass: location print line, options, card formats, tender media names, receipt
// texts and print options.
void load_parameter_texts(Engine& e);

// The printer type character of the terminal record: '0'-'9' 0-9, 'A'-'F' either case 11-16;
// anything else 0.
std::int16_t printer_type_of(char c);

// A 22-character key: the text, blank padded.
void record_key(char* key22, const char* text);
// "17ttt" and the keys that end with the terminal number's last two digits.
void terminal_record_key(Engine& e, char* key22);
void terminal_keyed(Engine& e, const char* stem, char* key22);

}  // namespace pos::engine
