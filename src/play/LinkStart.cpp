/*
 * Holds at most one riddle link from start-up until the game screen asks for it, then turns it
 * into a call on that screen. SetPending replaces the stored text, Pending reads it without using
 * it up, and OpenPending empties it before parsing, so a second call finds nothing. A false result
 * leaves the caller to open the game as usual.
 */
#include "play/LinkStart.h"

#include "platform/Log.h"
#include "play/DailyPlay.h"
#include "play/ShareText.h"
#include "play/UI_GAME.h"

namespace LinkStart {
namespace {
std::string& Stored() {
  static std::string link;
  return link;
}
}  // namespace

void SetPending(std::string_view link) { Stored() = std::string(link); }

const std::string& Pending() { return Stored(); }

bool OpenPending(UI_GAME& screen) {
  const std::string link = std::move(Stored());
  // A moved-from string has no guaranteed content, so it is cleared explicitly, and before
  // parsing, so that a bad link is not tried again.
  Stored().clear();
  if (link.empty()) return false;
  const RiddleLink asked = ParseRiddleLink(link);
  switch (asked.kind) {
    case RiddleLink::Kind::None:
      return false;
    case RiddleLink::Kind::Bad:
      platform::Log::Error("link " + link + ": " + asked.problem + "; the game opens as usual");
      return false;
    case RiddleLink::Kind::Stage: {
      const int32_t index = DailyPlay::FindStage(asked.level, asked.stage);
      if (index < 0 || !screen.StartLinked(index)) {
        platform::Log::Error("link " + link + ": no riddle LEVEL " + std::to_string(asked.level) +
                             " stage " + std::to_string(asked.stage) + "; the game opens as usual");
        return false;
      }
      return true;
    }
    case RiddleLink::Kind::Daily: {
      // Today's counts as the day's riddle; another day's (a friend a date ahead or behind, an
      // old link) is played as a riddle of its own, paying as random play.
      if (asked.number == DailyPlay::TodayNumber()) {
        if (screen.StartDaily(asked.number)) return true;
      } else if (const int32_t index = DailyPlay::PuzzleIndexFor(asked.number); index >= 0) {
        if (screen.StartLinked(index)) return true;
      }
      // Reached when the number has no puzzle and also when the screen declines to start it.
      platform::Log::Error("link " + link + ": no daily riddle " + std::to_string(asked.number) +
                           "; the game opens as usual");
      return false;
    }
  }
  return false;
}

}  // namespace LinkStart
