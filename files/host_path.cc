/*
 * Finds the spelling under which names exist on the host. resolveExistingPath walks a name from
 * left to right and hands each component to matchEntry with the path resolved so far, so one match
 * decides which directory the next is looked up in. For patterns and program files only the
 * directory part goes that way, and the last part is matched on its own. Nothing is kept between
 * calls, so an answer holds only for the file system as it was at that moment.
 */
#include "files/host_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <vector>

#include "base/country.h"

namespace zolc {

namespace {

std::string upperCased(std::string_view name, const Country& country) {
  std::string text(name);
  return country.upperCaseFileName(text);
}

// Names of the entries of directory (empty: the current directory), or nullopt
// when it cannot be read.
std::optional<std::vector<std::string>> directoryEntries(const std::string& directory) {
  DIR* stream = ::opendir(directory.empty() ? "." : directory.c_str());
  if (stream == nullptr) return std::nullopt;
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(stream)) names.emplace_back(entry->d_name);
  ::closedir(stream);
  return names;
}

std::string joinPath(const std::string& directory, std::string_view name) {
  // An empty directory must not gain a slash, which would make a relative name absolute.
  if (directory.empty()) return std::string(name);
  if (directory.back() == '/') return directory + std::string(name);
  return directory + "/" + std::string(name);
}

bool entryExists(const std::string& path) {
  struct stat status {};
  // lstat does not follow links, so a symbolic link counts as an entry even when its target is
  // missing.
  return ::lstat(path.c_str(), &status) == 0;
}

bool isDirectory(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The entry of directory that name denotes: the exact name when such an entry
// exists, else the first entry in byte order that equals it case-insensitively.
std::optional<std::string> matchEntry(const std::string& directory, std::string_view name, const Country& country) {
  const std::string exact = joinPath(directory, name);
  if (entryExists(exact)) return exact;
  const auto entries = directoryEntries(directory);
  if (!entries) return std::nullopt;
  const std::string wanted = upperCased(name, country);
  const std::string* best = nullptr;
  for (const std::string& entry : *entries) {
    if (upperCased(entry, country) != wanted) continue;
    // readdir promises no order, so keeping the smallest name makes the choice repeatable.
    if (best == nullptr || entry < *best) best = &entry;
  }
  if (best == nullptr) return std::nullopt;
  return joinPath(directory, *best);
}

// The directory part of a host path resolved, keeping its form: "" for none,
// "/" for the root. nullopt when some component has no match.
std::optional<std::string> resolveDirectoryPart(std::string_view hostPath, const Country& country) {
  // resolveExistingPath rejects an empty name, but here it means the current directory.
  if (hostPath.empty()) return std::string();
  return resolveExistingPath(hostPath, country);
}

// '*' stands for any run of characters, '?' for exactly one.
bool matchesPattern(std::string_view pattern, std::string_view name) {
  std::size_t p = 0;
  std::size_t n = 0;
  // Position of the latest star, to which a mismatch returns with the star taking one more
  // character. "*.ZOS" against "A.B.ZOS" first tries the dot after 'A', fails at 'B', and goes on
  // until the star covers "A.B".
  std::size_t starAt = std::string_view::npos;
  std::size_t starName = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starAt = p++;
      starName = n;
    } else if (starAt != std::string_view::npos) {
      p = starAt + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

std::size_t fileNamePartStart(std::string_view name) {
  // i stays one past the character looked at, so the unsigned index never drops below zero and i
  // is already the answer.
  for (std::size_t i = name.size(); i > 0; --i) {
    if (isDirectorySeparator(name[i - 1])) return i;
  }
  return 0;
}

std::string toHostPath(std::string_view name) {
  std::string path(name);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

std::optional<std::string> resolveExistingPath(std::string_view name, const Country& country) {
  const std::string hostPath = toHostPath(name);
  if (hostPath.empty()) return std::nullopt;
  std::string resolved = hostPath.front() == '/' ? "/" : "";
  std::size_t pos = 0;
  while (pos < hostPath.size()) {
    std::size_t end = hostPath.find('/', pos);
    if (end == std::string::npos) end = hostPath.size();
    // Doubled and trailing slashes give empty components, which are skipped: "sub//Menu.zos"
    // resolves like "sub/Menu.zos".
    if (end > pos) {
      std::optional<std::string> next = matchEntry(resolved, std::string_view(hostPath).substr(pos, end - pos), country);
      if (!next) return std::nullopt;
      resolved = std::move(*next);
    }
    pos = end + 1;
  }
  return resolved;
}

bool sourceExists(std::string_view name, const Country& country) {
  const std::size_t start = fileNamePartStart(name);
  const std::string_view fileName = name.substr(start);
  if (fileName.find_first_of("*?") == std::string_view::npos) {
    const std::optional<std::string> path = resolveExistingPath(name, country);
    struct stat status {};
    // stat follows links, so a link to a directory or to nothing is no source even though its name
    // resolved.
    return path && ::stat(path->c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
  }
  const std::optional<std::string> directory = resolveDirectoryPart(toHostPath(name.substr(0, start)), country);
  if (!directory) return false;
  const auto entries = directoryEntries(*directory);
  if (!entries) return false;
  const std::string pattern = upperCased(fileName, country);
  for (const std::string& entry : *entries) {
    // The listing includes "." and "..", which "*" matches; the directory test rules them out.
    if (matchesPattern(pattern, upperCased(entry, country)) && !isDirectory(joinPath(*directory, entry))) return true;
  }
  return false;
}

std::string programFileHostPath(std::string_view name, const Country& country) {
  const std::size_t start = fileNamePartStart(name);
  const std::string directoryPart = toHostPath(name.substr(0, start));
  const std::string_view fileName = name.substr(start);
  // An unresolved directory keeps its given spelling, so "NODIR/X.ZOX" comes back unchanged.
  const std::string directory = resolveDirectoryPart(directoryPart, country).value_or(directoryPart);
  if (fileName.empty()) return joinPath(directory, fileName);
  // The match may be a directory, which is not filtered out here.
  return matchEntry(directory, fileName, country).value_or(joinPath(directory, fileName));
}

}  // namespace zolc
