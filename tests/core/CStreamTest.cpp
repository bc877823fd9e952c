/*
 * Checks CStream's write pipeline and CFileStream's file handling with table-driven gtest cases.
 * MemoryStream overrides only Write, so whatever the higher-level calls produce (PutChar,
 * PutString, Printf, WriteLine) shows up as the bytes that reach it. Hex turns those bytes into
 * text to compare with each row. Line-end, indentation, encoding, scrambling and filter settings
 * are applied before a byte reaches Write. File tests run in a fresh ScratchDir per test. FailCall
 * replaces one Win32Calls entry for its scope, so failures of fsopen, fwrite, filelength and ftell
 * can be forced and mapped to status names.
 */
#include "library/core/CStream.h"

#include <gtest/gtest.h>

#include <string>

#include "library/filesystem/CLocalFileSystem.h"
#include "tests/support/Paths.h"
#include "tests/support/Scratch.h"
#include "tests/support/Win32Fakes.h"

using namespace Vantu;
using Vantu::Platform::Win32Calls;
using Vantu::Testing::FailCall;
using Vantu::Testing::Name;
using Vantu::Testing::P;
using Vantu::Testing::ScratchDir;

namespace {

// A stream whose device is a byte string; it can be told to fail writes.
class MemoryStream final : public CStream {
 public:
  // The flags go to CStream, where they select newline translation, byte order, scrambling,
  // summing, line counting and throwing for the tests below.
  explicit MemoryStream(uint32_t flags = 0) : CStream(flags) {}
  // Write is the only device hook. With failWrites set it reports through SetError, which is how
  // tests reach SS_Failed or an RStatus throw. Otherwise all count bytes are appended and done
  // reports the full count.
  bool Write(int32_t count, const void* buffer, int32_t* done) override {
    if (failWrites) return SetError(Failure);
    bytes.append(static_cast<const char*>(buffer), static_cast<size_t>(count));
    if (done != nullptr) *done = count;
    return true;
  }
  // Every byte that left the stream's transformations, in the order written.
  std::string bytes;
  bool failWrites = false;
};

// Renders bytes as uppercase two-digit hex joined by single spaces, e.g. "a\r\n" gives "61 0D 0A".
// Empty input gives "".
std::string Hex(const std::string& bytes) {
  std::string out;
  // Four chars hold the optional leading space, two digits and the terminator.
  char two[4];
  // Taking each byte as unsigned char keeps values from 0x80 up from sign-extending, so 0xE9
  // prints as E9.
  for (unsigned char c : bytes) {
    std::snprintf(two, sizeof two, out.empty() ? "%02X" : " %02X", c);
    out += two;
  }
  return out;
}


// A plain CStream has no device, so writes fail while Flush succeeds with nothing pending. A
// failed Read leaves the caller's done untouched (5 stays 5).
TEST(CStreamTest, BaseStreamHasNoDevice) {
  CStream stream;
  EXPECT_EQ(SS_NotOpen, stream.GetState());
  EXPECT_FALSE(stream.PutChar('a'));
  EXPECT_FALSE(stream.WriteLine("x"));
  EXPECT_TRUE(stream.Flush());
  EXPECT_FALSE(stream.IsAtEnd());
  EXPECT_FALSE(stream.SeekToEnd());
  int32_t done = 5;
  char buffer[4];
  EXPECT_FALSE(stream.Read(4, buffer, &done));
  EXPECT_EQ(5, done);
  EXPECT_TRUE(stream.PutChar(-1)) << "no character, nothing to write";
}

// Each row writes 'a', '\n', 'b' and checks only the line feed's result and the bytes. Without
// SF_TranslateNewline the line-end setting is ignored and 0A passes through.
TEST(CStreamTest, LineEnds) {
  const struct {
    uint32_t flags;
    int32_t lineEnd;
    const char* bytes;
    bool result;
  } rows[] = {
      {SF_TranslateNewline, LE_CRLF, "61 0D 0A 62", true},
      {0, LE_CRLF, "61 0A 62", true},
      {SF_TranslateNewline, LE_CR, "61 0D 62", true},
      {SF_TranslateNewline, LE_LF, "61 0A 62", true},
      {SF_TranslateNewline, 7, "61 62", false},  // an unknown line end fails each line feed only
  };
  for (const auto& row : rows) {
    // Labels a failing row with its flags and line end.
    SCOPED_TRACE(testing::Message() << row.flags << "/" << row.lineEnd);
    MemoryStream stream(row.flags);
    stream.SetLineEnd(row.lineEnd);
    const bool a = stream.PutChar('a');
    const bool lf = stream.PutChar('\n');
    const bool b = stream.PutChar('b');
    EXPECT_TRUE(a && b);
    EXPECT_EQ(row.result, lf);
    EXPECT_EQ(row.bytes, Hex(stream.bytes));
  }
}

// Indentation comes before the first character of each line. With width 0 each level is one tab;
// with width 3 each level is three blanks, so level 2 gives six blanks before "x".
TEST(CStreamTest, IndentationAtEachLineStart) {
  MemoryStream tabs;
  tabs.SetIndent(2, 0);
  tabs.PutString("a\n\nb");
  EXPECT_EQ("\t\ta\n\t\t\n\t\tb", tabs.bytes) << "an empty line is indented too";

  MemoryStream blanks;
  blanks.SetIndent(2, 3);
  blanks.WriteLine("x");
  EXPECT_EQ("      x\n", blanks.bytes);
}

// Rows show how each encoding turns a code point into bytes. UTF-8 uses one byte below 0x80 and
// two up to 0x7FF (0xE9 gives C3 A9, 0x7FF gives DF BF). Above that it uses three bytes. UTF-16
// writes the low byte first unless SF_BigEndian is set. ENC_Bytes keeps only the low byte, so
// 0x141 becomes 41.
TEST(CStreamTest, Encodings) {
  const struct {
    int32_t encoding;
    uint32_t flags;
    int32_t codePoint;
    const char* bytes;
  } rows[] = {
      {ENC_UTF8, 0, 0x41, "41"},           {ENC_UTF8, 0, 0xE9, "C3 A9"},
      {ENC_UTF8, 0, 0x20AC, "E2 82 AC"},   {ENC_UTF16, 0, 0x20AC, "AC 20"},
      {ENC_UTF16, SF_BigEndian, 0x20AC, "20 AC"}, {ENC_Bytes, 0, 0x141, "41"},
      {ENC_UTF8, 0, 0x7FF, "DF BF"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << row.codePoint);
    MemoryStream stream(row.flags);
    stream.SetEncoding(row.encoding);
    EXPECT_TRUE(stream.PutCodePoint(row.codePoint));
    EXPECT_EQ(row.bytes, Hex(stream.bytes));
  }
  // An encoding outside the known set makes PutCodePoint fail with nothing written.
  MemoryStream unknown;
  unknown.SetEncoding(9);
  EXPECT_FALSE(unknown.PutCodePoint('a'));
  EXPECT_EQ("", unknown.bytes);
}

// The expected bytes follow the rule traced in the hostile-values test: add 0x3F to the low byte,
// then swap its nibbles. 0x41 + 0x3F = 0x80 gives 08, and 0 + 0x3F = 0x3F gives F3. 0x141 has the
// same low byte as 0x41 and so also gives 08.
TEST(CStreamTest, ScrambleAndSum) {
  MemoryStream stream(SF_Scramble | SF_ByteSum | SF_CountLines);
  stream.PutByte(0x41);
  stream.PutByte(0);
  stream.PutByte(0x141);
  EXPECT_EQ("08 F3 08", Hex(stream.bytes));
  EXPECT_EQ(0x41u + 0 + 0x141u, stream.GetByteSum()) << "the whole value is summed, before scrambling";
  // With SF_CountLines each line feed written adds one, so two gives 2.
  stream.PutString("\n\n");
  EXPECT_EQ(2, stream.GetLineCount());
}

// With the default byte encoding, an explicit length writes every byte including NUL. UTF-8
// conversion stops at the first NUL and takes the byte 0xE9 as code point 0xE9, giving C3 A9.
TEST(CStreamTest, StringsWithLengthsAndEncodings) {
  MemoryStream bytes;
  EXPECT_TRUE(bytes.PutString("a\0b", 3));
  EXPECT_EQ("61 00 62", Hex(bytes.bytes)) << "an explicit length writes NUL bytes too";

  MemoryStream utf8;
  utf8.SetEncoding(ENC_UTF8);
  EXPECT_TRUE(utf8.PutString("a\xE9\0b", 4));
  EXPECT_EQ("61 C3 A9", Hex(utf8.bytes)) << "other encodings convert up to the NUL";

  // The translated "\r\n" is encoded as well, so each of 'A', CR and LF becomes two little-endian
  // bytes.
  MemoryStream utf16(SF_TranslateNewline);
  utf16.SetEncoding(ENC_UTF16);
  EXPECT_TRUE(utf16.WriteLine("A"));
  EXPECT_EQ("41 00 0D 00 0A 00", Hex(utf16.bytes));

  // A count of 1 writes only the first wide character, and the default encoding narrows 'x' to one
  // byte.
  MemoryStream wide;
  const wchar_t text[] = L"xy";
  EXPECT_TRUE(wide.PutWideString(text, 1));
  EXPECT_EQ("x", wide.bytes);
}

// Printf formats completely before writing, so its trailing "\n" still goes through newline
// translation. The 4000-byte argument shows that output larger than the 2,000-byte work area
// arrives whole.
TEST(CStreamTest, FormattedWritingIsWhole) {
  MemoryStream stream(SF_TranslateNewline);
  EXPECT_TRUE(stream.Printf("Failure (%s, 0x%08lX): %s\n", "E_NotFound", 0x80000202UL, "Open key"));
  EXPECT_EQ("Failure (E_NotFound, 0x80000202): Open key\r\n", stream.bytes);

  MemoryStream big;
  const std::string text(4000, 'p');
  EXPECT_TRUE(big.Printf("[%s]", text.c_str()));
  EXPECT_EQ("[" + text + "]", big.bytes);
}

// A failed Write makes WriteLine return false and sets SS_Failed. With SF_ThrowOnError the same
// failure is raised as RStatus. SignalEnd throws only under SF_ThrowOnEnd and otherwise returns
// false.
TEST(CStreamTest, FailuresStopTheChainAndMayThrow) {
  MemoryStream stream;
  stream.failWrites = true;
  EXPECT_FALSE(stream.WriteLine("abc"));
  EXPECT_EQ(SS_Failed, stream.GetState());

  MemoryStream throwing(SF_ThrowOnError);
  throwing.failWrites = true;
  EXPECT_THROW(throwing.PutChar('x'), RStatus);
  CStream ends(SF_ThrowOnEnd);
  EXPECT_THROW(ends.SignalEnd(), RStatus);
  CStream quiet;
  EXPECT_FALSE(quiet.SignalEnd());

  // A filter sees each character before it is written. It may rewrite it through the pointer or
  // return false to refuse it. Here 'a' becomes 'A' and 'x' is refused, which fails the stream
  // while the earlier "Ab" stays written.
  class Refuse final : public CStreamFilter {
   public:
    bool Filter(int32_t* ch, CStream&) override {
      if (*ch == 'x') return false;
      *ch = *ch == 'a' ? 'A' : *ch;
      return true;
    }
  } refuse;
  MemoryStream filtered;
  filtered.SetFilter(&refuse);
  EXPECT_TRUE(filtered.PutString("ab"));
  EXPECT_FALSE(filtered.PutString("x"));
  EXPECT_EQ("Ab", filtered.bytes);
  EXPECT_EQ(SS_Failed, filtered.GetState());
}

TEST(CStreamTest, HostileValuesGetDefinedResults) {
  // Scrambling and summing work modulo 256 and 2^32 for any value.
  MemoryStream scrambled(SF_Scramble | SF_ByteSum);
  EXPECT_TRUE(scrambled.PutByte(INT32_MAX));
  EXPECT_TRUE(scrambled.PutByte(-1));
  EXPECT_TRUE(scrambled.PutByte(INT32_MIN));
  // 0x7FFFFFFF + 0x3F => 0x3E => E3; -1 + 0x3F => 0x3E => E3; INT32_MIN + 0x3F => 0x3F => F3
  EXPECT_EQ("E3 E3 F3", Hex(scrambled.bytes));
  // The sum wraps modulo 2^32: 0x7FFFFFFF + 0xFFFFFFFF + 0x80000000 = 0x1FFFFFFFE, kept as
  // 0xFFFFFFFE.
  EXPECT_EQ(0x7FFFFFFFu + 0xFFFFFFFFu + 0x80000000u, scrambled.GetByteSum());

  // Code points outside 16 bits are refused by the encodings that cannot hold them.
  for (const int32_t encoding : {ENC_UTF8, ENC_UTF16}) {
    // Negative values and values from 0x10000 up are each refused before any byte is produced.
    for (const int32_t codePoint : {-1, -200, 0x10000, INT32_MAX, INT32_MIN}) {
      SCOPED_TRACE(testing::Message() << "encoding " << encoding << ", code point " << codePoint);
      MemoryStream stream;
      stream.SetEncoding(encoding);
      EXPECT_FALSE(stream.PutCodePoint(codePoint));
      EXPECT_EQ("", stream.bytes);
      EXPECT_EQ(SS_NotOpen, stream.GetState()) << "a refused value is not a device failure";
    }
  }

  // Indentation is bounded: a huge level and width give kMaxIndent units of
  // kMaxIndent blanks; a negative level none.
  MemoryStream indented;
  indented.SetIndent(INT32_MAX, INT32_MAX);
  EXPECT_TRUE(indented.PutChar('a'));
  // Both level and width are clamped on their own, so the result is the square of kMaxIndent in
  // blanks.
  EXPECT_EQ(std::string(CStream::kMaxIndent * CStream::kMaxIndent, ' ') + "a", indented.bytes);
  MemoryStream negative;
  negative.SetIndent(-5, 2);
  EXPECT_TRUE(negative.PutChar('a'));
  EXPECT_EQ("a", negative.bytes);

  // A null format or text is refused before anything reaches Write.
  MemoryStream nulls;
  EXPECT_FALSE(nulls.VPrintf(nullptr, nullptr));
  EXPECT_FALSE(nulls.PutString(nullptr));
  EXPECT_FALSE(nulls.PutWideString(nullptr));
  EXPECT_FALSE(nulls.WriteLine(nullptr));
  EXPECT_EQ("", nulls.bytes);
}

// Formatted output is cut at the first NUL it contains. edge's 1,999 characters plus the NUL fill
// exactly the 2,000-byte work area, so the cut is checked right at that boundary.
TEST(CStreamTest, FormattedTextEndsAtItsFirstNulWhateverItsLength) {
  MemoryStream shortText;
  EXPECT_TRUE(shortText.Printf("ab%ccd", 0));
  EXPECT_EQ("ab", shortText.bytes);

  // Past the 2,000-byte work area the same rule holds.
  const std::string head(2100, 'h');
  MemoryStream longText;
  EXPECT_TRUE(longText.Printf("%s%ctail", head.c_str(), 0));
  EXPECT_EQ(head, longText.bytes);
  const std::string edge(1999, 'e');
  MemoryStream edgeText;
  EXPECT_TRUE(edgeText.Printf("%s%c", edge.c_str(), 0));
  EXPECT_EQ(edge, edgeText.bytes);
}

// Gives each test a fresh scratch folder. Paths are built with operator/ and passed to Open
// through P.
class CFileStreamTest : public ::testing::Test {
 protected:
  ScratchDir dir;
};

// The inner scope destroys log before the file is read, and the test expects all its output in the
// file by then. SF_TranslateNewline turns each "\n" into "\r\n".
TEST_F(CFileStreamTest, WritesTheBytesAsked) {
  {
    CFileStream log;
    EXPECT_EQ("Ok", Name(log.Open(P(dir / "log.txt"), SF_CreateAlways | SF_TranslateNewline)));
    EXPECT_EQ(SS_Open, log.GetState());
    EXPECT_TRUE(log.Printf("version %s\n\n", "3.5.0.1"));
    EXPECT_TRUE(log.WriteLine("Success: x"));
  }
  EXPECT_EQ("version 3.5.0.1\r\n\r\nSuccess: x\r\n", dir.ReadFile("log.txt"));

  // Creating again empties the file; appending keeps it.
  {
    CFileStream again;
    EXPECT_EQ("Ok", Name(again.Open(P(dir / "log.txt"), SF_CreateAlways)));
    again.PutString("new");
  }
  EXPECT_EQ("new", dir.ReadFile("log.txt"));
  {
    CFileStream more;
    EXPECT_EQ("Ok", Name(more.Open(P(dir / "log.txt"), SF_OpenExisting | SF_Append)));
    more.PutString("+more");
    int32_t length = 0;
    EXPECT_TRUE(more.Flush());
    // After Flush the length counts the appended bytes: "new" (3) plus "+more" (5) gives 8.
    EXPECT_TRUE(more.GetLength(length));
    EXPECT_EQ(8, length);
    EXPECT_TRUE(more.Close());
    EXPECT_EQ(SS_Closed, more.GetState());
    EXPECT_FALSE(more.Close()) << "a closed stream has no file left to close";
    EXPECT_FALSE(more.PutString("lost")) << "and writes after the close reach nothing";
  }
  EXPECT_EQ("new+more", dir.ReadFile("log.txt"));
}

// SF_OpenExisting gives E_NotFound for both a missing file and a folder. SF_CreateNew refuses an
// existing file. The two raw flag values in the table are rejected as E_BadArgument.
TEST_F(CFileStreamTest, Dispositions) {
  dir.WriteFile("exists", "data");
  dir.MakeDir("folder");
  const struct {
    std::string path;
    uint32_t flags;
    const char* status;
  } rows[] = {
      {dir / "folder", SF_OpenExisting, "E_NotFound"},
      {dir / "missing", SF_OpenExisting, "E_NotFound"},
      {dir / "exists", SF_CreateNew, "E_AlreadyExists"},
      {dir / "exists", 0x5000000, "E_BadArgument"},
      {dir / "exists", 0x7000000, "E_BadArgument"},
      {dir / "missing", SF_TruncateExisting, "E_NotFound"},
      {dir / "exists", SF_OpenExisting | SF_ReadOnly, "Ok"},
      {dir / "created", SF_CreateNew, "Ok"},
      {dir / "alwaysNew", SF_OpenAlways, "Ok"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.path << " " << std::hex << row.flags);
    CFileStream stream;
    EXPECT_EQ(row.status, Name(stream.Open(P(row.path), row.flags)));
    // Only an Ok open leaves SS_Open; every refused open leaves SS_NotOpen.
    EXPECT_EQ(std::string(row.status) == "Ok" ? SS_Open : SS_NotOpen, stream.GetState());
  }
  EXPECT_TRUE(dir.Exists("created"));
  EXPECT_TRUE(dir.Exists("alwaysNew"));
  {
    CFileStream truncate;
    // SF_TruncateExisting on an existing file empties it, as the check below shows.
    EXPECT_EQ("Ok", Name(truncate.Open(P(dir / "exists"), SF_TruncateExisting)));
  }
  EXPECT_EQ("", dir.ReadFile("exists"));

  CFileStream unbound;
  // An empty CFSPath is refused as E_BadArgument and leaves the stream unusable.
  EXPECT_EQ("E_BadArgument", Name(unbound.Open(CFSPath(), SF_CreateAlways)));
  EXPECT_FALSE(unbound.PutChar('x')) << "a stream without a file writes nothing";
  EXPECT_FALSE(unbound.Close());
}

// While log holds the file for writing, a second write-open gets E_NoAccess but a read-only open
// succeeds. The Flush above puts "held" in the file so the reader can see it.
TEST_F(CFileStreamTest, ASecondWriterIsRefusedWhileAReaderGetsIn) {
  CFileStream log;
  ASSERT_EQ("Ok", Name(log.Open(P(dir / "shared.log"), SF_CreateAlways)));
  log.PutString("held");
  log.Flush();

  CFileStream writer;
  EXPECT_EQ("E_NoAccess", Name(writer.Open(P(dir / "shared.log"), SF_CreateAlways)));
  EXPECT_EQ(SS_NotOpen, writer.GetState());

  CFileStream reader;
  EXPECT_EQ("Ok", Name(reader.Open(P(dir / "shared.log"), SF_OpenExisting | SF_ReadOnly)));
  char buffer[8] = {};
  int32_t done = 0;
  EXPECT_TRUE(reader.Read(4, buffer, &done));
  EXPECT_EQ("held", std::string(buffer, 4));
}

// A Read asking for 10 bytes gets the 4 that exist. The next Read returns false with done set to
// 0, without failing the stream. Seeking back to 1 clears the end condition.
TEST_F(CFileStreamTest, ReadingToTheEnd) {
  dir.WriteFile("four", "abcd");
  CFileStream stream;
  ASSERT_EQ("Ok", Name(stream.Open(P(dir / "four"), SF_OpenExisting | SF_ReadOnly)));
  char buffer[16];
  int32_t done = -1;
  EXPECT_TRUE(stream.Read(10, buffer, &done));
  EXPECT_EQ(4, done);
  EXPECT_FALSE(stream.Read(10, buffer, &done));
  EXPECT_EQ(0, done);
  EXPECT_EQ(SS_Open, stream.GetState()) << "running out is no error";
  EXPECT_TRUE(stream.IsAtEnd());
  int32_t position = 0;
  EXPECT_TRUE(stream.Seek(1));
  EXPECT_TRUE(stream.GetPosition(position));
  EXPECT_EQ(1, position);
  EXPECT_FALSE(stream.IsAtEnd());
}

// Each errno left by a refused fsopen maps to a status, and EMFILE, which has no mapping, becomes
// the generic Failure. Calls() == 1 shows a single open attempt.
TEST_F(CFileStreamTest, RunTimeFailuresComeBackAsStatuses) {
  {
    const struct {
      int error;
      const char* status;
    } rows[] = {{ENOENT, "E_NotFound"}, {EACCES, "E_NoAccess"}, {EEXIST, "E_AlreadyExists"}, {EMFILE, "Failure"}};
    for (const auto& row : rows) {
      SCOPED_TRACE(testing::Message() << row.error);
      FailCall<&Win32Calls::fsopen> refused(static_cast<std::FILE*>(nullptr), row.error);
      CFileStream stream;
      EXPECT_EQ(row.status, Name(stream.Open(P(dir / "x"), SF_CreateAlways)));
      EXPECT_EQ(SS_NotOpen, stream.GetState());
      EXPECT_EQ(1, refused.Calls());
    }
  }
  CFileStream stream;
  ASSERT_EQ("Ok", Name(stream.Open(P(dir / "y"), SF_CreateAlways)));
  {
    // An fwrite that writes nothing fails PutChar and moves the stream to SS_Failed.
    FailCall<&Win32Calls::fwrite> full(size_t{0}, 0);
    EXPECT_FALSE(stream.PutChar('x'));
    EXPECT_EQ(SS_Failed, stream.GetState());
  }
  {
    // When filelength reports -1, GetLength returns false and sets length to 0 rather than keeping
    // 99.
    FailCall<&Win32Calls::filelength> unknown(-1L, 0);
    int32_t length = 99;
    EXPECT_FALSE(stream.GetLength(length));
    EXPECT_EQ(0, length);
  }
  // A failed stream keeps its file open; let it go so the scratch folder can.
  EXPECT_TRUE(stream.Close());
}

// Negative counts and a null buffer are refused with done set to 0. The buffer, the stream state
// and the file contents stay as they were, and the final Read shows the position did not move.
TEST_F(CFileStreamTest, NegativeAndNullCountsAreRefused) {
  dir.WriteFile("data", "abcd");
  CFileStream stream;
  ASSERT_EQ("Ok", Name(stream.Open(P(dir / "data"), SF_OpenExisting)));
  // Seven letters plus the terminator fill buffer[8] exactly, so EXPECT_STREQ notices any byte
  // written into it.
  char buffer[8] = "sentinl";
  const struct {
    int32_t count;
    char* buffer;
  } rows[] = {{-1, buffer}, {INT32_MIN, buffer}, {3, nullptr}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.count);
    int32_t done = 77;
    EXPECT_FALSE(stream.Read(row.count, row.buffer, &done));
    EXPECT_EQ(0, done);
    done = 77;
    EXPECT_FALSE(stream.Write(row.count, row.buffer, &done));
    EXPECT_EQ(0, done);
    EXPECT_STREQ("sentinl", buffer);
    EXPECT_EQ(SS_Open, stream.GetState());
  }
  EXPECT_FALSE(stream.SetLength(-1));
  int32_t done = 0;
  EXPECT_TRUE(stream.Read(4, buffer, &done)) << "the stream still works";
  EXPECT_EQ("abcd", std::string(buffer, 4));
  EXPECT_TRUE(stream.Close());
  EXPECT_EQ("abcd", dir.ReadFile("data"));
}

