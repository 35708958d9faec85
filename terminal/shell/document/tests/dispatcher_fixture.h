// A request dispatcher over a document that is not connected, with a recording window side.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/testsupport/temp_site.h"
#include "terminal/shell/document/request_dispatcher.h"
#include "terminal/shell/testsupport/file_ops_fakes.h"
#include "terminal/shell/testsupport/shell_fakes.h"

namespace pos::shell::testing {

// Fills a numbered request from the test's arguments, puts it through the dispatcher and returns
// it, so the test reads the result and text from the same request the dispatcher worked on. The
// document is built from the recording and counting members, and the dispatcher from the document
// and the remaining state. Members are constructed in the order they are declared, so these two
// must stay below what they use.
class DispatcherTest : public ::testing::Test {
  protected:
    PostedRequest run(RequestCode code, std::uint16_t count = 0, std::uint16_t value = 0, std::string_view text = {}) {
        PostedRequest r;
        r.seq = ++seq;
        r.code = code;
        r.count = count;
        r.value = value;
        r.text.put(text.data(), text.size());
        dispatcher.dispatch(r);
        return r;
    }
    PostedRequest run_bytes(RequestCode code, const std::vector<std::uint8_t>& bytes, std::uint16_t count = 0,
                            std::uint16_t value = 0) {
        PostedRequest r;
        r.seq = ++seq;
        r.code = code;
        r.count = count;
        r.value = value;
        // The bytes go in raw, zeros included, and the length comes from the vector alone, so a
        // test must not pass more than the text buffer holds.
        std::memcpy(r.text.bytes().data(), bytes.data(), bytes.size());
        dispatcher.dispatch(r);
        return r;
    }
    static std::string text_of(const PostedRequest& r) { return std::string(buffer_text(r.text)); }

    testsupport::TempSiteRoot site;
    std::uint64_t seq = 0;
    RecordingWindowSide window;
    RecordingTrace trace;
    ManualLoop loop;
    CountingPause pause;
    RecordTable tables;
    KeyViewState key_view;
    BridgeState state;
    FakeClockSetter clock;
    ServiceContext service;
    bool aborted = false;
    CountingFileClock file_clock;
    ScriptedPrograms programs;
    CPelmoraDoc doc{DocumentServices{loop, window, pause, trace, tables, "TERM04", kDefaultFeedPort,
                                     kDefaultExchangePort, FileOpsParts{nullptr, &file_clock, &programs}}};
    RequestDispatcher dispatcher{
        DispatchContext{doc, window, key_view, state, clock, service, trace, [this] { aborted = true; }}};
};

}  // namespace pos::shell::testing
