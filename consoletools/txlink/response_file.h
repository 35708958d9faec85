// The response as Txlink hands it on: the file written byte for byte and the echo on the console.
#pragma once

#include <cstddef>
#include <cstdio>

namespace pos::txlink {

enum class ResponseWrite { kWritten, kCannotCreate, kCannotWrite };

// Creates or truncates `path` and writes exactly the `size` bytes. A new file is readable by its
// owner only: the answer belongs with the request, which holds the card. A file that could not
// be written whole is removed, so that a caller never reads half an answer.
ResponseWrite write_response_file(const char* path, const char* bytes, std::size_t size);

// "Response data: [", each byte as itself when it is graphic or white space in the C locale and
// "*" otherwise, then "]\n".
void echo_response(std::FILE* out, const char* bytes, std::size_t size);

}  // namespace pos::txlink
