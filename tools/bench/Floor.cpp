// The benchmark's file-creation floor: makes the folders and files of an
// archive's tree with the plainest Win32 calls, from a pack the benchmark
// script prepared (the data already inflated, read into memory before the
// files are made). What unzip.exe costs beyond this is reading, inflating,
// checking and its own file handling.
//   floor PACK TARGET
// A pack is a run of records: kind (1 byte: 0 folder, 1 file), the name's
// length in bytes (2 bytes) and its UTF-16LE name relative to TARGET, the
// data's length (4 bytes) and the data.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/DirectHandle.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fputs("usage: floor PACK TARGET\n", stderr);
    return 10;
  }
  std::vector<char> pack;
  if (FILE* file = _wfopen(argv[1], L"rb")) {
    char chunk[65536];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) pack.insert(pack.end(), chunk, chunk + n);
    std::fclose(file);
  }
  const std::wstring target = argv[2];
  CreateDirectoryW(target.c_str(), nullptr);
  size_t at = 0;
  while (at + 7 <= pack.size()) {
    const unsigned char kind = static_cast<unsigned char>(pack[at]);
    uint16_t nameBytes;
    std::memcpy(&nameBytes, &pack[at + 1], 2);
    std::wstring name = target + L"\\";
    name.append(reinterpret_cast<const wchar_t*>(&pack[at + 3]), nameBytes / 2);
    at += 3 + nameBytes;
    uint32_t size;
    std::memcpy(&size, &pack[at], 4);
    at += 4;
    if (kind == 0) {
      CreateDirectoryW(name.c_str(), nullptr);
    } else {
      Vantu::Platform::DirectHandle file(
          CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
      if (!file.IsValid()) return 3;
      DWORD written = 0;
      // As unzip.exe does: the write and its close both count.
      if (size != 0 && !WriteFile(file.Get(), &pack[at], size, &written, nullptr)) return 3;
      if (!file.Close()) return 3;
    }
    at += size;
  }
  return 0;
}
