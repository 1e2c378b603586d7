/*
 * Serves bundles by URL and version from a folder of stored zips, and downloads the ones it does
 * not hold. Request either answers at once through LoadStored or queues a Download. Poll hands
 * each finished transfer to Finish, which checks the bytes, fills the BundleRequest shared with
 * the caller and then tries Store. A download therefore completes only while Poll keeps being
 * called. _ready is set only after the constructor's folder checks pass, and without it the folder
 * is neither read nor written.
 */
#include "platform/BundleCache.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "platform/AtomicFile.h"
#include "platform/Http.h"
#include "platform/Log.h"

namespace platform {
namespace {

constexpr std::string_view kStoredExtension{".zip"};
// Temporary names end in this and not in ".zip", so RemoveOtherVersions passes over them, while
// RemoveLeftoverTemporaries finds them by it.
constexpr std::string_view kTemporaryExtension{".part"};

// The result becomes part of file names on disk, so another constant or another order of the two
// steps would leave existing copies unfound. The multiplication wraps modulo 2^64, which is well
// defined for unsigned values.
uint64_t Fnv1a64(std::string_view text) {
  constexpr uint64_t kOffsetBasis{14695981039346656037ull};
  constexpr uint64_t kPrime{1099511628211ull};
  uint64_t hash = kOffsetBasis;
  for (char character : text) {
    // Without the cast, a byte such as 0xC3 would be sign-extended where char is signed, and the
    // same URL would hash differently there.
    hash ^= static_cast<unsigned char>(character);
    hash *= kPrime;
  }
  return hash;
}

// Always 16 zero-padded digits and an underscore, so a prefix comparison covers the whole hash. A
// hash of 0x2A gives "000000000000002a_": digit 0 is the lowest four bits and lands at index 15.
std::string UrlPrefix(std::string_view url) {
  constexpr char kHex[] = "0123456789abcdef";
  const uint64_t hash = Fnv1a64(url);
  std::string prefix(16, '0');
  for (int digit = 0; digit < 16; ++digit) prefix[15 - digit] = kHex[(hash >> (4 * digit)) & 0xF];
  prefix.push_back('_');
  return prefix;
}

std::string ErrnoText() { return std::strerror(errno); }

}  // namespace

BundleCache::BundleCache(std::filesystem::path folder, std::size_t maxBytes,
                         std::size_t maxEntryBytes)
    : _folder(std::move(folder)), _maxBytes(maxBytes), _maxEntryBytes(maxEntryBytes) {
  // The result of the creation is not examined; the is_directory check that follows decides, and
  // it also accepts a folder that existed before.
  std::error_code error;
  std::filesystem::create_directories(_folder, error);
  if (!std::filesystem::is_directory(_folder, error)) {
    Log::Error("bundle cache: folder " + _folder.string() + " is not usable" +
               (error ? ": " + error.message() : std::string()) + "; bundles stay in memory");
    return;
  }
  // Creating, renaming and removing files in a folder need both write and search permission on it.
  if (::access(_folder.c_str(), W_OK | X_OK) != 0) {
    Log::Error("bundle cache: folder " + _folder.string() + " is not writable: " + ErrnoText() +
               "; bundles stay in memory");
    return;
  }
  _ready = true;
  RemoveLeftoverTemporaries();
}

BundleCache::~BundleCache() {
  // Callers share these requests and may hold them longer than the cache. Marking them done here
  // matters because no later Poll could end them.
  for (Download& download : _downloads) {
    download.transfer->Cancel();
    download.request->_error = "cancelled";
    download.request->_done = true;
  }
}

std::string BundleCache::StoredFileName(std::string_view url, uint32_t version) {
  return UrlPrefix(url) + std::to_string(version) + std::string(kStoredExtension);
}

// A stored copy gives a request that is already done on return. Otherwise the request stays open
// until Poll. Pending downloads are not searched, so asking twice for the same pair before the
// first finishes starts two transfers.
std::shared_ptr<BundleRequest> BundleCache::Request(const std::string& url, uint32_t version) {
  auto request = std::make_shared<BundleRequest>();
  if (std::shared_ptr<Bundle> stored = LoadStored(url, version)) {
    request->_bundle = std::move(stored);
    request->_fromCache = true;
    request->_done = true;
    return request;
  }
  http::Request download;
  download.url = url;
  download.maxBodyBytes = _maxBytes;
  Log::Debug("bundle cache: downloading " + url + " version " + std::to_string(version));
  _downloads.push_back(
      Download{url, version, http::Client::Instance().Send(std::move(download)), request});
  return request;
}

void BundleCache::Poll() {
  if (_downloads.empty()) return;
  http::Client::Instance().Poll();
  for (std::size_t index = 0; index < _downloads.size();) {
    if (_downloads[index].transfer->IsDone()) {
      // The entry is moved out and erased before Finish runs, so Finish works on a local object
      // and not on an element of the vector. The index stays put because the next entry has slid
      // into it: after erasing entry 1 of three, the old entry 2 is looked at next.
      Download download = std::move(_downloads[index]);
      _downloads.erase(_downloads.begin() + static_cast<std::ptrdiff_t>(index));
      Finish(download);
    } else {
      ++index;
    }
  }
}

// Returns nullptr both for a missing copy and for an unusable one; only the unusable one is
// deleted. Request treats the two alike and downloads.
std::shared_ptr<Bundle> BundleCache::LoadStored(const std::string& url, uint32_t version) {
  if (!_ready) return nullptr;
  const std::filesystem::path path = _folder / StoredFileName(url, version);
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return nullptr;
  const auto size = std::filesystem::file_size(path, error);
  std::string reason;
  std::shared_ptr<Bundle> bundle;
  // Tested before the size, because file_size returns the largest possible value on failure and
  // would otherwise be reported as too large.
  if (error) {
    reason = error.message();
  } else if (size > _maxBytes) {
    reason = "larger than " + std::to_string(_maxBytes) + " bytes";
  } else {
    std::ifstream file(path, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    // Also covers a file that could not be opened or has become shorter than the size just read,
    // since the read fails in both cases.
    if (!file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
      reason = "read failed";
    } else {
      bundle = Bundle::FromZipBytes(std::move(bytes), _maxEntryBytes, &reason);
    }
  }
  if (bundle) return bundle;
  // A damaged stored copy is dropped so that the download below replaces it.
  Log::Debug("bundle cache: stored copy " + path.string() + " unusable (" + reason +
             "); downloading again");
  std::filesystem::remove(path, error);
  return nullptr;
}

void BundleCache::Finish(Download& download) {
  BundleRequest& request = *download.request;
  const http::Response& response = download.transfer->Result();
  // Set before the early returns, so that failures end the request too.
  request._done = true;
  if (!response.error.empty()) {
    request._error = response.error;
    return;
  }
  std::string zipError;
  // FromZipBytes takes over the string it is given, so it gets a copy; Store still needs the
  // original body.
  std::shared_ptr<Bundle> bundle =
      Bundle::FromZipBytes(std::string(response.body), _maxEntryBytes, &zipError);
  if (!bundle) {
    request._error = "downloaded bundle from " + download.url + " is unusable: " + zipError;
    Log::Debug("bundle cache: " + request._error);
    return;
  }
  request._bundle = std::move(bundle);
  // The bundle has already been handed over, and the result of Store is ignored: trouble with the
  // disk does not fail the request.
  if (_ready) Store(download.url, download.version, response.body);
}

std::optional<std::uintmax_t> BundleCache::FreeBytes() const {
  if (_freeBytesForTesting) return _freeBytesForTesting();
  std::error_code error;
  const std::filesystem::space_info space = std::filesystem::space(_folder, error);
  // The library reports an unknown figure as the largest value. It becomes nullopt here, and Store
  // then goes ahead without the space check.
  if (error || space.available == static_cast<std::uintmax_t>(-1)) return std::nullopt;
  return space.available;
}

// Needs the bundle's size plus the reserve to be free: a 1 MiB bundle is stored with 5 MiB free,
// but not with less. The process id and counter in the temporary name keep two writes from sharing
// a file.
bool BundleCache::Store(const std::string& url, uint32_t version, const std::string& bytes) {
  const std::string name = StoredFileName(url, version);
  const std::filesystem::path path = _folder / name;
  // A bundle that would take the disk's last room would leave the saved progress unable to
  // commit: it is played from memory this time and downloaded again at the next start.
  if (const std::optional<std::uintmax_t> free = FreeBytes();
      free && *free < bytes.size() + kStoreReserveBytes) {
    Log::Error("bundle cache: only " + std::to_string(*free / 1024) + " KiB free beside " +
               _folder.string() + "; the download (" + std::to_string(bytes.size() / 1024) +
               " KiB) is played from memory and not stored, to keep room for the saved progress");
    return false;
  }
  // Written beside the stored copy and renamed over it only once complete and synced, so a
  // crash or full disk never leaves a partial file under the stored name.
  const std::filesystem::path temporary =
      _folder / (name + "." + std::to_string(::getpid()) + "-" +
                 std::to_string(++_temporaryCounter) + std::string(kTemporaryExtension));
  std::string error;
  if (!WriteFileAtomically(path, bytes, temporary, &error)) {
    Log::Error("bundle cache: cannot store " + path.string() + ": " + error);
    return false;
  }
  // Only after the new copy is in place; removing first would leave no copy at all if the write
  // failed.
  RemoveOtherVersions(url, name);
  return true;
}

void BundleCache::RemoveOtherVersions(const std::string& url, const std::string& keptName) {
  const std::string prefix = UrlPrefix(url);
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(_folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name != keptName && name.starts_with(prefix) && name.ends_with(kStoredExtension)) {
      std::error_code removeError;
      // A false result without an error means the file was already gone, which needs no message.
      if (std::filesystem::remove(entry.path(), removeError)) {
        Log::Debug("bundle cache: removed old version " + name);
      } else if (removeError) {
        Log::Debug("bundle cache: cannot remove " + name + ": " + removeError.message());
      }
    }
  }
  if (error) Log::Debug("bundle cache: cannot list " + _folder.string() + ": " + error.message());
}

// Failures to remove are ignored, since a leftover never matches a stored name and so cannot be
// served as a bundle.
void BundleCache::RemoveLeftoverTemporaries() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(_folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(kTemporaryExtension)) {
      std::error_code removeError;
      std::filesystem::remove(entry.path(), removeError);
      Log::Debug("bundle cache: removed leftover " + name);
    }
  }
}

}  // namespace platform
