/*
 * Turns the command line into usage text, a version line, a settings listing, an automation
 * session over stdin and stdout, or the windowed game. The App is built only after the cheaper
 * answers have returned. A run that cannot parse its arguments, find a display it needs or
 * initialise returns 2.
 */
#include <iostream>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/Windowed.h"
#include "platform/Config.h"
#include "platform/Version.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  std::string error;
  auto options = ParseCommandLine(arguments, &error);
  if (!options) {
    std::cerr << "dorimba: " << error << "\n" << UsageText();
    return 2;
  }
  // Help wins when both flags are given, and either returns before the display check, so both work
  // without a display.
  if (options->help) {
    std::cout << UsageText();
    return 0;
  }
  if (options->version) {
    std::cout << "dorimba " << platform::VersionText() << "\n";
    return 0;
  }
  // Said before anything is set up, so a run without a display prints that one line only.
  if (!options->automation && !options->listSettings && !HasDisplay()) {
    ReportNoDisplay();
    return 2;
  }
  InstallTerminationHandlers();
  App app(*options);
  if (!app.Initialise(&error)) {
    std::cerr << "dorimba: " << error << "\n";
    if (!options->automation && !options->listSettings) ShowStartupError(error.c_str());
    return 2;
  }
  if (options->listSettings) {
    for (const auto* setting : platform::Config::Declarations()) {
      std::cout << setting->Key() << " = " << setting->Text() << "\n    " << setting->Meaning()
                << "\n";
    }
    return 0;
  }
  if (options->automation) return app.RunAutomation(std::cin, std::cout);
  return app.RunWindowed();
}
