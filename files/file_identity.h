// Which file a name or a descriptor stands for: its device and inode. Two
// names (a symbolic or a hard link, two spellings) are the same file exactly
// when their identities are equal.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

namespace zolc {

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;

  bool operator==(const FileIdentity&) const = default;
};

inline FileIdentity identityOf(const struct stat& status) { return FileIdentity{status.st_dev, status.st_ino}; }

}  // namespace zolc
