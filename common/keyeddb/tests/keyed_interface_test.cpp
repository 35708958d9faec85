// The index side of the keyed-file interface: slots, status words, kferr and trace texts, and
// the routines over the default instance.
#include <gtest/gtest.h>

#include <cstring>

#include "common/keyeddb/tests/keyed_workload.h"
#include "platform/paths.h"

namespace pos::kdb {

namespace {

using testing::bytes;
using testing::kDataName;
using testing::kIndexName;
using testing::padded;

// Each test starts in a fresh site directory with an empty data file and an empty index, both
// created but neither open, so a test must open what it uses. Traces are gathered as
// "routine:text" and compared whole, which makes both their order and their number part of the
// check.
class KeyedInterface : public ::testing::Test {
protected:
    void SetUp() override {
        kf_ = testing::keyed_files_in(site_.path());
        kf_->set_trace([this](std::string_view routine, std::string_view text) {
            traces_.push_back(std::string(routine) + ":" + std::string(text));
        });
        int status = 1;
        ASSERT_EQ(kf_->ccrfd(0, kDataName, 100, 0, &status), 0);
        ASSERT_EQ(kf_->ccrfx(0, 0, kIndexName, 22, 100, &status), 0);
    }

    // Members are destroyed in reverse order, so the directory declared first outlives the
    // instance working on files in it.
    testsupport::TempSiteRoot site_;
    std::unique_ptr<KeyedFiles> kf_;
    std::vector<std::string> traces_;
};

TEST_F(KeyedInterface, SlotsOpenOnceAndCloseOnce) {
    int status = 1;
    ASSERT_EQ(kf_->copfx(1, 0, kIndexName, &status), 0);
    IndexControlBlock* first = kf_->get_index(1);
    ASSERT_NE(first, nullptr);
    // crfile's index: 32-byte keys, 7 to a node, whatever key size was asked for.
    EXPECT_EQ(first->key_size(), 32);
    EXPECT_EQ(first->max_entries(), 7);
    // Opening the same index again in its slot succeeds and keeps the control block already there,
    // so pointers from get_index stay good.
    EXPECT_EQ(kf_->copfx(1, 0, kIndexName, &status), 0);
    EXPECT_EQ(kf_->get_index(1), first);
    EXPECT_EQ(kf_->get_index(0), nullptr);
    EXPECT_EQ(kf_->get_index(4), nullptr);
    EXPECT_EQ(kf_->copfx(2, 0, "MISSING XXX", &status), 1);
    EXPECT_EQ(kf_->cclfx(1, &status), 0);
    EXPECT_EQ(kf_->get_index(1), nullptr);
    EXPECT_EQ(kf_->cclfx(1, &status), 1);
    std::uint8_t key[32] = {'A'};
    std::uint16_t n;
    // The flags start at 7 so that the checks for 0 prove the routines set them even when they
    // fail.
    std::uint8_t tag, found = 7, done = 7;
    // Return values run in opposite senses: cfind and cmdky give 1 for success, while copfx, cclfx
    // and caddk give 0.
    EXPECT_EQ(kf_->cfind(1, 1, key, &n, &tag, &found), 0);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(kf_->caddk(1, key, 5, 0, &status), 1);
    EXPECT_EQ(kf_->cmdky(1, key, 5, 0, &done), 0);
    EXPECT_EQ(done, 0);
    // The failed copfx is traced under the name copfd. Neither the repeated open nor get_index on
    // an empty slot leaves a trace.
    EXPECT_EQ(traces_, (std::vector<std::string>{"copfd:error in opfile", "cclfx:not open", "cfind:not open",
                                                 "caddk:not open", "cmdky:file not open"}));
}

TEST_F(KeyedInterface, StatusWordsAndLastErrorOfTheKeyRoutines) {
    int status = 1;
    ASSERT_EQ(kf_->copfx(1, 0, kIndexName, &status), 0);
    std::string key = padded("001601", 32);
    EXPECT_EQ(kf_->caddk(1, bytes(key), 5, 0, &status), 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(kf_->caddk(1, bytes(key), 7, 0, &status), 1);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(kf_->kferr(), kKfKeyPresent);
    std::uint8_t done = 0;
    // The change replaces value and tag together: 5 and 0 become 9 and 4, as the search below
    // reads back.
    EXPECT_EQ(kf_->cmdky(1, bytes(key), 9, 4, &done), 1);
    std::string probe = key;
    std::uint16_t n = 0;
    std::uint8_t tag = 0, found = 0;
    EXPECT_EQ(kf_->cfind(1, 1, reinterpret_cast<std::uint8_t*>(probe.data()), &n, &tag, &found), 1);
    EXPECT_EQ(n, 9);
    EXPECT_EQ(tag, 4);
    // A refused mode returns 0 just as a search without a result does; only kferr tells the two
    // apart.
    for (int mode : {0, 5}) {
        EXPECT_EQ(kf_->cfind(1, mode, reinterpret_cast<std::uint8_t*>(probe.data()), &n, &tag, &found), 0);
        EXPECT_EQ(kf_->kferr(), kKfBadMode);
    }
    // Stepping past the last key ends without an error.
    EXPECT_EQ(kf_->cfind(1, 1, reinterpret_cast<std::uint8_t*>(probe.data()), &n, &tag, &found), 1);
    // Mode 3 steps on from the key just found, the only one in the index. The result is 0 with
    // kKfOk, so the earlier kKfBadMode must not linger.
    EXPECT_EQ(kf_->cfind(1, 3, reinterpret_cast<std::uint8_t*>(probe.data()), &n, &tag, &found), 0);
    EXPECT_EQ(kf_->kferr(), kKfOk);
    // A key changed to deleted is gone for the search and for cmdky, and adding it again takes
    // its entry back.
    EXPECT_EQ(kf_->cmdky(1, bytes(key), 0, kDeletedTag, &done), 1);
    EXPECT_EQ(kf_->cfind(1, 1, reinterpret_cast<std::uint8_t*>(probe.data()), &n, &tag, &found), 0);
    EXPECT_EQ(kf_->cmdky(1, bytes(key), 3, 0, &done), 0);
    // The same add was refused with kKfKeyPresent while the key was live; over a deleted entry it
    // succeeds and stores the new value and tag.
    EXPECT_EQ(kf_->caddk(1, bytes(key), 11, 2, &status), 0);
    EXPECT_EQ(kf_->cfind(1, 1, reinterpret_cast<std::uint8_t*>(probe.data()), &n, &tag, &found), 1);
    EXPECT_EQ(n, 11);
    EXPECT_EQ(tag, 2);
}

TEST_F(KeyedInterface, FindLandsOnTheKeyAtOrBelowAndTheSentinel) {
    int status = 1;
    ASSERT_EQ(kf_->copfx(1, 0, kIndexName, &status), 0);
    for (const char* k : {"12A", "12C", "12E"}) ASSERT_EQ(kf_->caddk(1, bytes(padded(k, 32)), 1, 0, &status), 0);
    struct Case {
        const char* probe;
        std::string lands;
    };
    // 12D falls between keys and lands on 12C, and 12Z lies past the end and lands on 12E. 11
    // sorts before 12A, so it lands on the sentinel, a key of 32 zero bytes.
    for (const Case& c : {Case{"12D", padded("12C", 32)}, Case{"12E", padded("12E", 32)}, Case{"12Z", padded("12E", 32)},
                          Case{"11", std::string(32, '\0')}}) {
        std::string probe = padded(c.probe, 32);
        std::uint16_t n;
        std::uint8_t tag, found;
        // Mode 2 returns 1 even on the sentinel and overwrites the probe with the key it landed
        // on, so a caller must look at the key to know what was found.
        EXPECT_EQ(kf_->cfind(1, 2, reinterpret_cast<std::uint8_t*>(probe.data()), &n, &tag, &found), 1) << c.probe;
        EXPECT_EQ(probe, c.lands) << c.probe;
    }
    std::string k(32, '\0');
    std::uint16_t n;
    std::uint8_t tag;
    EXPECT_EQ(lastkey(kf_->get_index(1), reinterpret_cast<std::uint8_t*>(k.data()), &n, &tag), 1);
    EXPECT_EQ(k, padded("12E", 32));
    // The first key is 12A: firstkey passes over the sentinel that a mode 2 search can land on.
    EXPECT_EQ(firstkey(kf_->get_index(1), reinterpret_cast<std::uint8_t*>(k.data()), &n, &tag), 1);
    EXPECT_EQ(k, padded("12A", 32));
}

TEST_F(KeyedInterface, ASecondOpenOfAnOpenDataFileSharesIt) {
    // Opening the file again would find its own open flag set and take it for a stop.
    char a[12], b[12];
    int status = 1;
    std::vector<std::string> log;
    kf_->set_log([&](std::string_view line) { log.emplace_back(line); });
    ASSERT_EQ(kf_->copfd(0, kDataName, a, &status), 0);
    ASSERT_EQ(kf_->copfx(1, 0, kIndexName, &status), 0);
    ASSERT_EQ(kf_->copfd(0, kDataName, b, &status), 0);
    EXPECT_EQ(std::memcmp(a, b, 12), 0);
    EXPECT_EQ(kf_->kferr(), kKfOk);
    EXPECT_TRUE(log.empty());
    // Opens are not counted: both controls hold the same bytes, and one close ends the file for
    // both, so closing through b fails.
    EXPECT_EQ(kf_->cclfd(a, &status), 0);
    EXPECT_EQ(kf_->cclfd(b, &status), 1);
}

TEST(KeyedDefaultInstance, RoutinesWithoutAnInstanceUseTheDefault) {
    testsupport::TempSiteRoot site;
    auto dir = site.path();
    // The resolver goes in before the first file call, so that names lead to the test's directory.
    // It holds its own copy of the path, not a reference to a local.
    default_keyed_files().set_resolver([dir](const char* name) { return dir / name; });
    int status = 1;
    ASSERT_EQ(ccrfd(0, kDataName, 0, 0, &status), 0);
    // Created directly, the index keeps the 22-byte keys asked for, so the key below is padded to
    // 22 and not 32.
    ASSERT_EQ(IndexControlBlock::create(default_kf_env(), dir / "POS-R.XXX", 22, 10, 0), 1);
    char fcb[12];
    ASSERT_EQ(copfd(0, kDataName, fcb, &status), 0);
    ASSERT_EQ(copfx(1, 0, kIndexName, &status), 0);
    std::string key = padded("1212345", 22);
    std::uint16_t n = 0;
    std::uint8_t flag = 0, tag = 0, found = 0;
    // Block 1 is the header and block 3 the single map page, so the first free record is 5 and the
    // next 7.
    ASSERT_EQ(cgetr(fcb, &n, &flag), 5);
    ASSERT_EQ(caddk(1, bytes(key), n, 0, &status), 0);
    std::string rec = padded(key + "ITEM", 256);
    ASSERT_EQ(cwrbk(fcb, n, bytes(rec), &status), 0);
    ASSERT_EQ(csync(&status), 0);
    std::string probe = key;
    // The search overwrites n, so the read below uses the record number held in the index, tying
    // key and record together.
    ASSERT_EQ(cfind(1, 1, reinterpret_cast<std::uint8_t*>(probe.data()), &n, &tag, &found), 1);
    std::uint8_t back[256];
    ASSERT_EQ(crdbk(fcb, n, back, &status), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back), 256), rec);
    ASSERT_EQ(cgetr(fcb, &n, &flag), 7);
    cgivr(fcb, 7);
    std::uint8_t allocated = 1;
    EXPECT_EQ(cckrc(fcb, 7, &allocated), 0);
    EXPECT_EQ(kferr(), kKfOk);
    EXPECT_EQ(cclfx(1, &status), 0);
    EXPECT_EQ(cclfd(fcb, &status), 0);
    // The default instance is shared by the whole process, so the usual path lookup is put back
    // for whatever runs next.
    default_keyed_files().set_resolver([](const char* name) { return platform::resolve_path(name); });
}

}  // namespace
}  // namespace pos::kdb
