/*
 * Writes the installer's log to a file in the temporary directory. The constructor opens the file
 * and writes a header. The two Log methods write a Success or Failure line and return the outcome,
 * so a caller can test a check and log it in one expression. Finish copies the file elsewhere.
 */
#include "installer/LogStream.h"

#include "installer/Product.h"
#include "library/core/CTimeStamp.h"
#include "library/filesystem/CLocalFileSystem.h"

using namespace Vantu;

CLogStream::CLogStream(const char* fileName) {
  gLocalFileSystem.GetWellKnownLocation(CLocalFileSystem::kTempDir, path);
  path.Append(fileName);
  Open(path, SF_CreateAlways | SF_WriteOnly | SF_TranslateNewline);
  if (GetState() != SS_Open) return;
  CString started;
  CTimeStamp().FormatTime("%c", started);
  Printf("DAZizarud log started (%s).\n", started.GetText());
  Printf("version %s\n\n", Product::kLogVersion);
}

bool CLogStream::LogResult(bool ok, const char* text, bool failuresOnly) {
  // With failuresOnly set, a success writes nothing but still returns true.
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

void CLogStream::Finish(const CFSPath* destination) {
  if (GetState() != SS_Open) return;
  const CFSPath source(path);
  // A null destination leaves the log only in the temporary directory.
  if (destination != nullptr) gLocalFileSystem.Copy(source, *destination, gLocalFileSystem, true);
}
