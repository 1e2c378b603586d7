/*
 * Packs a quiz table, with an optional daily list, into a zip and writes it beside a version file.
 * The checks all come before the first write: the names, the quiz itself, the daily list against
 * that quiz, and the finished zip read back. A refusal at one of them therefore leaves earlier
 * output as it was. The version is worked out from the entry names and texts, not from the zip's
 * bytes. Status 1 stands for content to be mended, 2 for names, files or a zip that could not be
 * used.
 */
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ostream>

#include "Commands.h"
#include "Publish.h"
#include "content/DailyList.h"
#include "content/TableReader.h"
#include "content/VersionText.h"
#include "platform/Bundle.h"

namespace {

// These names are joined to the output folder or used as a zip entry, so one with a folder part is
// refused: quiz.zip passes, a/quiz.zip and .. do not.
bool IsPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

}  // namespace

int RunBundle(const BundleOptions& options, std::ostream& out, std::ostream& error) {
  for (const std::string* name :
       {&options.assetName, &options.bundleFileName, &options.versionFileName}) {
    if (!IsPlainFileName(*name)) {
      error << "dorimba-content: \"" << *name << "\" is not a plain file name\n";
      return kExitUsage;
    }
  }
  std::string why;
  const std::optional<std::string> text = ReadWholeFile(options.lint.file, &why);
  if (!text) {
    error << "dorimba-content: cannot read " << options.lint.file.string() << ": " << why << "\n";
    return kExitUsage;
  }

  // Only a table the game will take is bundled: the same checks as lint, for a quiz table.
  LintOptions lint = options.lint;
  // Fixed here so that the kind is not guessed from the first element's keys.
  lint.kind = TableKind::Quiz;
  if (const int status = RunLint(lint, out, error); status != kExitClean) {
    if (status == kExitFaults)
      error << "dorimba-content: not bundled; mend the faults above first\n";
    return status;
  }

  // The daily list, when there is one, is checked against the very table it goes with.
  std::optional<std::string> daily;
  if (options.dailyList) {
    daily = ReadWholeFile(*options.dailyList, &why);
    if (!daily) {
      error << "dorimba-content: cannot read " << options.dailyList->string() << ": " << why
            << "\n";
      return kExitUsage;
    }
    // The two entries would share one name, and a lookup by name could not tell the quiz from the
    // list.
    if (options.assetName == DailyList::kEntryName) {
      error << "dorimba-content: the quiz cannot be named " << DailyList::kEntryName
            << " beside a daily list\n";
      return kExitUsage;
    }
    std::vector<PuzzleTebakanClass> items;
    try {
      items = LoadPuzzleData(*text);
    } catch (const std::exception& failure) {
      error << "dorimba-content: " << failure.what() << "\n";
      return kExitFaults;
    }
    const DailyList list = ReadDailyList(*daily, items);
    for (const auto& fault : list.faults)
      error << options.dailyList->string() << ": " << fault << "\n";
    // A list can be free of faults and still name nothing; it is refused too, with a message of
    // its own since no fault was printed.
    if (!list.faults.empty() || list.indexes.empty()) {
      if (list.faults.empty())
        error << options.dailyList->string() << ": daily list: names no riddle\n";
      error << "dorimba-content: not bundled; mend the daily list first\n";
      return kExitFaults;
    }
  }

  std::vector<std::pair<std::string, std::string>> entries{{options.assetName, *text}};
  if (daily) entries.emplace_back(std::string(DailyList::kEntryName), *daily);
  const std::string zip = platform::MakeZipBytes(entries);
  std::string zipError;
  // Reads the zip back before it is published. The limit passed is never below the quiz's own
  // size: with maxBytes 0 and a text of 5000 bytes it is 5000, not 0.
  const auto check =
      platform::Bundle::FromZipBytes(zip, std::max(options.lint.maxBytes, text->size()), &zipError);
  if (zip.empty() || !check || check->LoadText(options.assetName) != *text) {
    error << "dorimba-content: the bundle could not be made"
          << (zipError.empty() ? "" : ": " + zipError) << "\n";
    return kExitUsage;
  }
  // A maxBytes of 0 switches this check off. It measures the zip, not the quiz text.
  if (options.lint.maxBytes > 0 && zip.size() > options.lint.maxBytes) {
    error << "dorimba-content: the bundle has " << zip.size() << " bytes; the game accepts at most "
          << options.lint.maxBytes << " (content.maxBytes)\n";
    return kExitFaults;
  }

  std::error_code folderError;
  std::filesystem::create_directories(options.outputFolder, folderError);
  if (folderError) {
    error << "dorimba-content: cannot create " << options.outputFolder.string() << ": "
          << folderError.message() << "\n";
    return kExitUsage;
  }
  // The name is part of what the game reads, so renaming the entry is a new version as well.
  const int32_t version =
      ContentVersionOf(options.assetName + '\n' + *text +
                       (daily ? "\n" + std::string(DailyList::kEntryName) + '\n' + *daily : ""));
  const std::filesystem::path bundlePath = options.outputFolder / options.bundleFileName;
  const std::filesystem::path versionPath = options.outputFolder / options.versionFileName;
  // The bundle goes first: a player who reads the new version must find the new bundle.
  if (!WriteAtomically(bundlePath, zip, &why) ||
      !WriteAtomically(versionPath, MakeVersionText(version), &why)) {
    // A failed bundle write skips the version file. If the version file is the one that fails, the
    // new bundle is already in place without its new version.
    error << "dorimba-content: cannot write into " << options.outputFolder.string() << ": " << why
          << "\n";
    return kExitUsage;
  }
  out << "wrote " << bundlePath.string() << " (" << zip.size() << " bytes, entry \""
      << options.assetName << "\""
      << (daily ? std::string(" and ") + std::string(DailyList::kEntryName) : std::string())
      << ") and " << versionPath.string() << " (CRC: " << version << ")\n";
  return kExitClean;
}
