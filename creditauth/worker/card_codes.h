// Card type codes as the worker compares them: without regard to case, as the settings and the
// card-type table may spell them either way.
#pragma once

#include <strings.h>

#include <string>

namespace pos::cr {

inline bool IsCardCode(const std::string& card_type, const char* code) {
    return strcasecmp(card_type.c_str(), code) == 0;
}

}  // namespace pos::cr
