// Setting the next card batch number: the registry value, the dialog's offer and check, and the
// line the deposit result log gets.
#include "termserver/backoffice/batch_number.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/testsupport/pinned_clock.h"
#include "platform/testsupport/temp_site.h"

namespace pos::backoffice {
namespace {

const std::string kKey = "Software\\Tolvan Kestrane Corporation\\Credit Authorization";
const std::string kValue = "Next Batch Nbr";
// The stamp is the time Site pins its clock to. The number is padded to four digits here, although
// the registry holds it as plain "45".
const std::string kLine45 = "03-15-05 14:07:09 SET BATCH NBR  0045" + std::string(30, ' ') + "\r\n";

// Stands in for the operator and records what the command shows. An unset answer means the dialog
// was cancelled.
class BatchOperator : public BatchNumberUi {
  public:
    std::optional<int> answer;
    std::vector<int> offered;
    std::vector<std::string> boxes;
    std::function<void()> while_open;  // what happens elsewhere while the dialog is open

    void message_box(std::string_view text) override { boxes.emplace_back(text); }
    std::optional<int> ask_batch_number(int offer) override {
        offered.push_back(offer);
        // Runs after the offer is noted and before the answer goes back, so a test can change the
        // registry between the command's first access and its write.
        if (while_open) while_open();
        return answer;
    }
};

// The order of the members matters: registry takes its folder from root, so root has to be built
// first, and it is destroyed last. The folder C/Pos is made here because the log goes into it.
struct Site {
    testsupport::TempSiteRoot root;
    testsupport::PinnedClock clock{2005, 3, 15, 14, 7, 9};
    platform::Registry registry{root.path() / "registry"};
    Site() { root.mkdir("C/Pos"); }
    std::string log() const { return root.read("C/Pos/Cmn.Log"); }
};

// Whatever was stored, the operator enters 45, so the cases differ only in the number offered.
// Leading digits count and blanks are skipped, while text, zero, a missing value and a missing key
// all lead to an offer of 1.
TEST(BatchNumber, OfferedWrittenAndLogged) {
    const struct {
        const char* name;
        std::optional<const char*> stored;  // nullopt: no value; the key exists whenever this is set
        bool key_exists;
        int offered;
    } cases[] = {
        {"stored 045", "045", true, 45},
        {"stored with blanks", "  7  ", true, 7},
        {"stored 0", "0", true, 1},
        {"stored text", "abc", true, 1},
        {"stored digits then text", "12ab", true, 12},
        {"no value", std::nullopt, true, 1},
        {"no key", std::nullopt, false, 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Site site;
        // A line already in the log shows that the command appends and does not start the file
        // anew.
        site.root.write("C/Pos/Cmn.Log", "earlier line\r\n");
        // The key is made apart from the value so that "no value" and "no key" are two different
        // states.
        if (k.key_exists) {
            ASSERT_TRUE(site.registry.create_key(kKey));
        }
        if (k.stored) {
            ASSERT_TRUE(site.registry.write_string(kKey, kValue, *k.stored));
        }
        BatchOperator op;
        op.answer = 45;
        set_new_batch_number(op, site.registry);
        EXPECT_EQ(op.offered, std::vector<int>{k.offered});
        EXPECT_TRUE(op.boxes.empty());
        EXPECT_EQ(site.registry.read_string(kKey, kValue), "45");
        EXPECT_EQ(site.log(), "earlier line\r\n" + kLine45);
    }
}

TEST(BatchNumber, CancelWritesNothingButAMissingValueIsLeftEmpty) {
    {
        Site site;
        ASSERT_TRUE(site.registry.write_string(kKey, kValue, "045"));
        BatchOperator op;
        set_new_batch_number(op, site.registry);
        EXPECT_EQ(op.offered, std::vector<int>{45});
        // The leading zero is the evidence: had the command written the number back, the value
        // would read "45".
        EXPECT_EQ(site.registry.read_string(kKey, kValue), "045");
        EXPECT_FALSE(std::filesystem::exists(site.root.path() / "C/Pos/Cmn.Log"));
    }
    {
        Site site;
        ASSERT_TRUE(site.registry.create_key(kKey));
        BatchOperator op;
        set_new_batch_number(op, site.registry);
        EXPECT_EQ(site.registry.read_string(kKey, kValue), "");
        EXPECT_FALSE(std::filesystem::exists(site.root.path() / "C/Pos/Cmn.Log"));
    }
}

TEST(BatchNumber, NumbersAndLogLines) {
    const struct {
        int entered;
        const char* stored;
        const char* digits;
    } cases[] = {{1, "1", "0001"}, {999, "999", "0999"}, {0, "1", "0001"}, {1000, "1", "0001"}};
    // No key is made beforehand, so the command has to create it as well. An answer outside 1 to
    // 999 that gets past the dialog is stored as 1 at either end: 1000 becomes 1, not 999.
    for (const auto& k : cases) {
        Site site;
        BatchOperator op;
        op.answer = k.entered;
        set_new_batch_number(op, site.registry);
        EXPECT_EQ(site.registry.read_string(kKey, kValue), k.stored) << k.entered;
        EXPECT_EQ(site.log(),
                  "03-15-05 14:07:09 SET BATCH NBR  " + std::string(k.digits) + std::string(30, ' ') + "\r\n")
            << k.entered;
    }
}

TEST(BatchNumber, DialogRefusesNumbersOutsideTheRange) {
    std::string message;
    EXPECT_EQ(check_batch_number("45", &message), 45);
    // A leading zero does not switch to octal, where 045 would be 37.
    EXPECT_EQ(check_batch_number("045", &message), 45);
    for (const char* refused : {"0", "1000", "-5", "", "x"}) {
        // Cleared each time, so that the text of an earlier refusal cannot satisfy the comparison.
        message.clear();
        EXPECT_EQ(check_batch_number(refused, &message), std::nullopt) << refused;
        EXPECT_EQ(message, "Please enter an integer between 1 and 999.") << refused;
    }
}

TEST(BatchNumber, RegistryThatCannotBeWritten) {
    {
        // Before the dialog: the command stops at once.
        Site site;
        // A plain file stands where the registry expects its folder, so the key cannot be reached.
        site.root.write("registry-file", "not a folder");
        platform::Registry broken(site.root.path() / "registry-file");
        BatchOperator op;
        op.answer = 45;
        set_new_batch_number(op, broken);
        // No offer was made, so the failure came before the dialog. The wording differs too:
        // "Aborting Operation" here, "Operation Aborted" when the write after the dialog fails.
        EXPECT_TRUE(op.offered.empty());
        EXPECT_EQ(op.boxes, std::vector<std::string>{"Aborting Operation, Could Not Access Registry Key " +
                                                     kKey + " for Update"});
    }
    {
        // While the dialog is open the store goes away: nothing is written or logged.
        Site site;
        ASSERT_TRUE(site.registry.write_string(kKey, kValue, "7"));
        BatchOperator op;
        op.answer = 45;
        // The folder has to go first, since a file cannot be written under a name that a folder
        // still holds.
        op.while_open = [&] {
            std::filesystem::remove_all(site.root.path() / "registry");
            site.root.write("registry", "not a folder");
        };
        set_new_batch_number(op, site.registry);
        EXPECT_EQ(op.boxes, std::vector<std::string>{"Operation Aborted, Could Not Access Registry Key " +
                                                     kKey + " for Update"});
        EXPECT_FALSE(std::filesystem::exists(site.root.path() / "C/Pos/Cmn.Log"));
    }
}

TEST(BatchNumber, LogThatCannotBeWrittenKeepsTheNewNumber) {
    {
        // Another writer holds the log: the sharing violation.
        Site site;
        const auto log = site.root.write("C/Pos/Cmn.Log", "held\r\n");
        const int fd = ::open(log.c_str(), O_RDWR);
        // A flock belongs to the open file description, so this lock also stands against a
        // separate open of the log within the same process. It is held until fd is closed, after
        // the command has returned.
        ASSERT_EQ(::flock(fd, LOCK_EX), 0);
        BatchOperator op;
        op.answer = 45;
        set_new_batch_number(op, site.registry);
        ::close(fd);
        EXPECT_EQ(op.boxes, std::vector<std::string>{"Error: 32 opening C:\\Pos\\Cmn.Log"});
        // The new number stays in the registry although the log line failed; nothing is rolled
        // back.
        EXPECT_EQ(site.registry.read_string(kKey, kValue), "45");
        EXPECT_EQ(site.log(), "held\r\n");
    }
    {
        Site site;
        // Opening a folder for writing fails with EISDIR, which reaches the operator as the number
        // in the box.
        site.root.mkdir("C/Pos/Cmn.Log");  // a folder where the log should be
        BatchOperator op;
        op.answer = 45;
        set_new_batch_number(op, site.registry);
        EXPECT_EQ(op.boxes,
                  std::vector<std::string>{"Error: " + std::to_string(EISDIR) + " opening C:\\Pos\\Cmn.Log"});
        EXPECT_EQ(site.registry.read_string(kKey, kValue), "45");
    }
    // On Linux /dev/full opens normally but refuses each write with ENOSPC, which separates the
    // "writing" message from the "opening" one. Where the device does not exist this part is
    // skipped.
    if (std::filesystem::exists("/dev/full")) {
        Site site;
        std::filesystem::create_symlink("/dev/full", site.root.path() / "C/Pos/Cmn.Log");
        BatchOperator op;
        op.answer = 45;
        set_new_batch_number(op, site.registry);
        EXPECT_EQ(op.boxes,
                  std::vector<std::string>{"Error: " + std::to_string(ENOSPC) + " writing C:\\Pos\\Cmn.Log"});
        EXPECT_EQ(site.registry.read_string(kKey, kValue), "45");
    }
}

}  // namespace
}  // namespace pos::backoffice
