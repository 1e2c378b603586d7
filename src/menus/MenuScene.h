#pragma once

#include "core/SceneHandles.h"

namespace platform {
class Engine;
}

// The chapter menu, the stage selection and the screen utilities, under `canvas`; they are
// drawn over the puzzle screen (its handle is needed); hands on the title screen's link row.
void BuildMenus(platform::Engine& engine, GameSceneHandles& handles);
