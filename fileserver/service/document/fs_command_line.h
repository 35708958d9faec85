// The file server's settings from its command line: the checks that make the new document fail
// on a bad port or address.
#pragma once

#include <functional>
#include <string_view>

#include "fileserver/service/document/fs_document.h"
#include "common/services/command_line.h"

namespace pos::fs {

using shared::CMyCommandLineInfo;

// The document's settings from the command line (OnNewDocument steps 2-6): false after the log
// line "Invalid IP Port: %s in -PORT Argument" or "Invalid Terminal Address: %s in -ADDR
// Argument". `log` receives the document's log lines.
bool document_config_from(const CMyCommandLineInfo& info, DocumentConfig* config,
                          const std::function<void(std::string_view)>& log);

}  // namespace pos::fs
