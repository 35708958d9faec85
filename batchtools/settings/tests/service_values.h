// Every value of the "VisaNet" and "Paymentech" subkeys, as a site that deposits with them sets
// them: the tests take one away or change one to see the batch programs refuse the settings.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace pos::batch::service_values {

using Pairs = std::vector<std::pair<std::string, std::string>>;

inline const Pairs kVisaNet = {
    {"Acquirer BIN", "411111"},
    {"Agent Nbr", "000111"},
    {"Chain Nbr", "000222"},
    {"Merchant Nbr", "700000001234"},
    {"Store Nbr", "0001"},
    {"Terminal Nbr", "0002"},
    {"Device Code", "D"},
    {"Industry Code", "R"},
    {"Currency Code", "840"},
    {"Time Zone Differential", "705"},
    {"Country Code", "840"},
    {"Merchant ZIP", "60601"},
    {"Category Code", "5812"},
    {"Merchant Name", "CORNER DINER"},
    {"Merchant City", "CHICAGO"},
    {"Merchant State", "IL"},
    {"Merchant Location Nbr", "00001"},
    {"Terminal ID Nbr", "00000001"},
    {"Requested ACI", "Y"},
};

inline const Pairs kPaymentech = {{"Client Nbr", "0012"},
                                  {"Merchant Nbr", "700000001234"},
                                  {"Terminal Nbr", "001"},
                                  {"Industry Code", "002"}};

}  // namespace pos::batch::service_values
