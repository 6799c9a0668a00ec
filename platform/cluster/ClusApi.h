#pragma once
// The cluster library's entry points (CLUSAPI.DLL), reached through LoadLibraryW and
// GetProcAddress as a program reaches them on a computer that may not have the library. On a
// computer of the lab the cluster is the one its profile describes (ClusterProfile.h): it opens
// while the computer's "ClusSvc" service runs, and its nodes are the profile's.
#include "platform/registry/Registry.h"
#include "platform/win32/WinTypes.h"

struct _HCLUSTER;
struct _HNODE;
using HCLUSTER = _HCLUSTER*;
using HNODE = _HNODE*;

enum CLUSTER_NODE_STATE : LONG {
    ClusterNodeStateUnknown = -1,
    ClusterNodeUp = 0,
    ClusterNodeDown = 1,
    ClusterNodePaused = 2,
    ClusterNodeJoining = 3,
};

struct CLUSTERVERSIONINFO {
    DWORD dwVersionInfoSize; // 268: the caller sets it
    WORD MajorVersion;
    WORD MinorVersion;
    WORD BuildNumber;
    WCHAR szVendorId[64];
    WCHAR szCSDVersion[64];
};
using LPCLUSTERVERSIONINFO = CLUSTERVERSIONINFO*;
static_assert(sizeof(CLUSTERVERSIONINFO) == 268);

// The local cluster for a null name (the only one the lab offers: another name gives
// ERROR_BAD_NETPATH). Null with RPC_S_SERVER_UNAVAILABLE while the cluster service is not
// running.
HCLUSTER OpenCluster(LPCWSTR lpszClusterName);
BOOL CloseCluster(HCLUSTER hCluster);

// The cluster's name into lpszClusterName (*lpcchClusterName characters; on return the name's
// length; ERROR_MORE_DATA when it does not fit) and its version, for a record whose size field
// is 268 (else ERROR_INVALID_PARAMETER).
DWORD GetClusterInformation(HCLUSTER hCluster, LPWSTR lpszClusterName, LPDWORD lpcchClusterName,
                            LPCLUSTERVERSIONINFO lpClusterInfo);

// Node `lpszNodeName` of the cluster; null with ERROR_CLUSTER_NODE_NOT_FOUND when the cluster
// has no such node.
HNODE OpenClusterNode(HCLUSTER hCluster, LPCWSTR lpszNodeName);
CLUSTER_NODE_STATE GetClusterNodeState(HNODE hNode);
BOOL CloseClusterNode(HNODE hNode);

// The cluster database's keys. The lab's clusters keep no database: these answer
// ERROR_CALL_NOT_IMPLEMENTED (GetClusterKey a null key with that error).
HKEY GetClusterKey(HCLUSTER hCluster, REGSAM samDesired);
LONG ClusterRegOpenKey(HKEY hKey, LPCWSTR lpszSubKey, REGSAM samDesired, PHKEY phkResult);
LONG ClusterRegCloseKey(HKEY hKey);
DWORD ClusterRegEnumKey(HKEY hKey, DWORD dwIndex, LPWSTR lpszName, LPDWORD lpcchName,
                        PVOID lpftLastWriteTime);
DWORD ClusterRegEnumValue(HKEY hKey, DWORD dwIndex, LPWSTR lpszValueName, LPDWORD lpcchValueName,
                          LPDWORD lpdwType, LPBYTE lpData, LPDWORD lpcbData);
LONG ClusterRegQueryInfoKey(HKEY hKey, LPDWORD lpcSubKeys, LPDWORD lpcchMaxSubKeyLen, LPDWORD lpcValues,
                            LPDWORD lpcchMaxValueNameLen, LPDWORD lpcbMaxValueLen,
                            LPDWORD lpcbSecurityDescriptor, PVOID lpftLastWriteTime);

// The entry points' types, for the callers that resolve them by name.
using PCLUSAPI_OPEN_CLUSTER = decltype(&OpenCluster);
using PCLUSAPI_CLOSE_CLUSTER = decltype(&CloseCluster);
using PCLUSAPI_GET_CLUSTER_INFORMATION = decltype(&GetClusterInformation);
using PCLUSAPI_OPEN_CLUSTER_NODE = decltype(&OpenClusterNode);
using PCLUSAPI_GET_CLUSTER_NODE_STATE = decltype(&GetClusterNodeState);
using PCLUSAPI_CLOSE_CLUSTER_NODE = decltype(&CloseClusterNode);
