#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Bundle.h"

namespace platform {

namespace http {
class PendingRequest;
}

// Outcome of one bundle request; filled in by BundleCache::Poll (or at once from the cache).
class BundleRequest {
 public:
  bool IsDone() const { return _done; }
  // Empty on success.
  const std::string& Error() const { return _error; }
  // Set on success.
  std::shared_ptr<Bundle> GetBundle() const { return _bundle; }
  // Whether the stored copy served the request (no download).
  bool FromCache() const { return _fromCache; }

 private:
  friend class BundleCache;
  bool _done{false};
  bool _fromCache{false};
  std::string _error;
  std::shared_ptr<Bundle> _bundle;
};

// Versioned cache of downloadable bundles in a folder of the save directory. One stored copy
// per URL, named "<FNV-1a 64 of the URL as hex>_<version>.zip"; nothing from outside input
// becomes part of a path. Main thread only.
class BundleCache {
 public:
  static constexpr std::size_t kDefaultMaxBytes{16u * 1024 * 1024};

  // Creates the folder (logged when impossible) and clears temporary files left by a crash.
  // maxBytes caps a download and a stored file; maxEntryBytes caps one inflated entry.
  explicit BundleCache(std::filesystem::path folder, std::size_t maxBytes = kDefaultMaxBytes,
                       std::size_t maxEntryBytes = kDefaultMaxBytes);
  // Cancels the downloads still running; their requests end with error "cancelled".
  ~BundleCache();
  BundleCache(const BundleCache&) = delete;
  BundleCache& operator=(const BundleCache&) = delete;

  // Whether the folder is usable for stored copies.
  bool IsReady() const { return _ready; }
  // The stored copy when (url, version) is held; otherwise downloads through
  // http::Client::Instance(), checks that the bytes are a readable zip, stores them under that
  // version (temp file, fsync, rename) and removes the other versions of the same url. When
  // the folder is not usable the download is served from memory only.
  std::shared_ptr<BundleRequest> Request(const std::string& url, uint32_t version);
  // Advances pending downloads; called every frame, cheap when idle.
  void Poll();

  // Room left on the folder's disk after a bundle is stored: the saved progress needs it to
  // commit, and a bundle is only worth a second download, not the player's progress.
  static constexpr std::uintmax_t kStoreReserveBytes{4u * 1024 * 1024};
  // Test hook: what the disk reports as free, in place of the real figure.
  void SetFreeSpaceForTesting(std::function<std::uintmax_t()> freeBytes) {
    _freeBytesForTesting = std::move(freeBytes);
  }

  // File name of the stored copy of (url, version) inside the folder.
  static std::string StoredFileName(std::string_view url, uint32_t version);

 private:
  struct Download {
    std::string url;
    uint32_t version{0};
    std::shared_ptr<http::PendingRequest> transfer;
    std::shared_ptr<BundleRequest> request;
  };

  std::shared_ptr<Bundle> LoadStored(const std::string& url, uint32_t version);
  void Finish(Download& download);
  bool Store(const std::string& url, uint32_t version, const std::string& bytes);
  void RemoveOtherVersions(const std::string& url, const std::string& keptName);
  // Free bytes on the folder's disk; nullopt when the disk does not say.
  std::optional<std::uintmax_t> FreeBytes() const;
  std::function<std::uintmax_t()> _freeBytesForTesting;
  void RemoveLeftoverTemporaries();

  std::filesystem::path _folder;
  std::size_t _maxBytes{kDefaultMaxBytes};
  std::size_t _maxEntryBytes{kDefaultMaxBytes};
  bool _ready{false};
  uint64_t _temporaryCounter{0};
  std::vector<Download> _downloads;
};

}  // namespace platform
