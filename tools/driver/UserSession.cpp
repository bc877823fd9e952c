#include "tools/driver/UserSession.h"

#include <cstdint>
#include <cstdio>
#include <stdexcept>

namespace UserSession {

namespace {

void Require(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error(what);
}

struct Search {
  DWORD processId;
  HWND box;
};

BOOL CALLBACK FindBox(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<Search*>(context);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  char className[64] = {};
  GetClassNameA(window, className, sizeof className);
  if (owner == search->processId && std::string(className) == "#32770" && IsWindowVisible(window)) {
    search->box = window;
    return FALSE;
  }
  return TRUE;
}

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

std::string StringFromCall(DWORD (*call)(char*, DWORD)) {
  char buffer[MAX_PATH + 1] = {};
  call(buffer, sizeof buffer);
  return buffer;
}

}  // namespace

RunResult RunAsUser(const std::string& commandLine, const std::string& workDir, const std::string& batchPath,
                    void (*beforeOk)(const MessageBox&)) {
  RunResult result;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::string line = commandLine;
  Require(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, workDir.c_str(), &startup,
                         &process) != FALSE,
          "cannot start " + commandLine);

  // The install waits up to 15 s for the unzip tool; allow well beyond that.
  Search search{process.dwProcessId, nullptr};
  for (int i = 0; i < 600 && search.box == nullptr; ++i) {
    if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) break;
    Sleep(100);
    EnumWindows(FindBox, reinterpret_cast<LPARAM>(&search));
  }
  if (search.box != nullptr) {
    Sleep(200);  // let the box finish laying itself out
    result.box.shown = true;
    result.box.caption = WindowText(search.box);
    char text[4096] = {};
    GetDlgItemTextA(search.box, 0xFFFF, text, sizeof text);
    result.box.text = text;
    result.box.icon = IconOf(search.box);
    GetWindowRect(search.box, &result.box.place);
    if (beforeOk != nullptr) beforeOk(result.box);
    PostMessageA(search.box, WM_COMMAND, IDOK, 0);
  }

  result.exited = WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0;
  if (!result.exited) TerminateProcess(process.hProcess, 99);
  GetExitCodeProcess(process.hProcess, &result.exitCode);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);

  if (!batchPath.empty()) {
    for (int i = 0; i < 600 && Exists(batchPath); ++i) Sleep(100);
    result.batchFinished = !Exists(batchPath);
    Sleep(300);  // the command interpreter ends after deleting its file
  }
  return result;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool IsDirectory(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string ReadFile(const std::string& path) {
  std::string bytes;
  // Share everything: the program may still hold the file.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "<missing>";
  char chunk[4096];
  DWORD n = 0;
  while (::ReadFile(file, chunk, sizeof chunk, &n, nullptr) && n > 0) bytes.append(chunk, n);
  CloseHandle(file);
  return bytes;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  Require(file != nullptr, "cannot write " + path);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

void MakeDirectories(const std::string& path) {
  for (size_t at = path.find('\\', 3); ; at = path.find('\\', at + 1)) {
    CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
    if (at == std::string::npos) break;
  }
  Require(IsDirectory(path), "cannot make " + path);
}

namespace {

// Wine's own export that names the Linux file behind a Windows path; null
// when the program does not run under Wine.
std::string UnixName(const std::string& path) {
  using Convert = char*(CDECL*)(const WCHAR*);
  const auto convert = reinterpret_cast<Convert>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  if (convert == nullptr) return "";
  WCHAR wide[MAX_PATH * 2];
  if (MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH * 2) == 0) return "";
  char* unix = convert(wide);
  if (unix == nullptr) return "";
  std::string name = unix;
  HeapFree(GetProcessHeap(), 0, unix);
  return name;
}

// Runs a Linux program under Wine and waits until ready() holds (Wine cannot
// wait on a Linux process), at most five seconds.
bool RunUnix(const std::string& commandLine, bool (*ready)(const std::string&), const std::string& watched) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::string line = commandLine;
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  for (int i = 0; i < 100 && !ready(watched); ++i) Sleep(50);
  return ready(watched);
}

bool IsLinkEntry(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

}  // namespace

bool MakeFolderLink(const std::string& link, const std::string& target) {
  const std::string unixTarget = UnixName(target);
  std::string unixLink = UnixName(link);
  if (unixTarget.empty() || unixLink.empty()) return false;
  return RunUnix("Z:\\bin\\ln -s \"" + unixTarget + "\" \"" + unixLink + "\"",
                 [](const std::string& path) { return IsLinkEntry(GetFileAttributesA(path.c_str())); }, link);
}

bool RemoveFolderLink(const std::string& link) {
  if (!IsLinkEntry(GetFileAttributesA(link.c_str()))) return false;
  // Windows removes a directory link with RemoveDirectory; Wine 8 refuses to
  // (ERROR_DIR_NOT_EMPTY for a Unix symbolic link), so it goes from the Linux side.
  if (RemoveDirectoryA(link.c_str())) return true;
  const std::string unixLink = UnixName(link);
  if (unixLink.empty()) return false;
  return RunUnix("Z:\\bin\\rm -f \"" + unixLink + "\"",
                 [](const std::string& path) { return GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES; },
                 link);
}

void RemoveTree(const std::string& path) {
  if (RemoveFolderLink(path)) return;
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA((path + "\\*").c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = entry.cFileName;
      if (name == "." || name == "..") continue;
      const std::string child = path + "\\" + name;
      if (IsLinkEntry(entry.dwFileAttributes)) {
        RemoveFolderLink(child);
        continue;
      }
      SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(child);
      } else {
        DeleteFileA(child.c_str());
      }
    } while (FindNextFileA(search, &entry));
    FindClose(search);
  }
  RemoveDirectoryA(path.c_str());
}

