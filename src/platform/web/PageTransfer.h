#pragma once

#include <memory>

#include "platform/TransferChannel.h"

namespace platform::web {

// Moving progress on the page: the clipboard through the browser, a file as a download, the
// browser's file picker, and the browser's answer to keeping the page's storage
// (navigator.storage.persist(), asked by the page at start and again by the game).
std::unique_ptr<TransferChannel> MakePageTransfer();

}  // namespace platform::web
