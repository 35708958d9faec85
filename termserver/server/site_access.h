// Who may reach the terminal server and who may do what only a site's own machines should do:
// the site's settings under "Software\Tolvan Kestrane Corporation\Terminal Server", read at the
// start of TKV_TS.
//
//   "Terminal Network"   the networks the terminals are on, as addresses with an optional prefix
//                        length ("192.168.1.0/24 192.168.2.17"; blanks, commas or semicolons
//                        between them). Empty or missing: the terminal server listens on the
//                        loopback only, so that only this machine reaches it. When set it listens
//                        on every interface and takes connections from those networks and from
//                        this machine; any other connection is closed as it comes.
//   "Control Terminals"  the terminal addresses (4 to 32, "4 5" or ranges "4-7") that may stop
//                        the site (command 100 and the shut-down request of function 10) and
//                        store and delete files on the server (Type 2 functions 13 and 14).
//                        Missing or empty: none. The programs the terminal server started
//                        (TKV_FS, TKV_CR) and its own console always may.
//
// Words that cannot be read are kept so that the start-up can log them; they allow nothing.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"

namespace pos::ts {

inline constexpr const char* kTerminalServerKey = "Software\\Tolvan Kestrane Corporation\\Terminal Server";
inline constexpr const char* kTerminalNetworkValue = "Terminal Network";
inline constexpr const char* kControlTerminalsValue = "Control Terminals";
inline constexpr const char* kLoopbackAddress = "127.0.0.1";

struct Ipv4Network {
    std::uint32_t address = 0;  // host order
    std::uint32_t mask = 0;
    bool contains(std::uint32_t a) const { return (a & mask) == (address & mask); }
};

struct SiteAccess {
    std::vector<Ipv4Network> networks;   // empty: this machine only
    std::bitset<33> control;             // by address
    std::vector<std::string> bad_words;  // of either value, not understood

    // The address the listener binds: the loopback unless terminals' networks are named.
    std::string listen_address() const { return networks.empty() ? kLoopbackAddress : ""; }
    // Whether a peer (dotted IPv4) may connect: this machine always, else one of the networks.
    bool allows_peer(const std::string& ipv4) const;
    bool is_control_terminal(int addr) const { return addr >= 4 && addr <= 32 && control.test(addr); }
};

// "a.b.c.d" or "a.b.c.d/n"; false when it is neither.
bool parse_network(std::string_view word, Ipv4Network* out);
SiteAccess parse_site_access(std::string_view networks, std::string_view control_terminals);
SiteAccess read_site_access(platform::Registry& reg);

}  // namespace pos::ts
