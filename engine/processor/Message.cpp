/*
 * Builds a bus message from its code, leaving the payload void.
 */
#include "Message.h"

namespace orv
{
Message::Message (int messageId) noexcept : id (messageId) {}

Message::~Message() = default;
} // namespace orv
