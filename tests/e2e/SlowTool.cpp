// A stand-in for unzip.exe that takes its time, for the scenario in which an
// install is ended while its tool runs: it holds "tool-running.txt" in its
// own folder open without sharing for as long as it runs (a minute), so the
// scenario can tell from outside whether it still runs.
#include "platform/Win32.h"

#include <string>

int main() {
  char module[MAX_PATH + 1] = {};
  GetModuleFileNameA(nullptr, module, MAX_PATH);
  std::string marker = module;
  marker.erase(marker.rfind('\\') + 1);
  marker += "tool-running.txt";
  HANDLE held = CreateFileA(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  Sleep(60000);
  CloseHandle(held);
  return 0;
}
