#pragma once
// Security attributes and descriptors as the programs hand them to the operations that create
// objects. The lab keeps no access lists on these objects: a descriptor is accepted, checked for
// its form and otherwise carries no meaning (who may open a pipe is the pipe router's matter).
#include "platform/win32/WinTypes.h"

struct SECURITY_DESCRIPTOR {
    BYTE Revision;
    BYTE Sbz1;
    WORD Control;
    PVOID Owner;
    PVOID Group;
    PVOID Sacl;
    PVOID Dacl;
};
using PSECURITY_DESCRIPTOR = PVOID;

struct SID; // opaque: the programs only pass identifiers on or test them for null
using PSID = SID*;

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;
using PACL = PVOID;

constexpr DWORD SECURITY_DESCRIPTOR_REVISION = 1;
constexpr DWORD SECURITY_DESCRIPTOR_MIN_LENGTH = sizeof(SECURITY_DESCRIPTOR);
constexpr WORD SE_DACL_PRESENT = 0x0004;
constexpr WORD SE_DACL_DEFAULTED = 0x0008;

// ERROR_INVALID_PARAMETER (FALSE) for a revision other than 1 or a null descriptor.
BOOL InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR pSecurityDescriptor, DWORD dwRevision);
// A present, null access list lets everyone in.
BOOL SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR pSecurityDescriptor, BOOL bDaclPresent, PACL pDacl,
                               BOOL bDaclDefaulted);
