// The file operations on a temporary site: a document whose file operations count their pauses
// and record their program starts, connected (when a test asks) to a scripted terminal server
// on loopback. The server is 127.0.0.1, whose C: share is the site's own C: drive.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/testsupport/fault_fs.h"
#include "terminal/shell/document/tests/document_fixture.h"
#include "terminal/shell/document/tests/scripted_server.h"
#include "terminal/shell/files/file_operations.h"
#include "terminal/shell/testsupport/file_ops_fakes.h"

namespace pos::shell::testing {

class FilesTest : public DocumentTest {
  protected:
    FilesTest() { window.answer("message_box", 1); }

    // A document connected as terminal 4 to a server that answers by the script.
    void connect(ScriptedServer::Script script) {
        host = std::make_unique<Host>("127.0.0.1", port);
        doc = std::make_unique<CPelmoraDoc>(DocumentServices{loop, window, pause, trace, tables, "TERM04",
                                                             kDefaultFeedPort, kDefaultExchangePort,
                                                             FileOpsParts{&faults, &clock, &programs}});
        ASSERT_TRUE(doc->OnNewDocument("127.0.0.1 4"));
        ASSERT_TRUE(host->accept());
        server = std::make_unique<ScriptedServer>(std::move(host->last()), std::move(script));
    }
    // A document with no link.
    void unconnected() {
        doc = std::make_unique<CPelmoraDoc>(DocumentServices{loop, window, pause, trace, tables, "TERM04",
                                                             kDefaultFeedPort, kDefaultExchangePort,
                                                             FileOpsParts{&faults, &clock, &programs}});
    }
    FileOperations& files() { return doc->files(); }
    FileOpsEnv env() { return FileOpsEnv{faults, clock, programs, window, trace}; }
    std::string read(const std::string& rel) const { return site.read(rel); }
    bool exists(const std::string& rel) const { return std::filesystem::exists(site.path() / rel); }

    testsupport::FaultFileSystem faults;
    CountingFileClock clock;
    ScriptedPrograms programs;
    std::unique_ptr<Host> host;
    std::unique_ptr<CPelmoraDoc> doc;
    std::unique_ptr<ScriptedServer> server;
};

}  // namespace pos::shell::testing
