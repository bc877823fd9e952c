// The install and uninstall drivers: make the run object, run the steps in
// their fixed order, and end with the one message box that sums up the run.
#include "installer/run/Drivers.h"

#include <memory>

#include "installer/product/Locations.h"
#include "installer/product/LogStream.h"
#include "installer/product/OwnFile.h"
#include "installer/product/Package.h"
#include "installer/product/Product.h"
#include "installer/product/Texts.h"
#include "installer/run/ExitCodes.h"
#include "installer/run/RunGuard.h"
#include "installer/run/Unattended.h"
#include "installer/steps/JavaVmKinds.h"
#include "library/filesystem/CLocalFileSystem.h"
#include "platform/DllSearch.h"
#include "platform/Seam.h"

using namespace Vantu;

static_assert(ExitCode::kFatalError == ERROR_INSTALL_FAILURE);
static_assert(ExitCode::kRestartRequired == ERROR_SUCCESS_REBOOT_REQUIRED);
static_assert(ExitCode::kAnotherRunInProgress == ERROR_INSTALL_ALREADY_RUNNING);
static_assert(ExitCode::kBadCommandLine == ERROR_INVALID_COMMAND_LINE);

namespace {

// Ends a run's log: a silent run's closing line (what the run came to and its
// exit code), the file closed, then the copy the caller asked for, made from
// the closed file so that no share rule can refuse it. A copy that fails is
// told in the log: in a silent run's closing line, which stays the last one
// ("...; couldn't copy this log to the /LOG path (error 3)"), else in a line
// of its own at the end. The result stands. A log this run never opened
// (another run may hold the file) is not copied.
void EndLog(std::unique_ptr<CLogStream> log, const RunRequest& request, const char* outcome, int exitCode) {
  CString closing;
  if (request.silent) {
    closing.Format("Result: %s (exit code %d: %s)", outcome, exitCode, ExitCode::NameOf(exitCode));
    log->Printf("\n%s\n", closing.GetText());
  }
  const bool opened = log->GetState() != SS_NotOpen;
  const CFSPath path(log->GetPath());
  log.reset();
  if (!request.logCopy || !opened) return;
  const unsigned long error = CopyLogTo(path, request.logCopy.get());
  if (error == 0) return;
  Platform::ScopedHandle file = OpenOwnFile(path, OwnFileMode::kAppended);
  if (!file.IsValid()) return;
  if (request.silent) {
    // The closing line as stored, CR LF before and after it, is written
    // again with what became of the copy.
    const auto stored = static_cast<LONG>(closing.GetLength() + 4);
    if (Platform::Win32().SetFilePointer(file.Get(), -stored, nullptr, FILE_END) == INVALID_SET_FILE_POINTER ||
        !Platform::Win32().SetEndOfFile(file.Get())) {
      return;
    }
  }
  CFileStream tail;
  if (!tail.AdoptHandle(file.Release(), SF_WriteOnly | SF_Append | SF_TranslateNewline).IsSuccess()) return;
  if (request.silent) {
    tail.Printf("\n%s; couldn't copy this log to the /LOG path (error %lu)\n", closing.GetText(), error);
  } else {
    tail.Printf("Failure: couldn't copy this log to the /LOG path (error %lu)\n", error);
  }
}

// Says in the log when the program's DLLs could not be limited to System32
// (an older Windows without SetDefaultDllDirectories): the run goes on.
void LogDllSearch(CLogStream& log) {
  switch (Platform::DllSearchRestriction()) {
    case Platform::DllSearch::kWithoutCurrentFolder:
      log.LogResult(false, "DLLs could not be limited to System32; the current folder is out of their search", false);
      break;
    case Platform::DllSearch::kUnrestricted:
      log.LogResult(false, "DLLs could not be limited to System32, nor the current folder taken out of their search",
                    false);
      break;
    case Platform::DllSearch::kNotLimited:
    case Platform::DllSearch::kSystem32Only:
      break;
  }
}

void ShowBox(const RunRequest& request, const char* text, const char* caption, unsigned type) {
  if (!request.silent) Platform::Win32().MessageBoxA(nullptr, text, caption, type);
}

// A run that found another one going on: it says so and changes nothing.
int ReportAnotherRun(const RunRequest& request) {
  auto log = std::make_unique<CLogStream>(Product::kLogFileName);
  log->LogResult(false, "another run of this program is in progress; nothing was changed", false);
  EndLog(std::move(log), request, "not run", ExitCode::kAnotherRunInProgress);
  ShowBox(request, Texts::kAnotherRun, Texts::kErrorCaption, MB_ICONHAND);
  return ExitCode::kAnotherRunInProgress;
}

}  // namespace

