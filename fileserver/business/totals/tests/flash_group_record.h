// A category group record of the flash totals for the tests: "001601" and the group's digit,
// with a 12-byte title from byte 22 and a 32-bit category number from byte 142 for each of the
// given slots (ten at most), as the flash category table reads them at start-up.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "fileserver/service/queues/tests/queue_test_support.h"

namespace pos::biz::testing {

inline queues::testing::DbRecord group_record(int group, const std::vector<std::pair<int, std::string>>& slots) {
    queues::testing::DbRecord r("001601" + std::to_string(group));
    for (std::size_t i = 0; i < slots.size(); ++i) {
        std::string title = slots[i].second;
        title.resize(12, ' ');
        r.text(22 + 12 * i, title).i32(142 + 4 * i, slots[i].first);
    }
    return r;
}

}  // namespace pos::biz::testing
