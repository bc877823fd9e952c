/*
 * Writes text and bytes through a layered path: PutChar applies the filter, indentation, line
 * counting and newline translation, PutCodePoint encodes, PutByte sums and scrambles, and the
 * virtual Write stores the bytes. The base class's I/O methods fail, and CFileStream supplies them
 * over a C run-time FILE reached through the Platform::Win32 seam. Every error goes through
 * SetError, which marks the stream failed and raises when SF_ThrowOnError is set. The flags fixed
 * at construction, Open or AdoptHandle steer each layer.
 */
#include "library/core/CStream.h"

#include <cerrno>
#include <cstring>

#include "library/core/CString.h"
#include "library/core/CWideString.h"
#include "library/core/StreamRaise.h"
#include "library/filesystem/CLocalFileSystem.h"
#include "platform/Seam.h"
#include "platform/TextFormat.h"

namespace Vantu {

namespace {

// Size of the stack work area of formatted writing; longer results get a
// heap block.
constexpr int kPrintfWorkArea = 2000;

// Share modes of the C run-time's _fsopen.
constexpr int kShareDenyWrite = 0x20;  // _SH_DENYWR
constexpr int kShareDenyNone = 0x40;   // _SH_DENYNO

}  // namespace

// atLineStart starts true, so the very first character written is preceded by the indent.
CStream::CStream(uint32_t streamFlags)
    : flags(streamFlags),
      state(SS_NotOpen),
      lineEnd(LE_CRLF),
      encoding(ENC_Bytes),
      lineCount(0),
      byteSum(0),
      indentLevel(0),
      indentWidth(0),
      atLineStart(true),
      filter(nullptr) {}

CStream::~CStream() = default;

// Compares position with length. With the base class's GetPosition and GetLength, which always
// fail, this is false.
bool CStream::IsAtEnd() {
  int32_t position = 0;
  int32_t length = 0;
  return GetPosition(position) && GetLength(length) && position == length;
}

// The base class buffers nothing, so Flush succeeds; its I/O methods fail, so a stream that
// overrides none of them refuses every transfer.
bool CStream::Flush() { return true; }
bool CStream::Read(int32_t, void*, int32_t*) { return false; }
bool CStream::Write(int32_t, const void*, int32_t*) { return false; }
bool CStream::Seek(int32_t) { return false; }
bool CStream::GetPosition(int32_t&) { return false; }
bool CStream::SetLength(int32_t) { return false; }
bool CStream::GetLength(int32_t&) { return false; }

// Returns false so that callers can write return SetError(...). The state is marked failed whether
// or not it raises.
bool CStream::SetError(RStatus status) {
  state = SS_Failed;
  if (flags & SF_ThrowOnError) RaiseStreamStatus(status);
  return false;
}

// Unlike SetError, SignalEnd leaves the state as it was.
bool CStream::SignalEnd() {
  if (flags & SF_ThrowOnEnd) RaiseStreamStatus(E_UnexpectedEOF);
  return false;
}

bool CStream::SeekToEnd() {
  int32_t length = 0;
  return GetLength(length) && Seek(length);
}

// The sum takes the full 32-bit value before scrambling. Scrambling adds 0x3F and swaps the two
// nibbles: 0x41 becomes 0x80 and then 0x08.
bool CStream::PutByte(int32_t value) {
  // Unsigned arithmetic: the sum wraps modulo 2^32 and the scrambling works
  // modulo 256, whatever value a caller passes.
  const auto bits = static_cast<uint32_t>(value);
  if (flags & SF_ByteSum) byteSum += bits;
  auto byte = static_cast<uint8_t>(bits);
  if (flags & SF_Scramble) {
    const auto s = static_cast<uint8_t>(bits + 0x3Fu);
    byte = static_cast<uint8_t>((s & 0x0F) << 4 | s >> 4);
  }
  return Write(1, &byte, nullptr);
}

// Example: level 2 with width 4 writes 8 spaces; width 0 writes 2 tabs. The indent goes through
// PutCodePoint, so it is encoded but neither filtered nor indented again.
bool CStream::PutIndent() {
  for (int32_t unit = 0; unit < indentLevel; ++unit) {
    if (indentWidth > 0) {
      for (int32_t i = 0; i < indentWidth; ++i) {
        if (!PutCodePoint(' ')) return false;
      }
    } else if (!PutCodePoint('\t')) {
      return false;
    }
  }
  return true;
}

// The filter may change ch or set it to -1 to drop it; a refusing filter fails the stream.
bool CStream::PutChar(int32_t ch) {
  if (filter != nullptr && !filter->Filter(&ch, *this)) return SetError(Failure);
  if (ch == -1) return true;
  // The indent check comes before the newline test, so an empty line receives the indent too.
  if (atLineStart && indentLevel > 0 && !PutIndent()) return false;
  if (ch != '\n') {
    atLineStart = false;
    return PutCodePoint(ch);
  }
  atLineStart = true;
  // Only newlines passed to PutChar are counted; those inside indents or raw Writes are not.
  if (flags & SF_CountLines) ++lineCount;
  if ((flags & SF_TranslateNewline) == 0) return PutCodePoint('\n');
  switch (lineEnd) {
    case LE_CRLF:
      return PutCodePoint('\r') && PutCodePoint('\n');
    case LE_CR:
      return PutCodePoint('\r');
    case LE_LF:
      return PutCodePoint('\n');
    default:
      // An unknown line-end setting fails without going through SetError.
      return false;
  }
}

// ENC_Bytes passes the value to PutByte, which keeps only its low byte. Examples: in UTF-8, 0xE9
// becomes 0xC3 0xA9; in UTF-16, 0x20AC becomes AC 20, or 20 AC with SF_BigEndian.
bool CStream::PutCodePoint(int32_t cp) {
  // The two encodings hold only 16-bit code points; anything else is refused
  // rather than written as a different character.
  if (encoding != ENC_Bytes && (cp < 0 || cp > 0xFFFF)) return false;
  switch (encoding) {
    case ENC_Bytes:
      return PutByte(cp);
    case ENC_UTF8:
      if (cp <= 0x7F) return PutByte(cp);
      if (cp <= 0x7FF) return PutByte(0xC0 | cp >> 6) && PutByte(0x80 | (cp & 0x3F));
      return PutByte(0xE0 | cp >> 12) && PutByte(0x80 | (cp >> 6 & 0x3F)) && PutByte(0x80 | (cp & 0x3F));
    case ENC_UTF16: {
      const int32_t low = cp & 0xFF;
      const int32_t high = cp >> 8 & 0xFF;
      if (flags & SF_BigEndian) return PutByte(high) && PutByte(low);
      return PutByte(low) && PutByte(high);
    }
    default:
      return false;
  }
}

bool CStream::PutString(const char* text, int32_t length) {
  if (text == nullptr) return false;
  // Text is widened to CWideString before encoding in the non-byte encodings.
  if (encoding != ENC_Bytes) {
    const CWideString wide(text);
    return PutWideString(wide.GetBuffer(), -1);
  }
  if (length < 0) length = static_cast<int32_t>(std::strlen(text));
  // The bytes are read as unsigned, so 0xFF arrives as 255 and not as -1, which PutChar would
  // drop.
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  for (int32_t i = 0; i < length; ++i) {
    if (!PutChar(bytes[i])) return false;
  }
  return true;
}

bool CStream::PutWideString(const wchar_t* text, int32_t length) {
  if (text == nullptr) return false;
  for (int32_t i = 0; length < 0 ? text[i] != 0 : i < length; ++i) {
    // The cast to uint16_t keeps each unit in 0..0xFFFF, the range PutCodePoint accepts.
    if (!PutChar(static_cast<uint16_t>(text[i]))) return false;
  }
  return true;
}

bool CStream::Printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const bool result = VPrintf(format, args);
  va_end(args);
  return result;
}

