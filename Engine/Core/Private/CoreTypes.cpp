/*
 * Prints a failed check's expression, place and optional message to stderr, then aborts.
 */
#include "CoreTypes.h"

void KorvikCheckFailed(const char* Expr, const char* File, int Line, const char* Message)
{
	std::fprintf(stderr, "Assertion failed: %s [%s:%d]%s%s\n", Expr, File, Line, Message ? " " : "", Message ? Message : "");
	std::fflush(stderr);
	std::abort();
}
