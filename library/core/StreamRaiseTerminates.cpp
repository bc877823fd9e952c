#include <cstdlib>

#include "library/core/StreamRaise.h"

namespace Vantu {

// Built without exceptions: the program ends at once, as an exception no one
// catches would end it, with the exit code of an abort (3) and without the
// run-time's message box, which no one may be there to close.
void RaiseStreamStatus(RStatus) { std::_Exit(3); }

}  // namespace Vantu
