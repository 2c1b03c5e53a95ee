// Writing the program file safely.
//
// The bytes go into a new temporary file in the target's directory, which is
// renamed over the target only once everything is written and flushed. A
// failed write therefore never leaves a partial program and never destroys a
// previous good one. A replaced file's permission bits, owner and group pass
// to the new one (owner and group as far as the process may set them); a
// target that is a symbolic link is followed, and the file it points to is
// the one replaced, through a temporary file in that file's own directory. A
// terminating signal removes the temporary file (TemporaryFileGuard).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "files/signal_cleanup.h"

namespace zolc {

class ProgramOutput {
 public:
  ProgramOutput() = default;
  ~ProgramOutput();  // discards an uncommitted file
  ProgramOutput(const ProgramOutput&) = delete;
  ProgramOutput& operator=(const ProgramOutput&) = delete;

  // Prepares to write path (the file a symbolic link there points to). Fails
  // when that names a directory or an existing file without its owner's write
  // permission, or the directory is not writable.
  bool create(const std::string& path);
  // Appends bytes; false after the first failure (nothing more is written).
  bool write(const void* data, std::size_t count);
  bool writeWord(std::int16_t word);
  // Flushes, closes and renames into place. false on any failure (the
  // temporary file is removed and an existing target is left as it was).
  bool commit();
  // Removes the temporary file, if any.
  void discard();
  // The system's error number (errno) of the latest failure of create, write
  // or commit; 0 before any failure.
  int errorNumber() const { return errorNumber_; }

 private:
  int fd_ = -1;
  std::string target_;
  std::string temporary_;
  std::optional<TemporaryFileGuard> signalGuard_;  // while temporary_ exists
  bool failed_ = false;
  int errorNumber_ = 0;
};

}  // namespace zolc
