#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

// A text resource of the built-in data ("Database/ChapterData").
struct TextResource {
  std::string text;
  static std::shared_ptr<const TextResource> LoadFrom(std::string_view path);
};

// A picture of the built-in data ("GambarAnjing/anjing01"): the file found for the path.
struct PictureResource {
  std::filesystem::path file;
  static std::shared_ptr<const PictureResource> LoadFrom(std::string_view path);
};

// A process-wide cache of built-in resources by path: each path is loaded at most once, also
// when nothing is found there, and the table is never emptied.
class ResourceDictionary {
 public:
  // The resource at `path` as `T` (TextResource, PictureResource); null when nothing was found
  // the first time the path was asked for. Asking for a path already recorded as another kind
  // is a programming error: it is logged and gives null.
  template <class T>
  static std::shared_ptr<const T> Load(const std::string& path) {
    const Entry* entry = Find(path);
    if (entry == nullptr) entry = &Record(path, typeid(T), T::LoadFrom(path));
    if (!entry->object) return nullptr;
    if (entry->kind != std::type_index(typeid(T))) {
      ReportWrongKind(path);
      return nullptr;
    }
    return std::static_pointer_cast<const T>(entry->object);
  }

  // Paths recorded so far.
  static std::size_t CachedCount();

 private:
  struct Entry {
    std::type_index kind;
    std::shared_ptr<const void> object;
  };
  // Path -> what was loaded there, possibly nothing; lives as long as the process.
  static std::unordered_map<std::string, Entry>& resourceCache();
  static const Entry* Find(const std::string& path);
  static const Entry& Record(const std::string& path, std::type_index kind,
                             std::shared_ptr<const void> object);
  static void ReportWrongKind(const std::string& path);
};
