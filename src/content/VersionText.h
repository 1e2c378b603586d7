#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The version endpoint's plain text, e.g. "ManifestFileVersion: 2\nCRC: 3817262554\n...": the
// content version is read from the six characters that start five after the first "CRC" (the
// letters, a colon and a blank), so a longer number counts by its first six digits.
struct VersionReading {
  bool foundMarker{false};         // the text holds "CRC"
  std::string window;              // the characters read (fewer than six where the text ends)
  std::optional<int32_t> version;  // nullopt when no number can be read there
};

// Reads the window as a decimal 32-bit signed integer; blanks, tabs and line ends around the
// digits are allowed, a leading sign too, nothing else.
VersionReading ReadContentVersion(std::string_view text);

// Version of a content text for the content tool: six digits (100000 to 999999) from a hash of
// the text, so that a changed text gives a different version in the six characters the game
// reads, and the same text always gives the same version.
int32_t ContentVersionOf(std::string_view content);
// The version text the content tool writes: "CRC: " followed by the version and a line end.
std::string MakeVersionText(int32_t version);
