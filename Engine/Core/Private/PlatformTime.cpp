/*
 * Reads wall-clock time in 100-nanosecond ticks since the system_clock epoch, and steady_clock
 * seconds, which never run backwards.
 */
#include "PlatformTime.h"
#include <chrono>

int64 FPlatformTime::SystemTimeTicks()
{
	const auto SinceEpoch = std::chrono::system_clock::now().time_since_epoch();
	return static_cast<int64>(std::chrono::duration_cast<std::chrono::nanoseconds>(SinceEpoch).count() / 100);
}

double FPlatformTime::Seconds() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }
