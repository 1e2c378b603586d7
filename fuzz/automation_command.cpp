// The automation driver's command reader on arbitrary lines.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/Automation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::string error;
  auto command =
      ParseAutomationCommand(std::string_view(reinterpret_cast<const char*>(data), size), &error);
  // A parsed command carries a JSON object as its arguments even when its name is the empty
  // string, which the parser accepts.
  if (command && command->name.empty() && !command->arguments.is_object()) return 1;
  return 0;
}
