/*
 * Keeps a pointer to the installed host and falls back to a default host while it is null.
 */
#include "files/browsers/browser_host.h"

namespace brm {

namespace {
TBrowserHost defaultHost;
TBrowserHost* installedHost = nullptr;
}  // namespace

TBrowserHost& BrowserHost() { return installedHost ? *installedHost : defaultHost; }

void SetBrowserHost(TBrowserHost* host) { installedHost = host; }

}  // namespace brm
