// Installing for the Microsoft Java VM: the archive is unpacked by the unzip
// tool delivered beside the installer into the VM's class directory under
// the Windows directory, and the step waits for the package directory to
// appear there.
#include "installer/Installer.h"
#include "installer/Product.h"
#include "library/core/CFormat.h"
#include "library/core/Wait.h"
#include "library/filesystem/CLocalFileSystem.h"
#include "platform/Seam.h"

using namespace Vantu;

namespace {

constexpr int kMaxChecks = 150;
constexpr uint32_t kCheckPeriodMs = 100;

}  // namespace

bool CInstaller::InstallForMicrosoftVM() {
  log->WriteLine("\nIE installation\n---------------\n");

  CFSPath classDirectory;
  const RStatus windows = gLocalFileSystem.GetWellKnownLocation(CLocalFileSystem::kWindowsDir, classDirectory);
  if (!log->LogStatus(windows, "Unable to get Windows system dir", true)) {
    Platform::Win32().MessageBoxA(nullptr, "Unable to get Windows directory location", "Error!", MB_ICONHAND);
    return false;
  }
  classDirectory = Below(classDirectory, "JAVA");
  const CFSPath javaDirectory(classDirectory);

  classDirectory = Below(classDirectory, "lib");
  if (!log->LogStatus(gLocalFileSystem.CheckIsDirectory(classDirectory), classDirectory.GetNative(), false)) {
    classDirectory.Assign(javaDirectory);
    classDirectory = Below(classDirectory, "trustlib");
    if (!log->LogStatus(gLocalFileSystem.CheckIsDirectory(classDirectory), classDirectory.GetNative(), false)) {
      return false;
    }
  }

  // The directory goes to the unzip tool as one argument: a blank in it
  // would split it in two, so such a directory is quoted.
  CString outdir(classDirectory.GetNative());
  if (outdir.FindChar(' ', 0) >= 0) {
    outdir.Insert("\"", 0);
    outdir.Append("\"");
  }
  CFormat parameters("-o NovraApplet.jar -d <outdir> -x META-INF/*");
  parameters.Substitute("outdir", outdir.GetText(), PadValue);

  CFSPath applicationDirectory;
  const bool haveAppDir =
      log->LogResult(gLocalFileSystem.GetWellKnownLocation(CLocalFileSystem::kAppDir, applicationDirectory).IsSuccess(),
                     "couldn't read kAppDir", true);
  INT_PTR started = 0;
  if (haveAppDir) {
    started = reinterpret_cast<INT_PTR>(Platform::Win32().ShellExecuteA(
        nullptr, "open", Product::kUnzipFileName, parameters.GetText(), applicationDirectory.GetNative(), SW_HIDE));
  }
  if (!log->LogResult(started > 32, "Unpacking Novra JAR file", false)) {
    summary.Append("Unable to install Novra for Microsoft VM.\n\n");
    return false;
  }

  CFSPath packageDirectory(classDirectory);
  packageDirectory = Below(packageDirectory, Product::kPackageDirectory);
  int checks = 0;
  bool found = gLocalFileSystem.CheckIsDirectory(packageDirectory) == Ok;
  while (!found && checks < kMaxChecks) {
    ++checks;
    WaitPumpingMessages(kCheckPeriodMs);
    found = gLocalFileSystem.CheckIsDirectory(packageDirectory) == Ok;
  }
  if (found) {
    log->Printf("novra3 appearred after %d checks\n", checks);
    vmList.Append("\tMicrosoft Java VM\n");
    return true;
  }
  log->WriteLine("novra3 didn't appear after 15 seconds");
  summary.Append("Unable to extract Novra files for Microsoft VM installation.\n\n");
  return false;
}
