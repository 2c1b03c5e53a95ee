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
//
// Only a regular file is ever replaced: a device, a named pipe or a socket
// at the target (or at the end of its links) stays, and so does the source
// the program was compiled from, under whatever name or link it is reached.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "files/file_identity.h"
#include "files/signal_cleanup.h"

namespace zolc {

class ProgramOutput {
 public:
  ProgramOutput() = default;
  ~ProgramOutput();  // discards an uncommitted file
  ProgramOutput(const ProgramOutput&) = delete;
  ProgramOutput& operator=(const ProgramOutput&) = delete;

  // Prepares to write path (the file a symbolic link there points to). Fails
  // when that names the file source, a directory, an existing file that is
  // not a regular file or lacks its owner's write permission, or the
  // directory is not writable.
  bool create(const std::string& path, const std::optional<FileIdentity>& source = std::nullopt);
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
  // Whether create turned the target down as the source or as a file that
  // is not a regular one (and not for an error of the system).
  bool refused() const { return refusal_ != Refusal::None; }
  // Why the latest failure happened: "it is the source file", "not a regular
  // file", or the system's error text.
  std::string failureReason() const;
 private:
  int fd_ = -1;
  std::string target_;
  std::string temporary_;
  std::optional<TemporaryFileGuard> signalGuard_;  // while temporary_ exists
  bool failed_ = false;
  int errorNumber_ = 0;
  enum class Refusal { None, TargetIsSource, NotRegularFile };
  Refusal refusal_ = Refusal::None;
};

}  // namespace zolc
