/*
 * Keeps security descriptors as plain records that are checked only for their form.
 * InitializeSecurityDescriptor resets a record and stamps revision 1. SetSecurityDescriptorDacl
 * refuses any record without that revision, so it must follow initialization.
 */
#include "platform/win32/Security.h"

#include "platform/win32/LastError.h"
#include "platform/win32/WinError.h"

BOOL InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR pSecurityDescriptor, DWORD dwRevision) {
    if (pSecurityDescriptor == nullptr || dwRevision != SECURITY_DESCRIPTOR_REVISION) {
        return platform::Fail(ERROR_INVALID_PARAMETER, FALSE);
    }
    auto* descriptor = static_cast<SECURITY_DESCRIPTOR*>(pSecurityDescriptor);
    *descriptor = SECURITY_DESCRIPTOR{};
    descriptor->Revision = static_cast<BYTE>(dwRevision);
    return TRUE;
}

BOOL SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR pSecurityDescriptor, BOOL bDaclPresent, PACL pDacl,
                               BOOL bDaclDefaulted) {
    auto* descriptor = static_cast<SECURITY_DESCRIPTOR*>(pSecurityDescriptor);
    if (descriptor == nullptr || descriptor->Revision != SECURITY_DESCRIPTOR_REVISION) {
        return platform::Fail(ERROR_INVALID_PARAMETER, FALSE);
    }
    // Both access-list bits are cleared first, so a second call replaces what the first call set
    // rather than adding to it.
    descriptor->Control = static_cast<WORD>(descriptor->Control & ~(SE_DACL_PRESENT | SE_DACL_DEFAULTED));
    if (bDaclPresent) {
        descriptor->Control |= SE_DACL_PRESENT;
        if (bDaclDefaulted) {
            descriptor->Control |= SE_DACL_DEFAULTED;
        }
        // The list pointer is stored as given; a null one with bDaclPresent marks a present, empty
        // list.
        descriptor->Dacl = pDacl;
    } else {
        // When no list is present, bDaclDefaulted is ignored and both bits stay cleared.
        descriptor->Dacl = nullptr;
    }
    return TRUE;
}
