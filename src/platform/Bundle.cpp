/*
 * Reads zip archives from memory with libzip and builds them in memory too. FromZipBytes opens an
 * archive over the bundle's own buffer and inflates its entries once as a check; LoadText later
 * inflates the wanted entry again. Both go through ReadEntry, which enforces the size cap. libzip
 * objects are released by hand, and the owner of a source changes when an open or add succeeds, so
 * each error path frees just what is still held.
 */
#include "platform/Bundle.h"

#include <zip.h>

#include <array>
#include <cstdint>
#include <set>

#include "platform/Log.h"

namespace platform {
namespace {

constexpr std::size_t kReadChunkBytes{64u * 1024};
// Bounds the work of checking a hostile archive: a deflate stream can inflate about a
// thousandfold, and every entry is inflated once when the bundle is opened.
constexpr zip_int64_t kMaxEntries{1024};
// Total allowed for the opening check, as a multiple of the entry limit: with entries of up to 1
// MiB, the whole archive may inflate to 8 MiB.
constexpr std::size_t kCheckBudgetFactor{8};

enum class ReadOutcome { kRead, kTooLarge, kFailed };

std::string ZipErrorText(zip_error_t* error) {
  // Copied first, since the text belongs to the error object that the next line clears.
  std::string text = zip_error_strerror(error);
  zip_error_fini(error);
  return text;
}

// Inflates one entry, stopping past `cap` bytes; `out` may be null to only check the data.
ReadOutcome ReadEntry(zip_t* archive, zip_uint64_t index, std::size_t cap, std::string* out,
                      std::size_t* inflated, std::string* error) {
  zip_stat_t stat;
  zip_stat_init(&stat);
  // A declared size over the cap is refused without inflating anything. The declared size may be
  // absent or false, so the loop below counts the real bytes as well.
  if (zip_stat_index(archive, index, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) != 0 &&
      stat.size > cap) {
    return ReadOutcome::kTooLarge;
  }
  zip_file_t* file = zip_fopen_index(archive, index, 0);
  if (file == nullptr) {
    *error = zip_strerror(archive);
    return ReadOutcome::kFailed;
  }
  std::array<char, kReadChunkBytes> chunk;
  std::size_t total = 0;
  ReadOutcome outcome = ReadOutcome::kRead;
  while (true) {
    // Read until it returns 0 even if all expected bytes have arrived: libzip compares the CRC at
    // the end of the data and reports a mismatch as a failed read.
    zip_int64_t count = zip_fread(file, chunk.data(), chunk.size());
    if (count < 0) {
      *error = zip_file_strerror(file);
      outcome = ReadOutcome::kFailed;
      break;
    }
    if (count == 0) break;
    const auto bytes = static_cast<std::size_t>(count);
    // `total` never exceeds `cap`, so the subtraction cannot wrap, while adding `bytes` to `total`
    // first could. With a cap of 100 and 90 bytes read, a chunk of 20 is refused because 20 > 10.
    // The refused chunk is neither counted nor appended.
    if (bytes > cap - total) {
      outcome = ReadOutcome::kTooLarge;
      break;
    }
    total += bytes;
    if (out != nullptr) out->append(chunk.data(), bytes);
  }
  zip_fclose(file);
  if (inflated != nullptr) *inflated = total;
  return outcome;
}

}  // namespace

std::shared_ptr<Bundle> Bundle::FromZipBytes(std::string bytes, std::size_t maxEntryBytes,
                                             std::string* error) {
  auto fail = [&](const std::string& message) -> std::shared_ptr<Bundle> {
    if (error != nullptr) *error = message;
    Log::Debug("bundle: " + message);
    return nullptr;
  };
  if (bytes.empty()) return fail("not a zip archive: no data");

  std::shared_ptr<Bundle> bundle(new Bundle());
  // Moved into its final place before its address is taken: libzip reads from this buffer without
  // copying it, so `_bytes` must not change or move while the archive is open.
  bundle->_bytes = std::move(bytes);
  bundle->_maxEntryBytes = maxEntryBytes;
  zip_error_t zipError;
  zip_error_init(&zipError);
  zip_source_t* source =
      zip_source_buffer_create(bundle->_bytes.data(), bundle->_bytes.size(), 0, &zipError);
  if (source == nullptr) return fail("cannot read the archive: " + ZipErrorText(&zipError));
  // On success the archive owns `source`; on failure it still belongs to this function and is
  // freed below. ZIP_CHECKCONS adds stricter checks that the archive's records agree.
  bundle->_archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zipError);
  if (bundle->_archive == nullptr) {
    zip_source_free(source);
    return fail("not a readable zip archive: " + ZipErrorText(&zipError));
  }
  zip_error_fini(&zipError);