// Opening an owned stream again first closes its current file. That keeps "one" in "first" and
// lets another stream open it for writing.
TEST_F(CFileStreamTest, OpeningAgainLetsTheFirstFileGo) {
  CFileStream stream;
  ASSERT_EQ("Ok", Name(stream.Open(P(dir / "first"), SF_CreateAlways)));
  ASSERT_TRUE(stream.PutString("one"));
  ASSERT_EQ("Ok", Name(stream.Open(P(dir / "second"), SF_CreateAlways)));
  ASSERT_TRUE(stream.PutString("two"));
  // The first file was closed with its contents, and its deny-write lock is gone.
  EXPECT_EQ("one", dir.ReadFile("first"));
  CFileStream other;
  EXPECT_EQ("Ok", Name(other.Open(P(dir / "first"), SF_CreateAlways)));
  EXPECT_TRUE(stream.Close());
  EXPECT_EQ("two", dir.ReadFile("second"));

  // A wrapped file belongs to someone else: it is neither closed nor lost.
  CFileStream wrapper(stdout, SF_WriteOnly);
  EXPECT_EQ("E_AlreadyOpen", Name(wrapper.Open(P(dir / "third"), SF_CreateAlways)));
  EXPECT_EQ(SS_Open, wrapper.GetState());
  EXPECT_EQ(SF_WriteOnly, wrapper.GetFlags());
  EXPECT_FALSE(dir.Exists("third"));
  EXPECT_NE(-1, _fileno(stdout));
}

