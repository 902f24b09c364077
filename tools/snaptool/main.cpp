// snaptool's entry point.
#include "SnapTool.h"

int main(int argc, char** argv) { return RunSnapTool(argc, argv, stdout, stderr); }
