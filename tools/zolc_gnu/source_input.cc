/*
 * Finds a source and reads it whole into memory, from a file or from standard input. A file is
 * located by name, tested for its type, opened, tested again on the descriptor and then read;
 * standard input goes straight to reading. The identity of a regular file is kept beside its
 * bytes, so that the program's writer can tell when its target is the source. Failures come back
 * in the error field, not as exceptions.
 */
#include "tools/zolc_gnu/source_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "driver/entry_point.h"
#include "files/host_path.h"

namespace zolc::gnu {

namespace {

// Reads fd to its end into bytes; an error text when that fails or the source is too large.
std::optional<std::string> readAll(int fd, std::string& bytes) {
  char buffer[65536];
  for (;;) {
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count < 0) {
      if (errno == EINTR) continue;
      return std::string(std::strerror(errno));
    }
    if (count == 0) return std::nullopt;
    // Tested before appending, so bytes never grows past the limit. Exactly 8388608 bytes still
    // pass; one more gives "source larger than 8 MiB".
    if (bytes.size() + static_cast<std::size_t>(count) > MaxSourceBytes) {
      bytes.clear();
      return "source larger than " + std::to_string(MaxSourceBytes >> 20) + " MiB";
    }
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
}

SourceInput failed(std::string displayName, std::string_view reason) {
  SourceInput input;
  // Built before displayName is moved from. Starting from a fresh SourceInput also drops whatever
  // was read before the failure.
  input.error = displayName + ": " + std::string(reason);
  input.displayName = std::move(displayName);
  return input;
}

}  // namespace

std::optional<SourceLocation> findSource(std::string_view argument, const Country& country) {
  const std::string typed(argument);
  const std::string completed = completeSourceName(typed);
  // The completed name wins over the typed one: for the argument `a`, a file `a` is taken only
  // when no `a.ZOS` is found.
  if (std::optional<std::string> path = resolveExistingPath(completed, country)) return SourceLocation{completed, *path};
  struct stat status {};
  if (::stat(typed.c_str(), &status) == 0) return SourceLocation{typed, typed};
  return std::nullopt;
}

SourceInput readSource(std::string_view argument, std::string_view stdinName, const Country& country) {
  if (argument == "-") {
    SourceInput input;
    input.displayName = std::string(stdinName);
    input.completedName = std::string(stdinName);
    struct stat status {};
    // A pipe or terminal leaves file empty, as there is no regular file that a program could
    // replace.
    if (::fstat(STDIN_FILENO, &status) == 0 && S_ISREG(status.st_mode)) input.file = identityOf(status);
    if (auto error = readAll(STDIN_FILENO, input.bytes)) return failed(input.displayName, *error);
    return input;
  }

  const std::string typed(argument);
  const std::optional<SourceLocation> location = findSource(argument, country);
  if (!location) return failed(typed, std::strerror(ENOENT));
  const std::optional<std::string> path = location->hostPath;
  const std::string& completed = location->completedName;
  struct stat status {};
  // The type is tested before opening because opening a device or FIFO can itself have effects or
  // wait.
  if (::stat(path->c_str(), &status) != 0) return failed(typed, std::strerror(errno));
  if (S_ISDIR(status.st_mode)) return failed(*path, std::strerror(EISDIR));
  if (!S_ISREG(status.st_mode)) return failed(*path, "not a regular file");

  // O_NONBLOCK keeps open from hanging should the name have become a FIFO since the test.
  const int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return failed(*path, std::strerror(errno));
  SourceInput input;
  input.displayName = *path;
  input.completedName = completed;
  // The name may have been replaced by something else since the test above.
  struct stat opened {};
  std::optional<std::string> error;
  if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    error = "not a regular file";
  } else {
    // Taken from the descriptor, so the identity belongs to the very file whose bytes are read,
    // even if path now leads elsewhere.
    input.file = identityOf(opened);
    error = readAll(fd, input.bytes);
  }
  ::close(fd);
  if (error) return failed(*path, *error);
  return input;
}

}  // namespace zolc::gnu
