// CLogStream: the run's log, "DAZizarud.log" in the temporary directory.
//
// Created afresh by every run (an older log is emptied), with every line
// feed stored as CR LF and a header of the start time and the version:
//   DAZizarud log started (8/1/03 9:05:07).
//   version 3.5.0.1
//   <empty line>
// Each line reaches the file when it ends. The file is never written through
// a link (OwnFile.h). If it cannot be opened the log still exists and every
// write is silently lost; the run goes on the same.
#pragma once

#include "library/core/CStream.h"
#include "library/filesystem/CFSPath.h"

class CLogStream : public Vantu::CFileStream {
 public:
  explicit CLogStream(const char* fileName);
  ~CLogStream() override = default;

  // Writes "Success: <text>" or "Failure: <text>" (nothing for a success
  // when failuresOnly) and returns ok.
  bool LogResult(bool ok, const char* text, bool failuresOnly);
  // Writes "Success (<name>, 0x<value>): <text>" or the Failure twin
  // (nothing for a success when failuresOnly); returns whether it succeeded.
  bool LogStatus(Vantu::RStatus status, const char* text, bool failuresOnly);
  // When destination is given and the log is open, copies what reached the
  // disk so far there (into it, when it is a directory). The log stays open.
  // Ok without a destination; E_NotOpen when the log is not open; else the
  // copy's status.
  Vantu::RStatus Finish(const Vantu::CFSPath* destination);

  const Vantu::CFSPath& GetPath() const { return path; }

  // Every line reaches the file as it ends: a run that is ended part-way (a
  // deployment tool's time-out, a person with Task Manager) leaves its log
  // up to its last whole line.
  bool Write(int32_t count, const void* buffer, int32_t* done = nullptr) override;

 private:
  Vantu::CFSPath path;
};
