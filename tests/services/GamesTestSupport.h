/*
 * Supplies the games-service tests with known identifiers in the configuration and with a service
 * that answers inside the call itself. A completion runs before the method returns, so a test
 * needs no frames or waiting to see its effect. A test sets the outcome switches first, drives the
 * code under test, then reads the recorded lists; the sign-in state carries over from one call to
 * the next.
 */
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Config.h"
#include "platform/Log.h"
#include "services/GamesService.h"
#include "support/LogCapture.h"

namespace gamestest {

// Identifiers the tests configure, so that a report can be told apart by its target.
inline constexpr const char* kLeaderboardId = "papan-uji";
inline constexpr const char* kIdBolehJuga = "capaian-10";
inline constexpr const char* kIdHmmmOk = "capaian-20";
inline constexpr const char* kIdSepertinya = "capaian-50";
inline constexpr const char* kIdBisaJadi = "capaian-60";
inline constexpr const char* kIdPinter = "capaian-100";

inline void ConfigureIdentifiers() {
  // Values are given as JSON text, so a string carries its own quotes; without them papan-uji
  // would not be a JSON string.
  platform::Config::Set("games.leaderboardId", std::string("\"") + kLeaderboardId + "\"");
  platform::Config::Set("games.achievement.boleh_juga", std::string("\"") + kIdBolehJuga + "\"");
  platform::Config::Set("games.achievement.hmmm_ok", std::string("\"") + kIdHmmmOk + "\"");
  platform::Config::Set("games.achievement.sepertinya_sudah_mulai_pintar",
                        std::string("\"") + kIdSepertinya + "\"");
  platform::Config::Set("games.achievement.bisa_jadi", std::string("\"") + kIdBisaJadi + "\"");
  platform::Config::Set("games.achievement.pinter_tapi_nggak_pinter_banget",
                        std::string("\"") + kIdPinter + "\"");
}

// A games service that answers at once, as scripted, and records every call in order.
class RecordingGamesService : public games::GamesService {
 public:
  bool signInSucceeds{true};
  bool acceptScores{true};
  bool signedIn{false};

  std::vector<std::string> calls;  // "activate", "authenticate", "report <id> <progress>", …
  std::vector<std::pair<int64_t, std::string>> scores;
  int achievementScreens{0};
  std::vector<std::string> leaderboardScreens;

  void Activate() override { calls.push_back("activate"); }
  void Authenticate(std::function<void(bool)> completion) override {
    calls.push_back("authenticate");
    // A failed attempt leaves an earlier sign-in standing. The state is set before the completion
    // runs, so the completion can already ask IsSignedIn().
    if (signInSucceeds) signedIn = true;
    if (completion) completion(signInSucceeds);
  }
  bool IsSignedIn() const override { return signedIn; }
  void ReportProgress(const std::string& id, double progress,
                      std::function<void(bool)> completion) override {
    // The cast drops the fraction, so 33.4 for capaian-10 is recorded as "report capaian-10 33".
    // The entry is made even when the completion then gets false.
    calls.push_back("report " + id + " " + std::to_string(static_cast<int>(progress)));
    reports.push_back(id);
    if (completion) completion(signedIn);
  }
  void ReportScore(int64_t score, const std::string& leaderboardId,
                   std::function<void(bool)> completion) override {
    calls.push_back("score");
    scores.emplace_back(score, leaderboardId);
    // Depends on acceptScores alone, so a score can succeed without a sign-in.
    if (completion) completion(acceptScores);
  }
  void ShowAchievementsScreen() override { ++achievementScreens; }
  void ShowLeaderboardScreen(const std::string& leaderboardId) override {
    leaderboardScreens.push_back(leaderboardId);
  }

  std::vector<std::string> reports;  // achievement ids, in report order

  // Compares whole entries, so Count("report") finds no progress report. Opened screens are not in
  // calls and cannot be counted here.
  int Count(const std::string& call) const {
    int count = 0;
    for (const auto& entry : calls) count += entry == call ? 1 : 0;
    return count;
  }
};

using test_support::LogCapture;

}  // namespace gamestest
