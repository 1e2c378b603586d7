#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Component.h"
#include "platform/Routine.h"

// One reason a player can give for reporting a riddle: the code the inbox reads and the text
// the player reads. The inbox takes exactly these codes.
struct LaporanReason {
  std::string_view code;
  std::string_view text;
};
inline constexpr LaporanReason kLaporanReasons[] = {
    {"jawaban-lain", "Ada jawaban lain yang benar"},
    {"salah-ketik", "Salah ketik"},
    {"jawaban-salah", "Jawaban salah"},
    {"kurang-pantas", "Kurang pantas"},
};
inline constexpr std::size_t kLaporanReasonCount = std::size(kLaporanReasons);

// Players' reports of a riddle (chapter, stage, the table's version and a reason), posted to
// the inbox (setting "community.reportUri"). A report waits in the settings store until the
// inbox has answered it, so one made offline is sent at a later start or retry; the queue holds
// at most kMaxPending. One component on the game screen sends them, one at a time.
class LaporanController : public platform::Component {
 public:
  static inline LaporanController* Instance = nullptr;

  static constexpr int32_t kMaxPending = 20;
  // Per waiting slot N (0 to kMaxPending - 1): the reason's number (1 to 4; 0 or none = empty
  // slot), the chapter, the stage and the table version.
  static constexpr std::string_view kReasonPrefix = "LaporanAlasan";
  static constexpr std::string_view kChapterPrefix = "LaporanBab";
  static constexpr std::string_view kStagePrefix = "LaporanTahap";
  static constexpr std::string_view kVersionPrefix = "LaporanVersi";
  // Pause after a failed send before the next try; it doubles up to the longest.
  static constexpr float kFirstRetrySeconds = 30.0f;
  static constexpr float kLongestRetrySeconds = 600.0f;

  LaporanController();
  ~LaporanController() override;

  // The address reports go to.
  static std::string reportUri();
  // The report's form body: chapter, stage, version and the reason's code.
  static std::string ReportBody(int32_t chapter, int32_t stage, int32_t version,
                                std::size_t reason);
  // The version of the quiz table being played, as the content tool numbers a bundle of it.
  static int32_t TableVersion();
  // Keeps a report (`reason` indexes kLaporanReasons) in the store. The same report waiting
  // already counts as kept; false when the queue is full or the reason is unknown.
  static bool Enqueue(int32_t chapter, int32_t stage, int32_t version, std::size_t reason);
  static int32_t PendingCount();

  // Starts sending the waiting reports now, unless a send is under way.
  void SendPendingNow();
  bool IsSending() const { return _sending; }

 protected:
  void Start() override;
  void Update() override;

 private:
  platform::Routine SendPending();
  static void ClearSlot(int32_t slot);

  bool _sending{false};
  float _retryIn{-1.0f};  // seconds until the next try; negative = none planned
  float _retryDelay{kFirstRetrySeconds};
};