  const zip_int64_t count = zip_get_num_entries(bundle->_archive, 0);
  // From here on a failure needs no cleanup of its own: returning drops the last reference to the
  // bundle, and its destructor discards the archive.
  if (count > kMaxEntries) {
    return fail("archive has " + std::to_string(count) + " entries, more than " +
                std::to_string(kMaxEntries));
  }
  // A damaged download can keep a valid directory; inflating every entry once (CRC checked
  // at its end) keeps such an archive out of the cache.
  const std::size_t budget =
      maxEntryBytes > SIZE_MAX / kCheckBudgetFactor ? SIZE_MAX : maxEntryBytes * kCheckBudgetFactor;
  std::size_t checked = 0;
  std::set<std::string> names;
  for (zip_int64_t index = 0; index < count; ++index) {
    const char* name = zip_get_name(bundle->_archive, static_cast<zip_uint64_t>(index), 0);
    if (name == nullptr) return fail("entry " + std::to_string(index) + " has no readable name");
    // LoadText finds entries by name, so two with the same name would leave one out of reach.
    if (!names.insert(name).second) return fail(std::string("duplicate entry \"") + name + "\"");
    std::size_t inflated = 0;
    std::string readError;
    ReadOutcome outcome = ReadEntry(bundle->_archive, static_cast<zip_uint64_t>(index),
                                    maxEntryBytes, nullptr, &inflated, &readError);
    // Only damage rejects the archive here. An entry over the cap lets the bundle open and is
    // refused when LoadText asks for it; it adds to `checked` what was inflated before the stop,
    // or 0 when its declared size was already too large.
    if (outcome == ReadOutcome::kFailed) {
      return fail(std::string("entry \"") + name + "\" is damaged: " + readError);
    }
    checked += inflated;
    if (checked > budget) {
      return fail("archive inflates past " + std::to_string(budget) + " bytes in total");
    }
  }
  return bundle;
}

Bundle::~Bundle() {
  // Closes without writing anything back. It runs before the members are destroyed, so the buffer
  // the archive reads from is still there.
  if (_archive != nullptr) zip_discard(_archive);
}

std::optional<std::string> Bundle::LoadText(std::string_view name) const {
  // A string_view need not end in a NUL, which the libzip lookup relies on.
  const std::string wanted(name);
  // A name with an embedded NUL cannot be an entry name.
  if (wanted.size() != std::char_traits<char>::length(wanted.c_str())) return std::nullopt;
  const zip_int64_t index = zip_name_locate(_archive, wanted.c_str(), 0);
  if (index < 0) {
    Log::Debug("bundle: no entry named \"" + wanted + "\"");
    return std::nullopt;
  }
  std::string text;
  std::string error;
  switch (ReadEntry(_archive, static_cast<zip_uint64_t>(index), _maxEntryBytes, &text, nullptr,
                    &error)) {
    case ReadOutcome::kRead:
      return text;
    case ReadOutcome::kTooLarge:
      Log::Debug("bundle: entry \"" + wanted + "\" inflates past " +
                 std::to_string(_maxEntryBytes) + " bytes; refused");
      return std::nullopt;
    case ReadOutcome::kFailed:
      Log::Debug("bundle: entry \"" + wanted + "\" unreadable: " + error);
      return std::nullopt;
  }
  return std::nullopt;
}

std::vector<std::string> Bundle::EntryNames() const {
  std::vector<std::string> names;
  const zip_int64_t count = zip_get_num_entries(_archive, 0);
  for (zip_int64_t index = 0; index < count; ++index) {
    if (const char* name = zip_get_name(_archive, static_cast<zip_uint64_t>(index), 0)) {
      names.emplace_back(name);
    }
  }
  return names;
}

// Builds the archive into a libzip memory target, closes it, then reads the target back. After
// zip_source_keep the target has two holders, the archive and this function, which is why later
// error paths both discard the archive and free the target.
std::string MakeZipBytes(const std::vector<std::pair<std::string, std::string>>& entries) {
  auto fail = [](const std::string& message) {
    Log::Error("bundle: cannot write zip: " + message);
    return std::string();
  };
  // libzip writes nothing for an archive without entries; an empty zip is its end record alone.
  if (entries.empty()) return std::string("PK\x05\x06", 4) + std::string(18, '\0');
  zip_error_t zipError;
  zip_error_init(&zipError);
  zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &zipError);
  if (target == nullptr) return fail(ZipErrorText(&zipError));
  zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &zipError);
  if (archive == nullptr) {
    zip_source_free(target);
    return fail(ZipErrorText(&zipError));
  }
  zip_error_fini(&zipError);
  // Keeps the memory target alive after zip_close so that its bytes can be read back.
  zip_source_keep(target);

  for (const auto& [name, text] : entries) {
    if (name.empty()) {
      zip_discard(archive);
      zip_source_free(target);
      return fail("empty entry name");
    }
    // Refers to the caller's text without copying it; the text is read in zip_close, so `entries`
    // must stay unchanged until then.
    zip_source_t* data = zip_source_buffer(archive, text.data(), text.size(), 0);
    // Without an overwrite flag, adding a name twice fails, which is how duplicates are refused.
    // Once added, `data` belongs to the archive; if the add fails it is still held here and must
    // be freed.
    if (data == nullptr || zip_file_add(archive, name.c_str(), data, ZIP_FL_ENC_UTF_8) < 0) {
      std::string message = "entry \"" + name + "\": " + zip_strerror(archive);
      if (data != nullptr) zip_source_free(data);
      zip_discard(archive);
      zip_source_free(target);
      return fail(message);
    }
  }
  // The compressing and writing happen in this call. If it fails the archive stays open, so its
  // message can be read before it is discarded.
  if (zip_close(archive) < 0) {
    std::string message = zip_strerror(archive);
    zip_discard(archive);
    zip_source_free(target);
    return fail(message);
  }

  std::string bytes;
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_source_stat(target, &stat) < 0 || zip_source_open(target) < 0) {
    std::string message = zip_error_strerror(zip_source_error(target));
    zip_source_free(target);
    return fail(message);
  }
  bytes.resize(static_cast<std::size_t>(stat.size));
  const zip_int64_t read = zip_source_read(target, bytes.data(), bytes.size());
  zip_source_close(target);
  zip_source_free(target);
  // Anything but the full size is a failure, so a cut-off archive is never returned.
  if (read < 0 || static_cast<std::size_t>(read) != bytes.size()) return fail("short read");
  return bytes;
}

}  // namespace platform
