/*
 * Reads network.toml into a LabNetwork and answers name lookups on it. LoadLabNetwork reads the
 * sections in a fixed order (providers, domains, segments, computers, accounts, then the
 * workstation), whatever their order in the file, because each later section checks its references
 * against entries already kept. The first problem ends the load with a LabFileError naming the
 * field. Lookups compare names ignoring case and return the first match, which is the only one
 * because the load refuses duplicates by the same comparison.
 */
#include "platform/lab/LabNetwork.h"

#include "platform/lab/TableReader.h"
#include "platform/text/AsciiCase.h"

#include <algorithm>

namespace platform::lab {
namespace {

// Used as the only provider when the file lists no [[provider]], so every domain has a provider to
// fall under.
constexpr const char* kDefaultProvider = "Microsoft Windows Network";

// A linear scan in file order; names that differ only in case count as the same, so "Web1" finds
// "WEB1".
template <typename T> const T* FindByName(const std::vector<T>& items, std::string_view name) {
    for (const T& item : items) {
        if (platform::EqualsIgnoreCase(item.name, name)) {
            return &item;
        }
    }
    return nullptr;
}

// Refuses a name that an earlier entry of the same kind already uses.
template <typename T>
void RequireUnique(const std::vector<T>& earlier, const std::string& name, TableReader& reader) {
    // Because FindByName ignores case, a "web1" entry after "WEB1" is refused as used twice.
    if (FindByName(earlier, name) != nullptr) {
        reader.FailAt("name", "\"" + name + "\" is used twice");
    }
}

// A NetBIOS name (computers, domains), unique among `earlier`.
template <typename T> std::string RequireNetBiosName(const std::vector<T>& earlier, TableReader& reader) {
    std::string name = reader.RequireString("name");
    // Domains and computers share this rule: a 16-character name, or one with a dot or a space, is
    // refused before uniqueness is checked.
    if (!IsValidComputerName(name)) {
        reader.FailAt("name", "expected 1 to 15 letters, digits, '-' or '_', found \"" + name + "\"");
    }
    RequireUnique(earlier, name, reader);
    return name;
}

void RequireNonEmpty(const std::string& value, TableReader& reader, std::string_view key) {
    if (value.empty()) {
        reader.FailAt(key, "must not be empty");
    }
}

} // namespace

bool IsValidComputerName(std::string_view name) {
    // Length counts bytes and only ASCII letters pass, so any byte of a non-ASCII letter makes the
    // name invalid.
    if (name.empty() || name.size() > 15) {
        return false;
    }
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '_';
    });
}

const ComputerDef* LabNetwork::FindComputer(std::string_view name) const {
    return FindByName(computers, name);
}
const DomainDef* LabNetwork::FindDomain(std::string_view name) const {
    return FindByName(domains, name);
}
const SegmentDef* LabNetwork::FindSegment(std::string_view name) const {
    return FindByName(segments, name);
}

const AccountDef* LabNetwork::FindAccount(std::string_view name) const {
    // With a prefix the name splits at the first backslash: "TARNDOM\Administrator" looks up
    // "Administrator" and then requires its domain to be "TARNDOM"; without a backslash the domain
    // is not checked.
    std::size_t slash = name.find('\\');
    if (slash == std::string_view::npos) {
        return FindByName(accounts, name);
    }
    std::string_view domain = name.substr(0, slash);
    const AccountDef* account = FindByName(accounts, name.substr(slash + 1));
    // Account names are unique across the lab, so the bare name finds at most one entry and the
    // prefix only has to agree with that entry's domain; "\Guest" matches only a Guest that has no
    // domain.
    if (account == nullptr || !platform::EqualsIgnoreCase(account->domain, domain)) {
        return nullptr;
    }
    return account;
}

bool LabNetwork::Administers(const AccountDef& account, std::string_view computer) const {
    // Only the account's own list is searched, ignoring case; the load already refused names that
    // are not computers of this lab.
    return std::any_of(account.administers.begin(), account.administers.end(),
                       [&](const std::string& name) { return platform::EqualsIgnoreCase(name, computer); });
}

