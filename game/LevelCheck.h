#pragma once

#include <cstdio>
#include <string>
#include <vector>

/// What "tumblewreck -check FILE..." does, without a window: reads each level file and writes
/// every fault it finds on `faults`, one a line as "FILE:LINE: what is wrong", or, for a good
/// file, "FILE: a good level, "<title>": <n> boxes" (with its par when it has one) on `out`.
/// Returns the exit code: 0 when every file is good, 1 when one is not, 2 when no file is named.
int checkLevelFiles(const std::vector<std::string>& files, std::FILE* out, std::FILE* faults);
