// Compiled with the core library's flags only, by the test core_library_has_no_toolkit, which
// expects the compile to fail on the include below: the toolkit's headers must not be within the
// core's reach.
#include <wx/defs.h>

int coreToolkitProbe() { return wxMAJOR_VERSION; }
