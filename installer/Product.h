// The product's fixed names and texts: what it installs, where, and what it
// tells the user and Add/Remove Programs.
#pragma once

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

// The final box of an install that stopped because its own folder has no
// name the program can use.
inline constexpr const char* kUnnamedFolderText =
    "Novra Browser Controls were not installed: the name of the folder this program runs from cannot be used on "
    "this system.\n\nPlease move the program and the files delivered with it to a folder with a plainer name "
    "and start it again.\n";

// The box of a run that found another install or uninstall going on.
inline constexpr const char* kAnotherRunText =
    "Another installation or removal of Novra Browser Controls is in progress.\n\nPlease wait until it has "
    "finished, then start this program again.\n";

// Added to a box when what is in use now goes when Windows restarts.
inline constexpr const char* kRestartSentence = "\n\nThe rest is removed when Windows restarts.";

// Files delivered together and placed.
inline constexpr const char* kLogFileName = "DAZizarud.log";
inline constexpr const char* kUninstallerFileName = "DUDeruzadav.exe";
inline constexpr const char* kArchiveFileName = "NovraApplet.jar";
// A new archive that waits beside one in use for the restart that puts it
// in place.
inline constexpr const char* kPendingArchiveFileName = "NovraApplet.jar.new";
inline constexpr const char* kUnzipFileName = "unzip.exe";
inline constexpr const char* kLicenseFileName = "LICENSE";
inline constexpr const char* kBatchFileName = "TXDELSU.BAT";
inline constexpr const char* kProductFolder = "Novra";
inline constexpr const char* kPackageDirectory = "novra3";
// "org" is a package root that every Java vendor shares: the product keeps
// a record of the folders its installs placed there, in this value of its
// uninstall key, each name followed by "|".
inline constexpr const char* kOrgRoot = "org";
inline constexpr const char* kOrgPackagesValue = "OrgPackages";

// Registry.
inline constexpr const char* kUninstallParentKey =
    "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
inline constexpr const char* kRuntime14Key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\JavaSoft\\Java Runtime Environment\\1.4";
inline constexpr const char* kRuntime13Key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\JavaSoft\\Java Runtime Environment\\1.3";
inline constexpr const char* kPluginKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\JavaSoft\\Java Plug-in";

}  // namespace Product
