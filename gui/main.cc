// The desktop program Tulk.
#include "gui/shell/tulk_main.h"

int main(int argc, char* argv[]) { Tulk::runTulk(argc, argv); }
