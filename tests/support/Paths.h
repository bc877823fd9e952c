// Small helpers shared by the library's tests: status names for readable
// expectations, and local paths from native texts.
#pragma once

#include <string>

#include "library/core/RStatus.h"
#include "library/filesystem/CFSPath.h"

namespace Vantu::Testing {

// The status's symbolic name: EXPECT_EQ("E_NotFound", Name(status)) reads
// and fails better than comparing values.
inline std::string Name(RStatus status) { return RStatus::GetName(status); }

// A path bound to the local definition.
inline CFSPath P(const std::string& native) {
  CFSPath path;
  path.SetLocal(native.c_str());
  return path;
}

}  // namespace Vantu::Testing
