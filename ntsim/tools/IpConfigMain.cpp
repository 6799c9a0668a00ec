// ipconfig of a simulated NT 4.0 computer: its TCP/IP configuration as the profile gives it,
// in the layout of NT 4.0's tool ("ipconfig" short, "ipconfig /all" in full).
#include "ntsim/tools/ToolComputer.h"

#include <cctype>
#include <string>

namespace {

using ntsim::tools::WriteLine;

// "\tLabel . . . . : value": labels padded with dots to one column.
void Field(const std::string& label, const std::string& value) {
    // The loop fills from the end of the label to column 28. It puts a dot wherever the distance
    // left to the column is even, so dots fall in the same columns on every line. For example,
    // "Host Name" plus its space is 10 characters and gets ". . . ." up to 28, while "Physical
    // Address " is 17, so its odd distance of 11 starts with a second blank. A label plus space of
    // 28 or more gets no padding at all.
    constexpr std::size_t kColumn = 28; // where the colon stands, counted after the tab
    std::string line = label + ' ';
    while (line.size() < kColumn) {
        line += (kColumn - line.size()) % 2 == 0 ? '.' : ' '; // a blank before the colon
    }
    WriteLine("\t" + line + ": " + value);
}

// Each byte is lowered through unsigned char, because std::tolower on a negative char is
// undefined. Both the option and the printed host name go through this.
std::string Lower(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

void PrintAdapter(const ntsim::lab::AdapterDef& adapter, bool all) {
    WriteLine((adapter.tokenRing ? "Token Ring adapter " : "Ethernet adapter ") + adapter.name + ":");
    WriteLine();
    if (all) {
        Field("Description", adapter.description);
        Field("Physical Address", adapter.mac);
        Field("DHCP Enabled", adapter.dhcp ? "Yes" : "No");
    }
    if (adapter.addresses.empty()) {
        Field("IP Address", "0.0.0.0");
        Field("Subnet Mask", "0.0.0.0");
    }
    for (const ntsim::lab::AddressDef& address : adapter.addresses) {
        Field("IP Address", address.ip);
        Field("Subnet Mask", address.mask);
    }
    if (adapter.gateways.empty()) {
        Field("Default Gateway", "");
    }
    for (const std::string& gateway : adapter.gateways) {
        Field("Default Gateway", gateway);
    }
    if (all) {
        if (adapter.dhcp) {
            Field("DHCP Server", adapter.dhcpServer);
        }
        if (!adapter.winsPrimary.empty()) {
            Field("Primary WINS Server", adapter.winsPrimary);
        }
        if (!adapter.winsSecondary.empty()) {
            Field("Secondary WINS Server", adapter.winsSecondary);
        }
    }
    WriteLine();
}

// This decides the Node Type line: any adapter naming a primary or secondary WINS server makes it
// Hybrid, otherwise Broadcast.
bool UsesWins(const ntsim::lab::MachineProfile& profile) {
    for (const ntsim::lab::AdapterDef& adapter : profile.adapters) {
        if (!adapter.winsPrimary.empty() || !adapter.winsSecondary.empty()) {
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    // The option is matched without regard to case, so "/ALL" and "-All" both select the full
    // listing. A second argument or any other word prints the usage before the lab is read.
    const std::string option = argc > 1 ? Lower(argv[1]) : "";
    if (argc > 2 || (!option.empty() && option != "/all" && option != "-all")) {
        WriteLine();
        WriteLine("usage: ipconfig [/all]");
        WriteLine("    /all   Display full configuration information.");
        return 1;
    }
    const bool all = !option.empty();
    std::optional<ntsim::tools::ToolComputer> self = ntsim::tools::LoadToolComputer("ipconfig");
    if (!self) {
        return 1;
    }
    const ntsim::lab::MachineProfile& profile = self->profile;
    WriteLine();
    WriteLine("Windows NT IP Configuration");
    WriteLine();
    // The banner is already written, so a computer without TCP/IP or without adapters still shows
    // it, then the reason, and exits with 1.
    if (!profile.tcpip.running) {
        WriteLine("TCP/IP is not running on the system.");
        return 1;
    }
    if (profile.adapters.empty()) {
        WriteLine("TCP/IP is not bound to any adapters.");
        return 1;
    }
    if (all) {
        Field("Host Name", Lower(profile.computer));
        Field("DNS Servers", "");
        Field("Node Type", UsesWins(profile) ? "Hybrid" : "Broadcast");
        Field("NetBIOS Scope ID", "");
        Field("IP Routing Enabled", "No");
        Field("WINS Proxy Enabled", "No");
        Field("NetBIOS Resolution Uses DNS", "No");
        WriteLine();
    }
    for (const ntsim::lab::AdapterDef& adapter : profile.adapters) {
        PrintAdapter(adapter, all);
    }
    return 0;
}
