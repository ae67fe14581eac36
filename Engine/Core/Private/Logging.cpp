/*
 * Formats log messages and passes them to stderr, if they meet the print threshold, and to one
 * optional observer, whatever the threshold. One mutex guards the observer and the threshold, both
 * kept in function-local statics so that they exist on first use, even during static
 * initialisation. A fatal message aborts the process after both outputs.
 */
#include "Logging.h"
#include <cstdarg>
#include <mutex>

DEFINE_LOG_CATEGORY(LogTemp);
DEFINE_LOG_CATEGORY(LogCore);

namespace
{
std::mutex& LogLock()
{
	static std::mutex Lock;
	return Lock;
}
KorvikLog::FObserver& Observer()
{
	static KorvikLog::FObserver Current;
	return Current;
}
ELogVerbosity& PrintVerbosity()
{
	static ELogVerbosity Level = ELogVerbosity::Warning;
	return Level;
}
const char* VerbosityName(ELogVerbosity Verbosity)
{
	switch (Verbosity)
	{
	case ELogVerbosity::Fatal:
		return "Fatal";
	case ELogVerbosity::Error:
		return "Error";
	case ELogVerbosity::Warning:
		return "Warning";
	case ELogVerbosity::Display:
		return "Display";
	case ELogVerbosity::Log:
		return "Log";
	default:
		return "Verbose";
	}
}
} // namespace

namespace KorvikLog
{
void Write(const FLogCategory& Category, ELogVerbosity Verbosity, const char* Format, ...)
{
	char Buffer[2048];
	va_list Args;
	va_start(Args, Format);
	// Text beyond 2047 characters is cut off; vsnprintf still terminates it.
	std::vsnprintf(Buffer, sizeof(Buffer), Format, Args);
	va_end(Args);
	FObserver Current;
	{
		std::lock_guard<std::mutex> Guard(LogLock());
		Current = Observer();
		if (Verbosity <= PrintVerbosity())
		{
			std::fprintf(stderr, "%s: %s: %s\n", Category.Name, VerbosityName(Verbosity), Buffer);
		}
	}
	// Called on a copy after the lock is released, so an observer may itself log or call
	// SetObserver without deadlocking on the non-recursive mutex.
	if (Current)
	{
		Current(Category.Name, Verbosity, Buffer);
	}
	if (Verbosity == ELogVerbosity::Fatal)
	{
		std::abort();
	}
}

FObserver SetObserver(FObserver NewObserver)
{
	std::lock_guard<std::mutex> Guard(LogLock());
	FObserver Previous = std::move(Observer());
	Observer() = std::move(NewObserver);
	return Previous;
}

void SetPrintVerbosity(ELogVerbosity Verbosity)
{
	std::lock_guard<std::mutex> Guard(LogLock());
	PrintVerbosity() = Verbosity;
}
} // namespace KorvikLog
