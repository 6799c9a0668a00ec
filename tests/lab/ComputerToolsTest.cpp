// The computers' own ipconfig and ping, run as processes of a lab computer: what ipconfig
// prints when TCP/IP is not running or not bound, and which addresses answer ping (up, on a
// shared segment, TCP/IP running) and which time out.
#include "tests/lab/support/NodeProcesses.h"
#include "tests/lab/support/TempLab.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// NODE1 (public 10.0.0.1) calls; NODE2 shares its segment and is up, NODE3 shares it and is
// down, NODE4 is up on another segment, NODE5 is up on the segment with TCP/IP not running,
// NODE6 has no adapter.
class ComputerTools : public testing::Test {
protected:
    // m_lab is declared before m_nodes, so it is built first and m_nodes can take it; m_ports
    // holds seven free ports, one for each name below, paired by index.
    ComputerTools() : m_ports(labtest::FreePorts(7)), m_nodes(m_lab) {
        // Three segments are declared: NODE1's adapter and NODE2's first are on public, NODE2's
        // second is on interconnect, and NODE4's is on other.
        std::string network = "[[segment]]\nname = \"public\"\n[[segment]]\nname = \"interconnect\"\n"
                              "[[segment]]\nname = \"other\"\n";
        const char* names[] = {"ADMINWS", "NODE1", "NODE2", "NODE3", "NODE4", "NODE5", "NODE6"};
        // The count 7 must match both the names and the ports asked for, since computer i listens
        // on m_ports[i] (so ADMINWS gets m_ports[0]).
        for (std::size_t i = 0; i < 7; ++i) {
            network += "[[computer]]\nname = \"" + std::string(names[i]) +
                       "\"\nport = " + std::to_string(m_ports[i]) + "\n";
        }
        network += "[[account]]\nname = \"Administrator\"\npassword = \"pw\"\n"
                   "[workstation]\ncomputer = \"ADMINWS\"\naccount = \"Administrator\"\n";
        m_lab.Write("network.toml", network);
        m_lab.Write("ADMINWS/machine.toml", "");
        m_lab.Write("NODE1/machine.toml", Adapter("El90x1", "public", "10.0.0.1"));
        m_lab.Write("NODE2/machine.toml", Adapter("El90x1", "public", "10.0.0.2") +
                                              Adapter("El90x2", "interconnect", "192.168.0.2", ""));
        m_lab.Write("NODE3/machine.toml", Adapter("El90x1", "public", "10.0.0.3"));
        m_lab.Write("NODE4/machine.toml", Adapter("El90x1", "other", "172.16.0.4"));
        // NODE5 has an address on public but [tcpip] running = false, which ipconfig reports as
        // not running and which keeps ping from answering in either direction.
        m_lab.Write("NODE5/machine.toml",
                    "[tcpip]\nrunning = false\n" + Adapter("El90x1", "public", "10.0.0.5"));
        // NODE6's machine file is empty, so it has no adapter, which ipconfig reports as TCP/IP
        // not bound.
        m_lab.Write("NODE6/machine.toml", "");
        // Only these three are started, so NODE3 stays down; NODE1 and NODE6 are only named as the
        // computer a tool runs on, never reached.
        for (const char* up : {"NODE2", "NODE4", "NODE5"}) {
            m_nodes.Start(up);
        }
    }

    static std::string Adapter(const std::string& name, const std::string& segment, const std::string& ip,
                               const std::string& gateway = "10.0.0.254") {
        return "[[adapter]]\nname = \"" + name +
               "\"\ndescription = \"3Com EtherLink XL Adapter\"\nsegment = \"" + segment + "\"\n" +
               (gateway.empty() ? "" : "gateways = [\"" + gateway + "\"]\n") +
               "[[adapter.address]]\nip = \"" + ip + "\"\nmask = \"255.255.255.0\"\n";
    }

