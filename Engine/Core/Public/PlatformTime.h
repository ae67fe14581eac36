#pragma once
#include "CoreTypes.h"

struct FPlatformTime
{
	// The system wall clock as 100-nanosecond ticks since 1 January 1970, 00:00 UTC.
	static int64 SystemTimeTicks();
	// Monotonic seconds, for measuring intervals.
	static double Seconds();
};
