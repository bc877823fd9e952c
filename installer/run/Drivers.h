// The drivers: the steps of one install or uninstall in their fixed order,
// the final box (none when the request is silent), then the log closed and
// copied where asked. Each returns the run's exit code (ExitCodes.h).
#pragma once

#include "installer/run/CommandLine.h"

int RunInstall(const RunRequest& request = RunRequest());
int RunUninstall(const RunRequest& request = RunRequest());
// The run the command line asks for: the help box, or one install or
// uninstall at a time on the machine, silent where no one could see a box.
// Returns the exit code.
int RunRequested(RunRequest request);
