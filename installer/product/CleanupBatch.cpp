#include "installer/product/CleanupBatch.h"

using Vantu::CString;

namespace {

// A name inside double quotes, with "%" doubled for the command interpreter.
CString Quoted(const char* name) {
  CString text("\"");
  for (const char* p = name; *p != '\0'; ++p) {
    text.AppendChar(*p, *p == '%' ? 2 : 1);
  }
  text.Append("\"");
  return text;
}

}  // namespace

CString BuildCleanupBatch(const char* const* names, int32_t nameCount, int32_t running, const char* batchName,
                          const char* systemFolder, const char* folderToRemove) {
  CString ping(systemFolder);
  ping.Append("\\ping.exe");
  CString interpreter(systemFolder);
  interpreter.Append("\\cmd.exe");
  CString batch("@echo off\r\nsetlocal EnableExtensions DisableDelayedExpansion\r\nset tries=0\r\n:Pass\r\nset left=0\r\n");
  for (int32_t i = 0; i < nameCount; ++i) {
    const CString name = Quoted(names[i]);
    // "X\*" exists only for a folder: such a name is skipped, never emptied.
    CString folder(name);
    folder.Insert("\\*", folder.GetLength() - 1);
    batch.Append(CString().Format("if exist %s goto Next%d\r\n", folder.GetText(), i + 1).GetText());
    batch.Append(CString().Format("if exist %s del %s\r\n", name.GetText(), name.GetText()).GetText());
    // The running program's file is in use until it has ended; any other
    // that stays was refused.
    batch.Append(CString().Format(i == running ? "if exist %s set left=1\r\n" : "if exist %s goto Done\r\n",
                                  name.GetText()).GetText());
    batch.Append(CString().Format(":Next%d\r\n", i + 1).GetText());
  }
  batch.Append("if %left%==0 goto Done\r\n");
  batch.Append("set /a tries+=1\r\n");
  batch.Append(CString().Format("if %%tries%% GEQ %d goto Done\r\n", kCleanupAttempts).GetText());
  // The wait is the system's own ping, named in full: a bare "ping" would be
  // looked for in the current directory first, a download folder.
  batch.Append(CString().Format("%s -n 2 127.0.0.1 >nul\r\n", Quoted(ping.GetText()).GetText()).GetText());
  batch.Append("goto Pass\r\n");
  batch.Append(":Done\r\n");
  // Everything after the deletion is on its line, read before it ran.
  batch.Append(CString().Format("del %s", Quoted(batchName).GetText()).GetText());
  if (folderToRemove != nullptr) {
    // The interpreter may hold this batch open until it ends (Wine's does),
    // which keeps the folder from being empty: the folder is removed by
    // another interpreter, from the parent folder, a second after this one
    // has ended.
    batch.Append(CString()
                     .Format(" & cd .. & start \"\" /b %s /d /c \"%s -n 2 127.0.0.1 >nul & rd %s\"",
                             Quoted(interpreter.GetText()).GetText(), Quoted(ping.GetText()).GetText(),
                             Quoted(folderToRemove).GetText())
                     .GetText());
  }
  batch.Append("\r\n");
  // The interpreter may read on in a file it has just deleted: stop here.
  batch.Append("exit\r\n");
  return batch;
}
