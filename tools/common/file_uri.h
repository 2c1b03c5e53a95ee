// Paths as URIs, for the logs and the language server that link to files.
#pragma once

#include <string>
#include <string_view>

namespace zolc::tools {

// A relative path as a URI reference, an absolute one as a file: URI, with
// every byte outside the unreserved characters and '/' percent-encoded.
std::string fileUri(std::string_view path);

}  // namespace zolc::tools
