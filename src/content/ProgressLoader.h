#pragma once

// What the content managers need of the saved progress: once their tables are in, the
// player's flags and counters are read against them. The save manager implements it and is
// the one registered while it lives.
class ProgressLoader {
 public:
  static inline ProgressLoader* Instance = nullptr;

  virtual ~ProgressLoader() = default;
  virtual void LoadDataProgression() = 0;
};
