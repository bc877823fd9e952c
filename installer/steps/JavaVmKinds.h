// The kinds of Java VM the product installs for, and what each places:
//
//   Microsoft VM  the archive's tree (without META-INF) in the first class
//                 folder that exists under the Windows directory's JAVA:
//                 lib, else trustlib. It holds the package folders novra3
//                 and novra, and folders under org, which every Java vendor
//                 shares: those the install placed are written down in the
//                 entry's record (Record.h) before the unzip tool runs, and
//                 only those are ever removed.
//   Sun plug-in   NovraApplet.jar in JavaHome\lib\applet of one registered
//                 runtime: 1.4, else 1.3, else a version named under the
//                 plug-in key. lib and applet are made when missing.
//
// Besides them every install places the uninstaller (DUDeruzadav.exe in
// the product's folder under Program Files) and its entry under the
// uninstall key
// (UninstallerEntry.cpp). An uninstall removes exactly these, wherever an
// install may have put them, through CRemoval (Removal.h): never through a
// link, and what is in use at the next restart.
//
// Each kind is described once, in its own source: its install step (an
// operation of CInstaller), its removal (of CUninstaller) and whether
// anything of its own is left (of CUninstaller), all over the same names.
// The drivers run the kinds in this order, the final box says whether any
// of them installed, and an uninstall's exit code asks each whether
// anything is left. A third kind: a source with its three operations,
// declared in CInstaller.h and CUninstaller.h, and a row here.
#pragma once

#include "installer/steps/CInstaller.h"
#include "installer/steps/CUninstaller.h"

struct JavaVmKind {
  bool (CInstaller::*install)();
  bool (CUninstaller::*remove)();
  bool (CUninstaller::*somethingLeft)() const;
};

inline constexpr JavaVmKind kJavaVmKinds[] = {
    {&CInstaller::InstallForMicrosoftVM, &CUninstaller::UninstallFromMicrosoftVM, &CUninstaller::MicrosoftVmLeft},
    {&CInstaller::InstallForSunPlugin, &CUninstaller::UninstallFromSunPlugin, &CUninstaller::SunPluginLeft},
};
