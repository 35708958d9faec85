// The engine's alarm (request 22) as the program's window side serves it: the alarm file by its
// name on the site's C: drive, then the default beep, each alarm after the one before has ended;
// and the machine's player, found on PATH, run on that file while the window loop goes on.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/testsupport/poll.h"
#include "platform/testsupport/temp_site.h"
#include "terminal/shell/window/alarm_sound.h"
#include "terminal/shell/window/testsupport/qt_test_support.h"

namespace pos::shell {
namespace {

namespace fs = std::filesystem;

// Records what the alarm asked for; a file "plays" until the test ends it.
class RecordingSound : public SoundOutput {
  public:
    void play_file(const fs::path& file, std::function<void()> ended) override {
        events.push_back("play " + file.string());
        playing.push_back(std::move(ended));
    }
    void beep() override { events.push_back("beep"); }
    void end_oldest() {
        auto f = std::move(playing.front());
        playing.erase(playing.begin());
        f();
    }
    std::vector<std::string> events;
    std::vector<std::function<void()>> playing;
};

std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    return all;
}

class AlarmRequestTest : public testing::QtDispatcherTest {
  protected:
    AlarmRequestTest() {
        alarm_file = site.write("C/WINDOWS/Media/ZADER.EZI", "RIFF");
        window.set_sound_output(sound);
    }
    testsupport::TempSiteRoot site;
    fs::path alarm_file;
    RecordingSound sound;
};

TEST_F(AlarmRequestTest, EachBeepPlaysTheAlarmFileThenTheBeepInTurn) {
    EXPECT_EQ(run(REQ_PLAY_SOUND).result, 0);
    EXPECT_EQ(run(REQ_PLAY_SOUND).result, 0);
    // The second waits for the first to end; the beep follows each file.
    EXPECT_EQ(sound.events, (std::vector<std::string>{"play " + alarm_file.string()}));
    sound.end_oldest();
    EXPECT_EQ(sound.events,
              (std::vector<std::string>{"play " + alarm_file.string(), "beep", "play " + alarm_file.string()}));
    sound.end_oldest();
    EXPECT_EQ(sound.events.back(), "beep");
    EXPECT_EQ(window.alarm().pending(), 0);
    EXPECT_FALSE(trace.contains("not available")) << joined(trace.lines());
    EXPECT_TRUE(trace.contains("PlaySound C:\\Windows\\Media\\Zader.ezi")) << joined(trace.lines());
}

// A player on PATH that writes down what it was asked to play.
class SystemSoundTest : public ::testing::Test, protected testing::QtApplicationFirst {
  protected:
    void SetUp() override {
        const char* old = std::getenv("PATH");
        old_path = old ? old : "";
        site.write("bin/aplay", "#!/bin/sh\necho \"$@\" > \"" + (site.path() / "played").string() + "\"\n");
        fs::permissions(site.path() / "bin/aplay", fs::perms::owner_all);
        ::setenv("PATH", (site.path() / "bin").c_str(), 1);
    }
    void TearDown() override { ::setenv("PATH", old_path.c_str(), 1); }
    bool ends(SystemSoundOutput& out, const fs::path& file) {
        bool ended = false;
        out.play_file(file, [&] { ended = true; });
        EXPECT_FALSE(ended);  // never inside the call
        return testsupport::poll_for(
            [&] {
                QCoreApplication::processEvents();
                return ended;
            },
            60000);
    }
    testsupport::TempSiteRoot site;
    std::string old_path;
};

TEST_F(SystemSoundTest, ThePlayerOnPathPlaysTheFileAndItsEndIsAnEvent) {
    SystemSoundOutput out;
    EXPECT_EQ(out.player(), (site.path() / "bin/aplay").string());
    const fs::path file = site.write("C/alarm.wav", "RIFF");
    ASSERT_TRUE(ends(out, file));
    EXPECT_EQ(testsupport::read_file(site.path() / "played"), "-q " + file.string() + "\n");
}

TEST_F(SystemSoundTest, AFileThatIsNotThereEndsAtOnceUnplayed) {
    SystemSoundOutput out;
    ASSERT_TRUE(ends(out, site.path() / "C/none.wav"));
    ASSERT_TRUE(ends(out, fs::path()));
    EXPECT_FALSE(fs::exists(site.path() / "played"));
}

}  // namespace
}  // namespace pos::shell
