/*
 * Keeps a linked list of status name tables, one per facility, which fills during static
 * initialisation as each table links itself in. GetName first finds the table whose facility
 * matches the code, then scans that table's entries for the exact value. FromOSError maps Win32
 * error numbers through a fixed table.
 */
#include "library/core/RStatus.h"

#include <iterator>

namespace Vantu {

namespace {

// Returns a reference so that each table's constructor can replace the head in place.
const CStatusNameTable*& ListHead() {
  // Function-local so that a table constructed in any unit finds the head
  // already initialised.
  static const CStatusNameTable* head = nullptr;
  return head;
}

// Pairs each code's value with its identifier spelled as text, so a name is exactly the constant's
// spelling.
#define VANTU_NAME(code) {code.GetValue(), #code}
const CStatusNameEntry kGeneralNames[] = {
    VANTU_NAME(Ok),
    VANTU_NAME(S_End),
    VANTU_NAME(Failure),
    VANTU_NAME(E_AlreadyExists),
    VANTU_NAME(E_NotFound),
    VANTU_NAME(E_NoAccess),
    VANTU_NAME(E_BadArgument),
    VANTU_NAME(E_BadName),
    VANTU_NAME(E_AlreadyOpen),
    VANTU_NAME(E_NotOpen),
    VANTU_NAME(E_BadSyntax),
    VANTU_NAME(E_Read),
    VANTU_NAME(E_Write),
    VANTU_NAME(E_Alloc),
    VANTU_NAME(E_Version),
    VANTU_NAME(E_BadData),
    VANTU_NAME(E_UnexpectedEOF),
    VANTU_NAME(E_Timeout),
    VANTU_NAME(E_BadLogonName),
    VANTU_NAME(E_BadLogonPassword),
    VANTU_NAME(E_UserCancel),
    VANTU_NAME(E_Memory),
};

const CStatusNameEntry kFileSystemNames[] = {
    VANTU_NAME(S_FSIsDirectory),
    VANTU_NAME(S_FSIsFile),
    VANTU_NAME(E_DirNotEmpty),
    VANTU_NAME(E_DiskFull),
    VANTU_NAME(E_FSNotDirectory),
    VANTU_NAME(E_FSNotFile),
    VANTU_NAME(E_BadUserId),
    VANTU_NAME(E_BadPassword),
    VANTU_NAME(E_BadHostName),
    VANTU_NAME(E_NotConnected),
};

const CStatusNameEntry kRegistryNames[] = {
    VANTU_NAME(S_RegIsDirectory),
    VANTU_NAME(S_RegIsValue),
};
#undef VANTU_NAME

// Each facility given here must equal GetFacility of the codes the table lists. For 0x80000202,
// (0x202 >> 7) & 0x1FF is 4, and 4 - 4 gives facility 0. For 0x401 the result is 8 - 4 = 4, and
// for 0x501 it is 10 - 4 = 6.
const CStatusNameTable gGeneralTable("Gen", 0, std::size(kGeneralNames), kGeneralNames);
const CStatusNameTable gFileSystemTable("FileSystem", 4, std::size(kFileSystemNames), kFileSystemNames);
const CStatusNameTable gRegistryTable("Reg", 6, std::size(kRegistryNames), kRegistryNames);

constexpr const char* kUnknown = "(unknown error)";

}  // namespace

CStatusNameTable::CStatusNameTable(const char* name_, int32_t facility_, int32_t count_,
                                   const CStatusNameEntry* entries_)
    : name(name_), facility(facility_), count(count_), entries(entries_), next(ListHead()) {
  // Each new table becomes the head. Objects in this unit are built in declaration order, so the
  // list reads Reg, FileSystem, Gen.
  ListHead() = this;
}

const CStatusNameTable* CStatusNameTable::First() { return ListHead(); }

const char* RStatus::GetName(RStatus code) {
  const int32_t facility = code.GetFacility();
  const CStatusNameTable* table = CStatusNameTable::First();
  while (table != nullptr && table->facility != facility) table = table->next;
  if (table == nullptr) return kUnknown;
  for (int32_t i = 0; i < table->count; ++i) {
    // The full 32-bit value is compared, so success and failure codes that share a number stay
    // apart: 0x00000401 is S_FSIsDirectory, while 0x80000401 is E_DirNotEmpty.
    if (table->entries[i].code == code.GetValue()) return table->entries[i].name;
  }
  return kUnknown;
}

RStatus RStatus::FromOSError(uint32_t error) {
  struct Translation {
    uint32_t error;
    RStatus status;
  };
  static constexpr Translation kTable[] = {
      {2, E_NotFound},        // ERROR_FILE_NOT_FOUND
      {3, E_NotFound},        // ERROR_PATH_NOT_FOUND
      {53, E_NotFound},       // ERROR_BAD_NETPATH
      {20, E_NotFound},       // ERROR_BAD_UNIT
      {126, E_NotFound},      // ERROR_MOD_NOT_FOUND
      {64, E_NotFound},       // ERROR_NETNAME_DELETED
      {80, E_AlreadyExists},  // ERROR_FILE_EXISTS
      {183, E_AlreadyExists}, // ERROR_ALREADY_EXISTS
      {160, E_BadArgument},   // ERROR_BAD_ARGUMENTS
      {111, E_BadArgument},   // ERROR_BUFFER_OVERFLOW
      {87, E_BadArgument},    // ERROR_INVALID_PARAMETER
      {6, E_BadArgument},     // ERROR_INVALID_HANDLE
      {123, E_BadArgument},   // ERROR_INVALID_NAME
      {67, E_BadArgument},    // ERROR_BAD_NET_NAME
      {5, E_NoAccess},        // ERROR_ACCESS_DENIED
      {32, E_NoAccess},       // ERROR_SHARING_VIOLATION
      {65, E_NoAccess},       // ERROR_NETWORK_ACCESS_DENIED
      {86, E_BadName},        // ERROR_INVALID_PASSWORD: the general code by design
      {110, E_NotOpen},       // ERROR_OPEN_FAILED
      {145, E_DirNotEmpty},   // ERROR_DIR_NOT_EMPTY
      {16, Failure},          // ERROR_CURRENT_DIRECTORY
  };
  // An error of 0 means no error at all and maps to Ok before the table is searched.
  if (error == 0) return Ok;
  for (const Translation& t : kTable) {
    if (t.error == error) return t.status;
  }
  // Any number the table lacks becomes the general Failure.
  return Failure;
}

}  // namespace Vantu
