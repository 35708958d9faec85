// The terminal's alarm: the sound file played by its name, and once it has ended, the default
// beep. Alarms asked for while one sounds follow it in turn, so that none cuts another short.
// Nothing here blocks the window thread: the file plays in a player program of its own (aplay,
// where the machine has one), and its end comes back as an event of the window loop.
#pragma once

#include <QObject>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace pos::shell {

// Where the alarm sounds: the machine's sound card and bell, or a test's recorder.
class SoundOutput {
  public:
    virtual ~SoundOutput() = default;
    // Starts `file` playing and calls `ended` once it has ended, or at once when it cannot play
    // (no such file, no player); `ended` runs on the window thread, never inside this call.
    virtual void play_file(const std::filesystem::path& file, std::function<void()> ended) = 0;
    // The default beep (the X server's bell).
    virtual void beep() = 0;
};

// The machine's: `aplay` found on PATH plays the file; the beep is the display's bell.
class SystemSoundOutput : public SoundOutput {
  public:
    SystemSoundOutput();
    ~SystemSoundOutput() override;
    void play_file(const std::filesystem::path& file, std::function<void()> ended) override;
    void beep() override;

    // The player program found on PATH (empty: none, the file is not played).
    const std::string& player() const { return player_; }

  private:
    std::string player_;
    QObject owner_;
};

class AlarmSound {
  public:
    explicit AlarmSound(SoundOutput& output) : output_(&output) {}
    void set_output(SoundOutput& output) { output_ = &output; }

    // Plays `file` (a resolved path; empty when the name resolved to none) then beeps, after
    // the alarms already sounding.
    void sound(const std::filesystem::path& file);
    // Alarms asked for that have not ended yet (the one sounding included).
    int pending() const { return pending_; }

  private:
    void start_next();

    SoundOutput* output_;
    std::vector<std::filesystem::path> waiting_;
    int pending_ = 0;
    bool sounding_ = false;
};

}  // namespace pos::shell
