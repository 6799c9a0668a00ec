/*
 * Splits RPC string bindings of the form objectUuid@protseq:networkAddress[endpoint,options] into
 * parts and joins parts back into that form, and backs the Win32-style compose, parse and free
 * calls with those two routines. Returned strings are heap WCHAR arrays from NewRpcString, which
 * RpcStringFreeW releases with delete[]. Parsing fills StringBindingParts from left to right, and
 * composing writes the separators back only for the parts that are present.
 */
#include "platform/rpc/StringBinding.h"

#include "platform/rpc/Uuid.h"
#include "platform/text/Utf16.h"
#include "platform/win32/WinError.h"

#include <algorithm>

namespace rpc {
namespace {

// A null pointer becomes an empty view, so a part the caller left out composes as empty instead of
// being read.
std::u16string_view View(RPC_WSTR text) {
    return text == nullptr ? std::u16string_view{} : std::u16string_view(text);
}

// The text must convert to UTF-8 and then parse as the 36-character UUID form. Text that does not
// convert is rejected the same way as bad hex.
bool IsValidUuidText(std::u16string_view text) {
    auto narrow = platform::Utf16ToUtf8(text);
    return narrow && ParseUuid(*narrow).has_value();
}

// Copies a part out to the caller when asked for (a null `out` is not wanted).
void Hand(RPC_WSTR* out, const std::u16string& value) {
    if (out != nullptr) {
        *out = NewRpcString(value);
    }
}

} // namespace

// Example: "ncacn_ip_tcp:::1[4000]" gives protseq "ncacn_ip_tcp" (up to the first colon),
// networkAddress "::1" (up to the first '['), and endpoint "4000". The colons of an IPv6 address
// survive because only the first colon is treated as a separator.
RPC_STATUS ParseStringBinding(std::u16string_view text, StringBindingParts& parts) {
    parts = {};
    std::size_t at = text.find(u'@');
    std::size_t colon = text.find(u':');
    // An '@' counts as the object-UUID separator only when it comes before the first colon. A
    // later '@' stays inside a part and is rejected by the final check.
    if (at != std::u16string_view::npos && (colon == std::u16string_view::npos || at < colon)) {
        parts.objectUuid = text.substr(0, at);
        text.remove_prefix(at + 1);
        // An empty UUID before '@' is accepted, so "@ncalrpc:" parses with an empty objectUuid.
        if (!parts.objectUuid.empty() && !IsValidUuidText(parts.objectUuid)) {
            return RPC_S_INVALID_STRING_UUID;
        }
        colon = text.find(u':');
    }
    // A binding with no colon, or with an empty protseq (colon at position 0), is malformed.
    if (colon == std::u16string_view::npos || colon == 0) {
        return RPC_S_INVALID_STRING_BINDING;
    }
    parts.protseq = text.substr(0, colon);
    text.remove_prefix(colon + 1);
    std::size_t open = text.find(u'[');
    parts.networkAddress = text.substr(0, open);
    if (open != std::u16string_view::npos) {
        std::u16string_view bracket = text.substr(open + 1);
        // The ']' must be the last character. "host[135]x" fails here because the bracket text
        // ends in 'x'.
        if (bracket.empty() || bracket.back() != u']') {
            return RPC_S_INVALID_STRING_BINDING;
        }
        bracket.remove_suffix(1);
        std::size_t comma = bracket.find(u',');
        // The endpoint runs up to the first comma. The options keep everything after it, including
        // any further commas.
        parts.endpoint = bracket.substr(0, comma);
        if (comma != std::u16string_view::npos) {
            parts.options = bracket.substr(comma + 1);
        }
    }
    // A network address may hold colons (IPv6); no part holds the other separators.
    auto has = [](const std::u16string& part, std::u16string_view separators) {
        return part.find_first_of(separators) != std::u16string::npos;
    };
    // Options are not scanned, so they may hold any of these characters.
    if (has(parts.protseq, u"@:[]") || has(parts.networkAddress, u"@[]") || has(parts.endpoint, u"@[]")) {
        return RPC_S_INVALID_STRING_BINDING;
    }
    return RPC_S_OK;
}

// Brackets are written only when an endpoint or options exist. For example, protseq "ncalrpc" with
// endpoint "ep" and no address gives "ncalrpc:[ep]".
std::u16string ComposeStringBinding(const StringBindingParts& parts) {
    std::u16string text;
    if (!parts.objectUuid.empty()) {
        text += parts.objectUuid + u"@";
    }
    text += parts.protseq + u":" + parts.networkAddress;
    if (!parts.endpoint.empty() || !parts.options.empty()) {
        text += u"[" + parts.endpoint;
        if (!parts.options.empty()) {
            text += u"," + parts.options;
        }
        text += u"]";
    }
    return text;
}

// The buffer is one element longer than the text and is zero-terminated. The caller owns it and
// frees it with RpcStringFreeW.
RPC_WSTR NewRpcString(std::u16string_view text) {
    auto* copy = new WCHAR[text.size() + 1];
    std::copy(text.begin(), text.end(), copy);
    copy[text.size()] = 0;
    return copy;
}

} // namespace rpc

// The output is cleared before any check, so it stays null on every failure. Only the UUID is
// validated; the other parts are joined as given.
RPC_STATUS RpcStringBindingComposeW(RPC_WSTR ObjUuid, RPC_WSTR ProtSeq, RPC_WSTR NetworkAddr,
                                    RPC_WSTR Endpoint, RPC_WSTR Options, RPC_WSTR* StringBinding) {
    if (StringBinding == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    *StringBinding = nullptr;
    rpc::StringBindingParts parts{std::u16string(rpc::View(ObjUuid)), std::u16string(rpc::View(ProtSeq)),
                                  std::u16string(rpc::View(NetworkAddr)), std::u16string(rpc::View(Endpoint)),
                                  std::u16string(rpc::View(Options))};
    if (!parts.objectUuid.empty() && !rpc::IsValidUuidText(parts.objectUuid)) {
        return RPC_S_INVALID_STRING_UUID;
    }
    *StringBinding = rpc::NewRpcString(rpc::ComposeStringBinding(parts));
    return RPC_S_OK;
}

RPC_STATUS RpcStringBindingParseW(RPC_WSTR StringBinding, RPC_WSTR* ObjUuid, RPC_WSTR* Protseq,
                                  RPC_WSTR* NetworkAddr, RPC_WSTR* Endpoint, RPC_WSTR* NetworkOptions) {
    if (StringBinding == nullptr) {
        return RPC_S_INVALID_STRING_BINDING;
    }
    rpc::StringBindingParts parts;
    RPC_STATUS status = rpc::ParseStringBinding(StringBinding, parts);
    if (status != RPC_S_OK) {
        return status;
    }
    // A part is copied only when its out-pointer is non-null, and each copy must be freed
    // separately with RpcStringFreeW.
    rpc::Hand(ObjUuid, parts.objectUuid);
    rpc::Hand(Protseq, parts.protseq);
    rpc::Hand(NetworkAddr, parts.networkAddress);
    rpc::Hand(Endpoint, parts.endpoint);
    rpc::Hand(NetworkOptions, parts.options);
    return RPC_S_OK;
}

RPC_STATUS RpcStringFreeW(RPC_WSTR* String) {
    if (String == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    // delete[] on a null pointer does nothing, so freeing an already-cleared string succeeds.
    delete[] * String;
    *String = nullptr;
    return RPC_S_OK;
}
