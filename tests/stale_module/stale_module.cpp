// A PNG module as another build of the game would make it: the entry points' names are
// there, their arguments are not what this program passes, and its stamp says so. The
// program must refuse it before calling anything; a call would end the test at once.
#include <cstdlib>

extern "C" {

extern const char nova_module_stamp[];
const char nova_module_stamp[] = "nova-gate module 0.0.1 layout 1";

void nova_write_png() { std::abort(); }
void nova_compress_zlib() { std::abort(); }

}  // extern "C"
