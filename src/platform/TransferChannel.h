#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The largest file the game reads for moving progress.
inline constexpr std::size_t kTransferFileLimit = std::size_t{1} << 20;

// How a player's text and files leave and reach the game: the clipboard, a file handed to the
// player (written to a folder on the desktop, a download on the page), a file the player gives
// (dropped on the window, picked in the page's file picker), and whether the page's storage
// lasts. The desktop's stand-in lives here; the page puts its own in place.
class TransferChannel {
 public:
  enum class Durability {
    Lasting,      // the desktop's folder, or a page whose storage the browser keeps
    Unknown,      // the page has not heard the browser's answer yet
    MayBeCleared  // the browser refused to keep the page's storage
  };
  // A file that reached the game: its name and contents, or why it could not be read.
  struct ReceivedFile {
    std::string name;
    std::optional<std::string> contents;
    std::string problem;
  };

  virtual ~TransferChannel() = default;
  // Puts `text` on the clipboard. False when nothing could take it.
  virtual bool CopyText(std::string_view text) = 0;
  // Hands a file to the player, into `folder` where the player chose one (the desktop; empty for
  // the default). Returns where it went (a path, or the download's name); nothing, with `problem`
  // set, when it could not be written.
  virtual std::optional<std::string> OfferFile(std::string_view name, std::string_view contents,
                                               const std::filesystem::path& folder,
                                               std::string& problem) = 0;
  // Whether the player can be shown a file picker (the page); the desktop takes a path or a drop.
  virtual bool CanPickFile() const = 0;
  virtual void PickFile() = 0;
  // The next file the player gave, once.
  virtual std::optional<ReceivedFile> TakeReceivedFile() = 0;
  virtual Durability StorageDurability() const = 0;
  // Called at every solve: the page asks the browser again (once a load) to keep its storage;
  // nothing on the desktop.
  virtual void AskLastingStorage() = 0;
};

// Reads the file at `path` for import, refusing one larger than `maxBytes` before reading it.
TransferChannel::ReceivedFile ReadFileForTransfer(const std::filesystem::path& path,
                                                  std::size_t maxBytes);

// The desktop's channel: the clipboard through a writer the window installs (headless runs only
// record the text), files written into a folder, dropped files queued by the window.
class DesktopTransferChannel final : public TransferChannel {
 public:
  bool CopyText(std::string_view text) override;
  std::optional<std::string> OfferFile(std::string_view name, std::string_view contents,
                                       const std::filesystem::path& chosen,
                                       std::string& problem) override;
  bool CanPickFile() const override { return false; }
  void PickFile() override {}
  std::optional<ReceivedFile> TakeReceivedFile() override;
  Durability StorageDurability() const override { return Durability::Lasting; }
  void AskLastingStorage() override {}
};

TransferChannel& Transfer();
// Puts `channel` in place; null brings the desktop's back.
void SetTransfer(std::unique_ptr<TransferChannel> channel);

// The desktop's clipboard writer (the window sets it; empty in headless runs).
void SetClipboardWriter(std::function<bool(std::string_view)> writer);
// The last text handed to CopyText, whoever took it (automation and tests read it); every
// channel records it.
const std::string& LastCopiedText();
void RecordCopiedText(std::string_view text);
// Where the desktop writes files it hands out; the save folder's "export" by default.
void SetExportFolder(std::filesystem::path folder);
std::filesystem::path ExportFolder();
// A file dropped on the window (the window calls it); read and queued for TakeReceivedFile.
void DeliverDroppedFile(const std::filesystem::path& path, std::size_t maxBytes);

}  // namespace platform
