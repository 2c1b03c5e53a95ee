#include "tools/common/file_uri.h"

namespace zolc::tools {

std::string fileUri(std::string_view path) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string uri = path.starts_with('/') ? "file://" : "";
  for (const char c : path) {
    // The unsigned value keeps a byte of 0x80 or more from turning into a negative index into Hex
    // where char is signed.
    const auto byte = static_cast<unsigned char>(c);
    const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                            (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    if (unreserved) {
      uri += c;
    } else {
      uri += '%';
      // High half first: a blank, 0x20, gives digits 2 and 0, so `%20`.
      uri += Hex[byte >> 4];
      uri += Hex[byte & 0x0F];
    }
  }
  return uri;
}

}  // namespace zolc::tools
