// RStatus: the library's 32-bit result code.
//
//   bit 31      failure flag (a code is a success when, read as signed, it is >= 0)
//   bits 16-30  always 0
//   bits 7-15   facility number + 4
//   bits 0-6    code number within the facility (0..127)
//
// Facilities: 0 general ("Gen"), 4 file system ("FileSystem"), 6 registry
// ("Reg"). GetName turns a code into its symbolic name through the name
// tables of the facilities; a code no table lists is "(unknown error)".
#pragma once

#include <cstdint>

namespace Vantu {

class [[nodiscard]] RStatus {
 public:
  // (true, 4, 1) => 0x00000401;  (false, 0, 20) => 0x80000214
  // Facility + 4 and code are taken modulo the size of their fields (512,
  // 128), so any pair gives a code of the layout above.
  constexpr RStatus(bool success, int32_t facility, int32_t code)
      : value((success ? 0u : 0x80000000u) + ((static_cast<uint32_t>(facility) + 4u) & 0x1FFu) * 128u +
              (static_cast<uint32_t>(code) & 0x7Fu)) {}
  constexpr explicit RStatus(uint32_t raw) : value(raw) {}

  constexpr bool IsSuccess() const { return static_cast<int32_t>(value) >= 0; }
  constexpr bool IsFailure() const { return static_cast<int32_t>(value) < 0; }
  constexpr uint32_t GetValue() const { return value; }
  constexpr int32_t GetFacility() const { return static_cast<int32_t>((value >> 7) & 0x1FF) - 4; }

  constexpr bool operator==(RStatus other) const { return value == other.value; }
  constexpr bool operator!=(RStatus other) const { return value != other.value; }

  // Symbolic name of a code, e.g. 0x80000202 => "E_NotFound". Static text;
  // "(unknown error)" for any code that no name table lists.
  static const char* GetName(RStatus code);

  // Win32 error number => code: 0 => Ok, 2/3/20/53/64/126 => E_NotFound,
  // 5/32/65 => E_NoAccess, ... ; a number not in the table => Failure.
  static RStatus FromOSError(uint32_t error);

  // FromOSError of the calling thread's last Win32 error, read before
  // anything else can change it. Windows build only.
  static RStatus FromLastError();

 private:
  uint32_t value;
};

// General facility (0).
inline constexpr RStatus Ok{0x00000200u};
inline constexpr RStatus S_End{0x00000201u};
inline constexpr RStatus Failure{0x80000200u};
inline constexpr RStatus E_AlreadyExists{0x80000201u};
inline constexpr RStatus E_NotFound{0x80000202u};
inline constexpr RStatus E_NoAccess{0x80000203u};
inline constexpr RStatus E_BadArgument{0x80000204u};
inline constexpr RStatus E_BadName{0x80000205u};
inline constexpr RStatus E_AlreadyOpen{0x80000206u};
inline constexpr RStatus E_NotOpen{0x80000207u};
inline constexpr RStatus E_BadSyntax{0x80000208u};
inline constexpr RStatus E_Read{0x80000209u};
inline constexpr RStatus E_Write{0x8000020Au};
inline constexpr RStatus E_Alloc{0x8000020Bu};
inline constexpr RStatus E_Version{0x8000020Cu};
inline constexpr RStatus E_BadData{0x8000020Du};
// A copy or move whose destination belongs to another file-system object.
// Deliberately absent from the name tables: it prints as "(unknown error)".
inline constexpr RStatus E_CrossFileSystem{0x8000020Eu};
inline constexpr RStatus E_UnexpectedEOF{0x8000020Fu};
inline constexpr RStatus E_Timeout{0x80000210u};
inline constexpr RStatus E_BadLogonName{0x80000211u};
inline constexpr RStatus E_BadLogonPassword{0x80000212u};
inline constexpr RStatus E_UserCancel{0x80000213u};
inline constexpr RStatus E_Memory{0x80000214u};

// File-system facility (4).
inline constexpr RStatus S_FSIsDirectory{0x00000401u};
inline constexpr RStatus S_FSIsFile{0x00000402u};
inline constexpr RStatus E_DirNotEmpty{0x80000401u};
inline constexpr RStatus E_DiskFull{0x80000402u};
inline constexpr RStatus E_FSNotDirectory{0x80000403u};
inline constexpr RStatus E_FSNotFile{0x80000404u};
inline constexpr RStatus E_BadUserId{0x80000405u};
inline constexpr RStatus E_BadPassword{0x80000406u};
inline constexpr RStatus E_BadHostName{0x80000407u};
inline constexpr RStatus E_NotConnected{0x80000408u};

// Registry facility (6).
inline constexpr RStatus S_RegIsDirectory{0x00000501u};
inline constexpr RStatus S_RegIsValue{0x00000502u};

// One facility's names. Each table links itself in at the head of the global
// list when it is constructed (during static initialisation); GetName walks
// that list.
struct CStatusNameEntry {
  uint32_t code;
  const char* name;
};

class CStatusNameTable {
 public:
  CStatusNameTable(const char* name, int32_t facility, int32_t count, const CStatusNameEntry* entries);
  CStatusNameTable(const CStatusNameTable&) = delete;
  CStatusNameTable& operator=(const CStatusNameTable&) = delete;

  // Head of the list of registered tables, newest first; null before any.
  static const CStatusNameTable* First();

  const char* name;
  int32_t facility;
  int32_t count;
  const CStatusNameEntry* entries;
  const CStatusNameTable* next;
};

}  // namespace Vantu
