#pragma once

namespace platform {

// Whether the device has a network connection: some non-loopback interface is up and running
// with an IPv4 or IPv6 address. Always false while forced offline.
bool HasNetworkConnection();
// Configuration switch (and test hook) that makes the device look offline.
void ForceOffline(bool offline);

}  // namespace platform
