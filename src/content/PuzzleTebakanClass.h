#pragma once

#include <cstdint>
#include <string>

// One riddle of the quiz table. The quiz table owns it; other screens change its
// progress fields in place.
struct PuzzleTebakanClass {
  explicit PuzzleTebakanClass(int32_t id) : _id(id) {}

  int32_t _id;            // stage number inside its chapter ("Id")
  int32_t _chapterId{0};  // chapter index ("ChapterId")
  std::string _question;  // "Pertanyaan"
  std::string _answer;    // "Jawaban", words separated by blanks, as written in the table
  int32_t _type{0};  // "Type Tebakan": 1-based letter given away at load, >= 10000 a random one
  std::string _keterangan;   // "Keterangan", shown once the riddle is solved
  std::string _pengirim;     // "Pengirim"; "ADMIN" marks the makers' own riddles
  int32_t _unlocked{0};      // 1 when open for play
  int32_t _complete{0};      // 1 when solved
  int32_t _puzzlePlayed{0};  // how many times solved
  int32_t _stageId{0};
  std::string _kataAtas, _kataBawah;
  int32_t _available{0};
};
