/*
 * Keeps a computer's share list in memory behind one mutex and mirrors its persistent entries to a
 * TOML file. The constructor merges this start's administrative shares with the shares read from
 * the file, or with the initial ones on a first start, which it saves at once. Add and Delete
 * change a copy of the list, save that copy, and only then take it as the list, so a failed save
 * leaves both memory and file as they were. Only shares marked persistent reach the file; the
 * administrative ones come from the constructor's caller at each start.
 */
#include "ntsim/node/shares/ShareStore.h"

#include "ntsim/lab/TomlText.h"
#include "platform/files/NtPath.h"
#include "platform/lab/TableReader.h"
#include "platform/shares/NetShare.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/Utf16.h"
#include "platform/win32/WinError.h"

#include <algorithm>

namespace ntsim::node {
namespace {

// Flag bits that ride on a share's type and are masked off before the base type is compared; for
// example STYPE_SPECIAL | STYPE_DISKTREE masks to STYPE_DISKTREE.
constexpr DWORD kTypeFlags = STYPE_SPECIAL | STYPE_TEMPORARY;

std::string SerializeShares(const std::vector<Share>& shares) {
    std::string out =
        "# The shares of this computer, kept by its ntnode; 'ntlab reset' starts them afresh.\n\n";
    for (const Share& share : shares) {
        // Administrative shares (persistent false) are never written, and currentUses is not
        // written either, so each load starts it at the struct's 0.
        if (!share.persistent) {
            continue;
        }
        out += "[[share]]\nname = " + lab::TomlQuote(platform::ToUtf8(share.name)) +
               "\ntype = " + std::to_string(share.type) +
               "\nremark = " + lab::TomlQuote(platform::ToUtf8(share.remark)) +
               "\npermissions = " + std::to_string(share.permissions) +
               "\nmax_uses = " + std::to_string(share.maxUses) +
               "\npath = " + lab::TomlQuote(platform::ToUtf8(share.path)) +
               "\npassword = " + lab::TomlQuote(platform::ToUtf8(share.password)) + "\n\n";
    }
    return out;
}

std::vector<Share> ParseShares(const std::filesystem::path& file) {
    toml::table document = platform::lab::ParseTomlFile(file);
    platform::lab::TableReader root(document, file.string(), "");
    std::vector<Share> shares;
    for (platform::lab::TableReader& reader : root.OptionalTableArray("share")) {
        Share share;
        share.name = platform::ToUtf16(reader.RequireString("name"));
        // Like name, type is required. Each range keeps a value within a DWORD before the cast. A
        // missing max_uses reads as 0xFFFFFFFF, the same as Share's default.
        share.type = static_cast<DWORD>(reader.RequireInteger("type", 0, 0xFFFFFFFF));
        share.remark = platform::ToUtf16(reader.OptionalString("remark").value_or(""));
        share.permissions =
            static_cast<DWORD>(reader.OptionalInteger("permissions", 0, 0xFFFFFFFF).value_or(0));
        share.maxUses =
            static_cast<DWORD>(reader.OptionalInteger("max_uses", 0, 0xFFFFFFFF).value_or(0xFFFFFFFF));
        share.path = platform::ToUtf16(reader.OptionalString("path").value_or(""));
        share.password = platform::ToUtf16(reader.OptionalString("password").value_or(""));
        reader.Finish();
        shares.push_back(std::move(share));
    }
    root.Finish();
    return shares;
}

bool IsValidShareName(std::u16string_view name) {
    // Refuses an empty name, a name over NNLEN characters, and one that does not convert to UTF-8.
    // Below, it also refuses any control character or any listed separator: "Data" passes, while
    // "a/b" and "x=y" do not.
    if (name.empty() || name.size() > NNLEN || !platform::Utf16ToUtf8(name)) {
        return false;
    }
    return std::none_of(name.begin(), name.end(), [](char16_t c) {
        return c < 32 || std::u16string_view(u"\\/:*?\"<>|,;=+[]").find(c) != std::u16string_view::npos;
    });
}

// The field of `share` that NetShareAdd refuses, or 0.
DWORD InvalidField(const Share& share) {
    // Fields are checked in this order and the first bad one is reported, so a share with both a
    // bad name and a bad remark yields SHARE_NETNAME_PARMNUM.
    if (!IsValidShareName(share.name)) {
        return SHARE_NETNAME_PARMNUM;
    }
    // Any base type above STYPE_IPC is refused; the flag bits play no part here.
    if ((share.type & ~kTypeFlags) > STYPE_IPC) {
        return SHARE_TYPE_PARMNUM;
    }
    if (share.remark.size() > MAXCOMMENTSZ || !platform::Utf16ToUtf8(share.remark)) {
        return SHARE_REMARK_PARMNUM;
    }
    if (share.password.size() > SHPWLEN || !platform::Utf16ToUtf8(share.password)) {
        return SHARE_PASSWD_PARMNUM;
    }
    // Only disk shares need a path, and it must parse as a drive-kind NT path; other types may
    // carry any path, or none, as IPC$ does.
    if ((share.type & ~kTypeFlags) == STYPE_DISKTREE) {
        platform::NtPathParts parts;
        if (platform::ParseNtPath(share.path, parts) != ERROR_SUCCESS ||
            parts.kind != platform::NtPathParts::Kind::Drive) {
            return SHARE_PATH_PARMNUM;
        }
    }
    return 0;
}

} // namespace

// Administrative shares are marked non-persistent first, so Save skips them unless a kept share of
// the same name replaces one.
ShareStore::ShareStore(std::filesystem::path file, std::vector<Share> administrative,
                       const std::vector<Share>& initial, FolderCheck folderExists)
    : m_file(std::move(file)), m_folderExists(std::move(folderExists)), m_shares(std::move(administrative)) {
    for (Share& share : m_shares) {
        share.persistent = false;
    }
    std::error_code error;
    // An error from exists counts as no file, which leads to the initial shares and an immediate
    // save.
    bool saved = std::filesystem::exists(m_file, error);
    std::vector<Share> kept = saved ? ParseShares(m_file) : initial;
    for (Share& share : kept) {
        share.persistent = true;
        // Names match ignoring case: a kept "c$" takes the place and list position of an
        // administrative "C$", and as a persistent share it is saved.
        auto same = std::find_if(m_shares.begin(), m_shares.end(), [&](const Share& other) {
            return platform::EqualsIgnoreCase(other.name, share.name);
        });
        if (same != m_shares.end()) {
            *same = std::move(share); // a kept share of that name replaces the default one
        } else {
            m_shares.push_back(std::move(share));
        }
    }
    // A first start writes the merged list at once so later starts read the file; when that fails,
    // the throw ends construction.
    if (!saved && !Save(m_shares)) {
        throw platform::lab::LabFileError(m_file.string(), 0, "", "cannot be written");
    }
}

bool ShareStore::Save(const std::vector<Share>& shares) const {
    std::string message;
    // The writer's message is dropped; callers see only the boolean.
    return lab::ReplaceFile(m_file, SerializeShares(shares), message);
}

DWORD ShareStore::Get(std::u16string_view name, Share& out) const {
    std::lock_guard lock(m_mutex);
    for (const Share& share : m_shares) {
        // Names compare ignoring case; the share is copied out under the lock, so later changes do
        // not touch the caller's copy.
        if (platform::EqualsIgnoreCase(share.name, name)) {
            out = share;
            return NERR_Success;
        }
    }
    return NERR_NetNameNotFound;
}

DWORD ShareStore::Add(Share share, DWORD& parmError) {
    // Validation runs before the lock because it reads only the argument.
    parmError = InvalidField(share);
    if (parmError != 0) {
        return ERROR_INVALID_PARAMETER;
    }
    share.persistent = true;
    // A share added here is always kept across starts and begins with no uses, whatever the caller
    // passed.
    share.currentUses = 0;
    std::lock_guard lock(m_mutex);
    for (const Share& other : m_shares) {
        // The duplicate check covers administrative shares too, ignoring case.
        if (platform::EqualsIgnoreCase(other.name, share.name)) {
            return NERR_DuplicateShare;
        }
    }
    // Only disk shares go through the folder callback, which runs while the lock is held.
    if ((share.type & ~kTypeFlags) == STYPE_DISKTREE && !m_folderExists(share.path)) {
        return NERR_UnknownDevDir;
    }
    // Copy, save, then commit: if Save fails, m_shares stays as it was and the file keeps the old
    // list.
    std::vector<Share> changed = m_shares;
    changed.push_back(std::move(share));
    if (!Save(changed)) {
        return ERROR_CANTWRITE;
    }
    m_shares = std::move(changed);
    return NERR_Success;
}

DWORD ShareStore::Delete(std::u16string_view name) {
    std::lock_guard lock(m_mutex);
    auto found = std::find_if(m_shares.begin(), m_shares.end(), [&](const Share& share) {
        return platform::EqualsIgnoreCase(share.name, name);
    });
    if (found == m_shares.end()) {
        return NERR_NetNameNotFound;
    }
    std::vector<Share> changed = m_shares;
    // found points into m_shares, so its offset finds the same entry in the copy.
    changed.erase(changed.begin() + (found - m_shares.begin()));
    // Removing an administrative share writes nothing, since the file never held it; the share is
    // back only if a later start's administrative list holds it.
    if (found->persistent && !Save(changed)) {
        return ERROR_CANTWRITE;
    }
    m_shares = std::move(changed);
    return NERR_Success;
}

std::vector<Share> ShareStore::List() const {
    std::lock_guard lock(m_mutex);
    // Returns a copy taken under the lock.
    return m_shares;
}

} // namespace ntsim::node
