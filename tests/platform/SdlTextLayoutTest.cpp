#if DORIMBA_HAVE_SDL
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/Resources.h"
#include "platform/sdl/SdlText.h"
#include "support/LogCapture.h"

namespace {
using platform::sdl::LayoutText;
using platform::sdl::TextBox;
using platform::sdl::TextLayout;
using platform::sdl::TextMeasure;

// A monospace stand-in for the font: every character is half the size wide, a line is the
// size tall. Multi-byte UTF-8 characters count once.
TextMeasure Monospace() {
  TextMeasure measure;
  measure.width = [](std::string_view text, int pixels) {
    int characters = 0;
    for (char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return characters * pixels / 2;
  };
  measure.lineHeight = [](int pixels) { return pixels; };
  return measure;
}

std::vector<std::string> Lines(const TextLayout& layout) {
  std::vector<std::string> lines;
  for (const auto& line : layout.lines) lines.push_back(line.text);
  return lines;
}

struct LayoutCase {
  const char* name;
  std::string text;
  TextBox box;
  std::vector<std::string> lines;
  int fontPixels;
  bool truncated;
};

class TextLayoutCases : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(TextLayoutCases, FitsTheBoxAsExpected) {
  const LayoutCase& c = GetParam();
  const TextLayout layout = LayoutText(c.text, c.box, Monospace());
  EXPECT_EQ(Lines(layout), c.lines);
  EXPECT_EQ(layout.fontPixels, c.fontPixels);
  EXPECT_EQ(layout.truncated, c.truncated);
  // Whatever happens, nothing leaves the box.
  if (c.box.width > 0) {
    for (const auto& line : layout.lines) EXPECT_LE(line.width, c.box.width) << line.text;
  }
  if (c.box.height > 0) {
    EXPECT_LE(layout.Height(), c.box.height);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Text, TextLayoutCases,
    ::testing::Values(
        // 10 px characters: 20 px font in a 100 px box holds 10 characters a line.
        LayoutCase{"OneLineFitsUnchanged",
                   "halo dunia",
                   {100, 40, 20, true, 8},
                   {"halo dunia"},
                   20,
                   false},
        LayoutCase{"WrapsAtSpaces",
                   "apa yang naik tapi tidak turun",
                   {100, 100, 20, true, 8},
                   {"apa yang", "naik tapi", "tidak", "turun"},
                   20,
                   false},
        LayoutCase{
            "KeepsLineEnds", "satu\ndua", {100, 40, 20, true, 8}, {"satu", "dua"}, 20, false},
        // At its smallest size a word too long for a line is broken between characters.
        LayoutCase{"BreaksAWordTooLongForALine",
                   "abcdefghijklmnop",
                   {100, 40, 20, true, 20},
                   {"abcdefghij", "klmnop"},
                   20,
                   false},
        // Regression: a caption came out as "Kiri" / "m Soal" at a size where a smaller one kept
        // every word whole. 8 characters fit 60 px from 15 px on (20, 18, 16 would break them).
        LayoutCase{"ShrinksRatherThanBreakingAWord",
                   "abcdefgh ij",
                   {60, 60, 20, true, 8},
                   {"abcdefgh", "ij"},
                   15,
                   false},
        // Four lines at 20 px do not fit 60 px; at 18 px (9 px characters) three lines of 11 do.
        LayoutCase{"ShrinksUntilTheHeightFits",
                   "apa yang naik tapi tidak turun",
                   {100, 60, 20, true, 8},
                   {"apa yang", "naik tapi", "tidak turun"},
                   18,
                   false},
        LayoutCase{"ShrinksASingleLineThatMayNotWrap",
                   "tebak tebakan",
                   {100, 40, 20, false, 8},
                   {"tebak tebakan"},
                   15,
                   false},
        // Even 8 px (4 px characters, 25 a line, 2 lines) cannot hold 80 characters.
        LayoutCase{
            "CutsShortWithAnEllipsisBelowTheSmallestSize",
            "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll mmmm nnnn oooo pppp",
            {100, 16, 20, true, 8},
            {"aaaa bbbb cccc dddd eeee", "ffff gggg hhhh iiii jjjj\xE2\x80\xA6"},
            8,
            true},
        LayoutCase{"NeverSplitsAMultiByteCharacter",
                   "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
                   {40, 60, 20, true, 20},
                   {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9"},
                   20,
                   false},
        LayoutCase{"UnboundedBoxKeepsTheSize",
                   "apa saja boleh",
                   {0, 0, 20, true, 8},
                   {"apa saja boleh"},
                   20,
                   false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextLayout, EmptyTextHasNoVisibleLine) {
  const TextLayout layout = LayoutText("", {100, 40, 20, true, 8}, Monospace());
  ASSERT_LE(layout.lines.size(), 1u);
  EXPECT_EQ(layout.Width(), 0);
  EXPECT_FALSE(layout.truncated);
}

// A downloaded question of 2 MB took 17-40 s to lay out at every start: each size tried while
// shrinking wrapped the whole text, and cutting a line short measured it again for every
// character it dropped. The work must follow what the box can show, not the text's length.
TEST(TextLayout, AHugeTextCostsWhatTheBoxShowsNotWhatTheTextHolds) {
  struct Case {
    const char* name;
    std::string text;
    bool wrap;
  };
  std::string words;
  while (words.size() < 2'000'000) words += "tebak tebakan lucu sekali ";
  const Case cases[] = {
      {"Words", words, true},
      {"OneEndlessWord", std::string(2'000'000, 'a'), true},
      {"ALineThatMayNotWrap", words, false},
  };
  for (const Case& c : cases) {
    std::size_t measured = 0;
    TextMeasure counting = Monospace();
    const auto width = counting.width;
    counting.width = [&measured, width](std::string_view text, int pixels) {
      measured += text.size();
      return width(text, pixels);
    };
    const TextLayout layout = LayoutText(c.text, {600, 200, 40, c.wrap, 16}, counting);
    EXPECT_TRUE(layout.truncated) << c.name;
    EXPECT_LE(layout.Height(), 200) << c.name;
    for (const auto& line : layout.lines) EXPECT_LE(line.width, 600) << c.name;
    // About a hundred times what the box shows, and nothing that grows with the text.
    const std::size_t allowed = 200'000;
    EXPECT_LE(measured, allowed) << c.name << ": " << measured
                                 << " characters measured for a text of " << c.text.size();
  }
}

// A missing regular font left the game without any text, with one log line. Either face now
// stands in for the other; only when neither can be read does the font cache refuse (and the
// window with it, see WindowBackend::Open).
TEST(FontCache, EitherFaceStandsInForTheOtherAndNoFontAtAllIsRefused) {
  namespace fs = std::filesystem;
  enum class File { kGood, kMissing, kGarbage };
  struct Case {
    const char* name;
    File regular;
    File bold;
    bool opens;
    const char* logged;
  };
  const Case cases[] = {
      {"both", File::kGood, File::kGood, true, nullptr},
      {"no regular", File::kMissing, File::kGood, true, "all text is drawn in bold"},
      {"regular is garbage", File::kGarbage, File::kGood, true, "all text is drawn in bold"},
      {"no bold", File::kGood, File::kMissing, true, "bold text is drawn in the regular one"},
      {"none", File::kMissing, File::kMissing, false, "text cannot be drawn"},
      {"both garbage", File::kGarbage, File::kGarbage, false, "text cannot be drawn"},
  };
  const fs::path source = DORIMBA_SOURCE_DIR "/data/fonts";
  const fs::path root = fs::temp_directory_path() / ("dorimba-fonts-" + std::to_string(::getpid()));
  for (const Case& item : cases) {
    SCOPED_TRACE(item.name);
    fs::remove_all(root);
    fs::create_directories(root / "fonts");
    const auto place = [&](File file, const char* name) {
      if (file == File::kGood) fs::copy_file(source / name, root / "fonts" / name);
      if (file == File::kGarbage) std::ofstream(root / "fonts" / name) << std::string(4096, 'x');
    };
    place(item.regular, "DejaVuSans.ttf");
    place(item.bold, "DejaVuSans-Bold.ttf");
    platform::Resources::SetDataDir(root);
    test_support::LogCapture log;
    {
      platform::sdl::FontCache fonts;
      EXPECT_EQ(fonts.Open(), item.opens);
      if (item.opens) {
        for (const bool bold : {false, true}) {
          EXPECT_NE(fonts.Font(20, bold), nullptr);
          EXPECT_GT(fonts.Measure(bold).width("Tebakan", 20), 20);
        }
      }
    }
    const auto errors = log.Lines("error");
    if (item.logged == nullptr) {
      EXPECT_TRUE(errors.empty()) << errors.front();
    } else {
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_NE(errors[0].find(item.logged), std::string::npos) << errors[0];
    }
  }
  platform::Resources::SetDataDir(DORIMBA_SOURCE_DIR "/data");
  fs::remove_all(root);
}

// The page preloads fonts cut to the game's own characters; a text with another one has the
// whole fonts fetched, once, and they are taken in place of the open ones when they arrive.
TEST(FontCache, ACharacterTheFontsLackAsksOnceForTheWholeFacesWhichTakeOverWhenDelivered) {
  platform::Resources::SetDataDir(DORIMBA_SOURCE_DIR "/data");
  int asked = 0;
  platform::sdl::FontCache::Deliver delivery;
  platform::sdl::FontCache::SetFullFaceSource([&](platform::sdl::FontCache::Deliver deliver) {
    ++asked;
    delivery = std::move(deliver);
  });
  {
    platform::sdl::FontCache fonts;
    ASSERT_TRUE(fonts.Open());
    struct Case {
      const char* text;
      bool bold;
      int askedAfter;
    };
    const Case cases[] = {
        {"Tebakan: apa itu?", false, 0},
        {"\xE2\x80\x9CKutip\xE2\x80\x9D caf\xC3\xA9 \xE2\x80\x94 50%", true, 0},  // quotes, é, dash
        {"Kanji \xE6\xBC\xA2", false, 1},  // a CJK character DejaVu has not
        {"\xE5\xAD\x97 lagi", true, 1},    // asked once only
    };
    for (const Case& item : cases) {
      fonts.EnsureCovers(item.text, item.bold);
      EXPECT_EQ(asked, item.askedAfter) << item.text;
    }
    EXPECT_FALSE(fonts.AdoptDeliveredFaces());  // nothing delivered yet
    const auto regular =
        platform::Resources::ReadFile(DORIMBA_SOURCE_DIR "/data/fonts/DejaVuSans.ttf");
    const auto bold =
        platform::Resources::ReadFile(DORIMBA_SOURCE_DIR "/data/fonts/DejaVuSans-Bold.ttf");
    ASSERT_TRUE(regular && bold && delivery);
    const int before = fonts.Measure(true).width("Tebakan", 20);
    delivery(*regular, *bold);
    EXPECT_TRUE(fonts.AdoptDeliveredFaces());
    EXPECT_FALSE(fonts.AdoptDeliveredFaces());
    // The faces opened again from the delivered bytes draw and measure as before.
    EXPECT_NE(fonts.Font(20, false), nullptr);
    EXPECT_EQ(fonts.Measure(true).width("Tebakan", 20), before);
  }
  platform::sdl::FontCache::SetFullFaceSource({});
}

}  // namespace
#endif
