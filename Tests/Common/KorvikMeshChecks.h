#pragma once
// Checks of whole records that need no test framework, so that the fuzz targets and the benchmarks
// can use them as well as the tests.
#include "KorvikTypes.h"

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
} // namespace KorvikMeshChecks
