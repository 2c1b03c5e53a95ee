/*
 * Forms the path of a compiled program and writes the program there, or refuses standard output
 * when it is the source. Both path functions upper-case the completed name before deriving the
 * program's name; only the one for the source's folder then looks at the host's files. Writing
 * takes one of two ways: bytes go straight into a device or FIFO, while all else goes through
 * ProgramOutput and its commit.
 */
#include "tools/zolc_gnu/program_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "base/country.h"
#include "files/host_path.h"
#include "files/program_output.h"
#include "program/program_writer.h"

namespace zolc::gnu {

namespace {

std::string cannotWrite(std::string_view path, std::string_view reason) {
  return "cannot write " + std::string(path) + ": " + std::string(reason);
}

// Goes on after short writes and interrupted calls until count is 0. On failure errno holds the
// reason, which the caller reads; a write of 0 bytes sets none, so EIO is put there.
bool writeAll(int fd, const std::uint8_t* data, std::size_t count) {
  while (count > 0) {
    const ssize_t written = ::write(fd, data, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = EIO;
      return false;
    }
    data += written;
    count -= static_cast<std::size_t>(written);
  }
  return true;
}

std::optional<std::string> writeSpecialFile(const std::string& path, const std::vector<std::uint8_t>& program) {
  // Non-blocking only while opening: a FIFO nobody reads fails at once instead of stalling.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return cannotWrite(path, std::strerror(errno));
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // The descriptor blocks again by now, so a slow FIFO reader makes the write wait instead of
  // failing with EAGAIN.
  const bool written = writeAll(fd, program.data(), program.size());
  // Saved before close, which may overwrite errno.
  const int writeError = errno;
  const bool closed = ::close(fd) == 0;
  if (!written) return cannotWrite(path, std::strerror(writeError));
  if (!closed) return cannotWrite(path, std::strerror(errno));
  return std::nullopt;
}

}  // namespace

std::string besideSourcePath(std::string completedName, const Country& country) {
  country.upperCaseFileName(completedName);
  return programFileHostPath(program::programFileName(completedName), country);
}

std::string inDirectoryPath(std::string_view directory, std::string completedName, const Country& country) {
  country.upperCaseFileName(completedName);
  const std::string name = program::programFileName(completedName);
  // The source's own folders are cut off first: joining an absolute name would discard directory
  // altogether.
  return (std::filesystem::path(directory) / name.substr(fileNamePartStart(name))).string();
}

std::optional<std::string> writeProgram(const std::string& path, const std::vector<std::uint8_t>& program,
                                        const std::optional<FileIdentity>& source, TargetChoice choice) {
  // A character device or FIFO that -o names is written into, as gcc does:
  // putting a regular file in its place would destroy it. A path zolc-gnu
  // forms itself is never anything but a regular file (ProgramOutput refuses).
  struct stat target {};
  // stat follows symbolic links, so a link to a device counts as the device. When nothing exists
  // at path yet, stat fails and a regular file is made below.
  if (choice == TargetChoice::Named && ::stat(path.c_str(), &target) == 0 &&
      (S_ISCHR(target.st_mode) || S_ISFIFO(target.st_mode))) {
    return writeSpecialFile(path, program);
  }
  ProgramOutput output;
  if (output.create(path, source) && output.write(program.data(), program.size()) && output.commit()) return std::nullopt;
  return cannotWrite(path, output.failureReason());
}

std::optional<std::string> standardOutputRefusal(const std::optional<FileIdentity>& source) {
  struct stat output {};
  // Device and file identity are compared, not names, so a redirection such as `>> a.zos` is
  // caught however the source was named. Without a source identity, as for piped input, nothing is
  // refused.
  if (source && ::fstat(STDOUT_FILENO, &output) == 0 && identityOf(output) == *source) {
    return cannotWrite("standard output", "it is the source file");
  }
  return std::nullopt;
}

}  // namespace zolc::gnu
