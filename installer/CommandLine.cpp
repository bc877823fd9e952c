#include "installer/CommandLine.h"

#include <cstring>

RunKind SelectRun(const char* commandLine) {
  return (commandLine != nullptr && std::strcmp(commandLine, "-u") == 0) ? RunKind::Uninstall : RunKind::Install;
}
