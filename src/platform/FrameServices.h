#pragma once

namespace platform {

class Engine;

// The platform services every frame of the game runs with, the same for the window, the
// headless driver, the tests and the benchmarks: the settings store's writes of a frame are
// committed together at its end (a killed process loses at most the frame in progress), and
// the HTTP client advances its transfers at the frame's start.
void InstallFrameServices(Engine& engine);

}  // namespace platform
