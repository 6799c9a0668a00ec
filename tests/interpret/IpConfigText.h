/*
 * Builds a UTF-16 text laid out like "ipconfig /all" output: a fixed header for host node1, then
 * one block per AdapterText in vector order, named VNIC1, VNIC2 and so on. Each block gives the
 * description, a fixed physical address, the DHCP flag, every address and mask pair, the gateway
 * and both WINS servers. An empty field leaves nothing after its colon. Tests change only the
 * fields they need and keep the other defaults.
 */
#pragma once
// "ipconfig /all" texts in the layout the computers print, built adapter by adapter.
#include <string>
#include <vector>

namespace interpret_test {

struct AdapterText {
    std::string description = "Veltra Fast Ethernet Adapter";
    std::vector<std::pair<std::string, std::string>> addresses{{"10.0.0.1", "255.0.0.0"}};
    bool dhcp = false;
    std::string gateway;
    std::string primaryWins;
    std::string secondaryWins;
    std::string header = "Ethernet adapter";
};

inline std::u16string IpConfigText(const std::vector<AdapterText>& adapters) {
    std::string text = "\r\nWindows NT IP Configuration\r\n\r\n"
                       "        Host Name . . . . . . . . . : node1\r\n"
                       "        Node Type . . . . . . . . . : Hybrid\r\n"
                       "        IP Routing Enabled. . . . . : No\r\n";
    int number = 1;
    for (const AdapterText& adapter : adapters) {
        // The number counts across all adapters whatever their header, so the second adapter is
        // always "VNIC2".
        text += "\r\n" + adapter.header + " VNIC" + std::to_string(number++) + ":\r\n\r\n";
        text += "        Description . . . . . . . . : " + adapter.description + "\r\n";
        text += "        Physical Address. . . . . . : 00-A0-C9-12-34-56\r\n";
        text +=
            std::string("        DHCP Enabled. . . . . . . . : ") + (adapter.dhcp ? "Yes" : "No") + "\r\n";
        // Each pair adds an IP Address line and then its Subnet Mask line; an empty list adds
        // neither.
        for (const auto& [address, mask] : adapter.addresses) {
            text += "        IP Address. . . . . . . . . : " + address + "\r\n";
            text += "        Subnet Mask . . . . . . . . : " + mask + "\r\n";
        }
        text += "        Default Gateway . . . . . . : " + adapter.gateway + "\r\n";
        text += "        Primary WINS Server . . . . : " + adapter.primaryWins + "\r\n";
        text += "        Secondary WINS Server . . . : " + adapter.secondaryWins + "\r\n";
    }
    // Each char becomes one char16_t, so the result matches the intended text only while every
    // field is ASCII.
    return std::u16string(text.begin(), text.end());
}

} // namespace interpret_test
