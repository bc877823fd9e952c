// Keeps the program small: the C++ run-time's default handler for an
// uncaught exception prints the exception's demangled type, which links the
// whole demangler into the program. This program never lets an exception
// escape; should one do so all the same, it simply ends.
#include <cstdlib>

namespace __gnu_cxx {

void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx
