/*
 * Client side of share management. Each call packs its arguments into a wire request, and
 * CallServer sends it to the named computer's ntnode as this process, so it returns either
 * ERROR_BAD_NETPATH for an unreachable computer or the server's own status. NetShareGetInfo turns
 * the returned share into one zeroed block in which RecordBlock puts the fixed record first and
 * copies each text after it, so that a single NetApiBufferFree call releases the record and all
 * its texts.
 */
#include "platform/shares/NetShare.h"

#include "platform/lab/NodeConnection.h"
#include "platform/shares/ShareWire.h"
#include "platform/text/Utf16.h"
#include "platform/win32/WinError.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

namespace sharewire = platform::sharewire;

const RPC_CLIENT_INTERFACE& ShareInterface() {
    static const RPC_CLIENT_INTERFACE clientInterface =
        platform::lab::ClientInterface(sharewire::kInterfaceId);
    return clientInterface;
}

// A transport failure other than an unreachable computer passes through unchanged, and a completed
// call yields reply.status. For example, a computer that does not answer gives ERROR_BAD_NETPATH.
template <class Request, class Reply>
NET_API_STATUS CallServer(LPCWSTR server, std::uint32_t opnum, Request& request, Reply& reply) {
    DWORD status =
        platform::lab::CallAsThisProcess(platform::WideView(server), ShareInterface(), opnum, request, reply);
    if (status != ERROR_SUCCESS) {
        return platform::lab::IsUnreachable(status) ? ERROR_BAD_NETPATH : status;
    }
    return reply.status;
}

// One block holding a record and the texts it points to, as NetApiBufferFree frees it.
class RecordBlock {
public:
    // The size is the record plus each text with its NUL, in WCHARs. For example, level 1 with the
    // name "pub" and an empty remark takes sizeof(SHARE_INFO_1) + 4*2 + 1*2 bytes. calloc zeroes
    // the block, so unset fields read as zero, and Block() is null if allocation fails.
    RecordBlock(std::size_t recordSize, std::initializer_list<const std::u16string*> texts)
        : m_next(recordSize) {
        std::size_t size = recordSize;
        for (const std::u16string* text : texts) {
            size += (text->size() + 1) * sizeof(WCHAR);
        }
        m_block = static_cast<BYTE*>(std::calloc(1, size));
    }

    BYTE* Block() const { return m_block; }
    template <class Record> Record* As() const { return reinterpret_cast<Record*>(m_block); }

    // The next text's copy inside the block.
    LPWSTR Place(const std::u16string& text) {
        LPWSTR copy = reinterpret_cast<LPWSTR>(m_block + m_next);
        std::memcpy(copy, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
        m_next += (text.size() + 1) * sizeof(WCHAR);
        return copy;
    }

private:
    BYTE* m_block = nullptr;
    std::size_t m_next;
};

BYTE* BuildRecord(DWORD level, const sharewire::ShareRecord& share) {
    switch (level) {
    case 0: {
        RecordBlock block(sizeof(SHARE_INFO_0), {&share.name});
        if (block.Block() != nullptr) {
            block.As<SHARE_INFO_0>()->shi0_netname = block.Place(share.name);
        }
        return block.Block();
    }
    case 1: {
        RecordBlock block(sizeof(SHARE_INFO_1), {&share.name, &share.remark});
        if (block.Block() != nullptr) {
            SHARE_INFO_1* info = block.As<SHARE_INFO_1>();
            info->shi1_netname = block.Place(share.name);
            info->shi1_type = share.type;
            info->shi1_remark = block.Place(share.remark);
        }
        return block.Block();
    }
    // This branch serves level 2, because NetShareGetInfo refuses any level above 2 before
    // calling.
    default: {
        RecordBlock block(sizeof(SHARE_INFO_2), {&share.name, &share.remark, &share.path, &share.password});
        if (block.Block() != nullptr) {
            SHARE_INFO_2* info = block.As<SHARE_INFO_2>();
            info->shi2_netname = block.Place(share.name);
            info->shi2_type = share.type;
            info->shi2_remark = block.Place(share.remark);
            info->shi2_permissions = share.permissions;
            info->shi2_max_uses = share.maxUses;
            info->shi2_current_uses = share.currentUses;
            info->shi2_path = block.Place(share.path);
            // Room for the password is always counted, but an empty password yields a null
            // shi2_passwd rather than a pointer to an empty string.
            info->shi2_passwd = share.password.empty() ? nullptr : block.Place(share.password);
        }
        return block.Block();
    }
    }
}

} // namespace

NET_API_STATUS NetShareGetInfo(LPWSTR servername, LPWSTR netname, DWORD level, LPBYTE* bufptr) {
    if (bufptr == nullptr || netname == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    *bufptr = nullptr;
    if (level > 2) {
        return ERROR_INVALID_LEVEL;
    }
    sharewire::NameRequest request;
    request.name = platform::WideView(netname);
    // The level is sent to the server as well, so the server can apply its own rule for level 2.
    request.level = level;
    sharewire::ShareReply reply;
    NET_API_STATUS status = CallServer(servername, sharewire::kGetInfo, request, reply);
    if (status != NERR_Success) {
        return status;
    }
    *bufptr = BuildRecord(level, reply.share);
    // Allocation failure is the only way a successful call ends without a buffer.
    return *bufptr != nullptr ? NERR_Success : ERROR_NOT_ENOUGH_MEMORY;
}

NET_API_STATUS NetShareAdd(LPWSTR servername, DWORD level, LPBYTE buf, LPDWORD parm_err) {
    if (level != 2) {
        return ERROR_INVALID_LEVEL;
    }
    if (buf == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    const auto* info = reinterpret_cast<const SHARE_INFO_2*>(buf);
    sharewire::AddRequest request;
    request.share.name = platform::WideView(info->shi2_netname);
    request.share.type = info->shi2_type;
    request.share.remark = platform::WideView(info->shi2_remark);
    request.share.permissions = info->shi2_permissions;
    request.share.maxUses = info->shi2_max_uses;
    // shi2_current_uses is not read; only the fields the caller can set are sent.
    request.share.path = platform::WideView(info->shi2_path);
    request.share.password = platform::WideView(info->shi2_passwd);
    sharewire::AddReply reply;
    NET_API_STATUS status = CallServer(servername, sharewire::kAdd, request, reply);
    // *parm_err is written only when the status is ERROR_INVALID_PARAMETER; otherwise it keeps
    // what it held.
    if (parm_err != nullptr && status == ERROR_INVALID_PARAMETER) {
        *parm_err = reply.parmError;
    }
    return status;
}

NET_API_STATUS NetShareDel(LPWSTR servername, LPWSTR netname, DWORD reserved) {
    // A non-zero reserved value is refused before anything is sent.
    if (netname == nullptr || reserved != 0) {
        return ERROR_INVALID_PARAMETER;
    }
    sharewire::NameRequest request;
    request.name = platform::WideView(netname);
    platform::wire::StatusReply reply;
    return CallServer(servername, sharewire::kDelete, request, reply);
}

NET_API_STATUS NetApiBufferFree(LPVOID buffer) {
    // This pairs with the calloc in RecordBlock; a null buffer is a no-op that still reports
    // success.
    std::free(buffer);
    return NERR_Success;
}
