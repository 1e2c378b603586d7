// The JavaScript inside EM_JS and EM_ASM is not C++ and the formatter breaks it (it splits ===
// into == =), so this file keeps its own layout.
// clang-format off
// Links in a browser page open in a new tab (or the mail or store application the browser
// hands a mailto: or market link to), as window.open does; the page learns nothing of it.
#include <emscripten/emscripten.h>

#include "platform/LinkOpenerDetail.h"
#include "platform/Log.h"

namespace platform::LinkOpener::detail {

bool Launch(const std::filesystem::path&, const std::string& link) {
  // noopener: the opened page gets no handle on the game's page.
  const int opened = EM_ASM_INT(
      {
        try {
          window.open(UTF8ToString($0), '_blank', 'noopener');
          return 1;
        } catch (error) {
          return 0;
        }
      },
      link.c_str());
  if (opened == 0) Log::Error("the browser refused to open the link " + link);
  return opened != 0;
}

void Collect(bool) {}

}  // namespace platform::LinkOpener::detail
