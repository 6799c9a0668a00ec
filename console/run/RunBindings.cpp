/*
 * Frees each binding handle a worker filled; a slot still null, as after a failed deploy, is
 * skipped.
 */
#include "console/run/RunBindings.h"

namespace console::run {

RunBindings::~RunBindings() {
    for (RPC_BINDING_HANDLE& handle : m_handles) {
        if (handle != nullptr) {
            RpcBindingFree(&handle);
        }
    }
}

} // namespace console::run
