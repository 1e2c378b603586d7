// The JavaScript inside EM_JS and EM_ASM is not C++ and the formatter breaks it (it splits ===
// into == =), so this file keeps its own layout.
// clang-format off
#include "platform/web/PageTransfer.h"

#include <cstdlib>
#include <string>

#include <emscripten/emscripten.h>
#include <nlohmann/json.hpp>

#include "platform/Log.h"

namespace platform::web {
namespace {

// The text becomes a JavaScript string at once, so the asynchronous fallback never touches the C++
// buffer, which CopyText's temporary frees on return. The 1 comes back before the clipboard has
// answered: it says a copy was started, not that it worked.
EM_JS(int, dorimba_copy_text, (const char* text), {
  var value = UTF8ToString(text);
  // The asynchronous clipboard first; the old copy command where it is missing or refused.
  var fallback = function () {
    try {
      // The copy command takes the document's current selection, so the textarea must be attached
      // and selected first. It is made transparent instead of undisplayed because an element that
      // is not rendered cannot hold the selection, and readonly keeps a phone's keyboard from
      // opening.
      var area = document.createElement('textarea');
      area.value = value;
      area.setAttribute('readonly', '');
      area.style.position = 'fixed';
      area.style.opacity = '0';
      document.body.appendChild(area);
      area.select();
      document.execCommand('copy');
      document.body.removeChild(area);
    } catch (e) {}
  };
  if (navigator.clipboard && navigator.clipboard.writeText) {
    navigator.clipboard.writeText(value).catch(fallback);
  } else {
    fallback();
  }
  return 1;
});

EM_JS(int, dorimba_offer_file, (const char* name, const char* contents), {
  try {
    var blob = new Blob([UTF8ToString(contents)], { type: 'application/json' });
    var link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = UTF8ToString(name);
    link.style.display = 'none';
    document.body.appendChild(link);
    link.click();
    document.body.removeChild(link);
    // The browser may still be reading the blob after click() returns, so its URL stays valid for
    // a minute before the memory is let go.
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 60000);
    // What the page's own checks read.
    window['dorimbaLastDownload'] = { name: link.download, text: UTF8ToString(contents) };
    return 1;
  } catch (e) {
    return 0;
  }
});

// Opens the picker and returns at once. The outcome is left in window['dorimbaReceivedFile'], as a
// name with either a text or a problem, until TakeReceivedFile collects it; a later choice
// replaces one not yet collected.
EM_JS(void, dorimba_pick_file, (int limit), {
  var input = document.createElement('input');
  input.type = 'file';
  input.accept = '.json,application/json';
  input.style.display = 'none';
  input.addEventListener('change', function () {
    var file = input.files && input.files[0];
    if (input.parentNode) input.parentNode.removeChild(input);
    if (!file) return;
    // Checked before reading, so an oversized file is never loaded into memory; a file of exactly
    // the limit still passes.
    if (file.size > limit) {
      window['dorimbaReceivedFile'] = { name: file.name, problem: 'Berkas terlalu besar untuk berkas progres.' };
      return;
    }
    file.text().then(function (text) {
      window['dorimbaReceivedFile'] = { name: file.name, text: text };
    }, function () {
      window['dorimbaReceivedFile'] = { name: file.name, problem: 'Berkas tidak bisa dibaca.' };
    });
  });
  document.body.appendChild(input);
  input.click();
});

// The received file as JSON text in memory the caller frees; 0 when none came.
EM_JS(char*, dorimba_take_file, (), {
  var file = window['dorimbaReceivedFile'];
  if (!file) return 0;
  window['dorimbaReceivedFile'] = null;
  var text = JSON.stringify(file);
  var length = lengthBytesUTF8(text) + 1;
  var pointer = _malloc(length);
  stringToUTF8(text, pointer, length);
  return pointer;
});

// 0 lasting, 1 unknown, 2 may be cleared.
EM_JS(int, dorimba_storage_state, (), {
  var state = window['dorimbaStorage'];
  return state === 'lasting' ? 0 : (state === 'mayBeCleared' ? 2 : 1);
});

// Does nothing when storage is already lasting or the browser lacks the call, which leaves the
// earlier state standing. A refusal and a failed request both end as 'mayBeCleared'.
EM_JS(void, dorimba_ask_storage, (), {
  if (window['dorimbaStorage'] === 'lasting' || !navigator.storage || !navigator.storage.persist) return;
  navigator.storage.persist().then(function (kept) {
    window['dorimbaStorage'] = kept ? 'lasting' : 'mayBeCleared';
  }, function () {
    window['dorimbaStorage'] = 'mayBeCleared';
  });
});

class PageTransfer final : public TransferChannel {
 public:
  bool CopyText(std::string_view text) override {
    RecordCopiedText(text);
    // A string_view need not end in a null character, which UTF8ToString relies on, so a
    // std::string copy is passed.
    return dorimba_copy_text(std::string(text).c_str()) != 0;
  }

  // A download goes where the browser puts downloads.
  std::optional<std::string> OfferFile(std::string_view name, std::string_view contents,
                                       const std::filesystem::path&, std::string& problem) override {
    if (dorimba_offer_file(std::string(name).c_str(), std::string(contents).c_str()) == 0) {
      problem = "Berkas tidak bisa diunduh.";
      return std::nullopt;
    }
    return std::string(name);
  }

  bool CanPickFile() const override { return true; }
  void PickFile() override { dorimba_pick_file(static_cast<int>(kTransferFileLimit)); }

  std::optional<ReceivedFile> TakeReceivedFile() override {
    char* raw = dorimba_take_file();
    if (raw == nullptr) return std::nullopt;
    // With exceptions off, malformed JSON yields a discarded value, which is no object and so
    // takes the problem branch below. The parsed value owns its strings, so raw can be freed right
    // away.
    const nlohmann::json file = nlohmann::json::parse(raw, nullptr, false);
    std::free(raw);
    ReceivedFile received;
    if (!file.is_object()) {
      received.problem = "Berkas tidak bisa dibaca.";
      return received;
    }
    received.name = file.value("name", std::string());
    // An empty file arrives as the string "" and counts as received with empty contents; a problem
    // is set only when no text came.
    if (file.contains("text") && file["text"].is_string()) {
      received.contents = file["text"].get<std::string>();
    } else {
      received.problem = file.value("problem", std::string("Berkas tidak bisa dibaca."));
    }
    return received;
  }

  Durability StorageDurability() const override {
    switch (dorimba_storage_state()) {
      case 0: return Durability::Lasting;
      case 2: return Durability::MayBeCleared;
      default: return Durability::Unknown;
    }
  }

  // The game asks at every solve; the browser is asked again once per page load (the page asked
  // at start already).
  void AskLastingStorage() override {
    if (_askedAgain) return;
    // Set before the request, so a refusal is not followed by another request at the next solve.
    _askedAgain = true;
    dorimba_ask_storage();
  }

 private:
  bool _askedAgain{false};
};

}  // namespace

std::unique_ptr<TransferChannel> MakePageTransfer() { return std::make_unique<PageTransfer>(); }

}  // namespace platform::web
