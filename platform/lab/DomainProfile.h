#pragma once
// What a computer's profile (machine.toml) says about its domain: the domain or workgroup it
// belongs to ([membership]) and whether its local security policy answers ([lsa]). ntnode reads
// them with the rest of the profile; the policy operations of a computer's own processes read
// only these two tables.
#include "platform/lab/TableReader.h"

#include <filesystem>
#include <string>

namespace platform::lab {

inline constexpr std::size_t kMaxDomainName = 15; // a NetBIOS name

struct MembershipDef {
    std::string name;       // domain or workgroup name; "" for none
    bool workgroup = false; // true: a workgroup, not a domain
};

// Which policy operation refuses the computer's own processes (access denied).
enum class PolicyFailure { None, Open, Query };

struct LsaDef {
    PolicyFailure failure = PolicyFailure::None;
};

// [membership]: `domain` or `workgroup`, neither for a stand-alone computer.
void ReadMembership(TableReader& reader, MembershipDef& membership);
// [lsa]: `failure` "none", "open" or "query".
void ReadLsa(TableReader& reader, LsaDef& lsa);

struct DomainProfile {
    MembershipDef membership;
    LsaDef lsa;
};

// The two tables of `file`, its others not looked at; `membershipDefault` is the computer's
// domain in the name directory. Throws LabFileError.
DomainProfile LoadDomainProfile(const std::filesystem::path& file, const std::string& membershipDefault);

} // namespace platform::lab
