// Loaded with LD_PRELOAD into the game by the stalled-lookup test: a lookup of the host named
// in DORIMBA_STALLED_HOST takes DORIMBA_STALL_SECONDS (as a resolver that does not answer
// would) and then finds 127.0.0.1; every other lookup goes to the C library. The game asks
// the interface list whether there is a network at all; with DORIMBA_STALLED_HOST set, it finds
// one interface that is up, as on a machine that is online, so it sends its requests.
#include <dlfcn.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

extern "C" int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints,
                           struct addrinfo** result) {
  using Lookup = int (*)(const char*, const char*, const struct addrinfo*, struct addrinfo**);
  static const Lookup real = reinterpret_cast<Lookup>(dlsym(RTLD_NEXT, "getaddrinfo"));
  if (real == nullptr) return EAI_FAIL;
  const char* stalled = std::getenv("DORIMBA_STALLED_HOST");
  if (node != nullptr && stalled != nullptr && std::strcmp(node, stalled) == 0) {
    const char* seconds = std::getenv("DORIMBA_STALL_SECONDS");
    unsigned left = seconds != nullptr ? static_cast<unsigned>(std::atoi(seconds)) : 20u;
    while (left > 0) left = sleep(left);
    return real("127.0.0.1", service, hints, result);
  }
  return real(node, service, hints, result);
}

namespace {
sockaddr_in gAddress{};
ifaddrs gInterface{};
char gName[] = "eth0";
}  // namespace

extern "C" int getifaddrs(struct ifaddrs** list) {
  if (std::getenv("DORIMBA_STALLED_HOST") == nullptr) {
    using List = int (*)(struct ifaddrs**);
    static const List real = reinterpret_cast<List>(dlsym(RTLD_NEXT, "getifaddrs"));
    return real != nullptr ? real(list) : -1;
  }
  gAddress.sin_family = AF_INET;
  gAddress.sin_addr.s_addr = htonl(0x0A000002);
  gInterface.ifa_name = gName;
  gInterface.ifa_flags = IFF_UP | IFF_RUNNING;
  gInterface.ifa_addr = reinterpret_cast<sockaddr*>(&gAddress);
  *list = &gInterface;
  return 0;
}

extern "C" void freeifaddrs(struct ifaddrs* list) {
  if (list == &gInterface) return;
  using Free = void (*)(struct ifaddrs*);
  static const Free real = reinterpret_cast<Free>(dlsym(RTLD_NEXT, "freeifaddrs"));
  if (real != nullptr) real(list);
}
