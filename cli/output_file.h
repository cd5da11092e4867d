#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/text_sink.h"
#include "picture/files/io_error.h"

namespace ky {

// A failed -o named by the place that failed (the folder, the temporary file) rather than the
// target, which may well exist: what() says what could not be done there and what to do.
class OutputError : public IoError {
 public:
  OutputError(std::string place, const std::string& reason)
      : IoError(reason), place_(std::move(place)) {}
  const std::string& place() const { return place_; }

 private:
  std::string place_;
};

// Writes all of text to fd, retrying short writes. Throws IoError.
void writeAll(int fd, std::string_view text);

// Passes text on to a descriptor in large writes, so that a conversion can stream its text
// without holding it. Throws IoError.
class DescriptorSink final : public TextSink {
 public:
  explicit DescriptorSink(int fd);
  void write(std::string_view piece) override;
  // Writes what is still buffered; call it once the text is complete.
  void flush();

 private:
  int fd_;
  std::string buffer_;
};

// Puts the text `produce` writes into its sink at path, so that a regular file there never holds a
// partial text: the text goes to a new file in the same folder, is synced, then renamed over it,
// keeping the old file's permission bits but set-user-ID and set-group-ID. The new file has no name
// until it is complete (where the file system offers unnamed files), or one that is removed on
// failure, on SIGINT, SIGTERM or SIGHUP: whatever happens, path holds the old text or the new one
// and nothing is left beside it, but for a named file after SIGKILL, which the next call for the
// same path removes. Links are followed to the file they name (a dangling one creates it); a pipe,
// a device or a descriptor (/dev/stdout, /proc/self/fd/N) is written to straight, never replaced.
// Throws IoError (an OutputError where the folder or the temporary file failed); produce's
// exceptions pass through.
void replaceFile(const std::string& path, const std::function<void(TextSink&)>& produce);

// What replaceFile's temporary names for the file base in folder start with (16 hexadecimal
// digits follow): ".BASE.ky-", BASE cut and marked with its hash where the whole would not fit
// the folder's name limit. A leftover of a killed run is one of them that no run holds locked.
std::string temporaryPrefix(const std::string& folder, const std::string& base);

// Where a result of ky-convert goes: replaceFile(path) when there is one, else standard output.
void writeResult(const std::optional<std::string>& path,
                 const std::function<void(TextSink&)>& produce);

// writeResult with its failures told on standard error instead: running out of memory as
// outOfMemory about subject, a failed write about where the result was going. Returns whether the
// result was written; produce's other exceptions pass through.
bool deliverResult(const std::optional<std::string>& path, std::string_view subject,
                   std::string_view outOfMemory, const std::function<void(TextSink&)>& produce);

}  // namespace ky
