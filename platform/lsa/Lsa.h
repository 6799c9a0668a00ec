#pragma once
// The local security policy of this computer, as far as the programs read it: its primary
// domain. A computer of the lab answers from its profile: a domain member gives its domain's
// name and a domain identifier, a computer of a workgroup (or a stand-alone one) the
// workgroup's name and no identifier; a profile whose [lsa] failure is "open" or "query" refuses
// that step with STATUS_ACCESS_DENIED.
#include "platform/win32/Security.h"
#include "platform/win32/WinTypes.h"

using NTSTATUS = LONG;
using ACCESS_MASK = DWORD;
using LSA_HANDLE = PVOID;
using PLSA_HANDLE = LSA_HANDLE*;

constexpr NTSTATUS STATUS_SUCCESS = 0;
constexpr NTSTATUS STATUS_INVALID_HANDLE = static_cast<NTSTATUS>(0xC0000008);
constexpr NTSTATUS STATUS_INVALID_PARAMETER = static_cast<NTSTATUS>(0xC000000D);
constexpr NTSTATUS STATUS_NO_MEMORY = static_cast<NTSTATUS>(0xC0000017);
constexpr NTSTATUS STATUS_ACCESS_DENIED = static_cast<NTSTATUS>(0xC0000022);
constexpr NTSTATUS STATUS_NOT_SUPPORTED = static_cast<NTSTATUS>(0xC00000BB);
constexpr NTSTATUS STATUS_INTERNAL_DB_ERROR = static_cast<NTSTATUS>(0xC0000158);

struct LSA_UNICODE_STRING {
    USHORT Length;        // bytes, without a NUL
    USHORT MaximumLength; // bytes
    LPWSTR Buffer;
};
using PLSA_UNICODE_STRING = LSA_UNICODE_STRING*;

struct LSA_OBJECT_ATTRIBUTES {
    ULONG Length;
    HANDLE RootDirectory;
    PLSA_UNICODE_STRING ObjectName;
    ULONG Attributes;
    PVOID SecurityDescriptor;
    PVOID SecurityQualityOfService;
};
using PLSA_OBJECT_ATTRIBUTES = LSA_OBJECT_ATTRIBUTES*;

enum POLICY_INFORMATION_CLASS {
    PolicyAuditLogInformation = 1,
    PolicyAuditEventsInformation,
    PolicyPrimaryDomainInformation,
    PolicyPdAccountInformation,
    PolicyAccountDomainInformation,
};

struct POLICY_PRIMARY_DOMAIN_INFO {
    LSA_UNICODE_STRING Name;
    PSID Sid; // null: not a member of a domain
};
using PPOLICY_PRIMARY_DOMAIN_INFO = POLICY_PRIMARY_DOMAIN_INFO*;

constexpr ACCESS_MASK POLICY_VIEW_LOCAL_INFORMATION = 0x00000001;

// Only the own computer's policy: SystemName null or empty (else STATUS_NOT_SUPPORTED).
// STATUS_INTERNAL_DB_ERROR when the computer's profile cannot be read (or there is no lab).
NTSTATUS LsaOpenPolicy(PLSA_UNICODE_STRING SystemName, PLSA_OBJECT_ATTRIBUTES ObjectAttributes,
                       ACCESS_MASK DesiredAccess, PLSA_HANDLE PolicyHandle);

// PolicyPrimaryDomainInformation only (else STATUS_INVALID_PARAMETER); a handle opened without
// POLICY_VIEW_LOCAL_INFORMATION gets STATUS_ACCESS_DENIED. *Buffer is one block for LsaFreeMemory.
NTSTATUS LsaQueryInformationPolicy(LSA_HANDLE PolicyHandle, POLICY_INFORMATION_CLASS InformationClass,
                                   PVOID* Buffer);

// Frees a block LsaQueryInformationPolicy returned; STATUS_INVALID_PARAMETER for any other.
NTSTATUS LsaFreeMemory(PVOID Buffer);

NTSTATUS LsaClose(LSA_HANDLE ObjectHandle);