    // `tool` with `arguments` as a process of `computer`: its output and exit status.
    std::pair<std::string, int> Run(const std::string& computer, const std::string& tool,
                                    const std::string& arguments) const {
        // The lab folder and the computer reach the tool through the VTARN_LAB and VTARN_COMPUTER
        // variables set on the shell command line; the folder and program path are single-quoted
        // so that spaces in them survive.
        return labtest::RunCommand("VTARN_LAB='" + m_lab.Folder().string() + "' VTARN_COMPUTER=" + computer +
                                   " '" + labtest::Program(tool).string() + "' " + arguments);
    }

    labtest::TempLab m_lab;
    std::vector<std::uint16_t> m_ports;
    labtest::NodeProcesses m_nodes;
};

// Each address is pinged once from NODE1: an answer prints a Reply line and exits 0, and anything
// else prints Request timed out. and exits 1, both inside the same header and trailing blank line.
TEST_F(ComputerTools, PingAnswersOnlyFromUpComputersOnASharedSegment) {
    struct Case {
        const char* name;
        const char* address;
        bool answers;
    };
    const Case cases[] = {
        {"up on the shared segment", "10.0.0.2", true},    {"up, its other segment", "192.168.0.2", false},
        {"down on the shared segment", "10.0.0.3", false}, {"up on another segment", "172.16.0.4", false},
        {"TCP/IP not running there", "10.0.0.5", false},   {"its own address", "10.0.0.1", true},
        {"nobody's address", "10.0.0.99", false},
    };
    for (const Case& c : cases) {
        const std::string address = c.address;
        const std::string reply = c.answers ? "Reply from " + address + ": bytes=32 time<10ms TTL=128\r\n"
                                            : std::string("Request timed out.\r\n");
        const auto [output, status] = Run("NODE1", "ping.exe", "-n 1 " + address);
        EXPECT_EQ(output, "\r\nPinging " + address + " with 32 bytes of data:\r\n\r\n" + reply + "\r\n")
            << c.name;
        EXPECT_EQ(status, c.answers ? 0 : 1) << c.name;
    }
    // Ping takes only dotted addresses: a computer name is not resolved and is refused as a bad
    // address.
    EXPECT_EQ(Run("NODE1", "ping.exe", "-n 1 NODE2").first, "Bad IP address NODE2.\r\n");
    // From a computer whose TCP/IP is not running nothing answers.
    EXPECT_EQ(Run("NODE5", "ping.exe", "-n 1 10.0.0.2").second, 1);
}

// NODE5 and NODE6 exit 1 with one line after the header; NODE2, run without /all, lists each
// adapter in file order with its address, mask and gateway.
TEST_F(ComputerTools, IpConfigPrintsTheAdaptersOrWhyThereAreNone) {
    const std::string header = "\r\nWindows NT IP Configuration\r\n\r\n";
    struct Case {
        const char* computer;
        const char* arguments;
        std::string output;
        int status;
    };
    const Case cases[] = {
        {"NODE5", "/all", header + "TCP/IP is not running on the system.\r\n", 1},
        {"NODE6", "/all", header + "TCP/IP is not bound to any adapters.\r\n", 1},
        {"NODE2", "",
         header + "Ethernet adapter El90x1:\r\n\r\n"
                  "\tIP Address  . . . . . . . . : 10.0.0.2\r\n"
                  "\tSubnet Mask . . . . . . . . : 255.255.255.0\r\n"
                  "\tDefault Gateway . . . . . . : 10.0.0.254\r\n\r\n"
                  "Ethernet adapter El90x2:\r\n\r\n"
                  "\tIP Address  . . . . . . . . : 192.168.0.2\r\n"
                  "\tSubnet Mask . . . . . . . . : 255.255.255.0\r\n"
                  "\tDefault Gateway . . . . . . : \r\n\r\n",
         0},
    };
    for (const Case& c : cases) {
        const auto [output, status] = Run(c.computer, "ipconfig.exe", c.arguments);
        EXPECT_EQ(output, c.output) << c.computer;
        EXPECT_EQ(status, c.status) << c.computer;
    }
}

} // namespace
