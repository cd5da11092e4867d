// How a file or stream becomes bytes: the caps, the kinds of file the window refuses, and a file
// cut short or rewritten while it is read.
#include "picture/files/input_bytes.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "picture/files/io_error.h"
#include "picture/files/picture_reader.h"
#include "picture/formats/bmp_decoder.h"
#include "picture/model/picture_error.h"
#include "tests/picture/bmp_fixture.h"

namespace ky {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class InputBytesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "ky-input-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string write(const std::string& name, const std::string& bytes) const {
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  fs::path dir_;
};

std::string ioReason(const std::function<void()>& read) {
  try {
    read();
  } catch (const IoError& e) {
    return e.what();
  }
  return "(read)";
}

// ---- caps ------------------------------------------------------------------------------------

// A stream exactly at the cap is read whole, one byte more is refused; the sizes cross the
// first growth of the buffer and the last.
TEST_F(InputBytesTest, StreamCapHoldsToTheByte) {
  constexpr std::size_t kCap = (std::size_t{3} << 20) + 5;
  for (const std::size_t length : {std::size_t{0}, std::size_t{1} << 20, (std::size_t{1} << 20) + 1,
                                   kCap - 1, kCap, kCap + 1, kCap + 4096}) {
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    std::thread writer([fd = fds[1], length] {
      std::string chunk(length, '\0');
      for (std::size_t i = 0; i < length; ++i) chunk[i] = static_cast<char>(i * 7);
      for (std::size_t done = 0; done < length;) {
        const ssize_t n = ::write(fd, chunk.data() + done, length - done);
        if (n <= 0) break;  // the reader gave up
        done += static_cast<std::size_t>(n);
      }
      ::close(fd);
    });
    InputBytes input;
    const std::string reason = ioReason([&] { input = InputBytes::readDescriptor(fds[0], kCap); });
    ::close(fds[0]);
    writer.join();
    if (length > kCap) {
      EXPECT_EQ(reason, inputTooLarge(kCap)) << length;
      continue;
    }
    ASSERT_EQ(reason, "(read)") << length;
    ASSERT_EQ(input.bytes().size(), length);
    bool same = true;
    for (std::size_t i = 0; i < length; ++i)
      same = same && input.bytes()[i] == static_cast<std::uint8_t>(i * 7);
    EXPECT_TRUE(same) << length;
  }
}

TEST_F(InputBytesTest, FileLongerThanTheCapIsRefusedUnread) {
  const std::string path = write("long.bin", std::string(4097, 'x'));
  EXPECT_EQ(ioReason([&] { InputBytes::readFile(path, 4096); }), inputTooLarge(4096));
  EXPECT_EQ(InputBytes::readFile(path, 4097).bytes().size(), 4097u);
}

// ---- pages given back ------------------------------------------------------------------------

