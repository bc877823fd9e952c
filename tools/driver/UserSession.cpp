#include "tools/driver/UserSession.h"

#include <cstdint>

#include "platform/ScopedHandles.h"
#include "tests/support/Win32Helpers.h"

namespace UserSession {

using Vantu::Platform::ScopedProcessInformation;
using Vantu::Testing::Exists;
using Vantu::Testing::Require;

namespace {

struct Search {
  DWORD processId;
  HWND box;
  bool otherWindow;
};

// Looks at the program's visible top-level windows: its message box, and
// whether anything else shows.
BOOL CALLBACK FindBox(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<Search*>(context);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != search->processId || !IsWindowVisible(window)) return TRUE;
  char className[64] = {};
  GetClassNameA(window, className, sizeof className);
  if (std::string(className) == "#32770") {
    search->box = window;
    return FALSE;
  }
  search->otherWindow = true;
  return TRUE;
}

}  // namespace

HWND FindMessageBox(DWORD processId, bool* otherWindow) {
  Search search{processId, nullptr, false};
  EnumWindows(FindBox, reinterpret_cast<LPARAM>(&search));
  if (otherWindow != nullptr && search.otherWindow) *otherWindow = true;
  return search.box;
}

namespace {

std::string WindowText(HWND window) {
  const int length = GetWindowTextLengthA(window);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  GetWindowTextA(window, text.data(), length + 1);
  text.resize(static_cast<size_t>(length));
  return text;
}

// 32-bit pixels of a width x height area of a device context.
std::vector<uint32_t> Pixels(HDC source, int width, int height, int left = 0, int top = 0) {
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, source, left, top, SRCCOPY);
  SelectObject(memory, old);
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = width;
  format.bmiHeader.biHeight = -height;
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(), &format, DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

// How one of our own system icons looks drawn on the given background.
std::vector<uint32_t> Rendered(LPCSTR id, int width, int height, uint32_t background) {
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  HBRUSH brush = CreateSolidBrush(RGB(background >> 16 & 0xFF, background >> 8 & 0xFF, background & 0xFF));
  RECT area{0, 0, width, height};
  FillRect(memory, &area, brush);
  DeleteObject(brush);
  DrawIconEx(memory, 0, 0, LoadIconA(nullptr, id), 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
  const std::vector<uint32_t> pixels = Pixels(memory, width, height);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

uint64_t Distance(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  uint64_t total = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    for (int shift = 0; shift < 24; shift += 8) {
      const int x = static_cast<int>(a[i] >> shift & 0xFF);
      const int y = static_cast<int>(b[i] >> shift & 0xFF);
      total += static_cast<uint64_t>(x > y ? x - y : y - x);
    }
  }
  return total;
}

// Which system icon the box shows, read off the screen as a person sees it:
// the icon control's pixels against our own drawing of each system icon.
std::string IconOf(HWND box) {
  // The icon sits in a static control: id 20 on Windows, 1088 in Wine.
  HWND control = GetDlgItem(box, 20);
  if (control == nullptr) control = GetDlgItem(box, 1088);
  if (control == nullptr || !IsWindowVisible(control)) return "none";
  if (SendMessageA(control, STM_GETICON, 0, 0) == 0) return "none";
  const int size = GetSystemMetrics(SM_CXICON);
  // The box belongs to another process: read its icon off the screen.
  RECT place{};
  GetWindowRect(control, &place);
  HDC screen = GetDC(nullptr);
  const std::vector<uint32_t> shown = Pixels(screen, size, size, place.left, place.top);
  ReleaseDC(nullptr, screen);
  const uint32_t background = shown.empty() ? 0 : shown[0] & 0xFFFFFF;

  const struct {
    LPCSTR id;
    const char* name;
  } known[] = {{IDI_HAND, "hand"}, {IDI_EXCLAMATION, "exclamation"}, {IDI_ASTERISK, "asterisk"}, {IDI_QUESTION, "question"}};
  const char* best = "other";
  uint64_t bestDistance = UINT64_MAX;
  for (const auto& candidate : known) {
    const uint64_t distance = Distance(shown, Rendered(candidate.id, size, size, background));
    if (distance < bestDistance) {
      bestDistance = distance;
      best = candidate.name;
    }
  }
  // A close match only: a few stray pixels, not a different picture.
  return bestDistance <= static_cast<uint64_t>(size) * size * 3 * 8 ? best : "other";
}


}  // namespace

namespace {

// A person's double-click or the Add/Remove Programs entry starts a program
// from a shell that has no console: what it starts makes consoles of its
// own. (Started from this test program's console it would share that one,
// and so would everything it starts.)
constexpr DWORD kAsAPersonStartsIt = DETACHED_PROCESS;

// Watches a started program as a person would: reads its final box, presses
// OK, waits for it to end and for its batch (batchExists) to go.
template <typename BatchExists>
RunResult Watch(const PROCESS_INFORMATION& started, BatchExists batchExists, bool watchBatch,
                void (*beforeOk)(const MessageBox&)) {
  RunResult result;
  const ScopedProcessInformation process(started);

  // The install waits up to 15 s for the unzip tool; allow well beyond that.
  HWND box = nullptr;
  for (int i = 0; i < 600 && box == nullptr; ++i) {
    if (WaitForSingleObject(process.process.Get(), 0) == WAIT_OBJECT_0) break;
    Sleep(100);
    box = FindMessageBox(started.dwProcessId, &result.otherWindow);
  }
  if (box != nullptr) {
    Sleep(200);  // let the box finish laying itself out
    result.box.shown = true;
    result.box.caption = WindowText(box);
    char text[4096] = {};
    GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
    result.box.text = text;
    result.box.icon = IconOf(box);
    GetWindowRect(box, &result.box.place);
    if (beforeOk != nullptr) beforeOk(result.box);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
  }

  result.exited = WaitForSingleObject(process.process.Get(), 30000) == WAIT_OBJECT_0;
  if (!result.exited) TerminateProcess(process.process.Get(), 99);
  GetExitCodeProcess(process.process.Get(), &result.exitCode);

  if (watchBatch) {
    for (int i = 0; i < 600 && batchExists(); ++i) Sleep(100);
    result.batchFinished = !batchExists();
    Sleep(300);  // the command interpreter ends after deleting its file
  }
  return result;
}

// Starts commandLine on the desktop that desktop names (null: this one) and
// watches it; false when it cannot be started.
bool StartAndWatch(const std::string& commandLine, const std::string& workDir, const std::string& batchPath,
                   char* desktop, void (*beforeOk)(const MessageBox&), RunResult& result) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.lpDesktop = desktop;
  PROCESS_INFORMATION started{};
  std::string line = commandLine;
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, kAsAPersonStartsIt, nullptr, workDir.c_str(),
                      &startup, &started)) {
    return false;
  }
  result = Watch(started, [&] { return Exists(batchPath); }, !batchPath.empty(), beforeOk);
  return true;
}

}  // namespace

