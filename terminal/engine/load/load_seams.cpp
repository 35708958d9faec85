#include "terminal/engine/load/load_seams.h"

namespace pos::engine {

LoadSeams::LoadSeams() {
    enter_plu_item = [](Engine& e, std::int16_t kind, std::uint8_t key, std::int16_t&) {
        e.seams.log.record("enter_plu_item", {kind, key});
    };
}

void enter_plu_item(Engine& e, std::int16_t kind, std::uint8_t key, std::int16_t& outcome) {
    load_seams(e).enter_plu_item(e, kind, key, outcome);
}

}  // namespace pos::engine
