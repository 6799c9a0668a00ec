/*
 * Implements the LSA policy calls from the own computer's lab profile. LsaOpenPolicy reads
 * [membership] and [lsa] into a handle, and LsaQueryInformationPolicy builds a primary-domain
 * block from that snapshot. LsaFreeMemory and LsaClose release what the other two handed out.
 * Handles live in a process-wide object table, and blocks live in a mutex-guarded map keyed by the
 * address given to the caller.
 */
#include "platform/lsa/Lsa.h"

#include "platform/files/internal/ObjectTable.h"
#include "platform/lab/DomainProfile.h"
#include "platform/lab/LabDirectory.h"
#include "platform/lab/LabEnvironment.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/Utf16.h"

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace {

namespace lab = platform::lab;

struct PolicyObject {
    lab::DomainProfile profile;
    ACCESS_MASK access = 0;
};

platform::ObjectTable<PolicyObject>& Policies() {
    // Allocated with new and never deleted, so the table is not destroyed while the process exits.
    static auto* policies = new platform::ObjectTable<PolicyObject>;
    return *policies;
}

// A block handed out by LsaQueryInformationPolicy: the record, the name it points to and the
// domain identifier.
struct PrimaryDomainBlock {
    POLICY_PRIMARY_DOMAIN_INFO info{};
    std::u16string name;
    std::array<BYTE, 24> sid{};
};

class Blocks {
public:
    PVOID Insert(std::unique_ptr<PrimaryDomainBlock> block) {
        // The caller's pointer is the record's address; the name and identifier it points into
        // live in the same block until LsaFreeMemory removes it.
        PVOID address = &block->info;
        std::lock_guard lock(m_mutex);
        m_blocks.emplace(address, std::move(block));
        return address;
    }
    bool Remove(PVOID address) {
        std::lock_guard lock(m_mutex);
        return m_blocks.erase(address) == 1;
    }

private:
    std::mutex m_mutex;
    std::map<PVOID, std::unique_ptr<PrimaryDomainBlock>> m_blocks;
};

Blocks& AllocatedBlocks() {
    static auto* blocks = new Blocks;
    return *blocks;
}

// The own computer's [membership] and [lsa]; false without a lab or with a profile that cannot
// be read.
bool ReadOwnProfile(lab::DomainProfile& profile) {
    std::optional<std::filesystem::path> folder = lab::LabFolder();
    std::shared_ptr<const lab::LabNetwork> network = lab::Network();
    const std::string computer = platform::ToUtf8(lab::OwnComputer());
    // The folder is taken from the lab's entry, not from the own computer's name as given.
    const lab::ComputerDef* listed = network ? network->FindComputer(computer) : nullptr;
    if (!folder || listed == nullptr) {
        return false;
    }
    try {
        profile = lab::LoadDomainProfile(*folder / listed->name / "machine.toml", listed->domain);
        return true;
    } catch (const lab::LabFileError&) {
        return false;
    }
}

// S-1-5-21-a-b-c, the three numbers taken from the domain's name so that one domain always has
// one identifier.
std::array<BYTE, 24> DomainSid(std::u16string_view name) {
    std::array<DWORD, 4> subAuthorities = {21, 2166136261u, 16777619u, 5381u};
    for (char16_t unit : name) {
        const DWORD folded = platform::FoldCase(unit);
        // Each unit is folded first, so names differing only in case give one identifier; three
        // separate mixing steps fill three sub-authorities.
        subAuthorities[1] = (subAuthorities[1] ^ folded) * 16777619u;
        subAuthorities[2] = subAuthorities[2] * 31 + folded;
        subAuthorities[3] = ((subAuthorities[3] << 5) + subAuthorities[3]) ^ folded;
    }
    // The header: revision 1, four sub-authorities, identifier authority 5. The four 32-bit values
    // follow little-endian, 8 + 4 × 4 = 24 bytes; 21 becomes bytes 15 00 00 00.
    std::array<BYTE, 24> sid{1, 4, 0, 0, 0, 0, 0, 5};
    for (std::size_t i = 0; i < subAuthorities.size(); ++i) {
        for (std::size_t b = 0; b < 4; ++b) {
            sid[8 + 4 * i + b] = static_cast<BYTE>(subAuthorities[i] >> (8 * b));
        }
    }
    return sid;
}

} // namespace

