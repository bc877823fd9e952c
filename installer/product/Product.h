// The product's fixed names: what it is called, the files delivered and
// placed, the folders it places them in, its registry keys and values, and
// the bounds of its waits. Every step and driver takes its names from here;
// what the person reads is in Texts.h.
#pragma once

#include <cstdint>

namespace Product {

inline constexpr const char* kName = "Novra Browser Controls";
inline constexpr const char* kLogVersion = "3.5.0.1";
inline constexpr const char* kRegistryVersion = "3.5";
inline constexpr const char* kPublisher = "Tavix, Inc.";
inline constexpr const char* kSupportPage = "http://www.tavix.example/support/novra/";
inline constexpr const char* kSupportTelephone = "+1 800 555 0142";
inline constexpr const char* kWebAddress = "http://www.tavix.example/";
// Where users get a current Java Plug-in; shown in the out-of-date notice.
inline constexpr const char* kJavaPluginDownload = "http://java.sun.com/getjava/";

// Files delivered together and placed.
inline constexpr const char* kLogFileName = "DAZizarud.log";
inline constexpr const char* kUninstallerFileName = "DUDeruzadav.exe";
inline constexpr const char* kArchiveFileName = "NovraApplet.jar";
// A new archive that waits beside one in use for the restart that puts it
// in place.
inline constexpr const char* kPendingArchiveFileName = "NovraApplet.jar.new";
inline constexpr const char* kUnzipFileName = "unzip.exe";
inline constexpr const char* kLicenseFileName = "LICENSE";
inline constexpr const char kBatchFileName[] = "TXDELSU.BAT";
// The product's folder under Program Files, which holds the uninstaller.
inline constexpr const char* kProductFolder = "Novra";

// The Microsoft VM: its Java folder under the Windows directory, its two
// class folders (the first one that exists takes the archive's tree), and
// the package folders the archive puts there. novra3's appearance shows
// that an extraction happened.
inline constexpr const char* kJavaDirectory = "JAVA";
inline constexpr const char* kLibFolder = "lib";
inline constexpr const char* kTrustlibFolder = "trustlib";
inline constexpr const char* kClassFolders[] = {kLibFolder, kTrustlibFolder};
inline constexpr const char* kPackageDirectory = "novra3";
inline constexpr const char* kOlderPackageDirectory = "novra";
inline constexpr const char* kPackageDirectories[] = {kPackageDirectory, kOlderPackageDirectory};
// "org" is a package root that every Java vendor shares: the product keeps
// a record of the folders its installs placed there, in this value of its
// uninstall key (Record.h).
inline constexpr const char* kOrgRoot = "org";
inline constexpr const char* kOrgPackagesValue = "OrgPackages";

// A Sun Java runtime takes the archive in JavaHome\lib\applet.
inline constexpr const char* kAppletFolder = "applet";

// Registry.
inline constexpr const char* kUninstallParentKey =
    "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
inline constexpr const char* kRuntime14Key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\JavaSoft\\Java Runtime Environment\\1.4";
inline constexpr const char* kRuntime13Key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\JavaSoft\\Java Runtime Environment\\1.3";
inline constexpr const char* kPluginKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\JavaSoft\\Java Plug-in";
// Windows' Session Manager: the operations for the next start
// (PendingRemovals.h) and the machine's own environment (MachineVariables.h).
inline constexpr const char* kSessionManagerKey =
    "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Session Manager";

// The value of the uninstall key that only a whole install writes (one
// that exits 0 or 3010), as its last act, and every install deletes before
// it places anything: what a deployment tool's detection rule reads.
inline constexpr const char* kInstalledVersionValue = "InstalledVersion";

// Every wait of a run (on the unzip tool, on an earlier uninstall's batch)
// is at most kMaxWaits periods of kWaitPeriodMs: 15 seconds.
inline constexpr int kMaxWaits = 150;
inline constexpr uint32_t kWaitPeriodMs = 100;

}  // namespace Product
