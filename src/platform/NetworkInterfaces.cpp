// Desktop reachability: some non-loopback interface is up and running with an IPv4 or IPv6
// address.
#include "platform/NetworkDetail.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/Log.h"

namespace platform::detail {

bool DeviceHasNetwork() {
  ifaddrs* interfaces = nullptr;
  if (getifaddrs(&interfaces) != 0) {
    Log::Debug(std::string("network: interface list unavailable: ") + std::strerror(errno));
    return false;
  }
  bool connected = false;
  for (ifaddrs* entry = interfaces; entry != nullptr && !connected; entry = entry->ifa_next) {
    // An interface can be listed without an address, so the pointer is checked before its family
    // is read.
    if (entry->ifa_addr == nullptr) continue;
    const int family = entry->ifa_addr->sa_family;
    if (family != AF_INET && family != AF_INET6) continue;
    const unsigned flags = entry->ifa_flags;
    // One entry must pass all three tests: an interface that is up but not running does not count.
    // The first match ends the loop.
    connected = (flags & IFF_UP) != 0 && (flags & IFF_RUNNING) != 0 && (flags & IFF_LOOPBACK) == 0;
  }
  // The list belongs to this function once getifaddrs succeeds.
  freeifaddrs(interfaces);
  return connected;
}

}  // namespace platform::detail
