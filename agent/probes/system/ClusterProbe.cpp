// Procedure 4: the cluster software, seen through the cluster library loaded by name: the
// cluster's name and version and the state of the node the console names.
#include "agent/endpoint/ProbeOperations.h"
#include "platform/cluster/ClusApi.h"
#include "platform/modules/Module.h"
#include "platform/text/WideFormat.h"
#include "platform/text/WideString.h"
#include "platform/win32/WinError.h"

#include <array>

namespace agent::probes {
namespace {

// ReadClusterInfo returns this whenever QueryCluster reports anything but kClusterWorks, so
// callers tell the causes apart only by the value written to *failure.
constexpr RPC_STATUS kClusterNotReady = 31;

// QueryCluster's outcomes, in the order its steps can fail: the library, its entry points, the
// cluster, then the named node.
enum ClusterStatus : LONG {
    kClusterWorks = 0,
    kLibraryMissing = 1,
    kEntryPointMissing = 2,
    kClusterUnavailable = 3,
    kNotANode = 4,
};

constexpr std::size_t kClusterNameChars = 256;
constexpr std::size_t kVersionTextChars = 56;

// The library, unloaded at the end of the scope.
class ClusterLibrary {
public:
    // The library is loaded when the object is built; a failed load leaves m_module null, which
    // Loaded reports.
    ClusterLibrary() : m_module(LoadLibraryW(u"CLUSAPI.DLL")) {}
    ~ClusterLibrary() {
        if (m_module != nullptr) {
            FreeLibrary(m_module);
        }
    }
    ClusterLibrary(const ClusterLibrary&) = delete;
    ClusterLibrary& operator=(const ClusterLibrary&) = delete;

    bool Loaded() const { return m_module != nullptr; }
    // Stores the cast address even when the lookup fails, so a false return also leaves `function`
    // null.
    template <class Function> bool Resolve(const char* name, Function& function) const {
        function = reinterpret_cast<Function>(GetProcAddress(m_module, name));
        return function != nullptr;
    }

private:
    HMODULE m_module;
};

struct ClusterEntryPoints {
    PCLUSAPI_OPEN_CLUSTER_NODE openClusterNode = nullptr;
    PCLUSAPI_GET_CLUSTER_NODE_STATE getClusterNodeState = nullptr;
    PCLUSAPI_CLOSE_CLUSTER_NODE closeClusterNode = nullptr;
    PCLUSAPI_OPEN_CLUSTER openCluster = nullptr;
    PCLUSAPI_GET_CLUSTER_INFORMATION getClusterInformation = nullptr;
    PCLUSAPI_CLOSE_CLUSTER closeCluster = nullptr;
};

// Every entry point the probe relies on, in the order the library's presence is checked; the
// cluster database's ones are checked and never called.
bool ResolveAll(const ClusterLibrary& library, ClusterEntryPoints& entry) {
    FARPROC unused = nullptr;
    return library.Resolve("OpenClusterNode", entry.openClusterNode) &&
           library.Resolve("GetClusterNodeState", entry.getClusterNodeState) &&
           library.Resolve("CloseClusterNode", entry.closeClusterNode) &&
           library.Resolve("OpenCluster", entry.openCluster) &&
           library.Resolve("GetClusterInformation", entry.getClusterInformation) &&
           library.Resolve("CloseCluster", entry.closeCluster) &&
           library.Resolve("ClusterRegOpenKey", unused) && library.Resolve("ClusterRegCloseKey", unused) &&
           library.Resolve("ClusterRegEnumValue", unused) && library.Resolve("ClusterRegEnumKey", unused) &&
           library.Resolve("ClusterRegQueryInfoKey", unused) && library.Resolve("GetClusterKey", unused);
}

struct ClusterFacts {
    LONG nodeState = ClusterNodeStateUnknown;
    std::array<WCHAR, kClusterNameChars> name{};
    std::array<WCHAR, kVersionTextChars> version{};
};

// On every path, each handle opened is closed, the node before the cluster. `library` is declared
// first, so it is unloaded only after those closes, and the resolved entry points never outlive
// it. `facts` is filled only as far as the steps succeed.
LONG QueryCluster(const WCHAR* nodeName, ClusterFacts& facts) {
    ClusterLibrary library;
    if (!library.Loaded()) {
        return kLibraryMissing;
    }
    ClusterEntryPoints entry;
    if (!ResolveAll(library, entry)) {
        return kEntryPointMissing;
    }
    // A failure here and a failure of the information query below both report kClusterUnavailable.
    HCLUSTER cluster = entry.openCluster(nullptr);
    if (cluster == nullptr) {
        return kClusterUnavailable;
    }
    // The name buffer's size goes in as characters (256), and the version structure must carry its
    // own size before the call.
    DWORD nameChars = kClusterNameChars;
    CLUSTERVERSIONINFO info{};
    info.dwVersionInfoSize = sizeof(info);
    if (entry.getClusterInformation(cluster, facts.name.data(), &nameChars, &info) != ERROR_SUCCESS) {
        entry.closeCluster(cluster);
        return kClusterUnavailable;
    }
    // Major 1 and minor 2, for example, give "Cluster Version 1.2", cut to fit the 56-character
    // buffer.
    platform::FormatText(facts.version.data(), kVersionTextChars, u"Cluster Version %d.%d", info.MajorVersion,
                         info.MinorVersion);
    // A null node name skips the open and reports kNotANode, although the name and version are
    // already in `facts`.
    HNODE node = nodeName != nullptr ? entry.openClusterNode(cluster, nodeName) : nullptr;
    if (node == nullptr) {
        entry.closeCluster(cluster);
        return kNotANode;
    }
    facts.nodeState = entry.getClusterNodeState(node);
    entry.closeClusterNode(node);
    entry.closeCluster(cluster);
    return kClusterWorks;
}

} // namespace

// The status always reaches *failure, but the node state, name and version are copied out only on
// kClusterWorks; otherwise those outputs keep what the caller passed.
RPC_STATUS ReadClusterInfo(const WCHAR* nodeName, LONG* failure, LONG* nodeState, WCHAR* clusterName,
                           LONG clusterNameSize, WCHAR* version, LONG versionSize) {
    ClusterFacts facts;
    LONG status = QueryCluster(nodeName, facts);
    *failure = status;
    if (status != kClusterWorks) {
        return kClusterNotReady;
    }
    *nodeState = facts.nodeState;
    // A zero or negative size becomes capacity 0 for CopyText.
    platform::CopyText(clusterName, clusterNameSize > 0 ? static_cast<std::size_t>(clusterNameSize) : 0,
                       facts.name.data());
    platform::CopyText(version, versionSize > 0 ? static_cast<std::size_t>(versionSize) : 0,
                       facts.version.data());
    return RPC_S_OK;
}

} // namespace agent::probes
