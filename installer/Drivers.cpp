// The install and uninstall drivers: make the run object, run the steps in
// their fixed order, and end with the one message box that sums up the run.
#include "installer/ExitCodes.h"
#include "installer/Installer.h"
#include "installer/Product.h"
#include "installer/Unattended.h"
#include "library/filesystem/CLocalFileSystem.h"
#include "platform/Seam.h"

using namespace Vantu;

CInstaller::CInstaller() : warning(false), inUseNoticeGiven(false) {
  // Without its own directory appDir stays unbound: every step that needs it
  // then fails on its own path check and logs why.
  static_cast<void>(gLocalFileSystem.GetWellKnownLocation(CLocalFileSystem::kAppDir, appDir));
}

CInstaller::~CInstaller() = default;

void CInstaller::OpenLog(const char* fileName) { log = std::make_unique<CLogStream>(fileName); }

void CUninstaller::BeginRun() {
  record = ReadOrgRecord();
  fromProductFolder = RunsFromProductFolder();
}

void CUninstaller::OpenLog(const char* fileName) {
  log = std::make_unique<CLogStream>(fileName);
  removal.SetLog(log.get());
}

CInstaller::Message CInstaller::ComposeMessage(bool microsoftResult, bool sunResult) {
  if (!microsoftResult && !sunResult) {
    // Installed for no Java VM: only what the failing steps had to say.
    return Message{summary, "Fatal Error!", MB_ICONHAND};
  }
  CString heading(Product::kName);
  heading.Append(" were installed for use with the following Java VMs:     \n\n");
  summary.Insert("\n", 0);
  summary.Insert(vmList.GetText(), 0);
  summary.Insert(heading.GetText(), 0);
  if (warning) return Message{summary, "Warning!", MB_ICONEXCLAMATION};
  return Message{summary, "Success!", MB_OK};
}

namespace {

// Ends a run's log: a silent run's closing line (what the run came to and its
// exit code), the file closed, then the copy the caller asked for, made from
// the closed file so that no share rule can refuse it. A copy that fails is
// noted at the end of the log itself; a log this run never opened (another
// run may hold the file) is not copied.
void EndLog(std::unique_ptr<CLogStream>& log, const RunRequest& request, const char* outcome, int exitCode) {
  if (request.silent) {
    log->Printf("\nResult: %s (exit code %d: %s)\n", outcome, exitCode, ExitCode::NameOf(exitCode));
  }
  const bool opened = log->GetState() != SS_NotOpen;
  const CFSPath path(log->GetPath());
  log.reset();
  if (!request.logCopy || !opened) return;
  const unsigned long error = CopyLogTo(path, request.logCopy.get());
  if (error == 0) return;
  CFileStream tail;
  if (tail.Open(path, SF_OpenAlways | SF_WriteOnly | SF_Append | SF_TranslateNewline).IsSuccess()) {
    tail.Printf("Failure: couldn't copy this log to the /LOG path (error %lu)\n", error);
  }
}

void ShowBox(const RunRequest& request, const char* text, const char* caption, unsigned type) {
  if (!request.silent) Platform::Win32().MessageBoxA(nullptr, text, caption, type);
}

// A run that found another one going on: it says so and changes nothing.
int ReportAnotherRun(const RunRequest& request) {
  auto log = std::make_unique<CLogStream>(Product::kLogFileName);
  log->LogResult(false, "another run of this program is in progress; nothing was changed", false);
  EndLog(log, request, "not run", ExitCode::kAnotherRunInProgress);
  ShowBox(request, Product::kAnotherRunText, "Error!", MB_ICONHAND);
  return ExitCode::kAnotherRunInProgress;
}

}  // namespace

