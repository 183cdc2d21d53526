// The desktop program Tulk.
#include "app/shell/tulk_main.h"

int main(int argc, char* argv[]) { Tulk::runTulk(argc, argv); }
