// A stand-in for unzip.exe that takes its time, for the scenarios in which
// an install is ended while its tool runs. Given "-d <folder>" as the
// installer passes it, it first extracts part of the archive's tree there
// (novra3 and org\novra, one class file each), as a real tool ended half-way
// would leave it. Then it holds "tool-running.txt" in its own folder open
// without sharing for as long as it runs (a minute), so the scenario can
// tell from outside whether it still runs.
#include "platform/Win32.h"

#include <cstring>
#include <string>

int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "-d") != 0) continue;
    const std::string folder = argv[i + 1];
    for (const char* made : {"\\novra3", "\\org", "\\org\\novra"}) CreateDirectoryA((folder + made).c_str(), nullptr);
    for (const char* file : {"\\novra3\\NovraApplet.class", "\\org\\novra\\Partial.class"}) {
      CloseHandle(CreateFileA((folder + file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    }
  }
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
