#include "batchtools/posting/deposit_exchange.h"
#include "common/hostline/lrc.h"

namespace pos::batch {

std::string FrameDepositLine(std::string_view line, std::uint8_t end) {
    std::string framed;
    framed.reserve(line.size() + 3);
    framed.push_back(static_cast<char>(cr::kStx));
    framed.append(line);
    framed.push_back(static_cast<char>(end));
    // The check byte covers everything after the STX, the end byte included: an ETB frame has no
    // ETX, so ComputeLrc runs to the end of what it is given.
    framed.push_back(static_cast<char>(cr::ComputeLrc(framed)));
    return framed;
}

}  // namespace pos::batch
