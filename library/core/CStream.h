// Streams: character-level writing over byte-level devices (Windows build).
//
// CStream holds the writing machinery: line-end translation, indentation at
// the start of each line, the character encoding (bytes, UTF-8, UTF-16),
// optional byte scrambling and summing, and formatted printing. It reaches
// its device only through the virtual byte-level operations, which in
// CStream itself do nothing and fail; CFileStream implements them on a
// buffered C run-time file.
//
// Writing is a chain, each step stopping at the first failure below it:
//   Printf / WriteLine -> PutString / PutWideString -> PutChar -> PutCodePoint
//   -> PutByte -> Write(1 byte)
// With SF_TranslateNewline and LE_CRLF, "a\nb" becomes the bytes 61 0D 0A 62.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "library/core/RStatus.h"

namespace Vantu {

class CFSPath;
class CStream;

// Optional per-character filter; may change the character or refuse it.
class CStreamFilter {
 public:
  virtual ~CStreamFilter() = default;
  // False refuses the character: the write fails with Failure.
  virtual bool Filter(int32_t* ch, CStream& stream) = 0;
};

// Stream flags.
inline constexpr uint32_t SF_ThrowOnError = 0x1;       // SetError throws its RStatus
inline constexpr uint32_t SF_ThrowOnEnd = 0x2;         // SignalEnd throws E_UnexpectedEOF
inline constexpr uint32_t SF_TranslateNewline = 0x4;   // a line feed is written as the line end
inline constexpr uint32_t SF_ByteSum = 0x8;            // PutByte adds each value to the byte sum
inline constexpr uint32_t SF_Scramble = 0x10;          // PutByte scrambles each byte
inline constexpr uint32_t SF_CountLines = 0x20;        // PutChar counts line feeds
inline constexpr uint32_t SF_BigEndian = 0x40;         // UTF-16 high byte first
inline constexpr uint32_t SF_WriteOnly = 0x100;        // opened for writing without read access
inline constexpr uint32_t SF_ReadOnly = 0x200;         // opened for reading, others may write
inline constexpr uint32_t SF_DenyWrite = 0x10000;      // with SF_ReadOnly: others may not write
inline constexpr uint32_t SF_Append = 0x20000;         // after opening, position at the end
inline constexpr uint32_t SF_DispositionMask = 0x7000000;
inline constexpr uint32_t SF_OpenExisting = 0x0000000;
inline constexpr uint32_t SF_CreateNew = 0x1000000;
inline constexpr uint32_t SF_CreateAlways = 0x2000000;
inline constexpr uint32_t SF_OpenAlways = 0x3000000;
inline constexpr uint32_t SF_TruncateExisting = 0x4000000;

// Stream states.
inline constexpr int32_t SS_NotOpen = 0;
inline constexpr int32_t SS_Open = 1;
inline constexpr int32_t SS_Closed = 2;
inline constexpr int32_t SS_Failed = 3;

// Line ends under SF_TranslateNewline.
inline constexpr int32_t LE_CRLF = 0;
inline constexpr int32_t LE_CR = 1;
inline constexpr int32_t LE_LF = 2;

// Encodings.
inline constexpr int32_t ENC_Bytes = 0;
inline constexpr int32_t ENC_UTF8 = 1;
inline constexpr int32_t ENC_UTF16 = 2;

class CStream {
 public:
  explicit CStream(uint32_t flags = 0);
  virtual ~CStream();
  CStream(const CStream&) = delete;
  CStream& operator=(const CStream&) = delete;

  // Byte-level device operations; the base class has no device: each fails.
  // True when position and length can both be read and are equal.
  virtual bool IsAtEnd();
  virtual bool Flush();
  virtual bool Read(int32_t count, void* buffer, int32_t* done = nullptr);
  virtual bool Write(int32_t count, const void* buffer, int32_t* done = nullptr);
  virtual bool Seek(int32_t position);
  virtual bool GetPosition(int32_t& position);
  virtual bool SetLength(int32_t length);
  virtual bool GetLength(int32_t& length);

  // Moves to SS_Failed; throws status with SF_ThrowOnError, else false.
  bool SetError(RStatus status);
  // Throws E_UnexpectedEOF with SF_ThrowOnEnd, else false.
  bool SignalEnd();
  bool SeekToEnd();

