// CPU time per frame on the idle puzzle screen, drawn by the software renderer into a
// 720 x 1280 surface, and the process's peak memory.
//
//   bench_frame [FRAMES]     (default 600)

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/App.h"
#include "core/GameController.h"
#include "platform/Config.h"
#include "platform/Engine.h"
#include "platform/FrameServices.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/SettingsStore.h"
#include "platform/headless/HeadlessRunner.h"
#include "platform/sdl/SdlOffscreen.h"
#include "platform/sdl/SdlRenderer.h"

namespace {
// Counts the processor time of the calling thread, so waiting and the work of other threads do not
// enter it. The difference between two readings is what matters: 2 s and 500,000 ns read as
// 2000.5.
double ThreadCpuMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Peak resident memory of this process so far, megabytes.
double PeakMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // The kernel writes this line in kB. Six characters skip the label, strtod passes over the
    // blanks and stops at the unit, so 51200 kB gives 50.0. Without such a line the result is 0.0.
    if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
  }
  return 0.0;
}

struct Figures {
  double median{0.0};
  double p90{0.0};
  double worst{0.0};
};

// Takes the samples by value, so sorting leaves the caller's order alone. Figures are picked by
// index, without interpolation: 600 samples give entries 300 and 540, while 10 samples put p90 at
// entry 9, which is also the worst.
Figures Summarise(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  if (samples.empty()) return {};
  return {samples[samples.size() / 2], samples[samples.size() * 9 / 10], samples.back()};
}

void Print(const char* what, const Figures& figures) {
  std::printf("  %-38s median %6.3f ms   p90 %6.3f ms   worst %6.3f ms\n", what, figures.median,
              figures.p90, figures.worst);
}
}  // namespace

int main(int argc, char** argv) {
  // Text that is no number reads as 0 and so becomes 10 frames, which keeps the later division by
  // frames away from zero.
  const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 600;
  platform::Log::SetQuiet(true);
  std::string error;
  platform::Config::LoadFile(platform::Resources::DataDir() / "config.json", &error);
  platform::Config::Set("network.forceOffline", "true");
  platform::InstallSettings(platform::SettingsStore::InMemory());
  platform::Random::Seed(99);

  platform::sdl::Offscreen offscreen;
  if (!offscreen.Ok()) {
    std::fprintf(stderr, "bench_frame: %s\n", offscreen.Error().c_str());
    return 2;
  }
  platform::Engine engine;
  platform::HeadlessRunner runner(engine);
  platform::InstallFrameServices(engine);
  RegisterScenes(engine);
  engine.LoadSceneImmediately(2);
  runner.RunFrames(5);
  // Instance is dereferenced here, so the scene load and the five frames have to come first.
  GameController::Instance->UpdateScene(GAME_SCENE::SCENE_INGAME);
  // Warm up: pictures and texts are rasterised once, the mascot's sizes come round.
  for (int i = 0; i < 180; ++i) {
    engine.Step(platform::HeadlessRunner::kFrameSeconds);
    offscreen.Render(engine);
  }

  std::vector<double> step;
  std::vector<double> draw;
  std::vector<double> total;
  double redrawn = 0.0;
  for (int i = 0; i < frames; ++i) {
    // The three readings share the middle one, so step and draw add up to total for each frame;
    // the printed medians, taken separately, need not.
    const double start = ThreadCpuMilliseconds();
    engine.Step(platform::HeadlessRunner::kFrameSeconds);
    const double stepped = ThreadCpuMilliseconds();
    offscreen.Render(engine);
    const double drawn = ThreadCpuMilliseconds();
    step.push_back(stepped - start);
    draw.push_back(drawn - stepped);
    total.push_back(drawn - start);
    // Adds up fractions of the canvas: a sum of 30 over 600 frames is printed as 5.0%.
    redrawn += offscreen.Drawer().LastFrame().redrawnFraction;
  }
  // The same frames drawn whole every time, for comparison.
  offscreen.Drawer().SetIncremental(false);
  std::vector<double> full;
  for (int i = 0; i < std::min(frames, 120); ++i) {
    // Stepped outside the timed span, since these samples cover the drawing alone.
    engine.Step(platform::HeadlessRunner::kFrameSeconds);
    const double start = ThreadCpuMilliseconds();
    offscreen.Render(engine);
    full.push_back(ThreadCpuMilliseconds() - start);
  }

  // Read after the comparison loop, so the quad and texture counts belong to a frame drawn whole.
  const auto& last = offscreen.Drawer().LastFrame();
  std::printf(
      "idle puzzle screen, software renderer, 720 x 1280, %d frames (goal: median frame < 2 ms)\n",
      frames);
  Print("frame (game step + drawing)", Summarise(total));
  Print("game step", Summarise(step));
  Print("drawing, changed regions only", Summarise(draw));
  Print("drawing, whole frame (for comparison)", Summarise(full));
  std::printf("  %zu quads a frame, %.1f%% of the canvas redrawn on average, %zu textures held\n",
              last.items, 100.0 * redrawn / frames, last.texturesCached);
  std::printf("peak memory (VmHWM): %.1f MB (goal < 80 MB)\n", PeakMegabytes());
  return 0;
}
