/*
 * Holds the active transfer channel in one slot, and the desktop's clipboard writer, last copied
 * text, export folder and received files in one shared state. DesktopTransferChannel has no fields
 * of its own, so swapping the channel and bringing the desktop's back keeps that state.
 * DeliverDroppedFile reads a file at once and queues its contents or its problem, and
 * TakeReceivedFile hands the entries out later in order of arrival. Problems are worded in
 * Indonesian.
 */
#include "platform/TransferChannel.h"

#include <deque>
#include <fstream>
#include <system_error>
#include <utility>

#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "platform/SaveFolder.h"

namespace platform {
namespace {

struct DesktopState {
  std::function<bool(std::string_view)> clipboard;
  std::string lastCopied;
  std::filesystem::path exportFolder;
  std::deque<TransferChannel::ReceivedFile> received;
};

DesktopState& Desktop() {
  static DesktopState state;
  return state;
}

// SetTransfer replaces null with a desktop channel, so the slot is never empty and Transfer()
// dereferences it without a check. A reference from Transfer() dies with the next SetTransfer.
std::unique_ptr<TransferChannel>& Slot() {
  static std::unique_ptr<TransferChannel> channel = std::make_unique<DesktopTransferChannel>();
  return channel;
}

// A name for a file in the export folder: no folders, no hidden files, nothing odd.
bool PlainFileName(std::string_view name) {
  // The leading dot rule also excludes "..", and separators fail the character test below, so the
  // name stays directly inside the folder: "progres-1.txt" passes, "../a" does not.
  if (name.empty() || name.front() == '.' || name.size() > 128) return false;
  for (char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || c == '.';
    if (!plain) return false;
  }
  return true;
}

}  // namespace

TransferChannel::ReceivedFile ReadFileForTransfer(const std::filesystem::path& path,
                                                  std::size_t maxBytes) {
  TransferChannel::ReceivedFile file;
  file.name = path.filename().string();
  std::error_code error;
  // Asked before the regular-file test, which would otherwise report an existing folder as a
  // missing file.
  if (std::filesystem::is_directory(path, error)) {
    file.problem = "Itu folder, bukan berkas. Tekan Simpan berkas untuk menyimpan progres di sana.";
    return file;
  }
  if (!std::filesystem::is_regular_file(path, error)) {
    file.problem = "Berkas tidak ditemukan: " + path.string();
    return file;
  }
  const auto size = std::filesystem::file_size(path, error);
  if (error) {
    file.problem = "Berkas tidak bisa dibaca: " + error.message();
    return file;
  }
  // Compared before the buffer is allocated, so an oversized file costs no memory; one of exactly
  // maxBytes is accepted.
  if (size > maxBytes) {
    file.problem = "Berkas terlalu besar untuk berkas progres.";
    return file;
  }
  std::ifstream in(path, std::ios::binary);
  std::string contents(static_cast<std::size_t>(size), '\0');
  // The read fails when the file did not open or yields fewer bytes than its size promised. The
  // contents then stay unset, and only the problem is reported. An empty file succeeds with empty
  // contents.
  if (!in.read(contents.data(), static_cast<std::streamsize>(contents.size()))) {
    file.problem = "Berkas tidak bisa dibaca.";
    return file;
  }
  file.contents = std::move(contents);
  return file;
}

bool DesktopTransferChannel::CopyText(std::string_view text) {
  auto& state = Desktop();
  // Recorded before the writer runs, so LastCopiedText has the text even when the clipboard
  // refuses it. Without a writer the copy counts as done.
  state.lastCopied.assign(text);
  return !state.clipboard || state.clipboard(text);
}

std::optional<std::string> DesktopTransferChannel::OfferFile(std::string_view name,
                                                             std::string_view contents,
                                                             const std::filesystem::path& chosen,
                                                             std::string& problem) {
  const std::filesystem::path folder = chosen.empty() ? ExportFolder() : chosen;
  if (folder.empty()) {
    problem = "Tidak ada folder untuk menyimpan berkas.";
    return std::nullopt;
  }
  if (!PlainFileName(name)) {
    problem = "Nama berkas tidak bisa dipakai.";
    return std::nullopt;
  }
  std::error_code error;
  // A folder that already exists is not an error here.
  std::filesystem::create_directories(folder, error);
  if (error) {
    problem = "Folder " + folder.string() + " tidak bisa dibuat: " + error.message();
    Log::Error("export: " + problem);
    return std::nullopt;
  }
  const std::filesystem::path file = folder / std::string(name);
  std::string why;
  if (!WriteFileAtomically(file, contents, folder / (std::string(name) + ".partial"), &why)) {
    problem = "Berkas tidak bisa disimpan: " + why;
    Log::Error("export: " + problem);
    return std::nullopt;
  }
  return file.string();
}

std::optional<TransferChannel::ReceivedFile> DesktopTransferChannel::TakeReceivedFile() {
  auto& queue = Desktop().received;
  if (queue.empty()) return std::nullopt;
  // Moved out first, because pop_front destroys the entry.
  ReceivedFile file = std::move(queue.front());
  queue.pop_front();
  return file;
}

TransferChannel& Transfer() { return *Slot(); }

void SetTransfer(std::unique_ptr<TransferChannel> channel) {
  Slot() = channel != nullptr ? std::move(channel) : std::make_unique<DesktopTransferChannel>();
}

void SetClipboardWriter(std::function<bool(std::string_view)> writer) {
  Desktop().clipboard = std::move(writer);
}

const std::string& LastCopiedText() { return Desktop().lastCopied; }

void RecordCopiedText(std::string_view text) { Desktop().lastCopied.assign(text); }

void SetExportFolder(std::filesystem::path folder) { Desktop().exportFolder = std::move(folder); }

std::filesystem::path ExportFolder() {
  const auto& folder = Desktop().exportFolder;
  if (!folder.empty()) return folder;
  // Without a save folder the result is an empty path, not a relative "export"; OfferFile turns
  // that into its message about having no folder.
  return SaveFolder().empty() ? std::filesystem::path() : SaveFolder() / "export";
}

void DeliverDroppedFile(const std::filesystem::path& path, std::size_t maxBytes) {
  Desktop().received.push_back(ReadFileForTransfer(path, maxBytes));
}

}  // namespace platform
