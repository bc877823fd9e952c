#include "platform/Seam.h"

namespace Vantu::Platform {

Win32Calls& Win32() {
  static Win32Calls calls = {
      .GetLastError = &::GetLastError,
      .MultiByteToWideChar = &::MultiByteToWideChar,
      .FileTimeToLocalFileTime = &::FileTimeToLocalFileTime,
      .FileTimeToSystemTime = &::FileTimeToSystemTime,
  };
  return calls;
}

}  // namespace Vantu::Platform
