#include "terminal/shell/window/alarm_sound.h"

#include <QApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace pos::shell {

namespace {

constexpr char kPlayer[] = "aplay";

// Later on the window loop, never inside the caller.
void post(QObject* context, std::function<void()> f) {
    QTimer::singleShot(0, context, [f = std::move(f)] { f(); });
}

}  // namespace

SystemSoundOutput::SystemSoundOutput() : player_(QStandardPaths::findExecutable(kPlayer).toStdString()) {}

SystemSoundOutput::~SystemSoundOutput() = default;

void SystemSoundOutput::play_file(const std::filesystem::path& file, std::function<void()> ended) {
    std::error_code ec;
    if (player_.empty() || file.empty() || !std::filesystem::is_regular_file(file, ec)) {
        post(&owner_, std::move(ended));
        return;
    }
    auto* p = new QProcess(&owner_);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->setStandardOutputFile(QProcess::nullDevice());
    auto done = std::make_shared<std::function<void()>>(std::move(ended));
    auto finish = [p, done] {
        if (*done) {
            auto f = std::move(*done);
            *done = nullptr;
            f();
        }
        p->deleteLater();
    };
    QObject::connect(p, &QProcess::finished, &owner_, finish);
    QObject::connect(p, &QProcess::errorOccurred, &owner_, [p, finish](QProcess::ProcessError e) {
        // A player that did not start never finishes.
        if (e == QProcess::FailedToStart) finish();
        (void)p;
    });
    p->start(QString::fromStdString(player_), {QStringLiteral("-q"), QString::fromStdString(file.string())});
}

void SystemSoundOutput::beep() { QApplication::beep(); }

void AlarmSound::sound(const std::filesystem::path& file) {
    waiting_.push_back(file);
    ++pending_;
    if (!sounding_) start_next();
}

void AlarmSound::start_next() {
    if (waiting_.empty()) {
        sounding_ = false;
        return;
    }
    sounding_ = true;
    const std::filesystem::path file = waiting_.front();
    waiting_.erase(waiting_.begin());
    output_->play_file(file, [this] {
        output_->beep();
        --pending_;
        start_next();
    });
}

}  // namespace pos::shell
