#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "community/LaporanController.h"
#include "platform/Component.h"
#include "platform/ObjectRef.h"
#include "platform/Widgets.h"

// "Laporkan" on the solved panel: a small flag that opens the fixed reasons; a reason keeps the
// report for the riddle on screen (LaporanController sends it, now or later) and thanks the
// player. One report per solved riddle on screen: the flag hides once used.
class View_Laporkan : public platform::Component {
 public:
  static constexpr const char* kThanksText = "Terima kasih, laporanmu terkirim";
  static constexpr const char* kTitleText = "Laporkan tebakan ini";

  View_Laporkan();
  ~View_Laporkan() override;

  // Scene references, handed over by the builder. The flag lives on the puzzle screen's solved
  // panel, which may go before this view does, so it is held by reference and looked up.
  platform::ObjectRef _flag;
  platform::GameObject* _popup{nullptr};
  platform::Button* _cancel{nullptr};
  std::array<platform::Button*, kLaporanReasonCount> _reasons{};
  // The list index of the riddle on the puzzle screen (-1 when none).
  std::function<int32_t()> _shownPuzzle;

  void OpenReasons();
  void CloseReasons();
  // Keeps the report with reason `reason` (an index of kLaporanReasons) for the riddle shown.
  void Report(std::size_t reason);
  bool IsOpen() const;

 protected:
  void Update() override;

 private:
  int32_t ShownPuzzle() const;
  int32_t _reportedPuzzle{-1};  // the riddle whose flag was used, while it stays on screen
  int32_t _chapter{0}, _stage{0};
  platform::ObjectRef _previousBackKey;
};
