// The process's standard streams, wrapped. A source of their own, so that a
// program that never uses them does not construct them.
#include <cstdio>

#include "library/core/CStream.h"

namespace Vantu {

CFileStream StdIn(stdin, SF_ReadOnly);
CFileStream StdOut(stdout, SF_WriteOnly);
CFileStream StdErr(stderr, SF_WriteOnly);

}  // namespace Vantu
