#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "cli/descriptor_sink.h"
#include "engine/text_sink.h"
#include "picture/files/io_error.h"

namespace ky {

// A failed output: what() says what could not be done, where, and what to do; place() is the
// file the line is about, empty where what() names the file and its folder itself.
class OutputError : public IoError {
 public:
  OutputError(std::string place, const std::string& reason)
      : IoError(reason), place_(std::move(place)) {}
  const std::string& place() const { return place_; }

 private:
  std::string place_;
};

// Puts the text `produce` writes into its sink at path, so that a regular file there never holds a
// partial text: the text goes to a new file in the same folder, is synced, then renamed over it,
// keeping the old file's permission bits but set-user-ID and set-group-ID. The new file has no name
// until it is complete (where the file system offers unnamed files), or one that is removed on
// failure, on SIGINT, SIGTERM or SIGHUP: whatever happens, path holds the old text or the new one
// and nothing is left beside it, but for a named file after SIGKILL, which the next call for the
// same path removes. Links are followed to the file they name (a dangling one creates it); a pipe,
// a device or a descriptor (/dev/stdout, /proc/self/fd/N) is written to straight, never replaced.
// Throws IoError (an OutputError where the file could not be made or written whole); produce's
// exceptions pass through.
void replaceFile(const std::string& path, const std::function<void(TextSink&)>& produce);

// What replaceFile's temporary names for the file base in folder start with (16 hexadecimal
// digits follow): ".BASE.ky-", BASE cut and marked with its hash where the whole would not fit
// the folder's name limit. A leftover of a killed run is one of them that no run holds locked.
std::string temporaryPrefix(const std::string& folder, const std::string& base);

// Where a result of ky-convert goes: replaceFile(path) when there is one, else standard output.
void writeResult(const std::optional<std::string>& path,
                 const std::function<void(TextSink&)>& produce);

// A run's results, each written beside its target as replaceFile writes it, and all put in place
// together by commit(): until then no target is replaced, and a batch dropped before it removes
// what it wrote. Standard output, a descriptor, a pipe or a device cannot wait and is written at
// once. One batch at a time.
class OutputBatch {
 public:
  OutputBatch();
  OutputBatch(const OutputBatch&) = delete;
  OutputBatch& operator=(const OutputBatch&) = delete;
  ~OutputBatch();

  // The result produce makes, for path (standard output when none); option ("-o", "-M") names the
  // file in messages. Throws IoError (an OutputError where the file could not be made or written
  // whole); produce's exceptions pass through.
  void write(const std::optional<std::string>& path, std::string_view option,
             const std::function<void(TextSink&)>& produce);
  // Puts every result written in place. Throws OutputError.
  void commit();
  // The option of the result commit could not put in place.
  const std::string& failedOption() const;

 private:
  struct Staged;
  struct State;
  std::unique_ptr<State> state_;
};

// OutputBatch::write with its failures told on standard error instead: running out of memory as
// outOfMemory about subject, a failed write about where the result was going. Returns whether the
// result was written; produce's other exceptions pass through.
bool deliverResult(OutputBatch& batch, const std::optional<std::string>& path,
                   std::string_view option, std::string_view subject, std::string_view outOfMemory,
                   const std::function<void(TextSink&)>& produce);
// OutputBatch::commit, a failure told. Returns whether every result is in place.
bool commitOutputs(OutputBatch& batch);

// A single result (-o) written and put in place the same way.
bool deliverResult(const std::optional<std::string>& path, std::string_view subject,
                   std::string_view outOfMemory, const std::function<void(TextSink&)>& produce);

}  // namespace ky
