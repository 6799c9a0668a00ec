/*
 * Composes a string binding from the three parts and turns it into a binding handle, which the
 * destructor frees. The composed text is freed as soon as the handle is made. Status() holds the
 * status of the first step that failed, and copying is deleted so that only one object frees the
 * handle.
 */
#pragma once
// A client binding to `protseq`:`address`[`endpoint`], freed at the end of the scope.
#include "platform/rpc/Rpc.h"
#include "platform/win32/WinError.h"

#include <string>

namespace deploytest {

class ClientBinding {
public:
    ClientBinding(std::u16string protseq, std::u16string address, std::u16string endpoint) {
        RPC_WSTR text = nullptr;
        // An empty endpoint is passed as null, so the binding is made without an endpoint.
        m_status = RpcStringBindingComposeW(nullptr, protseq.data(), address.data(),
                                            endpoint.empty() ? nullptr : endpoint.data(), nullptr, &text);
        if (m_status == RPC_S_OK) {
            m_status = RpcBindingFromStringBindingW(text, &m_handle);
            RpcStringFreeW(&text);
        }
    }
    ~ClientBinding() {
        if (m_handle != nullptr) {
            RpcBindingFree(&m_handle);
        }
    }
    ClientBinding(const ClientBinding&) = delete;
    ClientBinding& operator=(const ClientBinding&) = delete;

    RPC_STATUS Status() const { return m_status; }
    RPC_BINDING_HANDLE Handle() const { return m_handle; }

private:
    RPC_STATUS m_status = RPC_S_OK;
    RPC_BINDING_HANDLE m_handle = nullptr;
};

} // namespace deploytest
