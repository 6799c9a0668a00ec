/*
 * Reads the [membership] and [lsa] tables of a computer profile into a DomainProfile, each table
 * through its own TableReader. LoadDomainProfile starts from defaults and lets each table that is
 * present override them, so a file with neither table keeps the name directory's membership and no
 * policy failure.
 */
#include "platform/lab/DomainProfile.h"

namespace platform::lab {

void ReadMembership(TableReader& reader, MembershipDef& membership) {
    std::optional<std::string> domain = reader.OptionalString("domain");
    std::optional<std::string> workgroup = reader.OptionalString("workgroup");
    if (domain && workgroup) {
        reader.FailAt("workgroup", "expected either domain or workgroup, not both");
    }
    // The length check applies to whichever key is present: "" or a 16-character name fails it.
    const std::optional<std::string>& name = domain ? domain : workgroup;
    if (name && (name->empty() || name->size() > kMaxDomainName)) {
        reader.FailAt(domain ? "domain" : "workgroup",
                      "expected a name of 1 to " + std::to_string(kMaxDomainName) + " characters");
    }
    if (domain) {
        membership = {*domain, false};
    } else if (workgroup) {
        membership = {*workgroup, true};
    } else {
        membership = {"", true}; // a stand-alone computer
    }
    reader.Finish();
}

void ReadLsa(TableReader& reader, LsaDef& lsa) {
    // An absent key keeps the failure already in `lsa`, so a default set by the caller stands.
    lsa.failure = reader
                      .OptionalChoice<PolicyFailure>("failure", {{"none", PolicyFailure::None},
                                                                 {"open", PolicyFailure::Open},
                                                                 {"query", PolicyFailure::Query}})
                      .value_or(lsa.failure);
    reader.Finish();
}

DomainProfile LoadDomainProfile(const std::filesystem::path& file, const std::string& membershipDefault) {
    toml::table document = ParseTomlFile(file);
    TableReader root(document, file.string(), "");
    DomainProfile profile;
    // An empty default makes the computer stand-alone, marked as a nameless workgroup; any other
    // default is a domain.
    profile.membership = {membershipDefault, membershipDefault.empty()};
    if (std::optional<TableReader> membership = root.OptionalTable("membership")) {
        ReadMembership(*membership, profile.membership);
    }
    if (std::optional<TableReader> lsa = root.OptionalTable("lsa")) {
        ReadLsa(*lsa, profile.lsa);
    }
    return profile;
}

} // namespace platform::lab
