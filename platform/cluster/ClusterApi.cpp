// The cluster library of a computer of the lab: the cluster its profile describes, open while
// its "ClusSvc" service runs.
#include "platform/cluster/ClusApi.h"
#include "platform/cluster/ClusterProfile.h"
#include "platform/cluster/internal/ClusterLibrary.h"
#include "platform/services/Service.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/Utf16.h"
#include "platform/text/WideString.h"
#include "platform/win32/LastError.h"
#include "platform/win32/WinError.h"

#include <cstring>
#include <mutex>
#include <set>

// Holds a copy of the cluster definition read by OpenCluster, so an open handle keeps answering
// from that copy.
struct _HCLUSTER {
    platform::cluster::ClusterDef cluster;
};

// The node's state as of OpenClusterNode; GetClusterNodeState reports this snapshot, not a fresh
// read.
struct _HNODE {
    platform::cluster::NodeState state;
};

namespace {

using platform::cluster::ClusterDef;

// The handles given out, so that a stale or made-up one is refused, not followed.
std::mutex g_handlesMutex;
std::set<const void*> g_handles;

// Takes ownership of the new object and records its address. The returned pointer is the handle,
// and Release is the only place that frees it.
template <class T> T* Keep(std::unique_ptr<T> object) {
    std::lock_guard lock(g_handlesMutex);
    T* handle = object.release();
    g_handles.insert(handle);
    return handle;
}

template <class T> bool Known(T* handle) {
    std::lock_guard lock(g_handlesMutex);
    return handle != nullptr && g_handles.count(handle) != 0;
}

// A handle not in the set, including one already closed, is left alone and reported as false. So a
// second Close fails with ERROR_INVALID_HANDLE instead of freeing the object twice.
template <class T> bool Release(T* handle) {
    std::lock_guard lock(g_handlesMutex);
    if (handle == nullptr || g_handles.erase(handle) == 0) {
        return false;
    }
    delete handle;
    return true;
}

// The state of this computer's service "ClusSvc"; false when it is not running or not there.
bool ClusterServiceRuns() {
    // Both handles are closed on every path. A missing service and a failed query both read as not
    // running.
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    if (manager == nullptr) {
        return false;
    }
    SERVICE_STATUS status{};
    SC_HANDLE service = OpenServiceW(manager, u"ClusSvc", SERVICE_QUERY_STATUS);
    bool running = service != nullptr && QueryServiceStatus(service, &status) &&
                   status.dwCurrentState == SERVICE_RUNNING;
    if (service != nullptr) {
        CloseServiceHandle(service);
    }
    CloseServiceHandle(manager);
    return running;
}

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

} // namespace

