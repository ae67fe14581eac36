#pragma once
// Fixed-width aliases, the engine's character type and the always-on check macros.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using int8 = std::int8_t;
using int16 = std::int16_t;
using int32 = std::int32_t;
using int64 = std::int64_t;
using uint8 = std::uint8_t;
using uint16 = std::uint16_t;
using uint32 = std::uint32_t;
using uint64 = std::uint64_t;
using SIZE_T = std::size_t;

// The target platform is UTF-16.
using TCHAR = char16_t;
using ANSICHAR = char;
#define TEXT(x) u##x

#define INDEX_NONE (-1)

[[noreturn]] void KorvikCheckFailed(const char* Expr, const char* File, int Line, const char* Message);

// check() stays on in every build: an index out of range inside the library must stop the program,
// never read memory silently.
#define check(expr) ((expr) ? (void)0 : KorvikCheckFailed(#expr, __FILE__, __LINE__, nullptr))
#define checkf(expr, msg) ((expr) ? (void)0 : KorvikCheckFailed(#expr, __FILE__, __LINE__, msg))
#define verify(expr) check(expr)
