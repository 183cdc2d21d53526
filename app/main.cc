// The desktop program Tulk.
#include "app/shell/tulk_main.h"

// Qt WebEngine's prebuilt engine frees some of its objects with a sized
// delete of another type; a build with AddressSanitizer would stop there.
// (The program ends with _Exit, so no leak check runs at its end.)
extern "C" char const* __asan_default_options() { return "new_delete_type_mismatch=0"; }

int main(int argc, char* argv[]) { Tulk::runTulk(argc, argv); }
