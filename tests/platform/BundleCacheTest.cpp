/*
 * Runs the bundle cache against a real HTTP server on the loopback address and checks what is
 * downloaded, stored, reused or refused. The server counts its hits, which is how a test tells a
 * download from a stored copy. Fixture tests set what the server answers, request a URL and
 * version, then poll the cache on the test's own thread until the request is done. The plain
 * Bundle tests need no server: they open zip bytes in memory, some of them patched by the helpers
 * that edit header fields.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/BundleCache.h"
#include "platform/Http.h"
#include "support/LogCapture.h"

namespace platform {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Bounds each waiting loop so that a hang becomes a failed test: about 5 seconds at 1 ms a step
// for the server's start, about 10 at 2 ms in WaitFor.
constexpr int kMaxPollSteps{5000};
constexpr const char* kQuizName{"quiz.json"};

// Gives the same text for the same version, so tests call it again for the expected value. The
// multiplication scatters the numbers (919 for index 1, 838 for index 2), which leaves enough
// deflated data for DamagedInTheMiddle to change.
std::string QuizText(int version) {
  std::string text = "{\"version\": " + std::to_string(version) + ", \"items\": [";
  for (int index = 0; index < 200; ++index) {
    if (index > 0) text += ",";
    text += "{\"Pertanyaan\": \"Tebakan nomor " + std::to_string(index * 7919 % 1000) +
            "\", \"Jawaban\": \"JAWAB " + std::to_string(index) + "\"}";
  }
  return text + "]}";
}

// Serves /bundle.zip with whatever `handler` writes, counting every hit.
class BundleServer {
 public:
  using Handler = std::function<void(httplib::Response&)>;

  BundleServer() {
    // One request per connection, so no server thread lingers on an idle client.
    server.set_keep_alive_max_count(1);
    server.Get("/bundle.zip", [this](const httplib::Request&, httplib::Response& response) {
      ++hits;
      Handler handler;
      {
        // The handler is copied under the lock but run outside it. A handler may block in
        // WaitAtGate, which takes the same mutex, so calling it with the lock held would deadlock.
        std::lock_guard lock(_mutex);
        handler = _handler;
      }
      if (handler) handler(response);
    });
    // The port is chosen before the thread starts, so Url() is valid once the constructor returns.
    _port = server.bind_to_any_port("127.0.0.1");
    _thread = std::thread([this] { server.listen_after_bind(); });
    for (int step = 0; step < kMaxPollSteps && !server.is_running(); ++step) {
      std::this_thread::sleep_for(1ms);
    }
  }
  ~BundleServer() {
    // The gate has to open first: a handler still blocked in WaitAtGate would hold up the shutdown
    // for as long as 30 seconds. The join comes last, because destroying a joinable std::thread
    // terminates the program.
    Release();
    server.stop();
    if (_thread.joinable()) _thread.join();
  }

  // Takes effect from the next hit; one already being answered keeps the copy it took.
  void Serve(Handler handler) {
    std::lock_guard lock(_mutex);
    _handler = std::move(handler);
  }
  void ServeZip(std::string bytes) {
    Serve([bytes](httplib::Response& response) { response.set_content(bytes, "application/zip"); });
  }
  void ServeQuiz(int version) { ServeZip(MakeZipBytes({{kQuizName, QuizText(version)}})); }

  // Holds a response back until Release. The gate opens once and stays open, and the time limit
  // lets a handler go even if nobody releases it.
  void WaitAtGate() {
    std::unique_lock lock(_mutex);
    _released.wait_for(lock, 30s, [this] { return _open; });
  }
  void Release() {
    {
      // Setting the flag under the mutex ensures that a waiter cannot check it, miss the change
      // and then sleep through the notification.
      std::lock_guard lock(_mutex);
      _open = true;
    }
    _released.notify_all();
  }

  std::string Url() const { return "http://127.0.0.1:" + std::to_string(_port) + "/bundle.zip"; }
  bool IsRunning() const { return server.is_running(); }

  httplib::Server server;
  // Atomic because server threads increment it while the test thread reads it.
  std::atomic<int> hits{0};

 private:
  int _port{0};
  std::thread _thread;
  std::mutex _mutex;
  std::condition_variable _released;
  bool _open{false};
  Handler _handler;
};

class BundleCacheTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "dorimba-bundles-XXXXXX").string();
    // mkdtemp writes the final name over the X characters, hence the mutable string.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    _root = pattern;
    // Only the parent exists at this point. The cache has to create this folder itself unless a
    // test does so first.
    folder = _root / "bundles";
    ASSERT_TRUE(server.IsRunning());
  }
  void TearDown() override {
    std::error_code error;
    fs::remove_all(_root, error);
  }

  // Drives the request by polling, so it has to be given the cache that made it. A request that is
  // already done returns true without a poll, and false means the steps ran out.
  bool WaitFor(BundleCache& cache, const BundleRequest& request) {
    for (int step = 0; step < kMaxPollSteps && !request.IsDone(); ++step) {
      cache.Poll();
      if (!request.IsDone()) std::this_thread::sleep_for(2ms);
    }
    return request.IsDone();
  }

  // A folder that does not exist gives an empty list, as the error_code overload does not throw.
  // Sorting is needed because directory order is unspecified.
  std::vector<std::string> FilesInFolder() const {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path StoredPath(uint32_t version) const {
    return folder / BundleCache::StoredFileName(server.Url(), version);
  }

  BundleServer server;
  fs::path folder;

 private:
  fs::path _root;
};

TEST_F(BundleCacheTest, BundleIsDownloadedOnceThenServedFromTheStoredCopy) {
  server.ServeQuiz(3);
  {
    // The inner scope destroys this cache before the next one opens the folder, so only the files
    // on disk can carry the bundle over.
    BundleCache cache(folder);
    ASSERT_TRUE(cache.IsReady());
    auto request = cache.Request(server.Url(), 3);
    ASSERT_TRUE(WaitFor(cache, *request));
    ASSERT_EQ(request->Error(), "");
    EXPECT_FALSE(request->FromCache());
    ASSERT_NE(request->GetBundle(), nullptr);
    EXPECT_EQ(request->GetBundle()->LoadText(kQuizName), QuizText(3));
  }
  EXPECT_EQ(FilesInFolder(),
            std::vector<std::string>{BundleCache::StoredFileName(server.Url(), 3)});

  // A new run with the same folder: no hit on the server, and the text survives the bundle.
  BundleCache restarted(folder);
  auto request = restarted.Request(server.Url(), 3);
  ASSERT_TRUE(WaitFor(restarted, *request));
  EXPECT_EQ(request->Error(), "");
  EXPECT_TRUE(request->FromCache());
  std::optional<std::string> text;
  {
    std::shared_ptr<Bundle> bundle = request->GetBundle();
    ASSERT_NE(bundle, nullptr);
    text = bundle->LoadText(kQuizName);
  }
  request.reset();
  EXPECT_EQ(text, QuizText(3));
  // The single hit belongs to the first run.
  EXPECT_EQ(server.hits, 1);
}

TEST_F(BundleCacheTest, ChangedVersionDownloadsAnewAndRemovesOnlyThatUrlsOldCopy) {
  BundleCache cache(folder);
  // The query makes a different URL for the cache, while the server still answers it from the same
  // path.
  const std::string otherUrl = server.Url() + "?lain=1";
  server.ServeQuiz(1);
  for (const std::string& url : {server.Url(), otherUrl}) {
    auto request = cache.Request(url, 1);
    ASSERT_TRUE(WaitFor(cache, *request));
    ASSERT_EQ(request->Error(), "");
  }
  ASSERT_TRUE(fs::exists(StoredPath(1)));

  server.ServeQuiz(2);
  auto request = cache.Request(server.Url(), 2);
  ASSERT_TRUE(WaitFor(cache, *request));
  ASSERT_EQ(request->Error(), "");
  EXPECT_FALSE(request->FromCache());
  EXPECT_EQ(request->GetBundle()->LoadText(kQuizName), QuizText(2));
  // Two hits came from the loop over both URLs and the third from version 2.
  EXPECT_EQ(server.hits, 3);
  EXPECT_FALSE(fs::exists(StoredPath(1)));
  EXPECT_TRUE(fs::exists(StoredPath(2)));
  EXPECT_TRUE(fs::exists(folder / BundleCache::StoredFileName(otherUrl, 1)));

  // Going back to an older version is a change too.
  server.ServeQuiz(1);
  auto older = cache.Request(server.Url(), 1);
  ASSERT_TRUE(WaitFor(cache, *older));
  EXPECT_FALSE(older->FromCache());
  EXPECT_EQ(older->GetBundle()->LoadText(kQuizName), QuizText(1));
  EXPECT_FALSE(fs::exists(StoredPath(2)));
}

// Headers and central directory stay intact, so the archive still opens and the damage shows only
// when the entry is inflated. That is why its failure case expects "damaged" rather than
// "unusable".
std::string DamagedInTheMiddle() {
  std::string bytes = MakeZipBytes({{kQuizName, QuizText(9)}});
  // The local header (30 bytes and the name) is followed by the deflated data.
  const std::size_t dataStart = 30 + std::string_view(kQuizName).size();
  for (std::size_t offset = dataStart + 20; offset < dataStart + 40; ++offset)
    bytes[offset] ^= 0x5A;
  return bytes;
}

// A linear congruential generator with a fixed seed, so each run gets the same bytes. The top byte
// is used because the low bits of such generators repeat quickly. The unsigned arithmetic is meant
// to wrap.
std::string Incompressible(std::size_t size) {
  std::string bytes(size, '\0');
  uint32_t state = 12345;
  for (char& byte : bytes) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<char>(state >> 24);
  }
  return bytes;
}

void PutLittleEndian32(std::string& bytes, std::size_t offset, uint32_t value) {
  for (int index = 0; index < 4; ++index) {
    bytes[offset + index] = static_cast<char>((value >> (8 * index)) & 0xFF);
  }
}

uint32_t GetLittleEndian32(const std::string& bytes, std::size_t offset) {
  uint32_t value = 0;
  for (int index = 3; index >= 0; --index) {
    // Without the cast to unsigned char a byte such as 0xFF could be sign-extended and overwrite
    // the higher bits of the result.
    value = (value << 8) | static_cast<unsigned char>(bytes[offset + index]);
  }
  return value;
}

// Offset of the first central directory record, read from the end record.
std::size_t CentralRecord(const std::string& bytes) {
  // The end record takes 22 bytes when the archive has no comment, so it starts that far from the
  // end. Its field at offset 16 holds the position of the central directory.
  const std::size_t endRecord = bytes.size() - 22;
  EXPECT_EQ(GetLittleEndian32(bytes, endRecord), 0x06054b50u);
  const std::size_t central = GetLittleEndian32(bytes, endRecord + 16);
  EXPECT_EQ(GetLittleEndian32(bytes, central), 0x02014b50u);
  return central;
}

// Intact data under a wrong CRC in both headers: only the checksum can tell.
std::string WithWrongChecksum() {
  std::string bytes = MakeZipBytes({{kQuizName, QuizText(8)}});
  const std::size_t central = CentralRecord(bytes);
  // Offset 14 is the CRC field of the local header, which starts at byte 0 for the first entry.
  // Flipping one bit guarantees a different value, and writing it to both headers keeps them in
  // agreement with each other.
  const uint32_t wrong = GetLittleEndian32(bytes, 14) ^ 0x00010000u;
  PutLittleEndian32(bytes, 14, wrong);
  PutLittleEndian32(bytes, central + 16, wrong);
  return bytes;
}

struct FailureCase {
  // Becomes part of the test's name, so it has to be unique and made of letters and digits.
  const char* label;
  std::function<void(BundleServer&)> serve;
  // A fragment the error has to contain, which ties each case to its own cause of failure.
  const char* errorPart;
};

// gtest finds this by its name and argument type, and prints the label instead of the raw bytes of
// the struct.
void PrintTo(const FailureCase& testCase, std::ostream* out) { *out << testCase.label; }

class BundleCacheFailure : public BundleCacheTest,
                           public testing::WithParamInterface<FailureCase> {};

TEST_P(BundleCacheFailure, FailedDownloadGivesAnErrorAndStoresNothing) {
  GetParam().serve(server);
  // The download cap is 65536 bytes, low enough for the OverTheDownloadCap case to pass it with
  // little data.
  BundleCache cache(folder, 64 * 1024);
  auto request = cache.Request(server.Url(), 5);
  ASSERT_TRUE(WaitFor(cache, *request));
  EXPECT_NE(request->Error(), "");
  EXPECT_NE(request->Error().find(GetParam().errorPart), std::string::npos) << request->Error();
  EXPECT_EQ(request->GetBundle(), nullptr);
  // Neither a stored copy nor a temporary file is left behind.
  EXPECT_EQ(FilesInFolder(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BundleCacheFailure,
    testing::Values(
        FailureCase{"Truncated",
                    [](BundleServer& server) {
                      // The first half lacks the end record, without which a zip cannot be opened.
                      std::string bytes = MakeZipBytes({{kQuizName, QuizText(4)}});
                      server.ServeZip(bytes.substr(0, bytes.size() / 2));
                    },
                    "unusable"},
        FailureCase{"NotAZip",
                    [](BundleServer& server) { server.ServeZip("<html>bukan zip</html>"); },
                    "unusable"},
        FailureCase{"Empty", [](BundleServer& server) { server.ServeZip(""); }, "unusable"},
        FailureCase{"DamagedData",
                    [](BundleServer& server) { server.ServeZip(DamagedInTheMiddle()); }, "damaged"},
        FailureCase{"WrongChecksum",
                    [](BundleServer& server) { server.ServeZip(WithWrongChecksum()); }, "damaged"},
        FailureCase{"NotFound",
                    [](BundleServer& server) {
                      server.Serve([](httplib::Response& response) { response.status = 404; });
                    },
                    "404 Not Found"},
        FailureCase{"OverTheDownloadCap",
                    [](BundleServer& server) {
                      // 70000 bytes of noise do not shrink when deflated, so the body stays above
                      // the cap of 65536.
                      server.ServeZip(MakeZipBytes({{"noise", Incompressible(70000)}}));
                    },
                    "exceeds the limit"},
        FailureCase{"CutOffMidBody",
                    [](BundleServer& server) {
                      const std::string bytes = MakeZipBytes({{kQuizName, QuizText(6)}});
                      // The full length is announced, but the first call sends only half. The
                      // provider is then called again with a nonzero offset and gives up.
                      server.Serve([bytes](httplib::Response& response) {
                        response.set_content_provider(
                            bytes.size(), "application/zip",
                            [bytes](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                              if (offset > 0) return false;  // drops the connection
                              return sink.write(bytes.data(), bytes.size() / 2);
                            });
                      });
                    },
                    "bytes remaining"}),  // the body stopped short of its announced length
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.label; });

TEST_F(BundleCacheTest, LeftoverTemporaryFileIsNeverTakenForTheStoredCopy) {
  // A crash mid-store leaves a temporary beside the stored name; it holds a complete zip of an
  // old text so that serving it by mistake would show.
  fs::create_directories(folder);
  const fs::path leftover = folder / (BundleCache::StoredFileName(server.Url(), 7) + ".99-1.part");
  {
    std::ofstream file(leftover, std::ios::binary);
    file << MakeZipBytes({{kQuizName, "lama"}});
  }
  server.ServeQuiz(7);
  BundleCache cache(folder);
  // Checked before any request: constructing the cache is what clears the leftover.
  EXPECT_FALSE(fs::exists(leftover));
  auto request = cache.Request(server.Url(), 7);
  ASSERT_TRUE(WaitFor(cache, *request));
  EXPECT_FALSE(request->FromCache());
  EXPECT_EQ(request->GetBundle()->LoadText(kQuizName), QuizText(7));
  EXPECT_EQ(FilesInFolder(),
            std::vector<std::string>{BundleCache::StoredFileName(server.Url(), 7)});
}

TEST_F(BundleCacheTest, DamagedStoredCopyIsReplacedByADownload) {
  fs::create_directories(folder);
  {
    std::ofstream file(StoredPath(4), std::ios::binary);
    // Starts with the letters of a zip signature but is no archive, so the file's presence and
    // first bytes are not enough to accept it. The scope closes the stream, which flushes the text
    // before the cache looks.
    file << "PK rusak";
  }
  server.ServeQuiz(4);
  BundleCache cache(folder);
  auto request = cache.Request(server.Url(), 4);
  ASSERT_TRUE(WaitFor(cache, *request));
  ASSERT_EQ(request->Error(), "");
  EXPECT_FALSE(request->FromCache());
  EXPECT_EQ(server.hits, 1);

  BundleCache restarted(folder);
  auto again = restarted.Request(server.Url(), 4);
  // No poll comes before this check: a good stored copy completes the request inside Request
  // itself.
  ASSERT_TRUE(again->IsDone());
  EXPECT_TRUE(again->FromCache());
  EXPECT_EQ(again->GetBundle()->LoadText(kQuizName), QuizText(4));
}

TEST_F(BundleCacheTest, UnusableFolderStillServesDownloadsFromMemory) {
  // The folder's place is taken by a plain file, so it can never be created.
  {
    std::ofstream file(folder, std::ios::binary);
    file << "bukan folder";
  }
  server.ServeQuiz(2);
  BundleCache cache(folder);
  EXPECT_FALSE(cache.IsReady());
  // The second round has to reach the server again, since the first could store nothing. Hits
  // therefore match the round number.
  for (int round = 1; round <= 2; ++round) {
    auto request = cache.Request(server.Url(), 2);
    ASSERT_TRUE(WaitFor(cache, *request));
    ASSERT_EQ(request->Error(), "");
    EXPECT_FALSE(request->FromCache());
    EXPECT_EQ(request->GetBundle()->LoadText(kQuizName), QuizText(2));
    EXPECT_EQ(server.hits, round);
  }
  // The file in the folder's place has to survive; the cache may not delete it to make room.
  EXPECT_TRUE(fs::is_regular_file(folder));
}

TEST_F(BundleCacheTest, EntryCapAppliesToDownloadedBundles) {
  server.ServeZip(MakeZipBytes({{"besar", std::string(5000, 'b')}, {kQuizName, "kecil"}}));
  // The entry cap is one byte below the 5000 of "besar". Only that entry is refused, while the
  // download succeeds and the small entry still loads.
  BundleCache cache(folder, BundleCache::kDefaultMaxBytes, 4999);
  auto request = cache.Request(server.Url(), 1);
  ASSERT_TRUE(WaitFor(cache, *request));
  ASSERT_EQ(request->Error(), "");
  EXPECT_EQ(request->GetBundle()->LoadText("besar"), std::nullopt);
  EXPECT_EQ(request->GetBundle()->LoadText(kQuizName), "kecil");
}

TEST_F(BundleCacheTest, DestroyingTheCacheEndsItsDownloads) {
  // The response waits at the gate until the server is destroyed, so the download cannot finish
  // while the cache lives.
  server.Serve([this](httplib::Response&) { server.WaitAtGate(); });
  std::shared_ptr<BundleRequest> request;
  {
    BundleCache cache(folder);
    request = cache.Request(server.Url(), 1);
    cache.Poll();
    EXPECT_FALSE(request->IsDone());
  }
  // The cache's destructor has to complete the request, as nothing is left to poll it. The shared
  // pointer keeps the request readable afterwards.
  ASSERT_TRUE(request->IsDone());
  EXPECT_EQ(request->Error(), "cancelled");
  // The HTTP client is shared by the whole process, so a transfer left running here would reach
  // into later tests.
  http::Client::Instance().Poll();
  EXPECT_FALSE(http::Client::Instance().AnyInFlight());
}

TEST(Bundle, EntriesAreFoundByExactName) {
  const std::string bytes =
      MakeZipBytes({{"quiz.json", "[1]"}, {"data/chapter.json", "[2]"}, {"kosong.txt", ""}});
  std::string error;
  std::shared_ptr<Bundle> bundle = Bundle::FromZipBytes(bytes, 1024, &error);
  ASSERT_NE(bundle, nullptr) << error;
  EXPECT_EQ(bundle->EntryNames(),
            (std::vector<std::string>{"quiz.json", "data/chapter.json", "kosong.txt"}));
  EXPECT_EQ(bundle->LoadText("quiz.json"), "[1]");
  EXPECT_EQ(bundle->LoadText("data/chapter.json"), "[2]");
  EXPECT_EQ(bundle->LoadText("kosong.txt"), "");
  // Differs in case, leaves out the folder, adds a space, and is empty: none may match an entry.
  for (std::string_view absent : {"Quiz.json", "chapter.json", "quiz.json ", ""}) {
    EXPECT_EQ(bundle->LoadText(absent), std::nullopt) << absent;
  }
  // The length of 10 includes the NUL. A lookup that treated the name as a C string would stop
  // there and wrongly find quiz.json.
  std::string_view withNul("quiz.json\0", 10);
  EXPECT_EQ(bundle->LoadText(withNul), std::nullopt);
}

TEST(Bundle, EntryInflatingPastTheCapIsRefused) {
  const std::string big(10000, 'a');  // deflates to a few dozen bytes
  const std::string bytes = MakeZipBytes({{"besar", big}});
  // The cap is inclusive, so 10000 bytes pass at 10000 and fail at 9999. Zero refuses the entry
  // rather than meaning no limit. The bundle itself opens in all three cases, as the cap applies
  // when the entry is loaded.
  const std::pair<std::size_t, bool> cases[] = {{10000, true}, {9999, false}, {0, false}};
  for (const auto& [cap, loads] : cases) {
    SCOPED_TRACE(cap);
    std::string error;
    std::shared_ptr<Bundle> bundle = Bundle::FromZipBytes(bytes, cap, &error);
    ASSERT_NE(bundle, nullptr) << error;
    EXPECT_EQ(bundle->LoadText("besar").has_value(), loads);
  }
}

TEST(Bundle, EntryThatLiesAboutItsSizeNeverYieldsMoreThanTheCap) {
  // A zip bomb declares a tiny size for a huge inflated entry.
  std::string bytes = MakeZipBytes({{"bom", std::string(1000000, 'z')}});
  const std::size_t central = CentralRecord(bytes);
  // The declared 10 bytes fit under the cap of 1000, so comparing the header with the cap would
  // let the entry through. The real content is 1000000 bytes.
  PutLittleEndian32(bytes, 22, 10);            // local header: uncompressed size
  PutLittleEndian32(bytes, central + 24, 10);  // central directory: uncompressed size

  std::string error;
  std::shared_ptr<Bundle> bundle = Bundle::FromZipBytes(bytes, 1000, &error);
  // Either outcome is accepted: refusing the archive with a reason, or opening it and refusing the
  // entry.
  if (bundle != nullptr) {
    EXPECT_EQ(bundle->LoadText("bom"), std::nullopt);
  } else {
    EXPECT_NE(error, "");
  }
}

TEST(Bundle, BytesThatAreNotAZipAreRefusedWithAReason) {
  const std::string valid = MakeZipBytes({{"quiz.json", QuizText(1)}});
  // Dropping the last byte cuts the end record short. Dropping the first 10 shifts all data away
  // from the offsets the directory gives.
  const std::string cases[] = {"", "PK", "bukan zip sama sekali", valid.substr(0, valid.size() - 1),
                               valid.substr(10)};
  for (const std::string& bytes : cases) {
    std::string error;
    EXPECT_EQ(Bundle::FromZipBytes(bytes, 1 << 20, &error), nullptr) << bytes.size();
    EXPECT_NE(error, "");
  }
}

// An archive with no entries is still valid, so it must not be confused with a failure, which
// gives a null bundle.
TEST(Bundle, ZipWithoutEntriesReadsAsAnEmptyBundle) {
  std::string error;
  std::shared_ptr<Bundle> bundle = Bundle::FromZipBytes(MakeZipBytes({}), 1024, &error);
  ASSERT_NE(bundle, nullptr) << error;
  EXPECT_EQ(bundle->EntryNames(), std::vector<std::string>{});
  EXPECT_EQ(bundle->LoadText("quiz.json"), std::nullopt);
}

// Refusal is reported as an empty string, which differs from a zip without entries.
TEST(Bundle, MakeZipRefusesDuplicateAndEmptyNames) {
  EXPECT_EQ(MakeZipBytes({{"a", "1"}, {"a", "2"}}), "");
  EXPECT_EQ(MakeZipBytes({{"", "1"}}), "");
}

// A bundle could take the save's last disk space, after which no commit of the progress
// succeeded. Without room for the bundle and a reserve, it is played from memory, not stored.
TEST_F(BundleCacheTest, WithoutRoomForTheBundleAndAReserveItIsPlayedFromMemory) {
  test_support::LogCapture log;
  server.ServeQuiz(4);
  const std::size_t bundleBytes = MakeZipBytes({{kQuizName, QuizText(4)}}).size();
  BundleCache cache(folder);
  ASSERT_TRUE(cache.IsReady());
  // One byte less than the bundle plus the reserve. The later call gives exactly that sum, which
  // is enough, so the two together pin the boundary.
  cache.SetFreeSpaceForTesting(
      [bundleBytes] { return bundleBytes + BundleCache::kStoreReserveBytes - 1; });
  auto request = cache.Request(server.Url(), 4);
  ASSERT_TRUE(WaitFor(cache, *request));
  EXPECT_EQ(request->Error(), "");
  ASSERT_NE(request->GetBundle(), nullptr);
  EXPECT_EQ(request->GetBundle()->LoadText(kQuizName), QuizText(4));
  EXPECT_TRUE(FilesInFolder().empty());
  EXPECT_TRUE(log.Contains(
      "error", "is played from memory and not stored, to keep room for the saved progress"));

  // With room enough the next start stores it.
  cache.SetFreeSpaceForTesting(
      [bundleBytes] { return bundleBytes + BundleCache::kStoreReserveBytes; });
  auto again = cache.Request(server.Url(), 4);
  ASSERT_TRUE(WaitFor(cache, *again));
  EXPECT_EQ(FilesInFolder(),
            std::vector<std::string>{BundleCache::StoredFileName(server.Url(), 4)});
  // The first request stored nothing, so the second had to download again.
  EXPECT_EQ(server.hits, 2);
}

}  // namespace
}  // namespace platform
