#include "installer/CleanupBatch.h"

using Vantu::CString;

namespace {

// A path inside double quotes, with "%" doubled for the command interpreter.
CString Quoted(const char* path) {
  CString text("\"");
  for (const char* p = path; *p != '\0'; ++p) {
    text.AppendChar(*p, *p == '%' ? 2 : 1);
  }
  text.Append("\"");
  return text;
}

}  // namespace

CString BuildCleanupBatch(const char* const* files, int32_t fileCount, const char* batchPath) {
  CString batch("@echo off\r\nset tries=0\r\n");
  for (int32_t i = 0; i < fileCount; ++i) {
    const CString file = Quoted(files[i]);
    batch.Append(CString().Format(":Repeat%d\r\n", i + 1).GetText());
    batch.Append(CString().Format("del %s\r\n", file.GetText()).GetText());
    batch.Append(CString().Format("if exist %s goto Wait%d\r\n", file.GetText(), i + 1).GetText());
  }
  batch.Append(":Done\r\n");
  batch.Append(CString().Format("del %s\r\n", Quoted(batchPath).GetText()).GetText());
  // Windows stops at the next line, which it can no longer read; other
  // command interpreters read on, into the waits below.
  batch.Append("exit\r\n");
  for (int32_t i = 0; i < fileCount; ++i) {
    batch.Append(CString().Format(":Wait%d\r\n", i + 1).GetText());
    batch.Append("set /a tries+=1\r\n");
    batch.Append(CString().Format("if %%tries%% GEQ %d goto Done\r\n", kCleanupAttempts).GetText());
    batch.Append("ping -n 2 127.0.0.1 >nul\r\n");
    batch.Append(CString().Format("goto Repeat%d\r\n", i + 1).GetText());
  }
  return batch;
}