RunResult RunAsUser(const std::string& commandLine, const std::string& workDir, const std::string& batchPath,
                    void (*beforeOk)(const MessageBox&)) {
  RunResult result;
  Require(StartAndWatch(commandLine, workDir, batchPath, nullptr, beforeOk, result), "cannot start " + commandLine);
  return result;
}

RunResult RunOnInvisibleStation(const std::string& commandLine, const std::string& workDir,
                                const std::string& batchPath) {
  // A station is not visible unless it is the interactive one.
  const std::string name = "vantu-hidden-" + std::to_string(GetCurrentProcessId());
  HWINSTA ours = GetProcessWindowStation();
  HWINSTA station = CreateWindowStationA(name.c_str(), 0, WINSTA_ALL_ACCESS, nullptr);
  Require(station != nullptr, "cannot make a window station");
  Require(SetProcessWindowStation(station) != FALSE, "cannot enter the window station");
  HDESK desktop = CreateDesktopA("Default", nullptr, nullptr, 0, GENERIC_ALL, nullptr);
  SetProcessWindowStation(ours);
  Require(desktop != nullptr, "cannot make a desktop on the window station");

  std::string desktopName = name + "\\Default";
  RunResult result;
  const bool started = StartAndWatch(commandLine, workDir, batchPath, desktopName.data(), nullptr, result);
  CloseDesktop(desktop);
  CloseWindowStation(station);
  Require(started, "cannot start " + commandLine);
  return result;
}

RunResult RunAsUser(const std::wstring& commandLine, const std::wstring& workDir, const std::wstring& batchPath,
                    void (*beforeOk)(const MessageBox&)) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  std::wstring line = commandLine;
  Require(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, kAsAPersonStartsIt, nullptr, workDir.c_str(),
                         &startup, &started) != FALSE,
          "cannot start a program by its UTF-16 name");
  return Watch(
      started, [&] { return GetFileAttributesW(batchPath.c_str()) != INVALID_FILE_ATTRIBUTES; }, !batchPath.empty(),
      beforeOk);
}

}  // namespace UserSession
