// Times one run of a program for scripts/bench, inside Windows, so that
// Wine's own start-up is not counted:
//   bench-driver box WORKDIR COMMANDLINE [GONE]   start to the program's
//       message box, which is then closed with OK as a person would
//   bench-driver exit WORKDIR COMMANDLINE [GONE]  start to the program's end
// With GONE (a file), it then waits for that file to be deleted (a cleanup
// batch) before it ends, so that the next run starts on a settled machine.
// Prints the milliseconds and the program's exit code.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/DirectHandle.h"
#include "tools/driver/UserSession.h"

namespace {

double Milliseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to, const LARGE_INTEGER& frequency) {
  return 1000.0 * static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 4 || (std::wcscmp(argv[1], L"box") != 0 && std::wcscmp(argv[1], L"exit") != 0)) {
    std::fputs("usage: bench-driver box|exit WORKDIR COMMANDLINE [GONE]\n", stderr);
    return 10;
  }
  const bool box = std::wcscmp(argv[1], L"box") == 0;
  std::wstring commandLine = argv[3];
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, box ? 0 : CREATE_NO_WINDOW, nullptr,
                      argv[2], &startup, &started)) {
    std::fprintf(stderr, "bench-driver: cannot start the program (error %lu)\n", GetLastError());
    return 3;
  }
  const Vantu::Platform::DirectHandle process(started.hProcess);
  const Vantu::Platform::DirectHandle thread(started.hThread);
  if (box) {
    HWND found = nullptr;
    while (found == nullptr && WaitForSingleObject(started.hProcess, 1) == WAIT_TIMEOUT) {
      found = UserSession::FindMessageBox(started.dwProcessId);
    }
    QueryPerformanceCounter(&end);
    if (found != nullptr) PostMessageA(found, WM_COMMAND, IDOK, 0);
    WaitForSingleObject(started.hProcess, 60000);
  } else {
    WaitForSingleObject(started.hProcess, 60000);
    QueryPerformanceCounter(&end);
  }
  DWORD code = 0;
  GetExitCodeProcess(started.hProcess, &code);
  if (argc > 4) {
    for (int i = 0; i < 3000 && GetFileAttributesW(argv[4]) != INVALID_FILE_ATTRIBUTES; ++i) Sleep(10);
    Sleep(200);  // the command interpreter ends after deleting its file
  }
  std::printf("%.1f %lu\n", Milliseconds(start, end, frequency), code);
  return 0;
}
