// The deposit program's command line: "Dovrin file_name [-DIR archive_dir] [-NOINC]", the switch
// "-AMX" or "-AMEX", and the operator's "-REPOST" (not counted), which posts again a batch whose
// closing message went out without an answer, once the processor has said it did not get it.
#pragma once

#include <string>
#include <vector>

namespace pos::batch {

struct CMyCommandLineInfo {
    int parameter_count = 0;
    int american_express = 0;
    int increment = 1;
    int repost = 0;
    std::string archive_subdir;
    std::string deposit_file_name;

    // One parameter as the program's arguments give it (a switch after "-" or "/").
    void ParseParam(const std::string& parameter);
    // Every argument in turn.
    void Parse(const std::vector<std::string>& arguments);

  private:
    // Plain parameters after "-DIR" make up the archive subfolder until the next switch.
    bool collecting_archive_subdir_ = false;
};

}  // namespace pos::batch