HCLUSTER OpenCluster(LPCWSTR lpszClusterName) {
    if (lpszClusterName != nullptr) {
        SetLastError(ERROR_BAD_NETPATH);
        return nullptr;
    }
    std::optional<ClusterDef> cluster;
    DWORD status = platform::cluster::ReadOwnClusterDef(cluster);
    // An error from reading the profile passes through as the last error. A readable profile with
    // no cluster, a cluster not installed, or a stopped ClusSvc all give RPC_S_SERVER_UNAVAILABLE.
    // The service is queried only once the first two checks pass.
    if (status == ERROR_SUCCESS && (!cluster || !cluster->installed || !ClusterServiceRuns())) {
        status = RPC_S_SERVER_UNAVAILABLE;
    }
    if (status != ERROR_SUCCESS) {
        SetLastError(status);
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    return Keep(std::make_unique<_HCLUSTER>(_HCLUSTER{std::move(*cluster)}));
}

BOOL CloseCluster(HCLUSTER hCluster) {
    return Release(hCluster) ? TRUE : Fail(ERROR_INVALID_HANDLE);
}

DWORD GetClusterInformation(HCLUSTER hCluster, LPWSTR lpszClusterName, LPDWORD lpcchClusterName,
                            LPCLUSTERVERSIONINFO lpClusterInfo) {
    // Unlike the handle functions, this one returns its error code and leaves the last error
    // untouched.
    if (!Known(hCluster)) {
        return ERROR_INVALID_HANDLE;
    }
    if (lpcchClusterName == nullptr || lpszClusterName == nullptr ||
        (lpClusterInfo != nullptr && lpClusterInfo->dwVersionInfoSize != sizeof(CLUSTERVERSIONINFO))) {
        return ERROR_INVALID_PARAMETER;
    }
    const ClusterDef& cluster = hCluster->cluster;
    std::u16string name = platform::ToUtf16(cluster.name);
    // The name's length goes back to the caller before the copy. So when CopyText refuses and
    // ERROR_MORE_DATA is returned, the count already holds the length the caller needs, for
    // example 7 for a 7-character name. In that case the version record is not written.
    DWORD capacity = *lpcchClusterName;
    *lpcchClusterName = static_cast<DWORD>(name.size());
    if (!platform::CopyText(lpszClusterName, capacity, name)) {
        return ERROR_MORE_DATA;
    }
    if (lpClusterInfo != nullptr) {
        // The record is built in a local and copied whole, so the caller's record is written only
        // after the name fit. BuildNumber and szCSDVersion stay zero.
        CLUSTERVERSIONINFO info{};
        info.dwVersionInfoSize = sizeof(info);
        info.MajorVersion = cluster.majorVersion;
        info.MinorVersion = cluster.minorVersion;
        platform::CopyText(info.szVendorId, 64, u"Microsoft(R) Cluster Server");
        std::memcpy(lpClusterInfo, &info, sizeof(info));
    }
    return ERROR_SUCCESS;
}

HNODE OpenClusterNode(HCLUSTER hCluster, LPCWSTR lpszNodeName) {
    if (!Known(hCluster) || lpszNodeName == nullptr) {
        // A null name is reported as ERROR_INVALID_PARAMETER even when the handle is also unknown.
        SetLastError(lpszNodeName == nullptr ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return nullptr;
    }
    std::string name = platform::ToUtf8(platform::WideView(lpszNodeName));
    // Node names are compared without regard to ASCII case, after conversion to UTF-8; the first
    // match wins.
    for (const platform::cluster::ClusterNodeDef& node : hCluster->cluster.nodes) {
        if (platform::EqualsIgnoreCase(node.name, name)) {
            SetLastError(ERROR_SUCCESS);
            return Keep(std::make_unique<_HNODE>(_HNODE{node.state}));
        }
    }
    SetLastError(ERROR_CLUSTER_NODE_NOT_FOUND);
    return nullptr;
}

CLUSTER_NODE_STATE GetClusterNodeState(HNODE hNode) {
    if (!Known(hNode)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return ClusterNodeStateUnknown;
    }
    return static_cast<CLUSTER_NODE_STATE>(hNode->state);
}

BOOL CloseClusterNode(HNODE hNode) {
    return Release(hNode) ? TRUE : Fail(ERROR_INVALID_HANDLE);
}

// These functions look at none of their arguments, so any handle or key, null included, gets the
// same answer.
HKEY GetClusterKey(HCLUSTER, REGSAM) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return nullptr;
}

LONG ClusterRegOpenKey(HKEY, LPCWSTR, REGSAM, PHKEY) {
    return ERROR_CALL_NOT_IMPLEMENTED;
}

LONG ClusterRegCloseKey(HKEY) {
    return ERROR_CALL_NOT_IMPLEMENTED;
}

DWORD ClusterRegEnumKey(HKEY, DWORD, LPWSTR, LPDWORD, PVOID) {
    return ERROR_CALL_NOT_IMPLEMENTED;
}

DWORD ClusterRegEnumValue(HKEY, DWORD, LPWSTR, LPDWORD, LPDWORD, LPBYTE, LPDWORD) {
    return ERROR_CALL_NOT_IMPLEMENTED;
}

LONG ClusterRegQueryInfoKey(HKEY, LPDWORD, LPDWORD, LPDWORD, LPDWORD, LPDWORD, LPDWORD, PVOID) {
    return ERROR_CALL_NOT_IMPLEMENTED;
}

namespace platform::cluster {

DWORD LoadClusterLibrary(std::map<std::string, FARPROC, std::less<>>& exports) {
    std::optional<ClusterDef> cluster;
    // An unreadable profile, a profile with no cluster, or a cluster not installed all make the
    // library look absent. In those cases exports is left as it was.
    if (ReadOwnClusterDef(cluster) != ERROR_SUCCESS || !cluster || !cluster->installed) {
        return ERROR_MOD_NOT_FOUND;
    }
    const std::map<std::string, FARPROC, std::less<>> all = {
        {"OpenCluster", reinterpret_cast<FARPROC>(&OpenCluster)},
        {"CloseCluster", reinterpret_cast<FARPROC>(&CloseCluster)},
        {"GetClusterInformation", reinterpret_cast<FARPROC>(&GetClusterInformation)},
        {"OpenClusterNode", reinterpret_cast<FARPROC>(&OpenClusterNode)},
        {"GetClusterNodeState", reinterpret_cast<FARPROC>(&GetClusterNodeState)},
        {"CloseClusterNode", reinterpret_cast<FARPROC>(&CloseClusterNode)},
        {"GetClusterKey", reinterpret_cast<FARPROC>(&GetClusterKey)},
        {"ClusterRegOpenKey", reinterpret_cast<FARPROC>(&ClusterRegOpenKey)},
        {"ClusterRegCloseKey", reinterpret_cast<FARPROC>(&ClusterRegCloseKey)},
        {"ClusterRegEnumKey", reinterpret_cast<FARPROC>(&ClusterRegEnumKey)},
        {"ClusterRegEnumValue", reinterpret_cast<FARPROC>(&ClusterRegEnumValue)},
        {"ClusterRegQueryInfoKey", reinterpret_cast<FARPROC>(&ClusterRegQueryInfoKey)},
    };
    // exports is replaced, not merged. Erasing missingEntryPoint lets a profile model a library
    // that lacks one entry point; a name that is not one of these twelve removes nothing.
    exports = all;
    exports.erase(cluster->missingEntryPoint);
    return ERROR_SUCCESS;
}

} // namespace platform::cluster
