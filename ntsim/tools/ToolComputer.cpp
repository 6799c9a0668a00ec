/*
 * Finds the lab computer a tool runs on from the VTARN_LAB folder and the VTARN_COMPUTER name,
 * loads the lab's network file and that computer's machine profile, and bundles them into a
 * ToolComputer. LoadProfileOf reads another computer's profile through the same layout.
 * ComputerIsUp probes a computer's ntnode with a TCP connect to its host and port. WriteLine ends
 * each console line with CR LF.
 */
#include "ntsim/tools/ToolComputer.h"

#include "platform/files/UniqueFd.h"
#include "platform/lab/LabEnvironment.h"
#include "platform/lab/LabFileError.h"

#include <arpa/inet.h>
#include <cstdio>
#include <iostream>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ntsim::tools {

std::optional<ToolComputer> LoadToolComputer(const char* toolName) {
    std::optional<std::filesystem::path> folder = platform::lab::LabFolder();
    std::optional<std::string> computer = platform::lab::EnvironmentValue(platform::lab::kComputerVariable);
    if (!folder || !computer) {
        std::cerr << toolName << ": not a process of a lab computer (VTARN_LAB, VTARN_COMPUTER)\n";
        return std::nullopt;
    }
    try {
        lab::LabLayout layout(*folder);
        platform::lab::LabNetwork network = platform::lab::LoadLabNetwork(layout.NetworkFile());
        const platform::lab::ComputerDef* def = network.FindComputer(*computer);
        if (def == nullptr) {
            std::cerr << toolName << ": the lab has no computer " << *computer << "\n";
            return std::nullopt;
        }
        // The profile is loaded under def->name and def->domain from the network file, not under
        // the text from the environment.
        lab::MachineProfile profile =
            lab::LoadMachineProfile(layout.MachineFile(def->name), def->name, def->domain);
        return ToolComputer{std::move(layout), std::move(network), std::move(profile)};
    } catch (const platform::lab::LabFileError& error) {
        std::cerr << toolName << ": " << error.what() << "\n";
        return std::nullopt;
    }
}

lab::MachineProfile LoadProfileOf(const ToolComputer& self, const platform::lab::ComputerDef& computer) {
    return lab::LoadMachineProfile(self.layout.MachineFile(computer.name), computer.name, computer.domain);
}

bool ComputerIsUp(const platform::lab::ComputerDef& computer) {
    // The socket is non-blocking, so connect either completes at once or reports EINPROGRESS. poll
    // then waits up to 2000 real milliseconds, not scaled by the platform clock, for the socket to
    // become writable. An SO_ERROR of 0 means the connection was made.
    const platform::UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    const int fd = socket.Get();
    if (fd < 0) {
        return false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(computer.port);
    bool up = false;
    // Only a literal IPv4 host is tried; a host name fails inet_pton and counts as down.
    if (::inet_pton(AF_INET, computer.host.c_str(), &address.sin_addr) == 1) {
        int result = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        if (result == 0) {
            up = true;
        } else if (errno == EINPROGRESS) {
            pollfd wait{fd, POLLOUT, 0};
            int error = 0;
            socklen_t size = sizeof(error);
            up = ::poll(&wait, 1, 2000) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 &&
                 error == 0;
        }
    }
    return up;
}

void WriteLine(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    std::fputs("\r\n", stdout);
}

} // namespace ntsim::tools
