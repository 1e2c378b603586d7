// Times the strict quiz-table reader on a table of 200,000 riddles (about 40 MB) against a
// plain nlohmann::json reading into the same records and against simdjson parsing the same
// text without building anything. Goals: at least 10x the nlohmann reading, and at most 2x
// the time of the parse alone. Medians of repeated runs in a heap already grown to size; the
// first call of the process is shown apart, since on a fresh heap faulting in the pages of
// the records and their texts costs more than the reading itself.
#include <simdjson.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "content/TableReader.h"

namespace {

constexpr int kRiddles = 200'000;
constexpr int kRiddlesPerChapter = 400;
constexpr int kReaderRuns = 7;
constexpr int kParseRuns = 7;
constexpr int kNlohmannRuns = 3;
constexpr double kMinimumSpeedUpOverNlohmann = 10.0;
constexpr double kMaximumSlowDownOverParse = 2.0;

using Clock = std::chrono::steady_clock;

const char* const kSubjects[] = {"kucing", "ayam",  "bebek", "sapi",         "kambing",
                                 "gajah",  "semut", "ikan",  "burung",       "monyet",
                                 "nenek",  "kakek", "guru",  "tukang sayur", "polisi"};
const char* const kThings[] = {"rumah",  "pintu",       "jendela", "meja",     "kursi",
                               "buku",   "pensil",      "sepatu",  "topi",     "payung",
                               "sepeda", "jam dinding", "kulkas",  "televisi", "kompor"};
const char* const kVerbs[] = {"makan",   "minum",   "tidur",    "berlari",  "menangis",
                              "tertawa", "terbang", "berenang", "menyanyi", "menari",
                              "membaca", "menulis", "berjalan"};
const char* const kPlaces[] = {"di pasar",      "di sekolah",      "di sawah", "di kota",
                               "di hutan",      "di laut",         "di dapur", "di atas genteng",
                               "di bawah meja", "di pinggir jalan"};
const char* const kSenders[] = {"ADMIN",        "ADMIN",           "ADMIN",
                                "Budi Santoso", "Siti Rahayu",     "Agus",
                                "Dewi Lestari", "Rizky",           "Putri \\\"Cantik\\\"",
                                "Andi_123",     "Caf\\u00e9 Lover"};
const char* const kAnswers[] = {"BATU AKIK",  "KOPI SUSU",   "GARAM",  "BAYANGAN", "JAM",
                                "ANGIN",      "LILIN",       "PAYUNG", "TELUR",    "KACAMATA",
                                "SISIR",      "NASI GORENG", "BULAN",  "AIR",      "KUNCI",
                                "KERETA API", "SEPATU",      "JARUM",  "CERMIN",   "PETIR"};

template <std::size_t N>
const char* Pick(std::mt19937& random, const char* const (&words)[N]) {
  return words[std::uniform_int_distribution<std::size_t>(0, N - 1)(random)];
}

// A quiz text as the authors' export writes it: one compact riddle per line, with the odd
// escape, quote and emoji that real content holds.
std::string MakeQuizText() {
  std::mt19937 random(20240611);
  std::string text = "[\n";
  text.reserve(42'000'000);
  for (int i = 0; i < kRiddles; ++i) {
    const int chapter = i / kRiddlesPerChapter;
    const int stage = i % kRiddlesPerChapter + 1;
    std::string question = std::string("Apa yang ") + Pick(random, kVerbs) + " " +
                           Pick(random, kPlaces) + " tapi tidak punya " + Pick(random, kThings) +
                           "?";
    if (i % 7 == 0) question += "\\nPetunjuk: bukan " + std::string(Pick(random, kSubjects)) + "!";
    std::string explanation = std::string("Karena ") + Pick(random, kSubjects) + " suka " +
                              Pick(random, kVerbs) + " " + Pick(random, kPlaces) + ".";
    if (i % 11 == 0) explanation += " \xF0\x9F\x98\x82";
    const int type = i % 3 == 0 ? 10000 : 1;
    text += "{\"Id\":" + std::to_string(stage) + ",\"ChapterId\":" + std::to_string(chapter) +
            ",\"Jawaban\":\"" + Pick(random, kAnswers) + "\",\"Pertanyaan\":\"" + question +
            "\",\"Type Tebakan\":" + std::to_string(type) + ",\"Keterangan\":\"" + explanation +
            "\",\"Pengirim\":\"" + Pick(random, kSenders) + "\"}";
    text += i + 1 < kRiddles ? ",\n" : "\n";
  }
  text += "]\n";
  return text;
}

// The straightforward reading with nlohmann::json: parse to a tree, then copy each field.
std::vector<PuzzleTebakanClass> LoadWithNlohmann(const std::string& text) {
  const nlohmann::json table = nlohmann::json::parse(text);
  std::vector<PuzzleTebakanClass> records;
  records.reserve(table.size());
  for (const nlohmann::json& element : table) {
    PuzzleTebakanClass& record = records.emplace_back(element.at("Id").get<int32_t>());
    record._chapterId = element.at("ChapterId").get<int32_t>();
    record._answer = element.at("Jawaban").get<std::string>();
    record._question = element.at("Pertanyaan").get<std::string>();
    record._type = element.at("Type Tebakan").get<int32_t>();
    record._keterangan = element.at("Keterangan").get<std::string>();
    record._pengirim = element.at("Pengirim").get<std::string>();
  }
  return records;
}

std::vector<PuzzleTebakanClass> CopyRecords(const std::vector<PuzzleTebakanClass>& source) {
  std::vector<PuzzleTebakanClass> records;
  records.reserve(source.size());
  for (const PuzzleTebakanClass& from : source) {
    PuzzleTebakanClass& record = records.emplace_back(from._id);
    record._chapterId = from._chapterId;
    record._answer.assign(from._answer);
    record._question.assign(from._question);
    record._type = from._type;
    record._keterangan.assign(from._keterangan);
    record._pengirim.assign(from._pengirim);
  }
  return records;
}

// simdjson's own on-demand walk over every value, building nothing.
std::size_t TouchEveryValue(simdjson::ondemand::parser& parser,
                            const simdjson::padded_string& text) {
  std::size_t touched = 0;
  simdjson::ondemand::document document = parser.iterate(text);
  for (simdjson::ondemand::object element : document.get_array()) {
    for (simdjson::ondemand::field field : element) {
      simdjson::ondemand::value value = field.value();
      if (value.type() == simdjson::ondemand::json_type::number) {
        touched += static_cast<std::size_t>(int64_t(value.get_int64()));
      } else {
        touched += std::string_view(value.get_string()).size();
      }
    }
  }
  return touched;
}

struct Timing {
  double first{0};   // seconds of the first run
  double median{0};  // seconds, median of all runs
};

// Makes the optimiser treat a result as used, so that building it cannot be left out.
template <typename Result>
void KeepAlive(const Result& result) {
  asm volatile("" : : "g"(&result) : "memory");
}

// Times `run` several times. Whatever a run returns is dropped only after the clock stops, so
// that tearing down one table is not counted as building the next.
template <typename Run>
Timing Measure(int runs, Run&& run) {
  std::vector<double> seconds;
  for (int i = 0; i < runs; ++i) {
    const Clock::time_point start = Clock::now();
    auto result = run();
    seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    KeepAlive(result);
  }
  Timing timing;
  timing.first = seconds.front();
  std::sort(seconds.begin(), seconds.end());
  timing.median = seconds[seconds.size() / 2];
  return timing;
}

void Report(const char* name, const Timing& timing, double megabytes) {
  std::printf("%-44s %8.1f ms  %8.1f MB/s   (first run %8.1f ms)\n", name, timing.median * 1e3,
              megabytes / timing.median, timing.first * 1e3);
}

}  // namespace

