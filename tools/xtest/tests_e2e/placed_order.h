// An order placed beside the window under test by an engine of its own (terminal 4's number,
// loaded afresh as after a start) over a link of its own, closed after: the operator signs on,
// types the order number, rings the first preset key and sends the order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

#include "platform/testsupport/poll.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/items/item_road.h"
#include "terminal/engine/loop/loop_seams.h"
#include "terminal/engine/loop/program_load.h"
#include "terminal/engine/loop/seam_install.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/tests_e2e/demo_site_servers.h"
#include "terminal/engine/tests_e2e/host_link_bridge.h"
#include "terminal/engine/testsupport/fake_engine_clock.h"

namespace pos::xtest {

// `order_type` other than 0 goes into the header's order type (offset 35) before the item rings.
inline bool place_one_item_order(std::uint16_t port, const std::string& operator_code, const std::string& number,
                                 char order_type = 0) {
    constexpr std::size_t kOrderType = 35;
    shell::CTSock link;
    link.set_address(4);
    if (!testsupport::poll_for([&] { return link.Connect("127.0.0.1", port, 500); }, 60000)) return false;
    if (!engine::testing::file_server_answers(link)) return false;
    engine::testing::HostLinkBridge bridge{link};
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    engine::testing::FakeEngineClock clock{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, 0};
    engine::InstalledEngine e{bridge, clock};
    bridge.answer_always(shell::REQ_GET_TERMINAL_NUMBER, 4);
    engine::loop_seams(e).open_order_screen = [](engine::Engine&, std::int16_t, std::uint16_t& stop) { stop = 1; };
    engine::run_engine(e);
    engine::loop_seams(e).open_order_screen = engine::LoopSeams{}.open_order_screen;
    e.state.presets.half = 1;
    bridge.type(operator_code);
    bridge.type(number + "\r");
    std::uint16_t stop = 9;
    engine::open_order_screen(e, 0, stop);
    if (stop != 0) return false;
    if (order_type != 0) e.state.order.header[kOrderType] = order_type;
    if (!engine::ring_up_key(e, 0xf5).committed) return false;
    std::uint16_t result = 9;
    engine::send_order_to_server(e, 'S', result);
    return result == 0;
}

}  // namespace pos::xtest