int RunInstall(const RunRequest& request) {
  auto installer = std::make_unique<CInstaller>();
  installer->silent = request.silent;
  installer->OpenLog(Product::kLogFileName);

  // The program works in its own folder or changes nothing: a folder whose
  // name this system can only give as a stand-in ("Novra" for "Nōvra") is
  // not named at all, and the run stops here.
  CFSPath ownFolder;
  const RStatus named = gLocalFileSystem.GetWellKnownLocation(CLocalFileSystem::kAppDir, ownFolder);
  if (named == E_BadName) {
    installer->log->LogStatus(named, "the folder this program runs from has no name it can use; nothing was changed",
                              false);
    ShowBox(request, Product::kUnnamedFolderText, "Fatal Error!", MB_ICONHAND);
    EndLog(installer->log, request, "Fatal Error!", ExitCode::kFatalError);
    return ExitCode::kFatalError;
  }

  const bool microsoftResult = installer->InstallForMicrosoftVM();
  const bool sunResult = installer->InstallForSunPlugin();
  const bool placed = installer->PlaceUninstaller();
  installer->log->LogResult(placed, "Copying uninstaller", false);
  const bool registered =
      placed && installer->log->LogResult(installer->RegisterUninstall(), "Create registry entries", false);
  // A deployment tool owns the folder it delivered from (often a read-only
  // share): a silent install leaves it as it was.
  if (!request.silent) installer->CleanUp();

  // Installed, and removable: without its uninstaller or entry nothing
  // could take the product off the machine again.
  int exitCode = (microsoftResult || sunResult) && placed && registered ? ExitCode::kSuccess : ExitCode::kFatalError;
  if (exitCode == ExitCode::kSuccess && installer->restartNeeded) exitCode = ExitCode::kRestartRequired;
  const CInstaller::Message message = installer->ComposeMessage(microsoftResult, sunResult);
  ShowBox(request, message.text.GetText(), message.caption, message.type);

  // The log stays open while the box is shown and closes after it.
  EndLog(installer->log, request, message.caption, exitCode);
  return exitCode;
}

int RunUninstall(const RunRequest& request) {
  auto uninstaller = std::make_unique<CUninstaller>();
  uninstaller->OpenLog(Product::kLogFileName);
  uninstaller->BeginRun();

  // Every step runs, whatever the ones before it gave.
  const bool microsoftResult = uninstaller->UninstallFromMicrosoftVM();
  const bool sunResult = uninstaller->UninstallFromSunPlugin();
  const bool unregistered = uninstaller->UnregisterUninstall();
  const bool cleaned = uninstaller->CleanUp();
  const bool overall = microsoftResult && sunResult && unregistered && cleaned;

  // The box is as the steps' results give it; a machine with one Java VM
  // only has "Warning!" too. The exit code looks at what is left instead:
  // the entry, the packages, the archives, and the uninstaller itself when
  // no batch was started to remove it; what waits for the restart asks for
  // one.
  const bool restart = uninstaller->removal.AnyScheduled();
  int exitCode = ExitCode::kSuccess;
  if (uninstaller->SomethingLeft(true, true)) {
    exitCode = ExitCode::kFatalError;
  } else if (restart) {
    exitCode = ExitCode::kRestartRequired;
  }
  const char* caption = overall ? "Success!" : "Warning!";

  // The log is closed before the box appears.
  EndLog(uninstaller->log, request, caption, exitCode);

  CString text;
  if (overall) {
    text.Assign(Product::kName);
    text.Append(" removed");
  } else {
    text.Assign("Novra Browser Control uninstall complete.\nSome components couldn't be removed.");
  }
  if (restart) text.Append(Product::kRestartSentence);
  ShowBox(request, text.GetText(), caption, MB_OK);
  return exitCode;
}

int RunRequested(RunRequest request) {
  // A box on a window station no one sees would wait for ever.
  if (!WindowStationIsVisible()) request.silent = true;

  if (request.kind == RunKind::Help) {
    ShowBox(request, UsageText().GetText(), Product::kName, MB_ICONINFORMATION);
    return ExitCode::kSuccess;
  }
  if (request.kind == RunKind::BadCommandLine) {
    CString text("The command line was not understood.\n\n");
    text.Append(UsageText().GetText());
    ShowBox(request, text.GetText(), "Error!", MB_ICONHAND);
    return ExitCode::kBadCommandLine;
  }

  // Held until the run ends; a mark that cannot be made at all does not
  // stop the run.
  const CRunGuard guard;
  if (guard.GetState() == CRunGuard::State::kBusy) return ReportAnotherRun(request);
  return request.kind == RunKind::Uninstall ? RunUninstall(request) : RunInstall(request);
}