int main() {
  const std::string text = MakeQuizText();
  const double megabytes = static_cast<double>(text.size()) / 1e6;
  std::printf("quiz text: %d riddles, %.1f MB; simdjson kernel: %s\n\n", kRiddles, megabytes,
              simdjson::get_active_implementation()->name().c_str());

  // The first call of the process: fresh heap, no parser buffers yet, as when the game starts.
  const Timing firstCall = Measure(1, [&] { return LoadPuzzleData(text); });
  const std::vector<PuzzleTebakanClass> table = LoadPuzzleData(text);
  if (table.size() != static_cast<std::size_t>(kRiddles)) {
    std::printf("LoadPuzzleData read %zu records, expected %d\n", table.size(), kRiddles);
    return 1;
  }
  // One nlohmann reading first leaves the heap as large as the biggest measurement needs, so
  // that every measurement below finds the same warm heap whatever its order.
  KeepAlive(LoadWithNlohmann(text));

  // The game reads its built-in table straight into a padded buffer (TableText::Read), as the
  // parse-only passes below get their padded copy made beforehand; the reading of a plain
  // string, which pays a padded copy on every call, is shown beside it.
  const TableText paddedText(text);
  const Timing reader = Measure(kReaderRuns, [&] { return LoadPuzzleData(paddedText); });
  const Timing readerOfString =
      Measure(kReaderRuns, [&] { return LoadPuzzleData(std::string_view(text)); });
  const Timing nlohmann = Measure(kNlohmannRuns, [&] {
    std::vector<PuzzleTebakanClass> records = LoadWithNlohmann(text);
    if (records.size() != table.size() || records.back()._keterangan != table.back()._keterangan) {
      std::printf("the two readings differ\n");
    }
    return records;
  });
  // What any reader pays for its output alone: the same records, built from texts at hand.
  const Timing building = Measure(kReaderRuns, [&] { return CopyRecords(table); });

  // A one-off parse of the text as a program holds it: padded copy, new parser, parse.
  const Timing oneOffParse = Measure(kParseRuns, [&] {
    const simdjson::padded_string padded(text);
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (parser.parse(padded).get(root) != simdjson::SUCCESS) std::printf("dom parse failed\n");
    return 0;
  });
  // The fastest simdjson can be: the padded copy made beforehand and a parser kept warm.
  const simdjson::padded_string padded(text);
  simdjson::dom::parser domParser;
  simdjson::ondemand::parser onDemandParser;
  const Timing domParse = Measure(kParseRuns, [&] {
    simdjson::dom::element root;
    if (domParser.parse(padded).get(root) != simdjson::SUCCESS) std::printf("dom parse failed\n");
    return 0;
  });
  std::size_t touched = 0;
  const Timing onDemand = Measure(kParseRuns, [&] {
    touched += TouchEveryValue(onDemandParser, padded);
    return 0;
  });

  Report("LoadPuzzleData, first call of the process", firstCall, megabytes);
  Report("LoadPuzzleData, padded text (records built)", reader, megabytes);
  Report("LoadPuzzleData, plain string (copies it)", readerOfString, megabytes);
  Report("nlohmann::json parse + copy into records", nlohmann, megabytes);
  Report("building the 200,000 records alone", building, megabytes);
  Report("simdjson one-off DOM parse (copy, new parser)", oneOffParse, megabytes);
  Report("simdjson DOM parse only (warm parser)", domParse, megabytes);
  Report("simdjson on-demand, every value touched", onDemand, megabytes);
  std::printf("(checksum of touched values: %zu)\n\n", touched);

  const auto verdict = [](bool met) { return met ? "met" : "NOT MET"; };
  const double speedUp = nlohmann.median / reader.median;
  std::printf("reader vs nlohmann reading: %.1fx faster (goal >= %.0fx): %s\n", speedUp,
              kMinimumSpeedUpOverNlohmann, verdict(speedUp >= kMinimumSpeedUpOverNlohmann));
  for (const auto& [name, pass] : {std::pair{"DOM parse, warm parser", domParse},
                                   std::pair{"on-demand walk, warm parser", onDemand},
                                   std::pair{"one-off DOM parse", oneOffParse}}) {
    const double ratio = reader.median / pass.median;
    std::printf("reader vs simdjson %s: %.2fx its time (goal <= %.1fx): %s\n", name, ratio,
                kMaximumSlowDownOverParse, verdict(ratio <= kMaximumSlowDownOverParse));
  }
  const double readingOnly = reader.median - building.median;
  std::printf(
      "reader less the cost of its records (%.1f ms): %.2fx the DOM parse, %.2fx the on-demand walk\n",
      readingOnly * 1e3, readingOnly / domParse.median, readingOnly / onDemand.median);
  return 0;
}
