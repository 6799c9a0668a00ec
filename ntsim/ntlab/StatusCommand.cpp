// ntlab status [LAB] [--json]: each computer with its address, up or down, and what its ntnode
// reports: services and their states, shares, registered RPC endpoints, pipes; then the shared
// disks of the fabric and who holds their reservations.
#include "ntsim/lab/LabDefinition.h"
#include "ntsim/node/control/NodeControlClient.h"
#include "ntsim/ntlab/LabCommand.h"
#include "platform/lab/LabFileError.h"
#include "platform/storage/Reservations.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <toml++/toml.h>

namespace ntsim::ntlab {
namespace {

// The string at `key`, or "" when the key is absent or holds no string.
std::string Text(const toml::table& table, std::string_view key) {
    return table[key].value_or(std::string());
}

// The integer at `key`, or 0 when the key is absent or holds no integer.
std::int64_t Number(const toml::table& table, std::string_view key) {
    return table[key].value_or(std::int64_t{0});
}

// One line a list entry, in the words of the section it belongs to.
std::string DescribeEntry(std::string_view section, const toml::table& entry) {
    // The three known sections get their own formats. Any other section falls through to a generic
    // key=value listing.
    if (section == "services") {
        return Text(entry, "name") + " " + Text(entry, "state");
    }
    if (section == "shares") {
        std::string path = Text(entry, "path");
        // A share without a path prints as its name alone.
        return Text(entry, "name") + (path.empty() ? "" : " " + path);
    }
    if (section == "endpoints") {
        // An entry with no pid prints "(process 0)", because Number gives 0 for a missing key.
        return Text(entry, "protseq") + " " + Text(entry, "endpoint") + " " + Text(entry, "interface") + " " +
               Text(entry, "version") + " (process " + std::to_string(Number(entry, "pid")) + ")";
    }
    // Generic form: each key of the entry, in the table's iteration order, as key=value separated
    // by single spaces, with each value written through its stream output.
    std::string line;
    for (const auto& [key, value] : entry) {
        std::ostringstream text;
        value.visit([&text](const auto& leaf) { text << leaf; });
        line += (line.empty() ? "" : " ") + std::string(key.str()) + "=" + text.str();
    }
    return line;
}

void PrintComputer(const toml::table& computer) {
    // A table without an "up" key counts as down.
    bool up = computer["up"].value_or(false);
    std::printf("%-15s %-21s %s", Text(computer, "name").c_str(), Text(computer, "address").c_str(),
                up ? "up" : "down");
    if (up) {
        // The process number is printed only for a computer that is up.
        std::printf(" (process %lld)", static_cast<long long>(Number(computer, "pid")));
    }
    std::printf("\n");
    // The sections people look for first, then whatever else the node reports.
    std::vector<std::string> order = {"services", "shares", "endpoints", "pipes"};
    for (const auto& [key, value] : computer) {
        if (value.is_array() && std::find(order.begin(), order.end(), key.str()) == order.end()) {
            order.emplace_back(key.str());
        }
    }
    for (const std::string& section : order) {
        const toml::array* list = computer[section].as_array();
        // A section the table lacks is skipped. A down computer, which holds only name, address
        // and up, therefore prints just its one line.
        if (list == nullptr) {
            continue;
        }
        // An empty list prints "none" on its header line, with no entry lines under it.
        std::printf("  %s:%s\n", section.c_str(), list->empty() ? " none" : "");
        for (const toml::node& item : *list) {
            // List items that are not tables are skipped.
            if (const toml::table* entry = item.as_table()) {
                std::printf("    %s\n", DescribeEntry(section, *entry).c_str());
            }
        }
    }
}

// The fabric's disks: name, signature, faults and the computer holding the reservation ("" for
// none; absent when the state cannot be read or the disk vanished).
toml::array SharedDisks(const lab::LabLayout& layout, const platform::storage::FabricDef& fabric) {
    platform::storage::ReservationTable reservations(platform::storage::FabricStateFolder(layout.Folder()));
    toml::array disks;
    for (const platform::storage::FabricDiskDef& def : fabric.disks) {
        // The signature is stored as a signed 64-bit integer, since that is the integer type the
        // TOML table holds.
        toml::table disk{{"name", def.name},
                         {"signature", static_cast<std::int64_t>(def.signature)},
                         {"ignores_reservations", def.ignoresReservations},
                         {"reset_fails", def.resetFails},
                         {"vanished", def.vanished}};
        std::string holder;
        // A "holder" key is added only when Holder returns 0; "" there means the disk is free.
        // Without the key, PrintSharedDisks reports the disk as vanished.
        if (reservations.Holder(def, holder) == 0) {
            disk.insert_or_assign("holder", holder);
        }
        disks.push_back(std::move(disk));
    }
    return disks;
}

void PrintSharedDisks(const toml::array& disks) {
    std::printf("shared disks:%s\n", disks.empty() ? " none" : "");
    for (const toml::node& node : disks) {
        // Every entry is a table, because SharedDisks builds each one as a table.
        const toml::table& disk = *node.as_table();
        char signature[16];
        // The signature is printed as eight uppercase hex digits after "0x", so 4660 prints as
        // 0x00001234.
        std::snprintf(signature, sizeof signature, "0x%08llX",
                      static_cast<unsigned long long>(Number(disk, "signature")));
        std::string state = "vanished";
        // No holder gives "vanished", an empty holder gives "free", and any other holder gives
        // "reserved by" followed by the computer.
        if (const std::optional<std::string> holder = disk["holder"].value<std::string>()) {
            state = holder->empty() ? "free" : "reserved by " + *holder;
        }
        // Each fault that is set is appended, so a free disk whose reset fails reads "free,
        // reset_fails".
        for (const char* fault : {"ignores_reservations", "reset_fails"}) {
            if (disk[fault].value_or(false)) {
                state += std::string(", ") + fault;
            }
        }
        std::printf("  %s (signature %s): %s\n", Text(disk, "name").c_str(), signature, state.c_str());
    }
}

} // namespace

int StatusCommand(LabInvocation& invocation) {
    if (!invocation.TakeOnlyLabArgument("status [LAB] [--json]")) {
        return kBadInput;
    }
    lab::LabLayout layout(invocation.LabFolder());
    platform::lab::LabNetwork network;
    platform::storage::FabricDef fabric;
    // Both the name directory and the fabric must load. A LabFileError from either ends the
    // command with kBadInput before any node is asked.
    try {
        network = platform::lab::LoadLabNetwork(layout.NetworkFile());
        fabric = platform::storage::LoadFabric(layout.Folder());
    } catch (const platform::lab::LabFileError& error) {
        std::fprintf(stderr, "ntlab: %s\n", error.what());
        return kBadInput;
    }
    toml::array computers;
    for (const platform::lab::ComputerDef& def : network.computers) {
        toml::table computer;
        // A computer whose status could not be fetched gets an empty table. "up" is then taken
        // from whether the table has anything in it, so a node that answered with an empty
        // document also reads as down.
        if (node::FetchNodeStatus(layout, def, computer) != 0) {
            computer = toml::table{};
        }
        bool up = !computer.empty();
        // The name directory's view of the computer comes first; the node's own document adds to it.
        computer.insert_or_assign("name", def.name);
        computer.insert_or_assign("address", def.host + ":" + std::to_string(def.port));
        computer.insert_or_assign("up", up);
        // The node's own "computer" entry is dropped; the name set just above takes its place.
        computer.erase("computer");
        computers.push_back(std::move(computer));
    }
    toml::array disks = SharedDisks(layout, fabric);
    // With --json a single document is written to stdout: the lab folder, the computers and the
    // shared disks, formatted as JSON.
    if (invocation.json) {
        toml::table document{{"lab", layout.Folder().string()},
                             {"computers", std::move(computers)},
                             {"shared_disks", std::move(disks)}};
        std::cout << toml::json_formatter(document) << "\n";
        return 0;
    }
    std::printf("lab %s\n", layout.Folder().c_str());
    for (const toml::node& computer : computers) {
        PrintComputer(*computer.as_table());
    }
    PrintSharedDisks(disks);
    return 0;
}

} // namespace ntsim::ntlab
