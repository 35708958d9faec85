// The journal requests answered by the file server over the console's main link.
#pragma once

#include <cstdint>

#include "orderdisplay/console/journal_follower.h"
#include "common/hostlink/ctsock.h"

namespace pos::od {

// The file server's queue-record function and its order queue journal sub-functions.
inline constexpr std::uint8_t kFunctionQueueRecord = 20;
inline constexpr std::uint8_t kSubfunctionJournalRecord = 50;
inline constexpr std::uint8_t kSubfunctionJournalLength = 52;

class JournalLinkSource : public JournalSource {
  public:
    explicit JournalLinkSource(shell::CTSock& link) : link_(link) {}

    int RequestLength(std::uint32_t position, std::uint8_t* reply, int max) override;
    int RequestRecord(std::uint32_t n, std::uint8_t* reply, int max) override;

  private:
    int Request(std::uint8_t subfunction, std::uint32_t value, std::uint8_t* reply, int max);

    shell::CTSock& link_;
};

}  // namespace pos::od
