// A posting run on a throw-away site, pinned to 15 March 2024 10:30: the deposit file, the
// archive folder, the site's registry and the result log read back line by line; and the host's
// side of the line exchange, scripted on virtual seconds.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "batchtools/depositlog/deposit_result.h"
#include "batchtools/posters/posting_env.h"
#include "common/hostline/lrc.h"
#include "common/hostline/tests/scripted_line.h"
#include "common/cardsettings/credit_auth_config.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/testsupport/temp_site.h"

namespace pos::batch::poster_test {

inline const std::string kEnq = "\x05";
inline const std::string kAck = "\x06";
inline const std::string kBel = "\x07";
inline const std::string kEot = "\x04";
inline const std::string kEtbByte = "\x17";
inline const std::string kEtxByte = "\x03";
inline const std::string kStxByte = "\x02";
inline const std::string kDleEot = "\x10\x04";

// `text` put into `line` at record position `position` (STX counted as 0, which a line of the
// deposit file does not carry: position p is the line's character p - 1).
inline void Place(std::string& line, int position, const std::string& text) {
    line.replace(static_cast<std::size_t>(position - 1), text.size(), text);
}

inline std::string Padded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

// A deposit file's bytes: each line followed by CR LF.
inline std::string DepositBytes(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& l : lines) bytes += l + "\r\n";
    return bytes;
}

// The CES and NDC host: ENQ before every message, the message acknowledged, then `answers[i]`.
// After the last answer the host says nothing more unless `eot`: then EOT once the poster's ACK of
// it is written.
inline void ScriptAnsweredMessages(cr::testing::ScriptedLine& host, const std::vector<std::string>& answers,
                                   bool eot) {
    for (std::size_t i = 0; i < answers.size(); ++i) {
        if (i == 0) {
            host.Send(kEnq);
        } else {
            host.Reply(kEnq);  // after the poster's ACK of the previous answer
        }
        host.Reply(kAck).Send(answers[i]);
    }
    if (eot) host.Reply(kEot);
}

class PosterSite : public ::testing::Test {
  protected:
    PosterSite() {
        std::filesystem::create_directories(platform::resolve_path("C:\\Pos"));
        env.deposit_name = "Credit.Dat";
        env.deposit_file = site.path() / "Credit.Dat";
        env.archive_dir = site.path() / "Deposits";
        env.end_program = [this](int code) { end_codes.push_back(code); };
    }

    void WriteDeposit(const std::vector<std::string>& lines) const {
        std::ofstream(env.deposit_file, std::ios::binary) << DepositBytes(lines);
    }
    void Archive(const std::string& name, const std::vector<std::string>& lines) const {
        std::filesystem::create_directories(env.archive_dir);
        std::ofstream(env.archive_dir / name, std::ios::binary) << DepositBytes(lines);
    }

    // The result log's lines, each without its 17-character stamp and the blank after it.
    std::vector<std::string> LogLines() const {
        std::vector<std::string> out;
        std::istringstream in(testsupport::read_file(log.file()));
        for (std::string l; std::getline(in, l);) {
            if (!l.empty() && l.back() == '\r') l.pop_back();
            out.push_back(l.size() > 18 ? l.substr(18) : "<short line: " + l + ">");
        }
        return out;
    }

    std::string NextBatchNbr() {
        return registry.read_string(cr::kCreditAuthKey, "Next Batch Nbr").value_or("<missing>");
    }

    testsupport::TempSiteRoot site;
    platform::FixedClock clock{platform::make_local_time(2024, 3, 15, 10, 30, 0)};
    DepositResultLog log{clock, ""};
    platform::Registry registry{site.path() / "registry"};
    PostingEnv env{log, registry, clock, {}, {}, {}, true, {}};
    std::vector<int> end_codes;
    cr::testing::ScriptedLine host;
};

}  // namespace pos::batch::poster_test
