/*
 * Reads the [cluster] table of the computer's own machine.toml into a ClusterDef and checks each
 * field as it goes. ReadOwnClusterDef finds the profile through the lab folder and the computer
 * variable, parses it, and passes the table to ReadClusterDef. ReadClusterDef starts from
 * ClusterDef's defaults and replaces only the fields the table gives. A wrong field raises
 * LabFileError through the reader's FailAt, and ReadOwnClusterDef turns that into
 * ERROR_INVALID_DATA.
 */
#include "platform/cluster/ClusterProfile.h"

#include "platform/lab/LabEnvironment.h"
#include "platform/lab/LabFileError.h"
#include "platform/text/AsciiCase.h"
#include "platform/win32/WinError.h"

#include <algorithm>

namespace platform::cluster {

const std::vector<std::string>& ClusterEntryPoints() {
    // The function-local static is built once, on the first call, and the returned reference stays
    // valid for the rest of the program.
    static const std::vector<std::string> kEntryPoints = {
        "OpenClusterNode",       "GetClusterNodeState", "CloseClusterNode",       "OpenCluster",
        "GetClusterInformation", "CloseCluster",        "ClusterRegOpenKey",      "ClusterRegCloseKey",
        "ClusterRegEnumValue",   "ClusterRegEnumKey",   "ClusterRegQueryInfoKey", "GetClusterKey"};
    return kEntryPoints;
}

ClusterDef ReadClusterDef(lab::TableReader& table) {
    ClusterDef cluster;
    cluster.installed = table.OptionalBool("installed").value_or(true);
    // An absent key gives the empty string, which means no entry point is left out and skips the
    // membership check below.
    cluster.missingEntryPoint = table.OptionalString("missing_entry_point").value_or("");
    const std::vector<std::string>& entryPoints = ClusterEntryPoints();
    if (!cluster.missingEntryPoint.empty() &&
        std::find(entryPoints.begin(), entryPoints.end(), cluster.missingEntryPoint) == entryPoints.end()) {
        table.FailAt("missing_entry_point", "expected one of the cluster library's entry points, found \"" +
                                                cluster.missingEntryPoint + "\"");
    }
    // Without the key, the default name stays; a key given as "" is caught by the length check.
    cluster.name = table.OptionalString("name").value_or(cluster.name);
    if (cluster.name.empty() || cluster.name.size() > 255) {
        table.FailAt("name", "expected a name of 1 to 255 characters");
    }
    if (std::optional<std::string> version = table.OptionalString("version")) {
        std::size_t dot = version->find('.');
        // Both parts must be non-empty digit runs of at most five digits, with exactly one dot, so
        // the stoul calls below can neither fail nor overflow. "4.10" gives 4 and 10. "123456.0"
        // fails on its length. "70000.0" passes here but fails the 65535 limit.
        bool valid = dot != std::string::npos && dot > 0 && dot + 1 < version->size() && dot <= 5 &&
                     version->size() - dot - 1 <= 5 &&
                     std::all_of(version->begin(), version->end(),
                                 [](char c) { return c == '.' || (c >= '0' && c <= '9'); }) &&
                     version->find('.', dot + 1) == std::string::npos;
        unsigned long major = valid ? std::stoul(version->substr(0, dot)) : 0;
        unsigned long minor = valid ? std::stoul(version->substr(dot + 1)) : 0;
        if (!valid || major > 0xFFFF || minor > 0xFFFF) {
            table.FailAt("version",
                         "expected \"major.minor\" with numbers 0 to 65535, found \"" + *version + "\"");
        }
        cluster.majorVersion = static_cast<WORD>(major);
        cluster.minorVersion = static_cast<WORD>(minor);
    }
    for (lab::TableReader& node : table.OptionalTableArray("node")) {
        ClusterNodeDef def;
        def.name = node.RequireString("name");
        def.state = node.OptionalChoice<NodeState>("state", {{"up", NodeState::Up},
                                                             {"down", NodeState::Down},
                                                             {"paused", NodeState::Paused},
                                                             {"joining", NodeState::Joining},
                                                             {"unknown", NodeState::Unknown}})
                        .value_or(NodeState::Up);
        // Names are compared without regard to case, and only against earlier nodes, so "Node1"
        // after "NODE1" is reported on the second one's name.
        for (const ClusterNodeDef& other : cluster.nodes) {
            if (EqualsIgnoreCase(other.name, def.name)) {
                node.FailAt("name", "the node \"" + def.name + "\" is given twice");
            }
        }
        node.Finish();
        cluster.nodes.push_back(std::move(def));
    }
    table.Finish();
    return cluster;
}

DWORD ReadOwnClusterDef(std::optional<ClusterDef>& out) {
    // The output is cleared first, so every failure, and a profile without [cluster], leaves
    // nullopt.
    out.reset();
    std::optional<std::filesystem::path> labFolder = lab::LabFolder();
    std::optional<std::string> computer = lab::EnvironmentValue(lab::kComputerVariable);
    if (!labFolder || !computer) {
        return ERROR_BAD_NETPATH;
    }
    try {
        toml::table document = lab::ParseTomlFile(*labFolder / *computer / "machine.toml");
        lab::TableReader root(document, (*labFolder / *computer / "machine.toml").string(), "");
        if (std::optional<lab::TableReader> table = root.OptionalTable("cluster")) {
            out = ReadClusterDef(*table);
        }
        return ERROR_SUCCESS;
    } catch (const lab::LabFileError&) {
        return ERROR_INVALID_DATA;
    }
}

} // namespace platform::cluster
