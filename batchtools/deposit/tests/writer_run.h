// What the deposit writers' tests share: charge-file records built byte by byte, a run of one
// writer on a charge file in a fresh folder on a pinned date, and the hand-worked cases' settings
// and records turned into a registry and a charge file.
#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "batchtools/deposit/batch_run.h"
#include "batchtools/deposit/tests/charge_fields.h"
#include "common/cardsettings/credit_auth_config.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/registry.h"
#include "platform/testsupport/temp_site.h"

namespace pos::batch::deposit_test {

// A 128-byte record of blanks with texts put at their byte offsets.
struct Rec {
    std::string b = std::string(128, ' ');
    Rec& at(std::size_t offset, std::string_view text) {
        b.replace(offset, text.size(), text);
        return *this;
    }
};

// `r` with `text` put at byte `at` (a charge that differs from another in one field).
inline Rec WithByte(Rec r, std::size_t at, std::string_view text) {
    r.at(at, text);
    return r;
}

// The credit program's exchange journal records of one message text, as it journals a text
// longer than one record: 105 characters a record, piece numbers "0", "1", ..., each with the
// time, "5", the date, address "00" at 16, `direction` ("1" sent, "2" received) at 18, "1" at 20
// and CR LF.
inline std::vector<Rec> JournalPieces(std::string_view hhmm, std::string_view mmddyy, char direction,
                                      std::string_view text) {
    std::vector<Rec> out;
    for (std::size_t at = 0, piece = 0; at < text.size(); at += 105, ++piece) {
        Rec r;
        r.at(4, hhmm).at(8, "5").at(9, mmddyy).at(16, "00");
        r.at(18, std::string(1, direction)).at(19, std::to_string(piece)).at(20, "1");
        r.at(21, text.substr(at, 105)).at(126, "\r\n");
        out.push_back(r);
    }
    return out;
}

// Record 1 of CHARGE.QUE: its counter at 5-9 (byte 8 a digit) and the queue's name; no writer
// takes it for a charge.
inline Rec QueueHeader() {
    return Rec().at(5, "00009").at(10, "CHARGE  QUE");
}
inline std::string QueueHeaderRecord() {
    return QueueHeader().b;
}

// The record that ends the data: the queue fills it whole with 0x1A.
inline std::string FillRecord() {
    return std::string(128, '\x1a');
}

// Lines of Credit.Dat as the writer must leave them: each ends CR LF.
inline std::string CrLfLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\r\n";
    return out;
}

// What one run left: the writer's return, its transaction count and the deposit file.
struct Outcome {
    int returned = 0;
    int transaction_count = 0;
    bool deposit_exists = false;
    std::string deposit;
};

using DepositWriter = int (*)(BatchRun& run, const WriterEnv& env);

// Runs `writer` on a charge file in a fresh folder, the clock standing at `now`.
class WriterRun {
  public:
    WriterRun(DepositWriter writer, std::time_t now, platform::FileSystem& fs = platform::default_fs())
        : writer_(writer), fs_(fs), clock_(now) {
        run.input_name = charge_path().string();
    }

    std::filesystem::path charge_path() const { return site_.path() / "CHARGE.QUE"; }
    std::filesystem::path deposit_path() const { return site_.path() / "Credit.Dat"; }
    const testsupport::TempSiteRoot& site() const { return site_; }
    void WriteCharges(const std::string& bytes) const { site_.write("CHARGE.QUE", bytes); }
    void WriteCharges(const std::vector<std::string>& records) const {
        std::string bytes;
        for (const std::string& r : records) bytes += r;
        WriteCharges(bytes);
    }
    std::string Deposit() const { return testsupport::read_file(deposit_path()); }
    bool DepositExists() const { return std::filesystem::exists(deposit_path()); }

    // Runs the writer with `run` on the charge file as it stands.
    int Write() {
        const WriterEnv env{fs_, deposit_path(), clock_};
        return writer_(run, env);
    }

    // Writes `records` as the charge file and runs the writer with the settings `with` holds.
    Outcome RunWith(const std::vector<std::string>& records, BatchRun with,
                    platform::FileSystem& fs = platform::default_fs()) {
        WriteCharges(records);
        with.input_name = charge_path().string();
        const WriterEnv env{fs, deposit_path(), clock_};
        Outcome o;
        o.returned = writer_(with, env);
        o.transaction_count = with.transaction_count;
        o.deposit_exists = DepositExists();
        if (o.deposit_exists) o.deposit = Deposit();
        return o;
    }

    BatchRun run;

  private:
    testsupport::TempSiteRoot site_;
    DepositWriter writer_;
    platform::FileSystem& fs_;
    platform::FixedClock clock_;
};

// A hand-worked case's record: blanks, CR LF at 126-127, its fields written over them in order.
inline std::string RecordBytes(const oracle::Record& fields) {
    Rec r;
    r.at(126, "\r\n");
    for (const oracle::Field& f : fields) r.at(static_cast<std::size_t>(f.at), f.text);
    return r.b;
}

inline std::vector<std::string> ChargeRecords(const std::vector<oracle::Record>& records) {
    std::vector<std::string> out;
    for (const oracle::Record& r : records) out.push_back(RecordBytes(r));
    return out;
}

// Writes a case's settings into a registry in `folder` and reads them into `config` with the
// batch program's own settings reader.
inline ::testing::AssertionResult ReadCaseSettings(const std::vector<oracle::Setting>& settings,
                                                   const std::filesystem::path& folder,
                                                   CBatchConfig& config) {
    platform::Registry reg(folder);
    for (const oracle::Setting& s : settings) {
        std::string key = cr::kCreditAuthKey;
        if (*s.key) key += std::string("\\") + s.key;
        if (!reg.create_key(key)) return ::testing::AssertionFailure() << "cannot create " << key;
        if (!reg.write_string(key, s.name, s.value))
            return ::testing::AssertionFailure() << "cannot write " << s.name;
    }
    if (!config.ReadRegistry(reg)) return ::testing::AssertionFailure() << "the settings reader failed";
    return ::testing::AssertionSuccess();
}

}  // namespace pos::batch::deposit_test
