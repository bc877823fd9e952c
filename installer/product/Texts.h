// Every text the person reads: the captions and texts of the message boxes,
// and the paragraphs the install steps leave for the final box. The steps
// and the drivers take them from here, byte for byte; the log's lines stay
// beside the checks that write them.
#pragma once

namespace Texts {

// Captions, with the message-box type each goes with in the drivers.
inline constexpr char kSuccessCaption[] = "Success!";
inline constexpr char kWarningCaption[] = "Warning!";
inline constexpr char kFatalErrorCaption[] = "Fatal Error!";
inline constexpr char kErrorCaption[] = "Error!";

// The install's final box: the heading, then the VM lines (kMicrosoftVmLine,
// kSunVmLine), an empty line and the steps' paragraphs.
inline constexpr char kInstalledHeading[] =
    "Novra Browser Controls were installed for use with the following Java VMs:     \n\n";
inline constexpr char kMicrosoftVmLine[] = "\tMicrosoft Java VM\n";
// Followed by the release ("1.4", "1.3" or the version named under the
// plug-in key), ".<MicroVersion>" where one is read, and "\n".
inline constexpr char kSunVmLine[] = "\tSun Java VM version ";

// The uninstall's final box.
inline constexpr char kRemoved[] = "Novra Browser Controls removed";
inline constexpr char kNotAllRemoved[] =
    "Novra Browser Control uninstall complete.\nSome components couldn't be removed.";
// Added to the uninstall's box when what is in use goes when Windows restarts.
inline constexpr char kRestartSentence[] = "\n\nThe rest is removed when Windows restarts.";

// The box shown at once when the Windows directory cannot be found.
inline constexpr char kNoWindowsDirectory[] = "Unable to get Windows directory location";

// The final box of an install that stopped because its own folder has no
// name the program can use.
inline constexpr char kUnnamedFolder[] =
    "Novra Browser Controls were not installed: the name of the folder this program runs from cannot be used on "
    "this system.\n\nPlease move the program and the files delivered with it to a folder with a plainer name "
    "and start it again.\n";

// The box of a run on a machine where the product's Windows Installer
// package is installed ("Fatal Error!" for an install, "Warning!" for an
// uninstall), and the log's line.
inline constexpr char kInstalledByPackage[] =
    "Novra Browser Controls are installed by their Windows Installer package.\nRemove them in Add/Remove Programs "
    "before running this program.\n";

// The final box ("Fatal Error!") of an install whose uninstaller could not
// be placed: what it placed is taken back.
inline constexpr char kUninstallerNotPlaced[] =
    "Novra Browser Controls could not be installed: the uninstaller could not be placed under Program Files.\n";

// The box of a run that found another install or uninstall going on.
inline constexpr char kAnotherRun[] =
    "Another installation or removal of Novra Browser Controls is in progress.\n\nPlease wait until it has "
    "finished, then start this program again.\n";

// Above the usage text when the command line was not understood.
inline constexpr char kBadCommandLine[] = "The command line was not understood.\n\n";
// The usage text before its table of exit codes.
inline constexpr char kUsage[] =
    "Installs Novra Browser Controls, or removes them with -u.\n\n"
    "DAZizarud.exe [-u] [/S | /quiet] [/LOG=path]\n\n"
    "-u\tremove the product\n"
    "/S, /quiet\tno message box; an install leaves the delivered files in place\n"
    "/LOG=path\talso copy the log to path (a file or a folder) when the run ends\n"
    "/?, /help\tshow this text\n\n"
    "Exit codes:\n";

// Paragraphs of the install steps, appended to the final box's text.
// The Microsoft VM step.
inline constexpr char kMicrosoftVmNotStarted[] = "Unable to install Novra for Microsoft VM.\n\n";
inline constexpr char kMicrosoftVmNotExtracted[] = "Unable to extract Novra files for Microsoft VM installation.\n\n";
// The Sun plug-in step. The out-of-date notice: these three, then a tab,
// the plug-in's download page and "\n\n".
inline constexpr const char* kOutOfDateNotice[] = {
    "Note that the Sun Java Plug-in version installed for use with your web browser   \n",
    "is out of date, and has known bugs which affect the Novra Browser Controls.\n",
    "Please consider upgrading by visiting\n\n",
};
// An older archive in use, at most once per run.
inline constexpr const char* kArchiveInUse[] = {
    "An older version of the Novra Browser Controls appears to be in use.\n",
    "This is preventing installation for some Java VMs on your system.\n",
    "Please close all browser windows and repeat Browser Control installation.\n",
};
// Class files a running VM holds, replaced when Windows restarts.
inline constexpr char kInstalledAtRestart[] = "The rest is installed when Windows restarts.\n";
inline constexpr char kNoOperatingSystem[] = "Unable to determine operating system.\n";
inline constexpr char kNoJavaHome[] = "Unable to determine Java Home directory.\n";
inline constexpr char kJavaHomeMissing[] = "Java Home directory does not exist.\n";
inline constexpr char kNoLibFolder[] = "Unable to create lib subdirectory.\n";
inline constexpr char kNoAppletFolder[] = "Unable to create applet subdirectory.\n";
inline constexpr char kNoApplicationDirectory[] = "Unable to determine temp directory.\n";

}  // namespace Texts
