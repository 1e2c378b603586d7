#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "ChildGame.h"
#include "SavedProgress.h"

namespace hardening {

inline nlohmann::json Command(const char* name) { return nlohmann::json{{"cmd", name}}; }
inline nlohmann::json Tap(const std::string& id) {
  return nlohmann::json{{"cmd", "tap"}, {"id", id}};
}
inline nlohmann::json TapAction(const std::string& action) {
  return nlohmann::json{{"cmd", "tap"}, {"action", action}};
}
inline nlohmann::json Frames(int count) { return nlohmann::json{{"cmd", "frames"}, {"n", count}}; }
inline nlohmann::json Get(const std::string& key) {
  return nlohmann::json{{"cmd", "get"}, {"key", key}};
}

// The key presses that type the riddle on screen: its letters in the boxes the hints left open.
inline std::vector<std::string> KeysForAnswer(const nlohmann::json& puzzle) {
  std::vector<std::string> keys;
  const std::string answer = puzzle.value("answer", std::string());
  const nlohmann::json revealed = puzzle.value("revealed", nlohmann::json::array());
  const nlohmann::json slots = puzzle.value("slots", nlohmann::json::array());
  if (revealed.size() != answer.size() || slots.size() != answer.size()) return keys;
  for (std::size_t index = 0; index < answer.size(); ++index) {
    if (revealed[index] == 1 || slots[index] != "") continue;
    if (answer[index] < 'A' || answer[index] > 'Z') return {};
    keys.push_back(std::string("key/") + answer[index]);
  }
  return keys;
}

// Plays through the automation driver's commands, in a child process or in this one.
class ScriptedGame {
 public:
  using Channel = std::function<nlohmann::json(const nlohmann::json&)>;
  explicit ScriptedGame(Channel channel) : _channel(std::move(channel)) {}
  // A child game; a command that gets no answer before the deadline counts as failed.
  ScriptedGame(ChildGame& game, Clock::time_point deadline)
      : _channel([&game, deadline](const nlohmann::json& command) {
          auto answer = game.Ask(command, deadline);
          if (!answer)
            return nlohmann::json{{"ok", false}, {"error", "no answer to " + command.dump()}};
          return *answer;
        }) {}

  nlohmann::json Ask(const nlohmann::json& command) { return _channel(command); }
  int32_t GetInt(const std::string& key, int32_t fallback) {
    const nlohmann::json answer = Ask(Get(key));
    return answer.value("exists", false) ? answer.value("value", fallback) : fallback;
  }
  // The four counters as the game holds them (in memory: saved or not).
  SavedProgress Counters() {
    SavedProgress counters;
    counters.hint = GetInt(SaveDataManager::kHintKey, SaveDataManager::kStartingHints);
    counters.point = GetInt(SaveDataManager::kPointKey, 0);
    counters.finished = GetInt(std::string(UI_GAME::kPuzzleFinishedKey), 0);
    counters.played = GetInt(std::string(UI_GAME::kPuzzlePlayedKey), 0);
    return counters;
  }
  // Runs frames until the game scene is up (the loading screen may wait out its budgets).
  bool ReachGameScene(int maxFrames = 60 * 60) {
    for (int frames = 0; frames < maxFrames; frames += 10) {
      const nlohmann::json state = Ask(Command("state"));
      if (!state.value("ok", false)) return false;
      if (state.value("scene", "") == "Game" && state.contains("puzzle"))
        return Ask(Frames(1)).value("ok", false);
      if (!Ask(Frames(10)).value("ok", false)) return false;
    }
    return false;
  }
  // Types the riddle on screen to the end and continues to the next one; false when a command
  // failed or the riddle did not count as solved.
  bool AnswerRiddle() {
    nlohmann::json state = Ask(Command("state"));
    if (!state.value("ok", false)) return false;
    const auto keys = KeysForAnswer(state["puzzle"]);
    if (keys.empty()) return false;
    for (const auto& key : keys) {
      if (!Ask(Tap(key)).value("ok", false)) return false;
    }
    state = Ask(Command("state"));
    if (!state["puzzle"].value("benar", false)) return false;
    return Ask(TapAction("ButtonLanjutaja")).value("ok", false) &&
           Ask(Frames(2)).value("ok", false);
  }

 private:
  Channel _channel;
};

}  // namespace hardening
