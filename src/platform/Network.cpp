/*
 * Judges connectivity from the system's interface list alone, without sending anything, so true
 * does not prove that a server can be reached. A forced-offline flag, atomic so threads may share
 * it, overrides the list.
 */
#include "platform/Network.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/Log.h"

namespace platform {
namespace {

std::atomic<bool> forcedOffline{false};

}  // namespace

bool HasNetworkConnection() {
  if (forcedOffline.load()) return false;
  ifaddrs* interfaces = nullptr;
  if (getifaddrs(&interfaces) != 0) {
    Log::Debug(std::string("network: interface list unavailable: ") + std::strerror(errno));
    return false;
  }
  bool connected = false;
  for (ifaddrs* entry = interfaces; entry != nullptr && !connected; entry = entry->ifa_next) {
    // getifaddrs may list an interface without an address, so this check comes before reading the
    // family.
    if (entry->ifa_addr == nullptr) continue;
    const int family = entry->ifa_addr->sa_family;
    if (family != AF_INET && family != AF_INET6) continue;
    const unsigned flags = entry->ifa_flags;
    // The first match ends the loop.
    connected = (flags & IFF_UP) != 0 && (flags & IFF_RUNNING) != 0 && (flags & IFF_LOOPBACK) == 0;
  }
  freeifaddrs(interfaces);
  return connected;
}

void ForceOffline(bool offline) { forcedOffline.store(offline); }

}  // namespace platform
