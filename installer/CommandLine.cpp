#include "installer/CommandLine.h"

#include <cstring>

const char* ArgumentsOf(const char* processCommandLine) {
  if (processCommandLine == nullptr) return "";
  const char* p = processCommandLine;
  if (*p == '"') {
    // A quoted name ends at the next quote, whatever follows it.
    ++p;
    while (*p != '\0' && *p != '"') ++p;
    if (*p == '"') ++p;
  } else {
    while (static_cast<unsigned char>(*p) > ' ') ++p;
  }
  while (*p != '\0' && static_cast<unsigned char>(*p) <= ' ') ++p;
  return p;
}

RunKind SelectRun(const char* commandLine) {
  return (commandLine != nullptr && std::strcmp(commandLine, "-u") == 0) ? RunKind::Uninstall : RunKind::Install;
}