int RunInstall(const RunRequest& request) {
  auto installer = std::make_unique<CInstaller>(request.silent);
  installer->OpenLog(Product::kLogFileName);
  LogDllSearch(installer->GetLog());

  // The program works in its own folder or changes nothing: a folder whose
  // name this system can only give as a stand-in ("Novra" for "Nōvra") is
  // not named at all, and the run stops here.
  const RStatus named = installer->GetAppDirStatus();
  if (named == E_BadName) {
    installer->GetLog().LogStatus(named, "the folder this program runs from has no name it can use; nothing was changed",
                                  false);
    ShowBox(request, Texts::kUnnamedFolder, Texts::kFatalErrorCaption, MB_ICONHAND);
    EndLog(installer->TakeLog(), request, Texts::kFatalErrorCaption, ExitCode::kFatalError);
    return ExitCode::kFatalError;
  }

  // The package owns the product here: nothing is changed, not even the
  // delivery folder.
  if (Package::IsInstalled()) {
    installer->GetLog().PutString(Texts::kInstalledByPackage);
    ShowBox(request, Texts::kInstalledByPackage, Texts::kFatalErrorCaption, MB_ICONHAND);
    EndLog(installer->TakeLog(), request, Texts::kFatalErrorCaption, ExitCode::kFatalError);
    return ExitCode::kFatalError;
  }

  // Until this run is whole, the machine does not say it is installed.
  installer->ForgetWholeInstall();

  // Every kind's step runs, whatever the ones before it gave.
  bool installedForAnyVm = false;
  for (const JavaVmKind& kind : kJavaVmKinds) {
    if ((installer.get()->*kind.install)()) installedForAnyVm = true;
  }
  CLogStream& log = installer->GetLog();
  const bool placed = log.LogResult(installer->PlaceUninstaller(), "Copying uninstaller", false);
  const bool registered = placed && log.LogResult(installer->RegisterUninstall(), "Create registry entries", false);
  // A deployment tool owns the folder it delivered from (often a read-only
  // share): a silent install leaves it as it was.
  if (!request.silent) installer->CleanUp();

  int exitCode = ExitCode::OfInstall(installedForAnyVm, placed && registered, installer->RestartNeeded());
  if (exitCode != ExitCode::kFatalError && !installer->RecordWholeInstall()) exitCode = ExitCode::kFatalError;
  // Without its uninstaller nothing could ever remove what this run placed,
  // and an unattended install that failed leaves nothing that a deployment
  // tool or a person could take for the product: what the run made goes
  // again, and the entry it made.
  if (!placed || (exitCode == ExitCode::kFatalError && request.silent)) {
    installer->TakeBack();
    installer->WithdrawEntry();
  }
  CInstaller::Message message = installer->ComposeMessage(installedForAnyVm);
  if (!placed) message = {CString(Texts::kUninstallerNotPlaced), Texts::kFatalErrorCaption, MB_ICONHAND};
  ShowBox(request, message.text.GetText(), message.caption, message.type);

  // The log stays open while the box is shown and closes after it.
  EndLog(installer->TakeLog(), request, message.caption, exitCode);
  return exitCode;
}

int RunUninstall(const RunRequest& request) {
  auto uninstaller = std::make_unique<CUninstaller>();
  uninstaller->OpenLog(Product::kLogFileName);
  LogDllSearch(uninstaller->GetLog());
  // Where the package is installed, the files are its own: only the
  // program's entry and uninstaller go, and the box says why.
  const bool package = Package::IsInstalled();
  uninstaller->BeginRun(ReadOrgRecord(), RunsFromProductFolder(), package);

  // Every step runs, whatever the ones before it gave.
  bool overall = !package;
  if (package) {
    uninstaller->GetLog().PutString(Texts::kInstalledByPackage);
  } else {
    for (const JavaVmKind& kind : kJavaVmKinds) {
      if (!(uninstaller.get()->*kind.remove)()) overall = false;
    }
  }
  if (!uninstaller->UnregisterUninstall()) overall = false;
  if (!uninstaller->CleanUp()) overall = false;

  // The box is as the steps' results give it; a machine with one Java VM
  // only has "Warning!" too. The exit code looks at what is left instead:
  // the entry, the packages, the archives, and the uninstaller itself when
  // no batch was started to remove it; what waits for the restart asks for
  // one.
  const bool restart = uninstaller->AnyScheduled();
  const int exitCode = ExitCode::OfUninstall(uninstaller->SomethingLeft(true, true), restart);
  const char* caption = overall ? Texts::kSuccessCaption : Texts::kWarningCaption;

  // The log is closed before the box appears.
  EndLog(uninstaller->TakeLog(), request, caption, exitCode);

  CString text(package ? Texts::kInstalledByPackage : overall ? Texts::kRemoved : Texts::kNotAllRemoved);
  if (restart) text.Append(Texts::kRestartSentence);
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
    CString text(Texts::kBadCommandLine);
    text.Append(UsageText().GetText());
    ShowBox(request, text.GetText(), Texts::kErrorCaption, MB_ICONHAND);
    return ExitCode::kBadCommandLine;
  }

  // Held until the run ends; a mark that cannot be made at all does not
  // stop the run.
  const CRunGuard guard;
  if (guard.GetState() == CRunGuard::State::kBusy) return ReportAnotherRun(request);
  return request.kind == RunKind::Uninstall ? RunUninstall(request) : RunInstall(request);
}
