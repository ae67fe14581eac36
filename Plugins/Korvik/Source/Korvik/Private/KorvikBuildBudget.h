#pragma once
// The size rule of the generators: a part (a wall, a cap, a band) whose vertex or index count would
// leave the int32 range of the engine's arrays, or the memory a sane caller could want, is not built
// at all. Counts are computed in 64 bits by the caller so that nothing wraps before this test.
#include "KorvikLog.h"
#include "KorvikTypes.h"
#include <limits>

namespace KorvikBuildBudget
{
// About 4 GB of positions, normals, texture coordinates and indices.
inline constexpr int64 MaxVertices = int64(1) << 26;
inline constexpr int64 MaxIndices = int64(6) << 26;

// Count x PerItem for non-negative operands, held at FarPastLimit instead of wrapping, so that a
// count far past the limit is still refused as such and a few such counts still add up.
inline constexpr int64 FarPastLimit = std::numeric_limits<int64>::max() / 4;
inline int64 Times(int64 Count, int64 PerItem) { return PerItem != 0 && Count > FarPastLimit / PerItem ? FarPastLimit : Count * PerItem; }

// True when a part of Vertices vertices and Indices indices may be added to a record that holds
// ExistingVertices and ExistingIndices already; otherwise says so in the library's log, naming the
// operation and the part.
inline bool Fits(const char* Operation, const char* Part, int64 ExistingVertices, int64 ExistingIndices, int64 Vertices, int64 Indices)
{
	constexpr int64 Int32Max = std::numeric_limits<int32>::max();
	const bool bFits = Vertices >= 0 && Indices >= 0 && Vertices <= MaxVertices && Indices <= MaxIndices && ExistingVertices + Vertices <= Int32Max &&
		ExistingIndices + Indices <= Int32Max;
	if (!bFits)
	{
		UE_LOG(LogKorvik, Warning, "%s: %s not built: %lld vertices and %lld indices are beyond the size limit", Operation, Part,
			static_cast<long long>(Vertices), static_cast<long long>(Indices));
	}
	return bFits;
}
} // namespace KorvikBuildBudget
