// The JavaScript inside EM_JS and EM_ASM is not C++ and the formatter breaks it (it splits ===
// into == =), so this file keeps its own layout.
// clang-format off
// The page's text field editor: a real <input> (a <textarea> for the long fields) laid over the
// game's field while it is being edited, so a phone shows its own keyboard and dictation and
// autocorrect work. The element lives in the page's script (window.dorimbaTextField in
// page/shell.html); this side hands it the field and reads back what the player typed.
#include "platform/web/PageTextField.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/Log.h"

namespace platform::web {
namespace {

nlohmann::json Box(const Rect& pixels, float fontPixels) {
  return {{"x", pixels.x}, {"y", pixels.y}, {"width", pixels.width}, {"height", pixels.height}, {"font", fontPixels}};
}

void Call(const char* what, const std::string& argument) {
  EM_ASM(
      {
        var editor = window.dorimbaTextField;
        var what = UTF8ToString($0);
        if (editor && typeof editor[what] === 'function') editor[what](UTF8ToString($1));
      },
      what, argument.c_str());
}

class PageTextField : public TextFieldEditor {
 public:
  void Begin(const Field& field) override {
    nlohmann::json begin = Box(field.pixels, field.fontPixels);
    begin["text"] = field.text;
    begin["placeholder"] = field.placeholder;
    begin["maxLength"] = field.maxLength;
    begin["multiline"] = field.multiline;
    Call("begin", begin.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  }
  void Place(const Rect& pixels, float fontPixels) override { Call("place", Box(pixels, fontPixels).dump()); }
  void SetText(const std::string& text) override {
    Call("setText", nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  }
  void End() override { Call("end", ""); }
  Report Poll() override {
    Report report;
    // A new UTF-8 copy of the page's answer (freed here), or none when nothing happened.
    char* answer = reinterpret_cast<char*>(EM_ASM_INT({
      var editor = window.dorimbaTextField;
      var text = editor && typeof editor.poll === 'function' ? editor.poll() : '';
      if (!text) return 0;
      var size = lengthBytesUTF8(text) + 1;
      var copy = _malloc(size);
      stringToUTF8(text, copy, size);
      return copy;
    }));
    if (answer == nullptr) return report;
    const nlohmann::json polled = nlohmann::json::parse(answer, nullptr, false);
    std::free(answer);
    if (!polled.is_object()) {
      Log::Debug("text field: the page's editor answered no object");
      return report;
    }
    if (const auto text = polled.find("text"); text != polled.end() && text->is_string()) {
      report.changed = true;
      report.text = text->get<std::string>();
    }
    report.ended = polled.value("ended", false);
    return report;
  }
};

}  // namespace

std::unique_ptr<TextFieldEditor> MakePageTextField() { return std::make_unique<PageTextField>(); }

}  // namespace platform::web