// The first FormatText consumes args, so a copy is kept for the second pass. needed excludes the
// terminator: 1999 fits the 2000-byte area, and 2000 takes a heap block of 2001 bytes.
bool CStream::VPrintf(const char* format, va_list args) {
  if (format == nullptr) return false;
  char work[kPrintfWorkArea];
  va_list again;
  va_copy(again, args);
  const int needed = Platform::FormatText(work, sizeof work, format, args);
  bool result = false;
  if (needed < 0) {
    result = SetError(E_BadArgument);
  } else if (needed < kPrintfWorkArea) {
    result = PutString(work, -1);
  } else {
    // Longer than the work area: format into a block of the exact size
    // rather than cutting the text or writing past the area.
    // Written up to its first NUL, as text that fits the work area is.
    CString big;
    CStringBufferGuard guard(big, needed + 1);
    if (guard.Get() == nullptr) {
      result = SetError(E_Memory);
    } else {
      static_cast<void>(Platform::FormatText(guard.Get(), static_cast<size_t>(needed) + 1, format, again));
      result = PutString(guard.Get(), -1);
    }
  }
  va_end(again);
  return result;
}

// The newline goes through PutChar, so it is translated and counted; it is not written when the
// text fails.
bool CStream::WriteLine(const char* text) { return PutString(text, -1) && PutChar('\n'); }

