/*
 * Creates, inspects, configures and frees the objects behind RPC binding handles. A handle is a
 * raw BindingHandle pointer recognized by its magic field. Every entry point turns it back through
 * ToBinding and rejects anything else with RPC_S_INVALID_BINDING. Settings that calls read
 * (credentials, time-out, resolved endpoint) are read or changed under callMutex, which the
 * binding declares for making its calls one at a time.
 */
#include "platform/rpc/BindingHandle.h"

#include "platform/win32/WinError.h"

namespace rpc {

BindingHandle* ToBinding(RPC_BINDING_HANDLE handle) {
    auto* binding = static_cast<BindingHandle*>(handle);
    // A null handle, or one whose magic is not kMagic, yields null rather than a usable binding.
    return binding != nullptr && binding->magic == BindingHandle::kMagic ? binding : nullptr;
}

RPC_BINDING_HANDLE NewBinding(StringBindingParts parts, bool isServer) {
    auto* binding = new BindingHandle;
    binding->parts = std::move(parts);
    binding->isServer = isServer;
    return binding;
}

} // namespace rpc

RPC_STATUS RpcBindingFromStringBindingW(RPC_WSTR StringBinding, RPC_BINDING_HANDLE* Binding) {
    if (Binding == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    *Binding = nullptr;
    if (StringBinding == nullptr) {
        return RPC_S_INVALID_STRING_BINDING;
    }
    rpc::StringBindingParts parts;
    RPC_STATUS status = rpc::ParseStringBinding(StringBinding, parts);
    if (status != RPC_S_OK) {
        return status;
    }
    std::shared_ptr<rpc::Transport> transport;
    // The transport is looked up only to reject a protocol sequence that has none; it is not kept,
    // and the association is made on first use.
    status = rpc::FindTransport(parts.protseq, transport);
    if (status != RPC_S_OK) {
        return status;
    }
    *Binding = rpc::NewBinding(std::move(parts), false);
    return RPC_S_OK;
}

RPC_STATUS RpcBindingToStringBindingW(RPC_BINDING_HANDLE Binding, RPC_WSTR* StringBinding) {
    rpc::BindingHandle* binding = rpc::ToBinding(Binding);
    if (binding == nullptr || StringBinding == nullptr) {
        return RPC_S_INVALID_BINDING;
    }
    rpc::StringBindingParts parts = binding->parts;
    // A binding that named no endpoint reports the one resolved for it, read under the lock;
    // before any resolution that is still empty.
    if (parts.endpoint.empty()) {
        std::lock_guard lock(binding->callMutex);
        parts.endpoint = binding->resolvedEndpoint;
    }
    *StringBinding = rpc::NewRpcString(rpc::ComposeStringBinding(parts));
    return RPC_S_OK;
}

RPC_STATUS RpcBindingSetAuthInfoW(RPC_BINDING_HANDLE Binding, RPC_WSTR, ULONG AuthnLevel, ULONG AuthnSvc,
                                  RPC_AUTH_IDENTITY_HANDLE AuthIdentity, ULONG AuthzSvc) {
    rpc::BindingHandle* binding = rpc::ToBinding(Binding);
    if (binding == nullptr || binding->isServer) {
        return RPC_S_INVALID_BINDING;
    }
    if (AuthnLevel > RPC_C_AUTHN_LEVEL_PKT_PRIVACY) {
        return RPC_S_UNKNOWN_AUTHN_LEVEL;
    }
    if (AuthnSvc != RPC_C_AUTHN_NONE && AuthnSvc != RPC_C_AUTHN_WINNT && AuthnSvc != RPC_C_AUTHN_DEFAULT) {
        return RPC_S_UNKNOWN_AUTHN_SERVICE;
    }
    if (AuthzSvc != RPC_C_AUTHZ_NONE) {
        return RPC_S_UNKNOWN_AUTHZ_SERVICE;
    }
    std::lock_guard lock(binding->callMutex);
    // The default level becomes RPC_C_AUTHN_LEVEL_CONNECT and the default service
    // RPC_C_AUTHN_WINNT, so the stored credentials never hold the DEFAULT constants.
    binding->credentials.authnLevel =
        AuthnLevel == RPC_C_AUTHN_LEVEL_DEFAULT ? RPC_C_AUTHN_LEVEL_CONNECT : AuthnLevel;
    binding->credentials.authnService = AuthnSvc == RPC_C_AUTHN_DEFAULT ? RPC_C_AUTHN_WINNT : AuthnSvc;
    binding->credentials.identity = AuthIdentity;
    // New credentials take effect on the next connection.
    binding->association.reset();
    return RPC_S_OK;
}

RPC_STATUS RpcBindingSetOption(RPC_BINDING_HANDLE Binding, unsigned long Option, ULONG_PTR OptionValue) {
    rpc::BindingHandle* binding = rpc::ToBinding(Binding);
    if (binding == nullptr || binding->isServer) {
        return RPC_S_INVALID_BINDING;
    }
    // Only the call time-out is supported, and values above 0x7FFFFFFF are refused.
    if (Option != RPC_C_OPT_CALL_TIMEOUT || OptionValue > 0x7FFFFFFF) {
        return ERROR_INVALID_PARAMETER;
    }
    std::lock_guard lock(binding->callMutex);
    // Stored for associations made later and copied into a live one's channel, so the new time-out
    // applies to the next call without reconnecting.
    binding->callTimeoutMs = static_cast<DWORD>(OptionValue);
    if (binding->association) {
        binding->association->channel.replyTimeoutMs = binding->callTimeoutMs;
    }
    return RPC_S_OK;
}

RPC_STATUS RpcBindingFree(RPC_BINDING_HANDLE* Binding) {
    if (Binding == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    rpc::BindingHandle* binding = rpc::ToBinding(*Binding);
    if (binding == nullptr) {
        return RPC_S_INVALID_BINDING;
    }
    binding->magic = 0;
    delete binding;
    *Binding = nullptr;
    return RPC_S_OK;
}
