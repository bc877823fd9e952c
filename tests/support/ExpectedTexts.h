// The user-facing paragraphs of an install run, as the user must read them.
#pragma once

#include <string>

namespace Vantu::Testing {

// The trailing spaces and the blank line are part of the expected text and must match byte for
// byte.
inline const std::string kInstalledHeading =
    "Novra Browser Controls were installed for use with the following Java VMs:     \n\n";
// Its first line also ends in spaces; the indented line is followed by a blank line.
inline const std::string kOutOfDateNotice =
    "Note that the Sun Java Plug-in version installed for use with your web browser   \n"
    "is out of date, and has known bugs which affect the Novra Browser Controls.\n"
    "Please consider upgrading by visiting\n\n"
    "\thttp://java.sun.com/getjava/\n\n";
// Ends with one newline and no blank line, unlike the two texts above.
inline const std::string kInUseNotice =
    "An older version of the Novra Browser Controls appears to be in use.\n"
    "This is preventing installation for some Java VMs on your system.\n"
    "Please close all browser windows and repeat Browser Control installation.\n";

}  // namespace Vantu::Testing