// Dropped pages read as they were, from a mapped file and from a stream (whose pages are its only
// copy, so they must stay); a piece smaller than a page and the whole input alike.
TEST_F(InputBytesTest, DroppedPagesReadAsTheyWere) {
  std::string content(5 * 4096 + 123, '\0');
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 13 + 1);
  const std::string path = write("pages.bin", content);
  const auto same = [&](const InputBytes& input) {
    return std::equal(input.bytes().begin(), input.bytes().end(), content.begin(), content.end(),
                      [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); });
  };
  const auto dropAll = [](const InputBytes& input) {
    const std::span<const std::uint8_t> bytes = input.bytes();
    input.dropPages(bytes.subspan(100, 50));
    input.dropPages(bytes.subspan(3000, 9000));
    input.dropPages(bytes);
  };
  const InputBytes mapped = InputBytes::readFile(path);
  ASSERT_TRUE(same(mapped));
  dropAll(mapped);
  EXPECT_TRUE(same(mapped)) << "mapped file";

  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  std::thread writer([&] {
    for (std::size_t done = 0; done < content.size();) {
      const ssize_t n = ::write(fds[1], content.data() + done, content.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::close(fds[1]);
  });
  const InputBytes streamed = InputBytes::readDescriptor(fds[0]);
  writer.join();
  ::close(fds[0]);
  ASSERT_TRUE(same(streamed));
  dropAll(streamed);
  EXPECT_TRUE(same(streamed)) << "stream";
}

// ---- kinds of file ---------------------------------------------------------------------------

struct KindCase {
  const char* name;
  std::function<std::string(const fs::path& dir)> make;  // returns the path
  std::string reason;
};

void PrintTo(const KindCase& c, std::ostream* os) {
  *os << c.name;
}

class RegularOnlyTest : public InputBytesTest, public ::testing::WithParamInterface<KindCase> {};

// Refused at once, before anything is read: nothing is there to write to the pipe.
TEST_P(RegularOnlyTest, RefusedAtOnceInFrench) {
  const std::string path = GetParam().make(dir_);
  const auto start = Clock::now();
  EXPECT_EQ(ioReason([&] {
              InputBytes::readFile(path, InputBytes::kMaxStreamBytes, FileKinds::RegularOnly);
            }),
            GetParam().reason);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
}

std::string makeFifo(const fs::path& dir) {
  const std::string path = (dir / "pipe").string();
  if (::mkfifo(path.c_str(), 0600) != 0) ADD_FAILURE() << "mkfifo";
  return path;
}

std::string makeSocket(const fs::path& dir) {
  const std::string path = (dir / "socket").string();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    ADD_FAILURE() << "bind";
  ::close(fd);  // the name stays
  return path;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, RegularOnlyTest,
    ::testing::Values(
        KindCase{"FifoWithoutWriter", makeFifo, "c'est un tube nommé, pas un fichier"},
        KindCase{"DevZero", [](const fs::path&) { return std::string("/dev/zero"); },
                 "c'est un périphérique, pas un fichier"},
        KindCase{"DevNull", [](const fs::path&) { return std::string("/dev/null"); },
                 "c'est un périphérique, pas un fichier"},
        KindCase{"Socket", makeSocket, "c'est une socket, pas un fichier"},
        KindCase{"Folder", [](const fs::path& dir) { return dir.string(); }, "c'est un dossier"}));

// ky-convert reads what a shell hands it.
TEST_F(InputBytesTest, AnyKindReadsANamedPipe) {
  const std::string path = makeFifo(dir_);
  std::thread writer([&] { std::ofstream(path, std::ios::binary) << "BMhello"; });
  const InputBytes input = InputBytes::readFile(path);
  writer.join();
  EXPECT_EQ(std::string(input.bytes().begin(), input.bytes().end()), "BMhello");
}

// ---- a file that changes while it is read ------------------------------------------------------

// The reader of other formats stands for a slow decoder: while it holds the mapped bytes, the
// file is changed under it, then every byte is read. Tests run in a child process (a fault that
// is not caught ends it), so the state they share is theirs alone.
std::string gPath;
std::function<void(const std::string&)> gChange;
std::uint64_t gSum = 0;

// Reads the file as the picture reader does, changing it between the mapping and the check.
void readWhileChanging() {
  const InputBytes input = InputBytes::readFile(gPath);
  gChange(gPath);
  const auto bytes = input.bytes();
  gSum = std::accumulate(bytes.begin(), bytes.end(), std::uint64_t{0});
  input.checkUnchanged();
}

struct ChangeCase {
  const char* name;
  std::function<void(const std::string&)> change;
  bool refused;  // with kFileChanged; otherwise the bytes read are the file as it was
};

void PrintTo(const ChangeCase& c, std::ostream* os) {
  *os << c.name;
}

class FileChangeTest : public InputBytesTest, public ::testing::WithParamInterface<ChangeCase> {};

constexpr std::size_t kChangingSize = 256 * 1024;

std::string changingContent() {
  std::string content(kChangingSize, '\x01');
  return content;
}

std::uint64_t sumOf(const std::string& s) {
  return std::accumulate(s.begin(), s.end(), std::uint64_t{0},
                         [](std::uint64_t a, char c) { return a + static_cast<std::uint8_t>(c); });
}

TEST_P(FileChangeTest, RefusedOrReadAsItWas) {
  const std::string content = changingContent();
  gPath = write("changing.gif", content);
  gChange = GetParam().change;
  const bool refused = GetParam().refused;
  EXPECT_EXIT(
      {
        std::string outcome;
        try {
          readWhileChanging();
          outcome = gSum == sumOf(content) ? "as it was" : "read wrong";
        } catch (const IoError& e) {
          outcome = e.what();
        }
        const std::string expected = refused ? std::string(kFileChanged) : "as it was";
        if (outcome != expected) std::cerr << "outcome: " << outcome << "\n";
        std::exit(outcome == expected ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

void cutTo(const std::string& path, off_t size) {
  if (::truncate(path.c_str(), size) != 0) std::abort();
}

// Past a step of the file system's clock, so that a change is given a time of its own.
void afterClockStep() {
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, FileChangeTest,
    ::testing::Values(ChangeCase{"CutShort", [](const std::string& p) { cutTo(p, 100); }, true},
                      ChangeCase{"CutToNothing", [](const std::string& p) { cutTo(p, 0); }, true},
                      ChangeCase{"CutAndWrittenBack",
                                 [](const std::string& p) {
                                   afterClockStep();
                                   cutTo(p, 0);
                                   std::ofstream(p, std::ios::binary | std::ios::app)
                                       << changingContent();
                                 },
                                 true},
                      ChangeCase{"RewrittenInPlace",
                                 [](const std::string& p) {
                                   afterClockStep();
                                   std::fstream f(p,
                                                  std::ios::binary | std::ios::in | std::ios::out);
                                   f.seekp(1000);
                                   f << "changed";
                                 },
                                 true},
                      ChangeCase{"ReplacedByRename",
                                 [](const std::string& p) {
                                   std::ofstream(p + ".new", std::ios::binary) << "other";
                                   fs::rename(p + ".new", p);
                                 },
                                 false},
                      ChangeCase{"Removed", [](const std::string& p) { fs::remove(p); }, false}));

// The guard's handler is there only while a file is mapped, and a fault that is not in a guarded
// file still ends the program.
TEST_F(InputBytesTest, GuardIsScopedToTheMapping) {
  const std::string guarded = write("guarded.bin", std::string(8192, 'g'));
  const std::string other = write("other.bin", std::string(8192, 'o'));
  EXPECT_EXIT(
      {
        struct sigaction before {};
        ::sigaction(SIGBUS, nullptr, &before);
        {
          const InputBytes input = InputBytes::readFile(guarded);
          struct sigaction during {};
          ::sigaction(SIGBUS, nullptr, &during);
          if (during.sa_sigaction == before.sa_sigaction) std::exit(3);
        }
        struct sigaction after {};
        ::sigaction(SIGBUS, nullptr, &after);
        if (after.sa_sigaction != before.sa_sigaction ||
            (after.sa_flags & SA_SIGINFO) != (before.sa_flags & SA_SIGINFO))
          std::exit(4);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  const auto faultsOutsideAGuard = [&] {
    const InputBytes input = InputBytes::readFile(guarded);
    const int fd = ::open(other.c_str(), O_RDONLY | O_CLOEXEC);
    auto* page =
        static_cast<volatile const char*>(::mmap(nullptr, 8192, PROT_READ, MAP_SHARED, fd, 0));
    cutTo(other, 0);
    std::cerr << "read " << page[4096] << "\n";
    std::exit(0);
  };
  // Killed by SIGBUS, or by the sanitizer's report of it.
  EXPECT_EXIT(
      faultsOutsideAGuard(),
      [](int status) { return !WIFEXITED(status) || WEXITSTATUS(status) != 0; }, "");
}

}  // namespace
}  // namespace ky
