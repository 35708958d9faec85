// A file server site behind the scripted bridge: the keyed records of RecordServer, the item
// file served in blocks as the terminal server serves it (built by the file server's rule), and
// documents read block by block with Type 2 function 12 (512-byte blocks; a missing file is
// refused without data). Every host request is written to a transcript.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "terminal/engine/testsupport/fake_host.h"

namespace pos::engine::testing {

// One item of the item file: code (up to 5), description (24), short name (8), group; the price
// at level 1 and the tax code of its record data.
struct SiteItem {
    std::string code;
    std::string description;
    std::string short_name;
    std::int16_t group = 0;
    std::uint16_t kind = 0;  // bytes 107-108
    std::int32_t price = 0;  // cents
    std::uint8_t tax_code = 0;
};

// The item file as the file server writes it: two header blocks and 445-byte item blocks
// (marker 2, 3 on the last; the number of the block's first item; length 445; four 110-byte
// items, the first block's empty places filled with '0', later blocks' with ':').
std::vector<std::uint8_t> build_item_file(const std::vector<SiteItem>& items);
// The 110-byte item entry of an item.
std::vector<std::uint8_t> item_entry(const SiteItem& item);

class SiteHost : public RecordServer {
  public:
    std::vector<std::uint8_t> item_file;
    std::map<std::string, std::string> documents;  // by name
    std::vector<std::string> transcript;
    // Block requests of the item file that fail (status 1) before one is answered.
    int failing_item_requests = 0;
    // No answer at all to item file requests.
    bool item_file_silent = false;
    // No answer to the item blocks (the header still comes).
    bool silent_blocks = false;
    // Runs at every item file request (a test moves its clock there).
    std::function<void()> on_item_request;

    std::uint16_t request1(std::uint16_t function, const void* data, std::uint16_t length, std::uint8_t* head,
                           std::uint8_t* reply) override;
    std::uint16_t request8(const std::uint8_t* header, const void* data, std::uint16_t length,
                           std::uint8_t* reply_header, std::uint8_t* reply) override;

    int count(const std::string& prefix) const;
};

}  // namespace pos::engine::testing
