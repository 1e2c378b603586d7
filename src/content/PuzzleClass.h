#pragma once

#include <cstdint>
#include <string>

// One record of the older puzzle table ("Database/PuzzleData"); kept loaded, never played.
struct PuzzleClass {
  explicit PuzzleClass(int32_t id) : _id(id) {}

  int32_t _id;            // "ID"
  int32_t _chapterId{0};  // "Chapter"
  std::string _answer;    // "NAMA"
  std::string _question;  // "PERTANYAAN"
  int32_t _type{0};       // "TypeId"
  int32_t _unlocked{0};
  int32_t _complete{0};
};