NTSTATUS LsaOpenPolicy(PLSA_UNICODE_STRING SystemName, PLSA_OBJECT_ATTRIBUTES ObjectAttributes,
                       ACCESS_MASK DesiredAccess, PLSA_HANDLE PolicyHandle) {
    // ObjectAttributes must be given, but its contents are not read.
    if (ObjectAttributes == nullptr || PolicyHandle == nullptr) {
        return STATUS_INVALID_PARAMETER;
    }
    if (SystemName != nullptr && SystemName->Length != 0) {
        return STATUS_NOT_SUPPORTED;
    }
    auto policy = std::make_shared<PolicyObject>();
    // The profile is read once here; the handle keeps this snapshot for its whole life.
    if (!ReadOwnProfile(policy->profile)) {
        return STATUS_INTERNAL_DB_ERROR;
    }
    if (policy->profile.lsa.failure == lab::PolicyFailure::Open) {
        return STATUS_ACCESS_DENIED;
    }
    // Stored as given and checked only when a query asks for it.
    policy->access = DesiredAccess;
    *PolicyHandle = Policies().Insert(std::move(policy));
    return STATUS_SUCCESS;
}

NTSTATUS LsaQueryInformationPolicy(LSA_HANDLE PolicyHandle, POLICY_INFORMATION_CLASS InformationClass,
                                   PVOID* Buffer) {
    std::shared_ptr<PolicyObject> policy = Policies().Find(PolicyHandle);
    if (!policy) {
        return STATUS_INVALID_HANDLE;
    }
    if (InformationClass != PolicyPrimaryDomainInformation || Buffer == nullptr) {
        return STATUS_INVALID_PARAMETER;
    }
    if ((policy->access & POLICY_VIEW_LOCAL_INFORMATION) == 0 ||
        policy->profile.lsa.failure == lab::PolicyFailure::Query) {
        return STATUS_ACCESS_DENIED;
    }
    const lab::MembershipDef& membership = policy->profile.membership;
    auto block = std::make_unique<PrimaryDomainBlock>();
    block->name = platform::ToUtf16(membership.name);
    block->info.Name.Length = static_cast<USHORT>(block->name.size() * sizeof(WCHAR));
    // One WCHAR more than Length for the NUL that std::u16string keeps after its text: "LAB" gives
    // Length 6 and MaximumLength 8.
    block->info.Name.MaximumLength = static_cast<USHORT>(block->info.Name.Length + sizeof(WCHAR));
    // The pointer stays valid through the move below, because moving the unique_ptr does not move
    // the block.
    block->info.Name.Buffer = block->name.data();
    // A workgroup leaves Sid null, as value-initialised above.
    if (!membership.workgroup) {
        block->sid = DomainSid(block->name);
        block->info.Sid = reinterpret_cast<PSID>(block->sid.data());
    }
    *Buffer = AllocatedBlocks().Insert(std::move(block));
    return STATUS_SUCCESS;
}

NTSTATUS LsaFreeMemory(PVOID Buffer) {
    // A second free of the same block, or any other pointer, gives STATUS_INVALID_PARAMETER.
    return AllocatedBlocks().Remove(Buffer) ? STATUS_SUCCESS : STATUS_INVALID_PARAMETER;
}

NTSTATUS LsaClose(LSA_HANDLE ObjectHandle) {
    // Closing removes the handle, so a second close gives STATUS_INVALID_HANDLE.
    return Policies().Remove(ObjectHandle) ? STATUS_SUCCESS : STATUS_INVALID_HANDLE;
}
