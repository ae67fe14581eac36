#pragma once
// Checks of whole records that need no test framework, so that the fuzz targets and the benchmarks
// can use them as well as the tests.
#include "KorvikTypes.h"
#include <array>
#include <map>

namespace KorvikMeshChecks
{
// The five arrays, exactly.
inline bool SameArrays(const FMeshData& A, const FMeshData& B)
{
	return A.Verts == B.Verts && A.Tris == B.Tris && A.Normals == B.Normals && A.UVs == B.UVs && A.Colors == B.Colors;
}

// Everything that packing and copying keep: the arrays and the caller's two fields.
inline bool SameReflectedFields(const FMeshData& A, const FMeshData& B) { return SameArrays(A, B) && A.Time == B.Time && A.Updated == B.Updated; }

// A freshly made record: no entries, zero caller fields and a stale box.
inline bool IsEmptyRecord(const FMeshData& Mesh)
{
	return Mesh.Verts.IsEmpty() && Mesh.Tris.IsEmpty() && Mesh.Normals.IsEmpty() && Mesh.UVs.IsEmpty() && Mesh.Colors.IsEmpty() && Mesh.Time == 0.f &&
		!Mesh.Updated && Mesh.BoundsRadius == 0.f && Mesh.BoundsMin == FVector::ZeroVector && Mesh.BoundsMax == FVector::ZeroVector;
}

// Every index names a vertex and the list holds whole triangles.
inline bool IsWellFormed(const FMeshData& Mesh)
{
	if (Mesh.Tris.Num() % 3 != 0)
	{
		return false;
	}
	for (const int32 Index : Mesh.Tris)
	{
		if (Index < 0 || Index >= Mesh.Verts.Num())
		{
			return false;
		}
	}
	return true;
}

// Every directed edge, taken by the positions of its ends, is matched by the reverse edge of
// another triangle: the soup closes up by position, as a welded closed mesh would.
inline bool IsClosedByPosition(const FMeshData& Mesh)
{
	std::map<std::array<float, 6>, int> Balance;
	for (int32 T = 0; T + 2 < Mesh.Tris.Num(); T += 3)
	{
		for (int32 K = 0; K < 3; ++K)
		{
			const FVector& A = Mesh.Verts[Mesh.Tris[T + K]];
			const FVector& B = Mesh.Verts[Mesh.Tris[T + (K + 1) % 3]];
			++Balance[{A.X, A.Y, A.Z, B.X, B.Y, B.Z}];
			--Balance[{B.X, B.Y, B.Z, A.X, A.Y, A.Z}];
		}
	}
	for (const auto& [Edge, Count] : Balance)
	{
		if (Count != 0)
		{
			return false;
		}
	}
	return !Mesh.Tris.IsEmpty();
}
} // namespace KorvikMeshChecks
