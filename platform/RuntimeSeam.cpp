/*
 * Binds each run-time call-table entry to the standard C library function.
 */
#include "platform/Seam.h"

namespace Vantu::Platform {

RuntimeCalls& Runtime() {
  static RuntimeCalls calls = {
      .time = &std::time,
      .mktime = &std::mktime,
      .localtime = &std::localtime,
  };
  return calls;
}

}  // namespace Vantu::Platform