void CopyFolder(const std::string& from, const std::string& to) {
  MakeDirectories(to);
  for (const std::string& name : List(from)) {
    Require(CopyFileA((from + "\\" + name).c_str(), (to + "\\" + name).c_str(), FALSE) != FALSE, "cannot copy " + name);
  }
}

std::vector<std::string> List(const std::string& directory) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA((directory + "\\*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = entry.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(search, &entry));
  FindClose(search);
  return names;
}

void SetMachineString(const std::string& key, const char* name, const std::string& value) {
  HKEY handle = nullptr;
  Require(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr) ==
              ERROR_SUCCESS,
          "cannot create HKLM\\" + key);
  RegSetValueExA(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>(value.size() + 1));
  RegCloseKey(handle);
}

bool GetMachineString(const std::string& key, const char* name, std::string& value) {
  HKEY handle = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
  char data[2048] = {};
  DWORD size = sizeof data - 1;
  DWORD type = 0;
  const LONG result = RegQueryValueExA(handle, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(handle);
  if (result != ERROR_SUCCESS || type != REG_SZ) return false;
  value = data;
  return true;
}

bool MachineKeyExists(const std::string& key) {
  HKEY handle = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
  RegCloseKey(handle);
  return true;
}

void DeleteMachineTree(const std::string& key) {
  RegDeleteTreeA(HKEY_LOCAL_MACHINE, key.c_str());
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, key.c_str());
}

std::string WindowsDirectory() {
  char buffer[MAX_PATH + 1] = {};
  GetWindowsDirectoryA(buffer, sizeof buffer);
  return buffer;
}

std::string TempDirectory() {
  std::string temp = StringFromCall([](char* buffer, DWORD size) { return GetTempPathA(size, buffer); });
  if (!temp.empty() && temp.back() == '\\') temp.pop_back();
  return temp;
}

std::string ProgramFilesDirectory() {
  std::string value;
  GetMachineString("Software\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir", value);
  return value;
}

std::string DeliveryFolder() {
  char module[MAX_PATH + 1] = {};
  GetModuleFileNameA(nullptr, module, MAX_PATH);
  std::string folder = module;
  folder.erase(folder.rfind('\\'));  // ...\tests
  folder.erase(folder.rfind('\\'));  // the build folder
  return folder + "\\delivery";
}

}  // namespace UserSession