// Not open; a file opened later by Open or AdoptHandle is owned.
CFileStream::CFileStream() : CStream(0), file(nullptr), ownsFile(true) {}

// Wraps a caller's FILE as already open; it is not owned, so neither the destructor nor a reopen
// closes it.
CFileStream::CFileStream(std::FILE* wrapped, uint32_t streamFlags) : CStream(streamFlags), file(wrapped), ownsFile(false) {
  state = SS_Open;
}

CFileStream::~CFileStream() {
  if (ownsFile && state == SS_Open) {
    // A destructor must not throw, whatever the flags ask for.
    flags &= ~SF_ThrowOnError;
    Close();
  }
}

// An owned file is closed first, with throwing suppressed, and the flags are then replaced
// wholesale. On a failed open_osfhandle the OS handle is closed here, so the handle is given up on
// every path that gets that far. The file is always opened for binary writing only.
RStatus CFileStream::AdoptHandle(void* osHandle, uint32_t openFlags) {
  if (file != nullptr && !ownsFile) return E_AlreadyOpen;
  if (file != nullptr) {
    const uint32_t kept = flags;
    flags &= ~SF_ThrowOnError;
    static_cast<void>(Close());
    flags = kept;
  }
  flags = openFlags;
  auto& os = Platform::Win32();
  const int descriptor = os.open_osfhandle(reinterpret_cast<intptr_t>(osHandle), 0);
  if (descriptor < 0) {
    os.CloseHandle(osHandle);
    state = SS_NotOpen;
    return Failure;
  }
  // The descriptor owns the handle from here: closing it closes both.
  file = os.fdopen(descriptor, "wb");
  if (file == nullptr) {
    os.close(descriptor);
    state = SS_NotOpen;
    return Failure;
  }
  ownsFile = true;
  state = SS_Open;
  if (flags & SF_Append) static_cast<void>(SeekToEnd());
  return Ok;
}

RStatus CFileStream::Open(const CFSPath& path, uint32_t openFlags) {
  // A file someone else owns is neither closed nor lost: refused outright.
  if (file != nullptr && !ownsFile) return E_AlreadyOpen;
  // Our own file is closed first, so that its share lock goes with it.
  if (file != nullptr) {
    const uint32_t kept = flags;
    flags &= ~SF_ThrowOnError;
    static_cast<void>(Close());  // the run-time releases the file whatever it reports
    flags = kept;
  }
  // The new flags replace the old ones entirely, including the error-throwing and append bits.
  flags = openFlags;
  bool readMode = false;
  RStatus refused = Ok;
  switch (flags & SF_DispositionMask) {
    case SF_OpenExisting:
      if (gLocalFileSystem.CheckIsFile(path) != Ok) refused = E_NotFound;
      readMode = true;
      break;
    case SF_CreateNew:
      if (gLocalFileSystem.CheckIsFile(path) == Ok) refused = E_AlreadyExists;
      break;
    case SF_CreateAlways:
      break;
    case SF_OpenAlways:
      // An existing file opens in read mode without truncation, and an absent one is created in
      // write mode.
      readMode = gLocalFileSystem.CheckIsFile(path) == Ok;
      break;
    // Write mode truncates the existing file.
    case SF_TruncateExisting:
      if (gLocalFileSystem.CheckIsFile(path) != Ok) refused = E_NotFound;
      break;
    default:
      refused = E_BadArgument;
      break;
  }
  if (refused.IsFailure()) {
    state = SS_NotOpen;
    return refused;
  }

  // Examples: SF_OpenExisting with SF_ReadOnly gives "rb"; SF_CreateAlways without SF_WriteOnly
  // gives "w+b".
  char mode[4] = {};
  int n = 0;
  mode[n++] = readMode ? 'r' : 'w';
  if (!(flags & (readMode ? SF_ReadOnly : SF_WriteOnly))) mode[n++] = '+';
  mode[n++] = 'b';
  // Other writers are admitted only for a read-only open without SF_DenyWrite; every other open
  // denies writing.
  const int share = ((flags & SF_ReadOnly) && !(flags & SF_DenyWrite)) ? kShareDenyNone : kShareDenyWrite;

  const char* native = gLocalFileSystem.GetNativeName(path);
  if (native == nullptr) {
    state = SS_NotOpen;
    return E_BadArgument;
  }
  // Cleared so that the mapping below reads only this call's error.
  errno = 0;
  file = Platform::Win32().fsopen(native, mode, share);
  if (file == nullptr) {
    const int error = errno;
    state = SS_NotOpen;
    if (error == ENOENT) return E_NotFound;
    if (error == EACCES) return E_NoAccess;
    if (error == EEXIST) return E_AlreadyExists;
    return Failure;
  }
  state = SS_Open;
  // A file that cannot be positioned at its end is still open; its first
  // write reports the trouble.
  if (flags & SF_Append) static_cast<void>(SeekToEnd());
  return Ok;
}

