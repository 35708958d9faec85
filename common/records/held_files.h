// The files the servers keep open while they run: the data base and its index, the order queue
// with its index and its journal, the journal of the terminals' records, the charge queue, the
// totals files, the file mailbox and the terminal server's order spools. Deleting one under a
// running server loses the day (a new empty file takes its place at the next start), so the file
// functions of requesters refuse them, by whatever name a request spells them: another case,
// ".." or a UNC path, a link or another name of the same file.
#pragma once

#include <filesystem>
#include <vector>

namespace pos::shared {

// Windows names; '*' in the last component is a wildcard (the spools "trans01" ... and
// "trans.tmp").
inline constexpr const char* kServerHeldFiles[] = {
    "C:\\Pos\\POS-R",      "C:\\Pos\\POS-R.XXX",    "C:\\Pos\\ORDER.QUE",  "C:\\Pos\\ORDER.INX",
    "C:\\Pos\\OrderQ.Seq", "C:\\Pos\\POS-Q.Seq",    "C:\\Pos\\CHARGE.QUE", "C:\\Pos\\NONSET.tkv",
    "C:\\Pos\\DEPT0.QUE",  "C:\\Pos\\FileSock.Dat", "C:\\tdrive\\trans*",
};

// True when the local path `file` names one of kServerHeldFiles or of `also` (local paths the
// caller holds besides).
bool is_held_file(const std::filesystem::path& file, const std::vector<std::filesystem::path>& also = {});

// Files the site cannot run without, though no server holds them open: the event log, the item
// file the terminals load their items from, and the card-type table of card verification.
inline constexpr const char* kSiteRunFiles[] = {"C:\\Pos\\EVENT0.LOG", "C:\\TDRIVE\\PLUFILE.DAT",
                                                "C:\\Pos\\CardType.Dat"};

// What a requester may neither store nor delete: the held files, the site's run files, and the
// programs of the Pos folder (a file there that may be executed, or whose name ends in ".EXE",
// ".BAT" or ".COM"), which the servers start and run on terminals' requests.
bool is_protected_site_file(const std::filesystem::path& file,
                            const std::vector<std::filesystem::path>& also = {});

// Files that hold whole card numbers or track data and that no terminal reads: the charge queue
// and its earlier days, Bqfix's cleaned copy and its work index, the deposit file, and the credit
// program's exchange files with the answers it holds for the terminals; '*' in the last component
// is a wildcard. Everything under kCardDataFolders (the deposit archive) is such a file too.
inline constexpr const char* kCardDataFiles[] = {
    "C:\\Pos\\CHARGE*.QUE",    "C:\\Pos\\CLEAN.QUE",       "C:\\Pos\\qindex.xxx", "C:\\Pos\\Credit.Dat",
    "C:\\Pos\\pmtrequest.dat", "C:\\Pos\\pmtresponse.dat", "C:\\Pos\\CRHELD*",
};
inline constexpr const char* kCardDataFolders[] = {"C:\\Pos\\Deposits"};

// True when the local path `file` names one of kCardDataFiles or lies under kCardDataFolders, by
// whatever name it is spelt. The servers never send such a file to a requester.
bool is_card_data_file(const std::filesystem::path& file);

// True when two local paths name one file: the same file on disk (links followed), or, when
// either does not exist, the same path but for the case of its letters.
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace pos::shared
