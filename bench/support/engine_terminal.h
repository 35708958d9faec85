// A terminal for the benchmarks that send orders through the real servers: an engine on its own
// host link (its own terminal address), signed on as operator 2000 + its address, that opens its
// next order and sends it as send_order_to_server does at the send key.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "bench/support/bench_order.h"
#include "platform/clock.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/tests_e2e/host_link_bridge.h"
#include "terminal/engine/testsupport/fake_engine_clock.h"
#include "common/hostlink/ctsock.h"

namespace pos::bench {

struct EngineTerminal {
    // `first_order`: the first of the six-digit order numbers this terminal opens is
    // first_order * 10000 + 1 (its address by default), the others follow.
    explicit EngineTerminal(int address, int first_order = -1)
        : bridge(link),
          clock(2024, 3, 1, 10, 0, 0),
          engine(bridge, clock),
          number(address),
          order_block(first_order < 0 ? address : first_order) {
        link.set_address(static_cast<std::uint16_t>(address));
        bridge.set_recording(false);
    }
    EngineTerminal(const EngineTerminal&) = delete;
    EngineTerminal& operator=(const EngineTerminal&) = delete;

    // Whether the link connects to `port` (skipped when it is connected already); the operator
    // is signed on either way.
    bool connect(std::uint16_t port, bool connected = false) {
        if (!connected && !link.Connect("127.0.0.1", port, 3000)) return false;
        engine::Engine& e = engine;
        e.state.terminal.number = static_cast<std::uint8_t>(number);
        char op[12];
        std::snprintf(op, sizeof op, "%04d", 2000 + number % 100);
        std::memcpy(e.state.order.employee_number, op, 4);
        char key[22];
        engine::employee_key(op, key);
        std::memcpy(e.state.orders.employee, key, sizeof key);
        return true;
    }

    // Opens the terminal's next order and puts `lines` new lines on its check.
    bool open_with_lines(int lines) {
        char text[16];
        std::snprintf(text, sizeof text, "%02d%04d", order_block % 100, ++order % 10000);
        return open_order_with_lines(engine, text, lines);
    }

    // Milliseconds from the send key to the confirmed posting of a new order of `lines` lines;
    // -1 when the order could not be opened or the send failed.
    long long timed_send(int lines) {
        if (!open_with_lines(lines)) return -1;
        const auto started = platform::monotonic_ms();
        std::uint16_t result = 1;
        engine::send_order_to_server(engine, 'S', result);
        return result == 0 ? static_cast<long long>(platform::monotonic_ms() - started) : -1;
    }

    shell::CTSock link;
    engine::testing::HostLinkBridge bridge;
    engine::testing::FakeEngineClock clock;
    engine::Engine engine;
    int number;
    int order_block;
    int order = 0;
    std::atomic<long> sent{0};  // orders sent in a background loop, and those that failed
    std::atomic<long> failed{0};
};

}  // namespace pos::bench
