// The host list: slot 0 is the server, slots 1-3 come from F_S.Doc on the server's share
// (host_list_file.h). A name refused once is not shown again for the rest of the run.
#include <string>

#include "terminal/shell/document/pelmora_doc.h"
#include "terminal/shell/settings/shell_messages.h"
#include "common/sharefiles/host_list_file.h"

namespace pos::shell {

static_assert(CPelmoraDoc::kHostSlots == kHostListSlots);

void CPelmoraDoc::ReadHostList() {
    read_host_list_file(share_path_, server_, hosts_, [this](const std::string& line) {
        if (refused_hosts_.insert(line).second) refuse(text::kBadHostName, line.substr(0, 40).c_str());
    });
}

}  // namespace pos::shell
