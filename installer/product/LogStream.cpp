#include "installer/product/LogStream.h"

#include <cstring>

#include "installer/product/OwnFile.h"
#include "installer/product/Product.h"
#include "library/core/CTimeStamp.h"
#include "library/filesystem/CLocalFileSystem.h"

using namespace Vantu;

CLogStream::CLogStream(const char* fileName) {
  // A log that cannot be placed or opened stays closed: every write to it is
  // then lost and the run goes on the same.
  if (gLocalFileSystem.GetWellKnownLocation(CLocalFileSystem::kTempDir, path).IsFailure()) return;
  if (path.Append(fileName).IsFailure()) return;
  // Where the person (or every user, in C:\Windows\Temp) can write: never
  // through a link someone laid there.
  Platform::ScopedHandle file = OpenOwnFile(path, OwnFileMode::kEmptied);
  if (!file.IsValid() || AdoptHandle(file.Release(), SF_CreateAlways | SF_WriteOnly | SF_TranslateNewline).IsFailure()) {
    return;
  }
  CString started;
  // A clock the run-time cannot read leaves the time out of the first line.
  static_cast<void>(CTimeStamp().FormatTime("%c", started));
  Printf("DAZizarud log started (%s).\n", started.GetText());
  Printf("version %s\n\n", Product::kLogVersion);
}

bool CLogStream::LogResult(bool ok, const char* text, bool failuresOnly) {
  if (ok && failuresOnly) return true;
  Printf(ok ? "Success: %s\n" : "Failure: %s\n", text);
  return ok;
}

bool CLogStream::LogStatus(RStatus status, const char* text, bool failuresOnly) {
  const bool ok = status.IsSuccess();
  if (ok && failuresOnly) return true;
  Printf(ok ? "Success (%s, 0x%08lX): %s\n" : "Failure (%s, 0x%08lX): %s\n", RStatus::GetName(status),
         static_cast<unsigned long>(status.GetValue()), text);
  return ok;
}

bool CLogStream::Write(int32_t count, const void* buffer, int32_t* done) {
  const bool written = CFileStream::Write(count, buffer, done);
  if (written && count > 0 && std::memchr(buffer, '\n', static_cast<size_t>(count)) != nullptr) Flush();
  return written;
}

RStatus CLogStream::Finish(const CFSPath* destination) {
  if (destination == nullptr) return Ok;
  if (GetState() != SS_Open) return E_NotOpen;
  const CFSPath source(path);
  return gLocalFileSystem.Copy(source, *destination, gLocalFileSystem, true);
}