// When ftell fails, GetPosition returns false and leaves the caller's 42 unchanged, and IsAtEnd
// answers false.
TEST_F(CFileStreamTest, AnUnknownPositionIsNotReported) {
  CFileStream stream;
  ASSERT_EQ("Ok", Name(stream.Open(P(dir / "p"), SF_CreateAlways)));
  FailCall<&Win32Calls::ftell> unknown(-1L, EBADF);
  int32_t position = 42;
  EXPECT_FALSE(stream.GetPosition(position));
  EXPECT_EQ(42, position);
  EXPECT_FALSE(stream.IsAtEnd());
}

// StdIn, StdOut and StdErr are open wrappers with fixed direction flags. Destroying another
// wrapper of stdout must not close it, which fflush and _fileno confirm.
TEST(StandardStreamsTest, WrapWithoutOwning) {
  EXPECT_EQ(SS_Open, StdIn.GetState());
  EXPECT_EQ(SF_ReadOnly, StdIn.GetFlags());
  EXPECT_EQ(SF_WriteOnly, StdOut.GetFlags());
  EXPECT_EQ(SF_WriteOnly, StdErr.GetFlags());
  {
    CFileStream wrapper(stdout, SF_WriteOnly);
  }
  EXPECT_NE(-1, std::fflush(stdout)) << "destroying a wrapper leaves the standard output open";
  EXPECT_NE(-1, _fileno(stdout));
}

}  // namespace