LabNetwork LoadLabNetwork(const std::filesystem::path& file) {
    toml::table document = ParseTomlFile(file);
    TableReader root(document, file.string(), "");
    LabNetwork network;
    network.file = file.string();

    for (TableReader& reader : root.OptionalTableArray("provider")) {
        ProviderDef provider;
        provider.name = reader.RequireString("name");
        RequireNonEmpty(provider.name, reader, "name");
        RequireUnique(network.providers, provider.name, reader);
        reader.Finish();
        network.providers.push_back(std::move(provider));
    }
    // The default is added after the loop, so it appears only when the file names no provider at
    // all.
    if (network.providers.empty()) {
        network.providers.push_back({kDefaultProvider});
    }

    for (TableReader& reader : root.OptionalTableArray("domain")) {
        DomainDef domain;
        domain.name = RequireNetBiosName(network.domains, reader);
        // A domain without a provider field falls under the first provider listed, or under the
        // default one.
        domain.provider = reader.OptionalString("provider").value_or(network.providers.front().name);
        if (FindByName(network.providers, domain.provider) == nullptr) {
            reader.FailAt("provider",
                          "expected the name of a [[provider]], found \"" + domain.provider + "\"");
        }
        domain.comment = reader.OptionalString("comment").value_or("");
        reader.Finish();
        network.domains.push_back(std::move(domain));
    }

    for (TableReader& reader : root.OptionalTableArray("segment")) {
        SegmentDef segment;
        segment.name = reader.RequireString("name");
        RequireNonEmpty(segment.name, reader, "name");
        RequireUnique(network.segments, segment.name, reader);
        segment.comment = reader.OptionalString("comment").value_or("");
        reader.Finish();
        network.segments.push_back(std::move(segment));
    }

    for (TableReader& reader : root.OptionalTableArray("computer")) {
        ComputerDef computer;
        computer.name = RequireNetBiosName(network.computers, reader);
        // An absent or empty domain leaves the computer under none; a named one must be a
        // [[domain]] read above, which is why domains are loaded first.
        computer.domain = reader.OptionalString("domain").value_or("");
        if (!computer.domain.empty() && network.FindDomain(computer.domain) == nullptr) {
            reader.FailAt("domain", "expected the name of a [[domain]], found \"" + computer.domain + "\"");
        }
        // A computer without a host is reached on the loopback address, so every such computer
        // needs its own port.
        computer.host = reader.OptionalString("host").value_or("127.0.0.1");
        RequireNonEmpty(computer.host, reader, "host");
        // RequireInteger bounds the port to 1 through 65535, so the cast to 16 bits cannot wrap.
        computer.port = static_cast<std::uint16_t>(reader.RequireInteger("port", 1, 65535));
        for (const ComputerDef& other : network.computers) {
            if (other.host == computer.host && other.port == computer.port) {
                reader.FailAt("port", computer.host + ":" + std::to_string(computer.port) +
                                          " is already the address of " + other.name);
            }
        }
        computer.comment = reader.OptionalString("comment").value_or("");
        reader.Finish();
        network.computers.push_back(std::move(computer));
    }
    // A file with no [[computer]] is refused even when everything else is valid.
    if (network.computers.empty()) {
        root.Fail("expected at least one [[computer]]");
    }

    for (TableReader& reader : root.OptionalTableArray("account")) {
        AccountDef account;
        account.name = reader.RequireString("name");
        RequireNonEmpty(account.name, reader, "name");
        // A backslash is refused because FindAccount treats it as the split between a domain and a
        // name.
        if (account.name.find('\\') != std::string::npos) {
            reader.FailAt("name", "expected a name without a domain (give the domain in \"domain\")");
        }
        RequireUnique(network.accounts, account.name, reader);
        account.domain = reader.OptionalString("domain").value_or("");
        if (!account.domain.empty() && network.FindDomain(account.domain) == nullptr) {
            reader.FailAt("domain", "expected the name of a [[domain]], found \"" + account.domain + "\"");
        }
        account.password = reader.RequireString("password");
        // Each listed name must be a computer already read, which is why computers come before
        // accounts.
        account.administers = reader.OptionalStringArray("administers");
        for (const std::string& name : account.administers) {
            if (network.FindComputer(name) == nullptr) {
                reader.FailAt("administers",
                              "expected names of [[computer]] entries, found \"" + name + "\"");
            }
        }
        reader.Finish();
        network.accounts.push_back(std::move(account));
    }

    std::optional<TableReader> workstation = root.OptionalTable("workstation");
    if (!workstation) {
        // A missing [workstation] table is refused, since the lab's default computer and logged-on
        // account come from it.
        root.FailAt("workstation", "missing; expected a [workstation] table with computer and account");
    }
    network.workstation.computer = workstation->RequireString("computer");
    if (network.FindComputer(network.workstation.computer) == nullptr) {
        workstation->FailAt("computer", "expected the name of a [[computer]], found \"" +
                                            network.workstation.computer + "\"");
    }
    network.workstation.account = workstation->RequireString("account");
    // Checked with FindAccount, so the workstation account may be given as "DOMAIN\name", whose
    // domain must then match.
    if (network.FindAccount(network.workstation.account) == nullptr) {
        workstation->FailAt("account", "expected the name of an [[account]], found \"" +
                                           network.workstation.account + "\"");
    }
    workstation->Finish();
    root.Finish();
    return network;
}

} // namespace platform::lab
