// A poster's calls of the deposit exchange, one after the other against a scripted host, each
// with the outcome, answer and error text the host's script leads to.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batchtools/posting/deposit_exchange.h"

namespace pos::batch::testing {

struct ExchangeCall {
    std::string message;
    int outcome;
    std::string response = {};
    std::string error = {};
};

// Answer and error start out "stale", so that a call that leaves either as it was fails.
inline void ExpectCalls(DepositExchange& exchange, const std::vector<ExchangeCall>& calls) {
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const ExchangeCall& call = calls[i];
        std::string response = "stale", error = "stale";
        EXPECT_EQ(exchange.Send(call.message, response, error), call.outcome)
            << "call " << i << ": " << error;
        EXPECT_EQ(response, call.response) << "call " << i;
        EXPECT_EQ(error, call.error) << "call " << i;
    }
}

}  // namespace pos::batch::testing
