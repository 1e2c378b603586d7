#pragma once

#include <cstdint>

// Every payout and price of the game in one place, so that the balance is read and changed
// here and nowhere else (docs/economy.md explains it). Chapter prices and completion bonuses
// are per chapter and stand in the chapter table (data/Database/ChapterData.json, columns
// "Cost" and "completeBonus"); everything else is here.
struct EconomyTable {
  // A first start.
  int32_t startingHints;
  int32_t startingCoins;
  // Every correct answer, in either mode.
  int32_t correctAnswerHints;
  // Coins for a correct answer: random play, a stage without its star yet, a starred stage.
  int32_t randomSolveCoins;
  int32_t firstStageSolveCoins;
  int32_t repeatStageSolveCoins;
  // A chapter's completion bonus is due once more than this many of its stages were played.
  int32_t chapterBonusPlayedAbove;
  // One letter bought with hints.
  int32_t letterCostHints;
  // A coin video (the popup for too few hints) adds hints; a hint video reveals one letter.
  int32_t coinVideoHints;
  int32_t hintVideoLetters;
  // The reward event's payout (no part of the game raises it today).
  int32_t rewardEventHints;
  // The daily riddle ("Tebakan Harian"), paid once per date on top of the correct answer's hints.
  int32_t dailySolveCoins;
};

inline constexpr EconomyTable kEconomy{
    .startingHints = 50,
    .startingCoins = 0,
    .correctAnswerHints = 3,
    .randomSolveCoins = 1,
    .firstStageSolveCoins = 10,
    .repeatStageSolveCoins = 1,
    .chapterBonusPlayedAbove = 24,
    .letterCostHints = 5,
    .coinVideoHints = 10,
    .hintVideoLetters = 1,
    .rewardEventHints = 5,
    .dailySolveCoins = 25,
};

// Coins a stage pays when solved: the first-solve premium until the stage wears its star,
// whatever random play has done with the same riddle.
constexpr int32_t StageSolveCoins(bool stageHasStar) {
  return stageHasStar ? kEconomy.repeatStageSolveCoins : kEconomy.firstStageSolveCoins;
}
