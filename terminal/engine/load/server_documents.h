// The text documents of the server that program load reads block by block (Type 2 function 12,
// 512-byte blocks): message overrides, pole display lines, the receipt trailer, the printer
// set-up file, the discount definitions, and the mail and specials documents.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace pos::engine {

struct Engine;

inline constexpr std::uint16_t kFunctionFileBlock = 12;
inline constexpr int kDocumentRetries = 50;

enum class DocumentResult { kComplete, kMissing, kFailed, kAbandoned };

// Reads the document named in 11 characters from block 1 on, handing each block's data to the
// caller. A refusal without data on block 1 means the file is missing; a refusal with data is
// the last block; only a failed request (status 1) is asked again, up to `retries` times, each
// after up to 100 key polls in which CLEAR abandons the read.
DocumentResult read_server_document(Engine& e, const char* name,
                                    const std::function<void(const std::uint8_t*, std::size_t)>& block,
                                    int retries = 0);

// The documents by name.
void load_message_overrides(Engine& e);   // "TITLEx.DOC"
void load_pole_lines(Engine& e);          // "MESAGEx.DOC"
void load_trailer(Engine& e);             // "TRAILER.DOC"
void setup_printer(Engine& e);            // the printer reset and "TOLVAN.PRN"
void load_discount_definitions(Engine& e);  // "S_Dscnt.DAT"
// Choice 2 the server's mail, 3 the daily specials, 4 the global mail: the lines as document
// lines from record 1 on; returns the count of lines.
std::int16_t fetch_document(Engine& e, std::int16_t choice);

}  // namespace pos::engine
