#pragma once
// The network neighbourhood as this computer browses it: the network providers, the domains of
// a provider and the servers of a domain, answered from the lab's name directory. Every computer
// the directory lists under a domain is a server of that domain, also one whose ntnode is down,
// as a browse list still names a computer that went away. A server's shares are not browsed.
//
// Enumerations take a snapshot when they are opened; each call of WNetEnumResourceW hands out
// the next records of it, packed into the caller's buffer.
#include "platform/win32/UniqueHandle.h"
#include "platform/win32/WinTypes.h"

struct NETRESOURCEW {
    DWORD dwScope;
    DWORD dwType;
    DWORD dwDisplayType;
    DWORD dwUsage;
    LPWSTR lpLocalName;
    LPWSTR lpRemoteName; // provider or domain name; a server's is "\\NAME"
    LPWSTR lpComment;
    LPWSTR lpProvider;
};
using LPNETRESOURCEW = NETRESOURCEW*;

// dwScope
constexpr DWORD RESOURCE_CONNECTED = 0x00000001;
constexpr DWORD RESOURCE_GLOBALNET = 0x00000002;
constexpr DWORD RESOURCE_REMEMBERED = 0x00000003;

// dwType
constexpr DWORD RESOURCETYPE_ANY = 0x00000000;
constexpr DWORD RESOURCETYPE_DISK = 0x00000001;
constexpr DWORD RESOURCETYPE_PRINT = 0x00000002;

// dwUsage
constexpr DWORD RESOURCEUSAGE_CONNECTABLE = 0x00000001;
constexpr DWORD RESOURCEUSAGE_CONTAINER = 0x00000002;

// dwDisplayType
constexpr DWORD RESOURCEDISPLAYTYPE_GENERIC = 0x00000000;
constexpr DWORD RESOURCEDISPLAYTYPE_DOMAIN = 0x00000001;
constexpr DWORD RESOURCEDISPLAYTYPE_SERVER = 0x00000002;
constexpr DWORD RESOURCEDISPLAYTYPE_SHARE = 0x00000003;
constexpr DWORD RESOURCEDISPLAYTYPE_FILE = 0x00000004;
constexpr DWORD RESOURCEDISPLAYTYPE_GROUP = 0x00000005;
constexpr DWORD RESOURCEDISPLAYTYPE_NETWORK = 0x00000006;

// Opens an enumeration of the children of `lpNetResource` (null: the providers at the top of the
// network). The parent is found by its remote name: "\\NAME" a server, else a domain (of the
// provider in lpProvider when that is given), else a provider. RESOURCE_CONNECTED and
// RESOURCE_REMEMBERED enumerate nothing: the workstation keeps no connections. dwType and dwUsage
// (0: any) filter the records. Errors: ERROR_NO_NETWORK without a lab, ERROR_NOT_CONTAINER for a
// parent without RESOURCEUSAGE_CONTAINER, ERROR_BAD_NETPATH for a parent the directory does not
// know, ERROR_NOT_SUPPORTED for a server, ERROR_INVALID_PARAMETER for other arguments.
DWORD WNetOpenEnumW(DWORD dwScope, DWORD dwType, DWORD dwUsage, LPNETRESOURCEW lpNetResource,
                    LPHANDLE lphEnum);

// Copies the next records, at most *lpcCount of them (0xFFFFFFFF: as many as fit), into
// lpBuffer (*lpBufferSize bytes, aligned for NETRESOURCEW): the records first, their texts after
// them. *lpcCount receives the number copied. ERROR_NO_MORE_ITEMS when none is left;
// ERROR_MORE_DATA with the size the next record needs in *lpBufferSize when it does not fit.
DWORD WNetEnumResourceW(HANDLE hEnum, LPDWORD lpcCount, LPVOID lpBuffer, LPDWORD lpBufferSize);

DWORD WNetCloseEnum(HANDLE hEnum);

namespace platform {
// Closes an enumeration WNetOpenEnumW opened when it goes.
using UniqueEnumHandle = UniqueHandle<HANDLE, &WNetCloseEnum>;
} // namespace platform