bool CFileStream::Close() {
  if (file == nullptr) return false;
  const int result = Platform::Win32().fclose(file);
  // The run-time releases the file even when the close reports an error.
  file = nullptr;
  // A failed close leaves the state SS_Failed, not SS_Closed.
  if (result != 0) return SetError(Failure);
  state = SS_Closed;
  return true;
}

// feof is set only after a read has hit the end, so a stream merely positioned at its end reports
// false. SignalEnd may raise when SF_ThrowOnEnd is set.
bool CFileStream::IsAtEnd() {
  if (file == nullptr) return false;
  if (!std::feof(file)) return false;
  SignalEnd();
  return true;
}

bool CFileStream::Flush() {
  if (file == nullptr) return false;
  return Platform::Win32().fflush(file) == 0 ? true : SetError(Failure);
}

// A short read without a stream error still succeeds when any bytes came. At end of file with
// nothing read it returns false without SetError, and a count of 0 returns true.
bool CFileStream::Read(int32_t count, void* buffer, int32_t* done) {
  if (done != nullptr) *done = 0;
  if (file == nullptr || count < 0 || (buffer == nullptr && count > 0)) return false;
  const size_t n = Platform::Win32().fread(buffer, 1, static_cast<size_t>(count), file);
  if (done != nullptr) *done = static_cast<int32_t>(n);
  if (n == static_cast<size_t>(count)) return true;
  if (std::ferror(file)) return SetError(Failure);
  return n > 0;
}

bool CFileStream::Write(int32_t count, const void* buffer, int32_t* done) {
  if (done != nullptr) *done = 0;
  if (file == nullptr || count < 0 || (buffer == nullptr && count > 0)) return false;
  const size_t n = Platform::Win32().fwrite(buffer, 1, static_cast<size_t>(count), file);
  if (done != nullptr) *done = static_cast<int32_t>(n);
  // Any short write fails the stream.
  return n == static_cast<size_t>(count) ? true : SetError(Failure);
}

// Positions are absolute, counted from the start of the file.
bool CFileStream::Seek(int32_t position) {
  if (file == nullptr) return false;
  return Platform::Win32().fseek(file, position, SEEK_SET) == 0 ? true : SetError(Failure);
}

bool CFileStream::GetPosition(int32_t& position) {
  if (file == nullptr) return false;
  const long where = Platform::Win32().ftell(file);
  // A failing ftell returns false without SetError and leaves position unchanged.
  if (where < 0) return false;
  position = static_cast<int32_t>(where);
  return true;
}

bool CFileStream::SetLength(int32_t length) {
  if (file == nullptr || length < 0) return false;
  // Works on the descriptor under the FILE; a failure is reported without SetError.
  return Platform::Win32().chsize(_fileno(file), length) == 0;
}

bool CFileStream::GetLength(int32_t& length) {
  if (file == nullptr) return false;
  const long size = Platform::Win32().filelength(_fileno(file));
  if (size < 0) {
    // length is zeroed on failure, unlike GetPosition, which leaves its output alone.
    length = 0;
    return false;
  }
  length = static_cast<int32_t>(size);
  return true;
}

}  // namespace Vantu
