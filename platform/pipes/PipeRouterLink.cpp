/*
 * Holds the process-wide router link under one mutex: it is created as the ntnode link on first
 * use, and InstallPipeRouterLink can replace it.
 */
#include "platform/pipes/PipeRouterLink.h"

#include <mutex>

namespace platform {

std::shared_ptr<PipeRouterLink> MakeNodePipeRouterLink(); // PipeRouterClient.cpp

namespace {

std::mutex g_linkMutex;
std::shared_ptr<PipeRouterLink> g_link;

} // namespace

std::shared_ptr<PipeRouterLink> CurrentPipeRouterLink() {
    std::lock_guard lock(g_linkMutex);
    // After null is installed, the next call builds the ntnode link again.
    if (!g_link) {
        g_link = MakeNodePipeRouterLink();
    }
    // A copy of the shared_ptr is returned, so a caller keeps the link it got even if another is
    // installed later.
    return g_link;
}

void InstallPipeRouterLink(std::shared_ptr<PipeRouterLink> link) {
    std::lock_guard lock(g_linkMutex);
    g_link = std::move(link);
}

} // namespace platform
