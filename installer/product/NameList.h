// Lists of names, each followed by "|", as the record of org packages and
// the folder listings keep them (no name holds a "|"). Platform-free.
#pragma once

#include "library/core/CString.h"

// Whether list holds name, as Windows compares names: ASCII letters without
// regard to case ("Novra" is "novra"); other bytes as they are.
bool ListHolds(const Vantu::CString& list, const char* name);
