// Simplification to a triangle count and angle-bounded reduction, through the dynamic-mesh bridge,
// with optional vertex stitching of the resulting soup.
#include "KorvikBPLibrary.h"
#include "KorvikCells.h"
#include "KorvikDynamicMesh.h"
#include "MeshSimplification.h"

namespace
{
struct FStitchCell
{
	FVector Sum;
	int32 Count = 0;
	float Weight = 1.f;
};

// Every vertex moves to the mean of the vertices in its cell, each occurrence counted once.
void StitchVerts(FMeshData& Data, float StitchDist)
{
	if (!(StitchDist > 0.f))
	{
		return;
	}
	const float Scale = 1.f / StitchDist;
	TMap<FCoord, FStitchCell> Cells;
	for (const FVector& Vert : Data.Verts)
	{
		FStitchCell& Cell = Cells.FindOrAdd(KorvikCells::CellOf(Vert, Scale));
		if (Cell.Count == 0)
		{
			Cell.Sum = Vert;
			Cell.Count = 1;
			Cell.Weight = 1.f;
		}
		else
		{
			Cell.Sum = Cell.Sum + Vert;
			Cell.Count += 1;
			Cell.Weight = 1.f / static_cast<float>(Cell.Count);
		}
	}
	for (FVector& Vert : Data.Verts)
	{
		const FStitchCell& Cell = Cells.FindChecked(KorvikCells::CellOf(Vert, Scale));
		Vert = Cell.Sum * Cell.Weight;
	}
}

// The simplifier over the converted mesh: groups on (all 0), attribute set present, and the
// border, clustering and coincident-vertex switches on.
Geometry::FMeshSimplification MakeSimplifier(Geometry::FDynamicMesh3& Mesh)
{
	Mesh.EnableTriangleGroups(0);
	Mesh.EnableAttributes();
	Geometry::FMeshSimplification Simplifier(&Mesh);
	Simplifier.bKeepBorderShape = true;
	Simplifier.bAllowClusteringFallback = true;
	Simplifier.bMergeCoincidentVertices = true;
	return Simplifier;
}
} // namespace

FMeshData UKorvikBPLibrary::SimplifyMeshData(FMeshData& Data, int32 TriCount, float StitchDist)
{
	const int32 NumTris = Data.Tris.Num() / 3;
	if (TriCount >= NumTris)
	{
		return Data;
	}
	Geometry::FDynamicMesh3 Mesh = KorvikDynamicMesh::MeshDataToDynamicMesh(Data);
	Geometry::FMeshSimplification Simplifier = MakeSimplifier(Mesh);
	Simplifier.SimplifyToTriangleCount(TriCount > 0 ? TriCount : 1);
	FMeshData Result = KorvikDynamicMesh::DynamicMeshToMeshData(Mesh);
	StitchVerts(Result, StitchDist);
	return Result;
}

FMeshData UKorvikBPLibrary::ReduceMeshData(FMeshData& Data, float Deviation, float StitchDist)
{
	Geometry::FDynamicMesh3 Mesh = KorvikDynamicMesh::MeshDataToDynamicMesh(Data);
	Geometry::FMeshSimplification Simplifier = MakeSimplifier(Mesh);
	Simplifier.SimplifyToMinimalPlanar(static_cast<double>(Deviation), [](int, int) { return true; });
	FMeshData Result = KorvikDynamicMesh::DynamicMeshToMeshData(Mesh);
	StitchVerts(Result, StitchDist);
	return Result;
}

KORVIK_FUNCTION(UKorvikBPLibrary, SimplifyMeshData, 0, "FMeshData& Data, int32 TriCount, float StitchDist")
KORVIK_FUNCTION(UKorvikBPLibrary, ReduceMeshData, 0, "FMeshData& Data, float Deviation, float StitchDist")
