// What the file and program operations ask of the document they belong to: the server's and this
// computer's names, the server's share, the terminal number, the main link and the print status
// record. The document is one (CPelmoraDoc) and hands itself to its file operations when it makes
// them; they reach the document through nothing else.
#pragma once

#include <cstdint>
#include <string>

#include "terminal/shell/devices/print_status.h"
#include "common/hostlink/ctsock.h"

namespace pos::shell {

class FileOpsDocument {
  public:
    virtual ~FileOpsDocument() = default;

    virtual const std::string& server_name() const = 0;
    virtual const std::string& computer_name() const = 0;
    // "\\SERVER\C\": the server's C: share, which the server's file names follow.
    virtual const std::string& share_path() const = 0;
    virtual std::uint16_t terminal_number() const = 0;
    // None while the terminal has no main link.
    virtual CTSock* main_link() = 0;
    // The document's print status record, which a print fills.
    virtual PrintStatus& print_status() = 0;
};

}  // namespace pos::shell
