// Where the product lives on the machine: its uninstall key, its folder
// under Program Files, and the program's own file. The Java VMs' folders
// are their kinds' own (steps/JavaVmKinds.h).
#pragma once

#include "library/core/CString.h"
#include "library/core/RStatus.h"
#include "library/filesystem/CFSPath.h"

// The product's own key under the Windows uninstall key.
Vantu::CString UninstallKeyPath();

// The product's folder under Program Files, where the uninstaller goes; the
// failure of finding Program Files otherwise, folder untouched.
Vantu::RStatus GetProductFolder(Vantu::CFSPath& folder);

// Whether this program runs from the product's folder: it is then the
// placed uninstaller (started without "-u"), and a run that is not an
// uninstall deletes nothing there. Compared by identity (case and short
// names do not matter); where that cannot be read, by name.
bool RunsFromProductFolder();

// The running program's own file, by the name the system started it under
// (a browser saves a second download as "DAZizarud (1).exe").
Vantu::RStatus GetOwnFile(Vantu::CFSPath& file);
