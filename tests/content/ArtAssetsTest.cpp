/*
 * Parses the shipped asset files into plain structures and judges those structures with Google
 * Test. ReadSvg turns text into an SvgDocument, RootProblem checks its root and size, and
 * RendererProblems scans its elements; ExpectPicture chains the three for the screen art, the
 * mascot parts and the stage pictures. PicturesTheScreensUse runs the game headlessly to find
 * which pictures the hand-kept list must cover, installing global settings for the run and
 * removing them afterwards. Sounds take a similar path through ReadWav and SoundEffect. Both
 * readers return their faults as data instead of failing a test, so SvgChecks and WavChecks can
 * feed them broken input and expect an error.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/App.h"
#include "core/GameController.h"
#include "core/GameTypes.h"
#include "platform/Engine.h"
#include "platform/FrameServices.h"
#include "platform/GameObject.h"
#include "platform/Resources.h"
#include "platform/SettingsStore.h"
#include "platform/Widgets.h"
#include "platform/headless/HeadlessRunner.h"
#include "play/MascotRig.h"

// The pictures and sounds shipped in data/, checked as the game's drawing and sound backends
// read them: every name the screens use exists, every SVG is well-formed with a view box of
// the size its widget expects and uses only what the SVG renderer draws, every WAV is the
// short 16-bit mono clip the mixer is given.
namespace {

// One start tag. Nesting is not recorded, because the checks need the elements only as a flat
// list.
struct SvgElement {
  std::string name;
  // Values are kept as written in the file: entities are validated but not decoded, so "&lt;"
  // stays four characters long.
  std::map<std::string, std::string> attributes;
};

// After a failure `elements` still holds whatever was read before the fault, so look at `error`
// before trusting the list.
struct SvgDocument {
  std::optional<std::string> error;  // empty when the document is well-formed XML
  std::vector<SvgElement> elements;  // in document order; the first is the root
};

bool IsNameCharacter(char c) {
  // isalnum is undefined for negative values, which bytes above 127 become where char is signed,
  // hence the cast.
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == ':' ||
         c == '.';
}

// Accepts the five predefined entities and numeric references only.
bool EntitiesAreValid(std::string_view text) {
  // Each pass handles one ampersand. A bare one, as in "a&b", finds no semicolon and is refused;
  // text without an ampersand passes at once.
  for (std::size_t at = text.find('&'); at != std::string_view::npos; at = text.find('&', at + 1)) {
    const std::size_t end = text.find(';', at);
    if (end == std::string_view::npos) return false;
    const std::string_view entity = text.substr(at + 1, end - at - 1);
    static const std::set<std::string_view> kNamed{"amp", "lt", "gt", "quot", "apos"};
    if (kNamed.count(entity) != 0) continue;
    // The size test comes first so that "&;" is refused without reading entity[0], and it also
    // refuses "&#;", which has no number.
    if (entity.size() < 2 || entity[0] != '#') return false;
  }
  return true;
}

// A strict little XML reader: tags must nest and match, attributes must be quoted and not
// repeat, there is exactly one root element and no stray text outside it.
SvgDocument ReadSvg(std::string_view text) {
  SvgDocument document;
  // Names of the elements still open, innermost last. An end tag must match the back of this
  // stack.
  std::vector<std::string> open;
  // Set once the root element ends. From then on only blanks, comments and processing instructions
  // are accepted.
  bool rootClosed = false;
  std::size_t position = 0;
  // Captures `position` by reference. Inside a tag only a local cursor moves, so the message gives
  // the byte where the faulty tag starts; for a text fault it gives the start of that text. The
  // return is a copy of the document with the error filled in.
  auto fail = [&](std::string message) {
    document.error = std::move(message) + " at byte " + std::to_string(position);
    return document;
  };
  while (position < text.size()) {
    const std::size_t tag = text.find('<', position);
    // The text up to the next tag, or up to the end of the input when no tag is left.
    const std::string_view between = text.substr(
        position, tag == std::string_view::npos ? std::string_view::npos : tag - position);
    const bool blank = between.find_first_not_of(" \t\r\n") == std::string_view::npos;
    // A byte order mark counts as text here, since it is not one of the four blank characters, so
    // a file that starts with one is refused.
    if (!blank && (open.empty() || rootClosed)) return fail("text outside the root element");
    if (!EntitiesAreValid(between)) return fail("bad entity in text");
    // Leaves the loop only after the trailing text has been checked, so stray characters after the
    // root are still caught.
    if (tag == std::string_view::npos) break;
    position = tag;
    const std::string_view rest = text.substr(position);
    if (rest.starts_with("<?")) {
      const std::size_t end = text.find("?>", position);
      if (end == std::string_view::npos) return fail("unterminated processing instruction");
      position = end + 2;
      continue;
    }
    if (rest.starts_with("<!--")) {
      const std::size_t end = text.find("-->", position);
      if (end == std::string_view::npos) return fail("unterminated comment");
      position = end + 3;
      continue;
    }
    // Must follow the comment test, because "<!--" also starts with "<!".
    if (rest.starts_with("<!")) return fail("declarations and CDATA are not expected");
    if (rest.starts_with("</")) {
      std::size_t end = position + 2;
      while (end < text.size() && IsNameCharacter(text[end])) ++end;
      const std::string name(text.substr(position + 2, end - position - 2));
      while (end < text.size() && std::isspace(static_cast<unsigned char>(text[end]))) ++end;
      if (end >= text.size() || text[end] != '>') return fail("malformed end tag");
      // Only the innermost open element may be closed: in "<g></svg>" the stack ends with g, so
      // the svg end tag is refused.
      if (open.empty() || open.back() != name)
        return fail("end tag </" + name + "> does not match");
      open.pop_back();
      if (open.empty()) rootClosed = true;
      position = end + 1;
      continue;
    }
    if (rootClosed) return fail("a second root element");
    // `at` walks through the tag while `position` stays on its "<" until the whole tag has been
    // accepted.
    std::size_t at = position + 1;
    while (at < text.size() && IsNameCharacter(text[at])) ++at;
    SvgElement element;
    element.name = std::string(text.substr(position + 1, at - position - 1));
    if (element.name.empty()) return fail("tag without a name");
    bool selfClosing = false;
    // Each pass reads one attribute or the end of the tag. A "/" not followed by ">" gives an
    // empty attribute name and is refused below.
    while (true) {
      while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
      if (at >= text.size()) return fail("unterminated tag <" + element.name + ">");
      if (text[at] == '>') {
        ++at;
        break;
      }
      if (text.substr(at).starts_with("/>")) {
        selfClosing = true;
        at += 2;
        break;
      }
      const std::size_t nameStart = at;
      while (at < text.size() && IsNameCharacter(text[at])) ++at;
      const std::string attribute(text.substr(nameStart, at - nameStart));
      while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
      if (attribute.empty() || at >= text.size() || text[at] != '=') {
        return fail("attribute without a value in <" + element.name + ">");
      }
      ++at;
      while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
      if (at >= text.size() || (text[at] != '"' && text[at] != '\'')) {
        return fail("unquoted attribute " + attribute);
      }
      const char quote = text[at];
      // Searches for the same kind of quote that opened the value, so a value in double quotes may
      // contain single quotes and the reverse.
      const std::size_t valueEnd = text.find(quote, at + 1);
      if (valueEnd == std::string_view::npos) return fail("unterminated attribute " + attribute);
      const std::string_view value = text.substr(at + 1, valueEnd - at - 1);
      if (value.find('<') != std::string_view::npos || !EntitiesAreValid(value)) {
        return fail("bad character in attribute " + attribute);
      }
      // emplace leaves the first value in place and returns false when the name is already there.
      if (!element.attributes.emplace(attribute, std::string(value)).second) {
        return fail("repeated attribute " + attribute);
      }
      at = valueEnd + 1;
    }
    document.elements.push_back(std::move(element));
    if (!selfClosing) {
      // Takes the name from the stored copy because `element` has just been moved from.
      open.push_back(document.elements.back().name);
    } else if (open.empty()) {
      // A self-closing root such as "<svg/>" never enters the stack, so the root has to be marked
      // as ended here.
      rootClosed = true;
    }
    position = at;
  }
  // Reached by empty input or by a file of comments alone. Because of this check, a document
  // without an error has at least one element.
  if (document.elements.empty()) return fail("no element");
  if (!open.empty()) return fail("<" + open.back() + "> is never closed");
  return document;
}

// Reads a list of numbers separated by blanks or commas, so "0 0 4 4" and "0,0,4,4" both give four
// values. Anything else gives nothing: "200px" reads 200 and then stops at "px". Empty text gives
// an empty list and not a failure, so callers must check the count.
std::optional<std::vector<double>> Numbers(std::string_view text) {
  std::vector<double> numbers;
  // A copy is needed both to replace the commas and because strtod wants a terminating zero, which
  // a string_view does not promise.
  std::string buffer(text);
  for (char& c : buffer) {
    if (c == ',') c = ' ';
  }
  const char* cursor = buffer.c_str();
  while (true) {
    while (*cursor == ' ') ++cursor;
    if (*cursor == '\0') break;
    char* end = nullptr;
    const double value = std::strtod(cursor, &end);
    // strtod leaves `end` at the start when it finds no number; without this exit the loop would
    // never advance.
    if (end == cursor) return std::nullopt;
    numbers.push_back(value);
    cursor = end;
  }
  return numbers;
}

// What the game's SVG renderer cannot draw, or draws wrongly, in an otherwise valid file.
// It has no text, no raster images, no references, no clipping, masking, patterns or
// filters, and no style sheets; unitless gradient coordinates are taken as user units
// there (the gradient collapses to one row), so they must be percentages.
std::vector<std::string> RendererProblems(const SvgDocument& document) {
  static const std::set<std::string_view> kUnsupported{
      "text", "tspan",   "image",  "foreignObject", "use",    "clipPath",
      "mask", "pattern", "filter", "style",         "script", "symbol"};
  static const std::set<std::string_view> kGradientCoordinates{"x1", "y1", "x2", "y2", "cx",
                                                               "cy", "r",  "fx", "fy"};
  std::vector<std::string> problems;
  std::set<std::string> ids;
  // Ids are collected in a pass of their own, because a url(#...) may name an element that comes
  // later in the file.
  for (const SvgElement& element : document.elements) {
    if (auto id = element.attributes.find("id"); id != element.attributes.end())
      ids.insert(id->second);
  }
  for (const SvgElement& element : document.elements) {
    if (kUnsupported.count(element.name) != 0) problems.push_back("<" + element.name + ">");
    const bool gradient = element.name == "linearGradient" || element.name == "radialGradient";
    // One element can add several entries: an <image> whose href holds embedded data adds three,
    // for the tag, the href and the data.
    for (const auto& [name, value] : element.attributes) {
      if (name == "class" || name == "href" || name == "xlink:href") {
        problems.push_back(name + " on <" + element.name + ">");
      }
      if (value.find("data:") != std::string::npos) problems.push_back("embedded data in " + name);
      // Only coordinates that are written out are judged; a gradient that leaves them out adds no
      // entry.
      if (gradient && kGradientCoordinates.count(name) != 0 && !value.ends_with("%")) {
        problems.push_back("unitless gradient coordinate " + name + "=\"" + value + "\"");
      }
      // Looks for every reference in the value. For "url(#g)" the match is at 0 and the bracket at
      // 6, so the target is the one character from index 5, "g".
      for (std::size_t at = value.find("url(#"); at != std::string::npos;
           at = value.find("url(#", at + 1)) {
        const std::size_t end = value.find(')', at);
        const std::string target = value.substr(at + 5, end - at - 5);
        if (ids.count(target) == 0) problems.push_back("url(#" + target + ") names nothing");
      }
    }
  }
  return problems;
}

// Why `document` is not an SVG root of `width` x `height` (view box "0 0 width height" and
// the same width and height attributes), or nothing when it is.
std::optional<std::string> RootProblem(const SvgDocument& document, double width, double height) {
  // Comes first because the front element read next exists only when parsing succeeded.
  if (document.error) return "not well-formed: " + *document.error;
  const SvgElement& root = document.elements.front();
  if (root.name != "svg") return "the root is <" + root.name + ">";
  // Tells a missing attribute, which gives nothing, from one that is present but empty.
  const auto attribute = [&](const std::string& name) -> std::optional<std::string> {
    const auto found = root.attributes.find(name);
    if (found == root.attributes.end()) return std::nullopt;
    return found->second;
  };
  const std::optional<std::string> viewBox = attribute("viewBox");
  const std::optional<std::string> widthText = attribute("width");
  const std::optional<std::string> heightText = attribute("height");
  if (!viewBox || !widthText || !heightText) return "width, height and viewBox are required";
  const std::optional<std::vector<double>> box = Numbers(*viewBox);
  if (!box || box->size() != 4) return "viewBox \"" + *viewBox + "\" is not four numbers";
  // Exact comparison of doubles works here because the expected sizes are whole numbers, which
  // strtod reads without rounding.
  if ((*box)[0] != 0.0 || (*box)[1] != 0.0 || (*box)[2] != width || (*box)[3] != height) {
    return "viewBox \"" + *viewBox + "\", expected 0 0 " + std::to_string(int(width)) + " " +
           std::to_string(int(height));
  }
  const std::optional<std::vector<double>> sizeX = Numbers(*widthText);
  const std::optional<std::vector<double>> sizeY = Numbers(*heightText);
  // The counts are tested before front() is called, since an empty attribute parses to an empty
  // list.
  if (!sizeX || !sizeY || sizeX->size() != 1 || sizeY->size() != 1 || sizeX->front() != width ||
      sizeY->front() != height) {
    return "width/height \"" + *widthText + "\"x\"" + *heightText + "\" differ from the view box";
  }
  return std::nullopt;
}

// `resource` is a name relative to data/ without an extension, such as "Art/key". The brackets
// make the file name whole before it joins the path, because "/" binds tighter than "+".
std::filesystem::path DataFile(std::string_view resource, std::string_view extension) {
  return std::filesystem::path(DORIMBA_SOURCE_DIR) / "data" /
         (std::string(resource) + std::string(extension));
}

// Reads `resource`.svg and reports every fault against the expected size.
void ExpectPicture(std::string_view resource, double width, double height) {
  // Adds the resource name to failures reported below, which matters in the tests that call this
  // in a loop.
  SCOPED_TRACE(std::string(resource));
  const std::optional<std::string> text = platform::Resources::ReadFile(DataFile(resource, ".svg"));
  // ASSERT returns from this helper only, so a calling loop carries on with its next picture.
  ASSERT_TRUE(text.has_value()) << "missing " << DataFile(resource, ".svg");
  const SvgDocument document = ReadSvg(*text);
  const std::optional<std::string> problem = RootProblem(document, width, height);
  // Google Test evaluates the streamed part only on failure, so the optional is not dereferenced
  // when it is empty.
  EXPECT_FALSE(problem.has_value()) << *problem;
  // With a broken document or the wrong root, the element checks would only add noise to the first
  // message.
  if (problem) return;
  for (const std::string& unsupported : RendererProblems(document)) {
    ADD_FAILURE() << "the renderer cannot draw " << unsupported;
  }
  // A picture is shapes; a bare root draws nothing.
  EXPECT_GE(document.elements.size(), 2u);
}

struct PictureCase {
  std::string_view resource;
  double width;
  double height;
};

constexpr double kBackgroundWidth = 720;
constexpr double kBackgroundHeight = 1280;
constexpr double kIconSize = 64;

// Every picture the screens put in an Image, with the size its widget is drawn at; the test
// after it fails when a screen uses one that is not here.
const PictureCase kScreenArt[] = {
    {"Art/bg_game", kBackgroundWidth, kBackgroundHeight},
    {"Art/bg_title", kBackgroundWidth, kBackgroundHeight},
    {"Art/bg_stage", kBackgroundWidth, kBackgroundHeight},
    {"Art/bg_loading", kBackgroundWidth, kBackgroundHeight},
    {"Art/box_answer", 80, 90},
    {"Art/box_hint", 80, 90},
    {"Art/box_focus", 80, 90},
    {"Art/key", 64, 80},
    {"Art/key_delete", 64, 80},
    {"Art/button_primary", 300, 90},
    {"Art/button_secondary", 300, 90},
    {"Art/button_danger", 300, 90},
    {"Art/button_round", 100, 100},
    {"Art/popup_panel", 600, 500},
    {"Art/header_bar", 720, 120},
    {"Art/icon_coin", kIconSize, kIconSize},
    {"Art/icon_hint", kIconSize, kIconSize},
    {"Art/icon_video", kIconSize, kIconSize},
    {"Art/icon_back", kIconSize, kIconSize},
    {"Art/icon_skip", kIconSize, kIconSize},
    {"Art/icon_send", kIconSize, kIconSize},
    {"Art/icon_star", kIconSize, kIconSize},
    {"Art/icon_lock", kIconSize, kIconSize},
    {"Art/icon_sound_on", kIconSize, kIconSize},
    {"Art/icon_sound_off", kIconSize, kIconSize},
    {"Art/icon_rate", kIconSize, kIconSize},
    {"Art/icon_mail", kIconSize, kIconSize},
    {"Art/icon_trophy", kIconSize, kIconSize},
    {"Art/icon_leaderboard", kIconSize, kIconSize},
    {"Art/icon_stats", kIconSize, kIconSize},
    {"Art/icon_close", kIconSize, kIconSize},
    {"Art/icon_settings", kIconSize, kIconSize},
    {"Art/icon_share", kIconSize, kIconSize},
    {"Art/icon_flag", kIconSize, kIconSize},
    {"Art/chapter_button", 300, 160},
    {"Art/stage_button", 200, 200},
    {"Art/explanation_box", 640, 300},
    {"Art/wrong_mark", 100, 100},
    {"Art/hint_plus", 100, 100},
    {"Art/ad_banner", 720, 100},
    {"Art/ad_card", 600, 800},
    {"Art/logo", 480, 400},
};

// Found by Google Test through argument-dependent lookup, so that failures show the resource name
// and not the raw bytes of the struct.
void PrintTo(const PictureCase& picture, std::ostream* out) { *out << picture.resource; }

class ScreenArt : public testing::TestWithParam<PictureCase> {};

TEST_P(ScreenArt, IsADrawableSvgOfItsWidgetSize) {
  ExpectPicture(GetParam().resource, GetParam().width, GetParam().height);
}

// Test names may hold only letters, digits and underscores, so the four characters of "Art/" are
// cut off: "Art/bg_game" runs as "bg_game". A new entry must start with "Art/", contain no further
// slash and not repeat a name.
INSTANTIATE_TEST_SUITE_P(Pictures, ScreenArt, testing::ValuesIn(kScreenArt),
                         [](const testing::TestParamInfo<PictureCase>& info) {
                           return std::string(info.param.resource.substr(4));
                         });

// Every picture the screens put in an Image, gathered from the game itself: each of its three
// scenes built, the game scene shown at every screen value (popups and panels are built hidden,
// and hidden objects are visited too). The list above was kept by hand, so a picture added to
// a screen without an entry there went unchecked. The mascot's parts and the stage pictures are
// chosen at run time and checked by the tests below.
std::set<std::string> PicturesTheScreensUse() {
  // The data directory and settings are global, so they are set before the engine is built and any
  // scene can ask for them.
  platform::Resources::SetDataDir(DORIMBA_SOURCE_DIR "/data");
  platform::InstallSettings(platform::SettingsStore::InMemory());
  GameController::ResetStaticState();
  std::set<std::string> pictures;
  {
    // The inner block destroys the runner and then the engine before the settings are taken away
    // at the end of the function.
    platform::Engine engine;
    platform::HeadlessRunner runner(engine);
    platform::InstallFrameServices(engine);
    RegisterScenes(engine);
    // Adds to one set across all calls, so a picture shown on several screens counts once. Images
    // without a picture are skipped.
    const auto gather = [&] {
      engine.ForEachObject([&](platform::GameObject& object) {
        const auto* image = object.GetComponent<platform::Image>();
        if (image != nullptr && !image->picture.empty()) pictures.insert(image->picture);
      });
    };
    for (int scene = 0; scene < 3; ++scene) {
      engine.LoadSceneImmediately(scene);
      // Gathering waits for a few frames, so pictures assigned while the scene runs are seen as
      // well as those set when it loads.
      runner.RunFrames(3);
      gather();
    }
    // Works on the scene loaded last by the loop above, so the order of the two loops matters.
    // SCENE_EXIT itself is included.
    for (int screen = 0; screen <= static_cast<int>(GAME_SCENE::SCENE_EXIT); ++screen) {
      // Looked up again on each pass, because the frames run in the previous pass may have changed
      // it.
      if (GameController::Instance == nullptr) break;
      GameController::Instance->UpdateScene(static_cast<GAME_SCENE>(screen));
      runner.RunFrames(3);
      gather();
    }
  }
  platform::InstallSettings(nullptr);
  return pictures;
}

// Shares its suite name with the parameterised tests without a clash, since those register under
// the "Pictures/" prefix.
TEST(ScreenArt, EveryPictureTheScreensUseIsListedAndChecked) {
  const std::set<std::string> used = PicturesTheScreensUse();
  // Without a lower bound, scenes that failed to build would give an empty set and the loop below
  // would pass having checked nothing.
  ASSERT_GT(used.size(), 10u) << "the screens were not built";
  // The views point at string literals in kScreenArt, which live as long as the program.
  std::set<std::string_view> listed;
  for (const PictureCase& picture : kScreenArt) listed.insert(picture.resource);
  for (const std::string& picture : used) {
    if (picture.starts_with("GambarAnjing/") || picture.starts_with("Art/Dorimba/")) continue;
    EXPECT_TRUE(listed.contains(picture))
        << picture << " is drawn by a screen but not checked here: add it, "
        << "with the size its widget is drawn at, to kScreenArt";
  }
}

// The mascot renderer looks each part up by the rig's candidate names and stretches it over
// the part's box, so a picture drawn for another box would be squashed out of line.
TEST(MascotArt, EveryCostumeFindsAPictureForEveryPartInThePartsBox) {
  for (std::string_view skin : mascot::kSkinNames) {
    for (const mascot::PartBox& part : mascot::kParts) {
      // Headwear is drawn only for the costumes whose rig has some.
      if (part.name == "accessory" && mascot::FallbackSvg(skin, part.name).empty()) continue;
      SCOPED_TRACE(std::string(skin) + " / " + std::string(part.name));
      // Candidates are in order of preference: the first one with a file on disk is the one
      // checked.
      const std::vector<std::string> candidates = mascot::PictureCandidates(skin, part.name);
      ASSERT_FALSE(candidates.empty());
      std::optional<std::string> found;
      for (const std::string& candidate : candidates) {
        if (std::filesystem::exists(DataFile(candidate, ".svg"))) {
          found = candidate;
          break;
        }
      }
      // This ASSERT is in the test body, so one missing part ends the whole test and later
      // costumes go unchecked until it is there.
      ASSERT_TRUE(found.has_value()) << "no picture among " << candidates.front();
      // A costume dresses its own body, arms and legs rather than falling back to bare fur.
      if (part.perSkin) {
        EXPECT_EQ(*found, candidates.front());
      }
      ExpectPicture(*found, part.width, part.height);
    }
  }
}

constexpr int kStagePictureCount = 12;
constexpr double kStagePictureSize = 200;

TEST(StagePictures, TwelveDifferentDogPicturesOfTheStageButtonSize) {
  std::set<std::string> contents;
  for (int number = 1; number <= kStagePictureCount; ++number) {
    // Numbers are padded to two digits: 1 gives "anjing01" and 12 gives "anjing12".
    const std::string resource =
        std::string("GambarAnjing/anjing") + (number < 10 ? "0" : "") + std::to_string(number);
    ExpectPicture(resource, kStagePictureSize, kStagePictureSize);
    const std::optional<std::string> text =
        platform::Resources::ReadFile(DataFile(resource, ".svg"));
    // A missing file has already been reported by ExpectPicture, so it is only skipped here.
    if (text) {
      // Compares whole file contents, so two pictures that differ by a single byte count as
      // different.
      EXPECT_TRUE(contents.insert(*text).second) << resource << " repeats another picture";
    }
  }
}

// The checks above must be able to fail: each of these documents has one fault.
TEST(SvgChecks, RejectBrokenOrUndrawableDocuments) {
  struct Case {
    std::string_view why;
    std::string_view text;
    // Says at which stage the fault shows: false when ReadSvg must refuse the text, true when it
    // must accept it and leave the fault to RootProblem.
    bool wellFormed;
  };
  const Case kCases[] = {
      {"unclosed element", R"svg(<svg width="4" height="4" viewBox="0 0 4 4"><g></svg>)svg", false},
      {"mismatched end tag", R"svg(<svg width="4" height="4" viewBox="0 0 4 4"><g></h></svg>)svg",
       false},
      {"unquoted attribute", R"svg(<svg width=4 height="4" viewBox="0 0 4 4"/>)svg", false},
      {"repeated attribute", R"svg(<svg width="4" width="4" height="4" viewBox="0 0 4 4"/>)svg",
       false},
      {"two roots", R"svg(<svg width="4" height="4" viewBox="0 0 4 4"/><svg/>)svg", false},
      {"bad entity", R"svg(<svg width="4" height="4" viewBox="0 0 4 4"><g id="a&b"/></svg>)svg",
       false},
      {"wrong view box", R"svg(<svg width="4" height="4" viewBox="0 0 4 5"><rect/></svg>)svg",
       true},
      {"no view box", R"svg(<svg width="4" height="4"><rect/></svg>)svg", true},
      {"size differs", R"svg(<svg width="8" height="4" viewBox="0 0 4 4"><rect/></svg>)svg", true},
      {"other root", R"svg(<html width="4" height="4" viewBox="0 0 4 4"><rect/></html>)svg", true},
  };
  for (const Case& testCase : kCases) {
    const SvgDocument document = ReadSvg(testCase.text);
    EXPECT_EQ(!document.error.has_value(), testCase.wellFormed) << testCase.why;
    // Holds for both kinds of case, because RootProblem passes on a parse error as its own
    // problem.
    EXPECT_TRUE(RootProblem(document, 4, 4).has_value()) << testCase.why;
  }
  // A document using what the reader allows: a processing instruction, a comment, percentage
  // coordinates and a reference that resolves. The raw strings need the svg delimiter because
  // url(#g)" contains the bracket and quote that would end a plain raw string.
  const SvgDocument good = ReadSvg(
      R"svg(<?xml version="1.0"?><!-- ok --><svg width="4" height="4" viewBox="0 0 4 4">)svg"
      R"svg(<defs><linearGradient id="g" x1="0%" y1="0%" x2="0%" y2="100%"/></defs>)svg"
      R"svg(<rect fill="url(#g)"/></svg>)svg");
  EXPECT_FALSE(RootProblem(good, 4, 4).has_value());
  EXPECT_TRUE(RendererProblems(good).empty());
  const SvgDocument undrawable = ReadSvg(
      R"svg(<svg width="4" height="4" viewBox="0 0 4 4"><linearGradient id="g" x2="1"/>)svg"
      R"svg(<text>A</text><rect fill="url(#missing)"/><image href="data:image/png;base64,AA"/></svg>)svg");
  EXPECT_FALSE(undrawable.error.has_value());
  // x2, <text>, the missing url, <image>, its href and the embedded data in it.
  EXPECT_EQ(RendererProblems(undrawable).size(), 6u);
}

// --- sounds ----------------------------------------------------------------------------------

struct WavClip {
  std::optional<std::string> error;
  int32_t format{0};
  int32_t channels{0};
  int32_t sampleRate{0};
  int32_t bitsPerSample{0};
  std::vector<int16_t> samples;
};

// Reads an unsigned number of at most four bytes, lowest byte first: 0x44 0xAC gives 0xAC44, which
// is 44100. The caller must have checked that the bytes exist.
uint32_t ReadLittle(std::string_view bytes, std::size_t at, std::size_t width) {
  uint32_t value = 0;
  for (std::size_t index = 0; index < width; ++index) {
    // Without the cast through unsigned char, a byte such as 0xAC could be sign-extended and set
    // all the higher bits.
    value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + index])) << (8 * index);
  }
  return value;
}

// Walks the RIFF chunks: the sizes must add up to the file, "fmt " must come before "data".
WavClip ReadWav(std::string_view bytes) {
  WavClip clip;
  auto fail = [&](std::string message) {
    clip.error = std::move(message);
    return clip;
  };
  if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
    return fail("not a RIFF WAVE file");
  }
  // The RIFF size leaves out its own field and the four letters before it, hence the 8. The length
  // check above keeps the subtraction from wrapping.
  if (ReadLittle(bytes, 4, 4) != bytes.size() - 8) return fail("RIFF size differs from the file");
  bool haveFormat = false;
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::string_view id = bytes.substr(at, 4);
    const std::size_t size = ReadLittle(bytes, at + 4, 4);
    const std::size_t body = at + 8;
    // Compares with the bytes left instead of adding `size` to `body`, so a huge size from the
    // file cannot overflow the sum. The loop condition guarantees that `body` is within the file.
    if (size > bytes.size() - body) return fail("chunk " + std::string(id) + " runs past the end");
    if (id == "fmt ") {
      // The fields read below take up 16 bytes, so this keeps the reads inside the chunk.
      if (size < 16) return fail("short fmt chunk");
      clip.format = static_cast<int32_t>(ReadLittle(bytes, body, 2));
      clip.channels = static_cast<int32_t>(ReadLittle(bytes, body + 2, 2));
      clip.sampleRate = static_cast<int32_t>(ReadLittle(bytes, body + 4, 4));
      const uint32_t byteRate = ReadLittle(bytes, body + 8, 4);
      const uint32_t blockAlign = ReadLittle(bytes, body + 12, 2);
      clip.bitsPerSample = static_cast<int32_t>(ReadLittle(bytes, body + 14, 2));
      // Bytes for one sample across all channels: 16-bit mono gives 2, and at 44100 Hz the byte
      // rate must then be 88200.
      const uint32_t expectedAlign = static_cast<uint32_t>(clip.channels * clip.bitsPerSample / 8);
      if (blockAlign != expectedAlign ||
          byteRate != expectedAlign * static_cast<uint32_t>(clip.sampleRate)) {
        return fail("byte rate or block align disagree with the format");
      }
      haveFormat = true;
    } else if (id == "data") {
      if (!haveFormat) return fail("data before fmt");
      if (clip.bitsPerSample != 16 || size % 2 != 0) return fail("data is not 16-bit samples");
      for (std::size_t sample = 0; sample < size / 2; ++sample) {
        // Narrowing to int16_t brings back the sign: 0xFFFF becomes -1.
        clip.samples.push_back(static_cast<int16_t>(ReadLittle(bytes, body + 2 * sample, 2)));
      }
      return clip;
    }
    // Chunks of other kinds are stepped over. One with 5 bytes of content moves on by 14: 8 for
    // its header, 5 for the content and 1 for padding.
    at = body + size + (size % 2);  // chunks are padded to even sizes
  }
  return fail("no data chunk");
}

constexpr int32_t kPcmFormat = 1;
constexpr int32_t kSampleRate = 44100;
constexpr double kShortestSeconds = 0.05;
// At 44100 Hz the two limits come to 2205 and 52920 samples.
constexpr double kLongestSeconds = 1.2;
// Peaks near -3 dBFS: loud enough to hear over music, never clipping.
constexpr double kQuietestPeakDecibels = -4.5;
// As sample values, the two limits are peaks of roughly 19,500 and 27,600 out of 32768.
constexpr double kLoudestPeakDecibels = -1.5;
// A clip that starts or ends away from silence clicks; 1% of full scale is inaudible.
constexpr int32_t kSilentEdge = 328;
// Checked at each end of the clip; 8 samples last about 0.18 milliseconds at 44100 Hz.
constexpr std::size_t kEdgeSamples = 8;

class SoundEffect : public testing::TestWithParam<std::string_view> {};

TEST_P(SoundEffect, IsAShortQuietEdgedMonoClip) {
  const std::filesystem::path file = DataFile("Sounds/" + std::string(GetParam()), ".wav");
  const std::optional<std::string> bytes = platform::Resources::ReadFile(file);
  ASSERT_TRUE(bytes.has_value()) << "missing " << file;
  const WavClip clip = ReadWav(*bytes);
  // The remaining checks read fields that are filled in only as far as parsing got, so a failed
  // read ends the test here.
  ASSERT_FALSE(clip.error.has_value()) << *clip.error;
  EXPECT_EQ(clip.format, kPcmFormat);
  EXPECT_EQ(clip.channels, 1);
  EXPECT_EQ(clip.sampleRate, kSampleRate);
  EXPECT_EQ(clip.bitsPerSample, 16);
  const double seconds = static_cast<double>(clip.samples.size()) / kSampleRate;
  EXPECT_GE(seconds, kShortestSeconds);
  EXPECT_LE(seconds, kLongestSeconds);
  // Keeps the first and last eight samples from overlapping and the indexes in the last loop
  // within the clip.
  ASSERT_GT(clip.samples.size(), 2 * kEdgeSamples);
  int32_t peak = 0;
  // Magnitudes are taken in 32 bits because that of -32768 is 32768, one more than int16_t can
  // hold.
  for (int16_t sample : clip.samples) peak = std::max(peak, std::abs(static_cast<int32_t>(sample)));
  ASSERT_GT(peak, 0) << "silent clip";
  // Level relative to full scale: a peak of 23198 is about 0.708 of it, or -3 dB. The check above
  // keeps zero away from the logarithm.
  const double peakDecibels = 20.0 * std::log10(peak / 32768.0);
  EXPECT_GE(peakDecibels, kQuietestPeakDecibels);
  EXPECT_LE(peakDecibels, kLoudestPeakDecibels);
  for (std::size_t index = 0; index < kEdgeSamples; ++index) {
    EXPECT_LE(std::abs(static_cast<int32_t>(clip.samples[index])), kSilentEdge)
        << "start " << index;
    EXPECT_LE(std::abs(static_cast<int32_t>(clip.samples[clip.samples.size() - 1 - index])),
              kSilentEdge)
        << "end " << index;
  }
}

INSTANTIATE_TEST_SUITE_P(Effects, SoundEffect,
                         testing::Values("sfxConfirm", "sfxCancel", "sfxPopUp", "sfxKeyDown",
                                         "sfxHint", "sfxCorrect", "sfxApplause", "sfxWrong"),
                         [](const testing::TestParamInfo<std::string_view>& info) {
                           return std::string(info.param);
                         });

TEST(WavChecks, RejectTruncatedOrMislabelledFiles) {
  // A valid 4-sample clip, then copies with one fault each.
  std::string good = "RIFF";
  // Appends `value` lowest byte first, the reverse of ReadLittle.
  auto put = [](std::string& bytes, uint32_t value, int width) {
    for (int index = 0; index < width; ++index)
      bytes.push_back(static_cast<char>((value >> (8 * index)) & 0xFF));
  };
  // The whole file is 52 bytes: 12 of RIFF header, 24 of fmt chunk, 8 of data header and 8 of
  // samples. Less the 8 that are not counted, that is 44.
  put(good, 36 + 8, 4);
  good += "WAVEfmt ";
  put(good, 16, 4);
  put(good, 1, 2);
  put(good, 1, 2);
  put(good, kSampleRate, 4);
  put(good, kSampleRate * 2, 4);
  put(good, 2, 2);
  put(good, 16, 2);
  good += "data";
  put(good, 8, 4);
  for (int sample = 0; sample < 4; ++sample) put(good, static_cast<uint32_t>(sample * 100), 2);
  const WavClip clip = ReadWav(good);
  ASSERT_FALSE(clip.error.has_value()) << *clip.error;
  EXPECT_EQ(clip.samples, (std::vector<int16_t>{0, 100, 200, 300}));

  // Two bytes fewer leave 50, so the stored size of 44 no longer equals 42 and the RIFF size check
  // refuses the file.
  EXPECT_TRUE(ReadWav(good.substr(0, good.size() - 2)).error.has_value()) << "cut short";
  std::string wrongRate = good;
  // The fmt content starts at byte 20 and the byte rate lies 8 further on. 88200 is 0x15888, so
  // clearing its low byte does change the value.
  wrongRate[28] = 0;  // byte rate no longer matches the sample rate
  EXPECT_TRUE(ReadWav(wrongRate).error.has_value());
  std::string notWave = good;
  notWave.replace(8, 4, "AVI ");
  EXPECT_TRUE(ReadWav(notWave).error.has_value());
}

}  // namespace
