#pragma once

#include <deque>
#include <string>

#include "platform/Component.h"

namespace platform {
class Label;
}

// A short notice on the puzzle screen ("Belum tepat, coba lagi!", a chapter bonus, a new
// achievement) that hides itself after a few seconds. Notices given while one shows wait their
// turn; the same notice given again starts its time over.
class PuzzleNotice : public platform::Component {
 public:
  platform::Label* _label{nullptr};

  void Show(const std::string& text, float seconds);
  void HideNow();
  bool Showing() const;
  const std::string& Text() const;

 protected:
  void Update() override;

 private:
  struct Entry {
    std::string text;
    float seconds{0.0f};
  };
  void Present(const Entry& entry);
  std::deque<Entry> _waiting;
  float _life{0.0f};
};
