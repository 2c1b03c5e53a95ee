// When each message of the compiler appears, in words for users: the
// language reference's message table and zolc-gnu's SARIF rules read it.
#pragma once

#include <array>
#include <string_view>

#include "base/diagnostics.h"

namespace zolc::tools {

enum class MessageKind { Error, Warning, Header, NotIssued };

struct MessageUse {
  MessageKind kind;
  std::string_view when;
};

// Indexed by message code; the size ties it to the message table.
extern const std::array<MessageUse, MessageCount> messageUses;

}  // namespace zolc::tools
