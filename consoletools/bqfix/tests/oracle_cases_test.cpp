// Every row of the hand-worked case tables (bqfix_cases.h), run against the tool: the field
// readings and the item line directly, the pairing and output-pass rows as whole runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "consoletools/bqfix/amounts.h"
#include "consoletools/bqfix/bqfix.h"
#include "consoletools/bqfix/card_type.h"
#include "consoletools/bqfix/item_line.h"
#include "consoletools/bqfix/tests/bqfix_cases.h"
#include "consoletools/bqfix/tests/charge_fixture.h"
#include "platform/testsupport/temp_site.h"

namespace pos::bqfix {
namespace {

using fixture::ChargeRecord;

// The pointer is into the string's own buffer and carries no length, so the string must outlive
// the call. That is why the tests copy each table field into a named std::string first.
const std::uint8_t* u8(const std::string& s) {
    return reinterpret_cast<const std::uint8_t*>(s.data());
}

TEST(OracleCases, AmountReadings) {
    for (const auto& c : oracle::kAmountReadingCases) {
        std::string field = c.field;
        // The readings get a bare pointer with no length, so a table row of the wrong width has to
        // stop the test before they are called.
        ASSERT_EQ(field.size(), 8u) << c.field;
        EXPECT_EQ(plain_cents(u8(field)), c.plain) << '"' << c.field << '"';
        EXPECT_EQ(pairing_cents(u8(field)), c.pairing) << '"' << c.field << '"';
    }
}

TEST(OracleCases, AmountColumnCardTypeAndMask) {
    for (const auto& c : oracle::kAmountColumnCases) EXPECT_EQ(amount_column(c.cents), c.column) << c.cents;
    for (const auto& c : oracle::kCardTypeCases) {
        std::string account = c.account;
        EXPECT_EQ(card_type_code(u8(account)), c.code) << c.account;
    }
    for (const auto& c : oracle::kMaskCases) {
        std::string account = c.account;
        EXPECT_EQ(masked_account(u8(account), 16), c.masked) << c.account;
    }
}

TEST(OracleCases, ItemLines) {
    for (const auto& c : oracle::kItemLineCases) {
        // Both are cut into two-character pieces because the record holds them as separate fields:
        // a date "051424" goes in as "05" at 9, "14" at 11 and "24" at 13.
        std::string date = c.date, time = c.time;
        ChargeRecord r;
        r.reference(c.ref)
            .put(20, c.order)
            .put(9, date.substr(0, 2))
            .put(11, date.substr(2, 2))
            .put(13, date.substr(4, 2))
            .put(4, time.substr(0, 2))
            .put(6, time.substr(2, 2))
            .gross(c.gross)
            .tip(c.tip)
            .put(90, c.server)
            .account(c.account)
            .put(102, c.expiry)
            .auth(c.auth);
        EXPECT_EQ(item_line(u8(r.bytes()), c.line_number), c.line) << c.ref;
    }
}

// The record a row describes; bytes 117-120 (the reference, which no rule reads) carry its
// record number so that the report's lines can be told apart.
ChargeRecord record_of(const oracle::Rec& rec, int number) {
    // The two bytes put at 126 end exactly at 128. A text running past the end would lengthen the
    // record and shift each one joined after it.
    ChargeRecord r;
    r.type(rec.type)
        .put(29, std::string(1, rec.void_mark))
        .put(30, std::string(1, rec.item))
        .put(35, std::string(1, rec.marker))
        .put(79, std::string(1, rec.line_type))
        .account(rec.account)
        .tip(rec.tip)
        .gross(rec.gross)
        .auth(rec.auth)
        .put(126, "\r\n");
    char ref[8];
    std::snprintf(ref, sizeof ref, "%04d", number);
    return r.reference(ref);
}

struct RunResult {
    int code = -1;
    std::string output, report, console;
};

// Runs the tool in-process on files inside the site. The argument strings are named locals because
// argv points into their buffers, and the console must be read before fclose, which deletes a
// tmpfile.
RunResult run_queue(const testsupport::TempSiteRoot& site, const std::string& queue) {
    std::string in = site.write("q.in", queue).string();
    std::string out = (site.path() / "q.out").string();
    std::string rpt = (site.path() / "q.rpt").string();
    std::string name = "Bqfix";
    char* argv[] = {name.data(), in.data(), out.data(), rpt.data(), nullptr};
    BqfixEnv env;
    env.work_dir = site.path();
    std::FILE* console = std::tmpfile();
    RunResult r;
    r.code = run_bqfix(4, argv, console, env);
    r.console = fixture::file_text(console);
    std::fclose(console);
    r.output = testsupport::read_file(out);
    r.report = testsupport::read_file(rpt);
    return r;
}

// The report lines between a heading and the total after it.
std::vector<std::string> lines_between(const std::string& report, const std::string& heading,
                                       const std::string& total) {
    // `end` is the line break just before the total, and `at` moves past the heading's own. With
    // no lines between, these are the same break: for a 20-character heading at 0, end is 20 and
    // at is 22, so the loop never runs. A missing heading or total also gives an empty list; the
    // totals are checked separately by the caller.
    std::vector<std::string> lines;
    std::size_t at = report.find(heading + "\r\n");
    std::size_t end = report.find("\r\n" + total);
    if (at == std::string::npos || end == std::string::npos) return lines;
    at += heading.size() + 2;
    while (at < end + 2) {
        std::size_t eol = report.find("\r\n", at);
        if (eol == std::string::npos || eol > end) {
            if (at < end) lines.push_back(report.substr(at, end - at));
            break;
        }
        lines.push_back(report.substr(at, eol - at));
        at = eol + 2;
    }
    return lines;
}

TEST(OracleCases, PairingAndOutputPass) {
    for (const auto& c : oracle::kPairingCases) {
        SCOPED_TRACE(c.name);
        // A new site for each row, so that no file of one run can reach the next.
        testsupport::TempSiteRoot site;
        std::vector<ChargeRecord> records;
        for (std::size_t i = 0; i < c.records.size(); ++i)
            records.push_back(record_of(c.records[i], static_cast<int>(i)));
        RunResult r = run_queue(site, fixture::join(records));
        ASSERT_EQ(r.code, kExitDone) << r.console;

        std::vector<ChargeRecord> kept;
        for (std::size_t i = 0; i < records.size(); ++i) {
            bool deleted = false;
            // The row lists deletions in report order, which need not be queue order, so each
            // index is looked up in the whole list.
            for (int d : c.deleted) deleted = deleted || d == static_cast<int>(i);
            if (!deleted) kept.push_back(records[i]);
        }
        // Kept records must come out byte for byte and in their original order, so this also fails
        // if the run alters one.
        EXPECT_TRUE(r.output == fixture::join(kept));

        std::vector<std::string> listed;
        for (std::size_t i = 0; i < c.deleted.size(); ++i) {
            char line[16];
            std::snprintf(line, sizeof line, "%04d %03d", c.deleted[i], c.line_numbers[i]);
            listed.push_back(line);
        }
        std::vector<std::string> shown;
        for (const auto& l : lines_between(r.report, "System VOIDED Items:", "TOTAL RECORDS DELETED = ")) {
            // The reference is the first four characters and the line number is everything from
            // column 82. A shorter line becomes "?", a plain mismatch, where substr could throw.
            shown.push_back(l.substr(0, 4) + " " + (l.size() >= 85 ? l.substr(82) : "?"));
        }
        EXPECT_EQ(shown, listed);

        std::vector<std::string> voids;
        for (const auto& l : lines_between(r.report, "Manually VOIDED Items:", "TOTAL VOIDS = ")) {
            voids.push_back(l.substr(0, 4));
        }
        std::vector<std::string> expected_voids;
        for (int v : c.manual_voids) {
            char ref[8];
            std::snprintf(ref, sizeof ref, "%04d", v);
            expected_voids.push_back(ref);
        }
        EXPECT_EQ(voids, expected_voids);
        // The line breaks on both sides make the number exact: 1 would otherwise be found in 12.
        EXPECT_NE(r.report.find("\r\nTOTAL VOIDS = " + std::to_string(c.manual_voids.size()) + "\r\n"),
                  std::string::npos);
        std::string total = "\r\nTOTAL RECORDS DELETED = " + std::to_string(c.deleted_count);
        // The report must end with this total, with no line break after it. The min keeps the
        // subtraction from wrapping when the report is shorter than the total.
        EXPECT_EQ(r.report.substr(r.report.size() - std::min(r.report.size(), total.size())), total);
        EXPECT_EQ(r.console, "\n\nRecords deleted = " + std::to_string(c.deleted_count) + "\n");
    }
}

TEST(OracleCases, AuthorizationCleanUp) {
    for (const auto& c : oracle::kAuthCleanCases) {
        SCOPED_TRACE(c.auth_in);
        testsupport::TempSiteRoot site;
        ChargeRecord header;
        ChargeRecord subject = ChargeRecord().type(c.type).auth(c.auth_in).gross("   10.00").tip("    0.00");
        // Record number 0 puts the subject first in the queue; otherwise a blank record goes
        // before it, so the subject is record 1 and its field starts at 128 + 82 = 210.
        std::string queue = c.record_number == 0 ? subject.bytes() : header.bytes() + subject.bytes();
        RunResult r = run_queue(site, queue);
        ASSERT_EQ(r.code, kExitDone) << r.console;
        // Equal size shows that no record was dropped, and keeps the substr below within the
        // output.
        ASSERT_EQ(r.output.size(), queue.size());
        std::size_t at = static_cast<std::size_t>(c.record_number) * 128 + 82;
        EXPECT_EQ(r.output.substr(at, 6), c.auth_out);
    }
}

}  // namespace
}  // namespace pos::bqfix
