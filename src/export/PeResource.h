// A small reader of a PE file's resource directory, enough to find one resource's
// bytes by its type name. Every offset and count comes from an untrusted file: each
// read is bounded by the file, and the directory walk never revisits a node.
#pragma once

#include <string_view>

#include "platform/Bytes.h"

namespace qm {

// The bytes of the first resource (first name, first language) of the type named
// typeName (compared case-insensitively, ASCII), found in the PE file held by file.
// False when the file is not a PE image, has no such resource, or any part of the
// path to its bytes lies outside the file.
bool FindPeResource(ByteSpan file, std::string_view typeName, ByteSpan& resource);

}  // namespace qm
