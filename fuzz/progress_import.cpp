// Importing progress from an arbitrary code or file: never a crash, and whatever is accepted
// passes the checks and comes back the same through both forms.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/ProgressCode.h"

namespace {
// Built once, on the first call, and shared by later inputs. Six chapters of 60 stages give the
// 360 riddles; chapter ids run from 1 to 6, while the riddle pairs count chapters from 0.
const ProgressCode::Bounds& TableBounds() {
  static const ProgressCode::Bounds bounds = [] {
    ProgressCode::Bounds b;
    b.puzzleCount = 360;
    for (int32_t chapter = 0; chapter < 6; ++chapter) {
      b.chapterIds.push_back(chapter + 1);
      for (int32_t stage = 1; stage <= 60; ++stage) b.riddles.insert({chapter, stage});
    }
    return b;
  }();
  return bounds;
}

void Accepted(const ProgressCode::Decoded& decoded) {
  // Equal values would mean both a result and a refusal, or neither; exactly one must be present.
  if (decoded.ok() == decoded.refusal.has_value()) std::abort();
  if (!decoded.ok()) {
    if (decoded.refusal->message.empty()) std::abort();
    return;
  }
  const auto& progress = *decoded.progress;
  if (ProgressCode::Check(progress, TableBounds())) std::abort();
  // Collecting from accepted progress must change nothing, or the round trips below would compare
  // against a moving target.
  if (ProgressCode::Collect(progress, TableBounds()) != progress) std::abort();
  const auto again = ProgressCode::Decode(ProgressCode::Encode(progress), TableBounds());
  if (!again.ok() || *again.progress != progress) std::abort();
  const auto file =
      ProgressCode::FromFile(ProgressCode::ToFile(progress, "2027-01-01"), TableBounds());
  if (!file.ok() || *file.progress != progress) std::abort();
  (void)ProgressCode::Summary(progress, TableBounds());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The same bytes go to both readers, so one corpus exercises the code form and the file form.
  Accepted(ProgressCode::Decode(text, TableBounds()));
  Accepted(ProgressCode::FromFile(text, TableBounds()));
  return 0;
}
