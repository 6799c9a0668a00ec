// ping of a simulated NT 4.0 computer: an echo request answers when the address belongs to a
// computer of the lab that is up and shares a network segment with this one (or is this
// computer's own), in the layout of NT 4.0's tool.
#include "ntsim/tools/ToolComputer.h"
#include "platform/lab/LabFileError.h"
#include "platform/text/AsciiCase.h"

#include <arpa/inet.h>
#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace {

using ntsim::tools::WriteLine;

bool IsAddress(const std::string& text) {
    in_addr parsed{};
    return ::inet_pton(AF_INET, text.c_str(), &parsed) == 1;
}

// An empty set means TCP/IP is stopped or no adapter names a segment. An adapter with an empty
// segment adds nothing, so it can never match another computer's adapter.
std::set<std::string> Segments(const ntsim::lab::MachineProfile& profile) {
    std::set<std::string> segments;
    if (profile.tcpip.running) {
        for (const ntsim::lab::AdapterDef& adapter : profile.adapters) {
            if (!adapter.segment.empty()) {
                segments.insert(adapter.segment);
            }
        }
    }
    return segments;
}

// Whether `address` answers this computer.
bool Answers(const ntsim::tools::ToolComputer& self, const std::string& address) {
    if (!self.profile.tcpip.running) {
        return false;
    }
    // Every computer of the network is scanned, this one included. The other computers' profiles
    // are read from their machine files here, so a bad file throws LabFileError up to main.
    const std::set<std::string> ownSegments = Segments(self.profile);
    for (const platform::lab::ComputerDef& computer : self.network.computers) {
        bool own = platform::EqualsIgnoreCase(computer.name, self.profile.computer);
        ntsim::lab::MachineProfile profile = own ? self.profile : ntsim::tools::LoadProfileOf(self, computer);
        if (!profile.tcpip.running) {
            continue;
        }
        for (const ntsim::lab::AdapterDef& adapter : profile.adapters) {
            for (const ntsim::lab::AddressDef& held : adapter.addresses) {
                if (held.ip != address) {
                    continue;
                }
                // An address of this computer answers whatever its segment and whether or not its
                // ntnode is up. Another computer's address needs a shared segment and a live
                // ntnode. The segment test comes first, so the probe, which can wait up to 2 s,
                // runs only for a real candidate.
                if (own) {
                    return true;
                }
                if (ownSegments.count(adapter.segment) != 0 && ntsim::tools::ComputerIsUp(computer)) {
                    return true;
                }
            }
        }
    }
    return false;
}

int Usage() {
    WriteLine();
    WriteLine("Usage: ping [-n count] destination-list");
    WriteLine();
    WriteLine("Options:");
    WriteLine("    -n count       Number of echo requests to send.");
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    long count = 4;
    std::string target;
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        // -n takes the next argument only when one follows; a trailing -n falls to the usage
        // branch because it starts with '-'. A count with no number or outside 1 to 100 also
        // prints the usage.
        if ((word == "-n" || word == "/n") && i + 1 < argc) {
            try {
                count = std::stol(argv[++i]);
            } catch (const std::exception&) {
                return Usage();
            }
            if (count < 1 || count > 100) {
                return Usage();
            }
        } else if (!word.empty() && word[0] != '-' && word[0] != '/' && target.empty()) {
            target = word;
        } else {
            return Usage();
        }
    }
    if (target.empty()) {
        return Usage();
    }
    // Only dotted IPv4 text passes inet_pton, so host names are refused here. The check runs
    // before the lab is read, so a bad address fails even outside a lab computer.
    if (!IsAddress(target)) {
        WriteLine("Bad IP address " + target + ".");
        return 1;
    }
    std::optional<ntsim::tools::ToolComputer> self = ntsim::tools::LoadToolComputer("ping");
    if (!self) {
        return 1;
    }
    bool answers = false;
    try {
        answers = Answers(*self, target);
    } catch (const platform::lab::LabFileError& error) {
        std::cerr << "ping: " << error.what() << "\n";
        return 1;
    }
    WriteLine();
    WriteLine("Pinging " + target + " with 32 bytes of data:");
    WriteLine();
    // Reachability is decided once, so all count lines are the same reply or all time out. The
    // exit code is 0 only for replies.
    for (long i = 0; i < count; ++i) {
        WriteLine(answers ? "Reply from " + target + ": bytes=32 time<10ms TTL=128" : "Request timed out.");
    }
    WriteLine();
    return answers ? 0 : 1;
}