  bool PutByte(int32_t value);
  // -1 writes nothing and succeeds.
  bool PutChar(int32_t ch);
  bool PutIndent();
  // UTF-8 has no four-byte form: under ENC_UTF8 and ENC_UTF16 only code
  // points 0..0xFFFF are written, others give false and write nothing.
  // ENC_Bytes writes the low 8 bits of any value.
  bool PutCodePoint(int32_t codePoint);
  // length < 0: up to the NUL. Under ENC_Bytes exactly length bytes (NULs
  // included); under another encoding the whole text through the ANSI code
  // page, length ignored. A null text writes nothing: false.
  bool PutString(const char* text, int32_t length = -1);
  bool PutWideString(const wchar_t* text, int32_t length = -1);
  // printf-style; text of any length is written whole, up to its first NUL
  // (a "%c" of 0 ends the text, however long the result). A null format
  // writes nothing: false.
  bool Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  bool VPrintf(const char* format, va_list args);
  // The text and one line feed.
  bool WriteLine(const char* text);

  void SetLineEnd(int32_t end) { lineEnd = end; }
  void SetEncoding(int32_t enc) { encoding = enc; }
  // level units at each line start: width blanks each, or a TAB when width <= 0.
  // Both are clamped to kMaxIndent, a negative level to 0.
  static constexpr int32_t kMaxIndent = 255;
  void SetIndent(int32_t level, int32_t width) {
    indentLevel = level < 0 ? 0 : (level > kMaxIndent ? kMaxIndent : level);
    indentWidth = width > kMaxIndent ? kMaxIndent : width;
  }
  void SetFilter(CStreamFilter* f) { filter = f; }

  uint32_t GetFlags() const { return flags; }
  int32_t GetState() const { return state; }
  int32_t GetLineCount() const { return lineCount; }
  uint32_t GetByteSum() const { return byteSum; }

 protected:
  uint32_t flags;
  int32_t state;
  int32_t lineEnd;
  int32_t encoding;
  int32_t lineCount;
  uint32_t byteSum;
  int32_t indentLevel;
  int32_t indentWidth;
  bool atLineStart;
  CStreamFilter* filter;
};

// A stream on a buffered C run-time file.
class CFileStream : public CStream {
 public:
  // Not open; Open names the file.
  CFileStream();
  // Wraps a file that someone else opened and will close: SS_Open.
  CFileStream(std::FILE* file, uint32_t flags);
  // Closes the file when this stream owns it and it is open.
  ~CFileStream() override;

  // Opens the file that path names, replacing the flags by openFlags. The
  // disposition picks read or write mode; a file opened for writing shares
  // reading only, one opened SF_ReadOnly shares both (SF_DenyWrite: reading
  // only). Ok, or E_NotFound, E_AlreadyExists, E_NoAccess, E_BadArgument,
  // Failure with the stream left not open. A file this stream already holds
  // is closed first (its share lock goes with it); one it wraps for someone
  // else is kept, and the open refused with E_AlreadyOpen, stream unchanged.
  RStatus Open(const CFSPath& path, uint32_t openFlags);
  // Takes over a file the caller opened for writing by its own means and
  // checked (osHandle, a Windows file handle), replacing the flags by
  // openFlags: the stream owns it and closes it. Ok; Failure with the
  // handle closed and the stream left not open. A file this stream already
  // holds is closed first; one it wraps for someone else is kept, and the
  // handle refused with E_AlreadyOpen, handle untouched.
  RStatus AdoptHandle(void* osHandle, uint32_t openFlags);
  // Closes the file (SS_Closed). The stream no longer refers to it
  // afterwards, whatever the close reported: later operations fail.
  bool Close();

  bool IsAtEnd() override;
  bool Flush() override;
  // A negative count, or a null buffer with a positive one, is refused:
  // false, done 0, nothing read or written, state unchanged.
  bool Read(int32_t count, void* buffer, int32_t* done = nullptr) override;
  bool Write(int32_t count, const void* buffer, int32_t* done = nullptr) override;
  bool Seek(int32_t position) override;
  // False, position untouched, when the run-time cannot tell the position.
  bool GetPosition(int32_t& position) override;
  // Neither changes the state on failure; a negative length is refused.
  bool SetLength(int32_t length) override;
  // The size on disk, without data still buffered.
  bool GetLength(int32_t& length) override;

 protected:
  std::FILE* file;
  bool ownsFile;
};

// The process's standard files; they never close them.
extern CFileStream StdIn;
extern CFileStream StdOut;
extern CFileStream StdErr;

}  // namespace Vantu
