#pragma once
// A small log: lines go to stderr and to an optional observer (tests use it to see what was logged).
#include "CoreTypes.h"
#include <functional>
#include <string>

enum class ELogVerbosity : uint8
{
	Fatal,
	Error,
	Warning,
	Display,
	Log,
	Verbose
};

struct FLogCategory
{
	const char* Name;
};

namespace KorvikLog
{
void Write(const FLogCategory& Category, ELogVerbosity Verbosity, const char* Format, ...) __attribute__((format(printf, 3, 4)));
// Replaces the observer; returns the previous one. An observer set to nullptr restores plain output.
using FObserver = std::function<void(const char* Category, ELogVerbosity Verbosity, const std::string& Line)>;
FObserver SetObserver(FObserver Observer);
// Lines below this verbosity are not printed to stderr (they still reach the observer).
void SetPrintVerbosity(ELogVerbosity Verbosity);
} // namespace KorvikLog

#define DECLARE_LOG_CATEGORY_EXTERN(Name) extern FLogCategory Name
#define DEFINE_LOG_CATEGORY(Name)                                                                                                                              \
	FLogCategory Name { #Name }
#define UE_LOG(Category, Verbosity, Format, ...) ::KorvikLog::Write(Category, ELogVerbosity::Verbosity, Format, ##__VA_ARGS__)

DECLARE_LOG_CATEGORY_EXTERN(LogTemp);
DECLARE_LOG_CATEGORY_EXTERN(LogCore);
