// The optional host application object. A program that embeds the library
// may install one to let the file system use the process's current
// directory and to name the module whose directory kModuleDir gives. The
// installer installs none: without a host, relative paths are not resolved
// and those two locations are not available.
#pragma once

#include <cstdint>

struct HINSTANCE__;

namespace Vantu {

class CHostApplication {
 public:
  // Flag: the library may use the process's current directory.
  static constexpr uint32_t kAllowCurrentDirectory = 0x8;

  virtual uint32_t GetFlags() const = 0;
  virtual HINSTANCE__* GetModule() const = 0;

 protected:
  CHostApplication() = default;
  ~CHostApplication() = default;
};

// Installs the host (null removes it). The caller keeps ownership.
void SetHostApplication(CHostApplication* host);
CHostApplication* GetHostApplication();
// True when a host is installed and allows the current directory.
bool HostAllowsCurrentDirectory();

}  // namespace Vantu
