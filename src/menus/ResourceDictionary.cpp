/*
 * Loads text and finds picture files by path, and keeps the results in one table shared by the
 * whole process. The Load template looks a path up with Find, calls the kind's LoadFrom on a miss
 * and stores the outcome with Record, a null outcome included.
 */
#include "menus/ResourceDictionary.h"

#include "platform/Log.h"
#include "platform/Resources.h"

std::shared_ptr<const TextResource> TextResource::LoadFrom(std::string_view path) {
  auto text = platform::Resources::LoadText(path);
  if (!text) return nullptr;
  return std::make_shared<const TextResource>(TextResource{std::move(*text)});
}

std::shared_ptr<const PictureResource> PictureResource::LoadFrom(std::string_view path) {
  auto file = platform::Resources::Find(path, {".svg", ".png"});
  if (!file) return nullptr;
  return std::make_shared<const PictureResource>(PictureResource{std::move(*file)});
}

std::unordered_map<std::string, ResourceDictionary::Entry>& ResourceDictionary::resourceCache() {
  static std::unordered_map<std::string, Entry> cache;
  return cache;
}

// Null means the path was never asked for; a path that was tried and not found gives an entry
// whose object is null.
const ResourceDictionary::Entry* ResourceDictionary::Find(const std::string& path) {
  auto& cache = resourceCache();
  auto found = cache.find(path);
  return found == cache.end() ? nullptr : &found->second;
}

const ResourceDictionary::Entry& ResourceDictionary::Record(const std::string& path,
                                                            std::type_index kind,
                                                            std::shared_ptr<const void> object) {
  if (!object) platform::Log::Debug("resource '" + path + "' not found; remembered as missing");
  // The returned reference stays valid as the table grows, because an unordered_map does not move
  // its elements on rehashing.
  return resourceCache().insert_or_assign(path, Entry{kind, std::move(object)}).first->second;
}

void ResourceDictionary::ReportWrongKind(const std::string& path) {
  platform::Log::Error("resource '" + path + "' was loaded as another kind than now requested");
}

std::size_t ResourceDictionary::CachedCount() { return resourceCache().size(); }
