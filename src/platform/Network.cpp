/*
 * Combines the device's own answer with an atomic override; while forced offline, the device is
 * not queried.
 */
#include "platform/Network.h"

#include <atomic>

#include "platform/NetworkDetail.h"

namespace platform {
namespace {

std::atomic<bool> forcedOffline{false};

}  // namespace

bool HasNetworkConnection() { return !forcedOffline.load() && detail::DeviceHasNetwork(); }

void ForceOffline(bool offline) { forcedOffline.store(offline); }

}  // namespace platform
