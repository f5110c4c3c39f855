#pragma once

// Errors, assertions, the millisecond clock, file helpers, timers and console progress
// displays of the foundation library, in one include.

#include "System/Assert.h"
#include "System/Clock.h"
#include "System/Fatal.h"
#include "System/FileStream.h"
#include "System/LoadFile.h"
#include "System/NamedStopwatch.h"
#include "System/PercentageDisplay.h"
#include "System/PeriodCheck.h"
#include "System/ProgressBar.h"
#include "System/Spinner.h"
#include "System/Stopwatch.h"
