#pragma once

namespace platform::detail {

// What the device itself says of its network link, forced offline or not: an interface up on
// the desktop (NetworkInterfaces.cpp), the browser's word in a page (web/Network.cpp).
bool DeviceHasNetwork();

}  // namespace platform::detail
