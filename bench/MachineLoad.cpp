/*
 * Reads the one-minute load average as the first number of /proc/loadavg.
 */
#include "MachineLoad.h"

#include <cstdio>

double loadAverage() {
    double one = -1;
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &one) != 1)
            one = -1;
        std::fclose(f);
    }
    return one;
}
