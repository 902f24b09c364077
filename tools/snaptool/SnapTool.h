// snaptool's commands, callable in-process: decode, info and make.
#pragma once

#include <cstdio>

// Exit codes: 0 done, 1 invalid snapshot or bad input, 2 allocation failed, 64 usage.
int RunSnapTool(int argc, const char* const* argv, FILE* out, FILE* err);
