// Simplification to a triangle count and angle-bounded reduction, on the arrays the dynamic mesh
// would hold, with its refusals and triangle order, and optional vertex stitching of the soup.
#include "KorvikBPLibrary.h"
#include "KorvikCells.h"
#include "DynamicMesh3.h"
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

// The simplifier as the operations use it: the border, clustering and coincident-vertex switches on.
Geometry::FMeshSimplification MakeSimplifier()
{
	Geometry::FMeshSimplification Simplifier(nullptr);
	Simplifier.bKeepBorderShape = true;
	Simplifier.bAllowClusteringFallback = true;
	Simplifier.bMergeCoincidentVertices = true;
	return Simplifier;
}

// The arrays the converted mesh would hold, without building it: every vertex, and the triangles it
// takes. The simplified triangles go through the same refusals; the mesh would hand them the ids of
// the old ones, most recently freed (the highest) first, so they come back reversed.
std::vector<Geometry::FVector3d> PositionsOf(const FMeshData& Data)
{
	const int32 NumVerts = Data.Verts.Num();
	std::vector<Geometry::FVector3d> Positions(static_cast<size_t>(NumVerts));
	const FVector* const Verts = Data.Verts.GetData();
	for (int32 Vertex = 0; Vertex < NumVerts; ++Vertex)
	{
		Positions[Vertex] = Geometry::FVector3d(Verts[Vertex].X, Verts[Vertex].Y, Verts[Vertex].Z);
	}
	return Positions;
}

std::vector<unsigned int> TrianglesTaken(const FMeshData& Data)
{
	return Geometry::FDynamicMesh3::AcceptedTriangles(
		reinterpret_cast<const unsigned int*>(Data.Tris.GetData()), 3 * static_cast<size_t>(Data.Tris.Num() / 3), Data.Verts.Num());
}

// The soup the converted mesh would give back for these triangles in this order: three corners of
// their own each, with the vertex values the conversion keeps (the mesh's defaults where an array is
// short, colours opaque) and positions through the mesh's doubles.
FMeshData SoupOf(const FMeshData& Data, const std::vector<unsigned int>& Indices, bool bReverse)
{
	FMeshData Soup;
	const int32 Count = static_cast<int32>(Indices.size() / 3 * 3);
	Soup.Verts.SetNumUninitialized(Count);
	Soup.Normals.SetNumUninitialized(Count);
	Soup.UVs.SetNumUninitialized(Count);
	Soup.Colors.SetNumUninitialized(Count);
	Soup.Tris.SetNumUninitialized(Count);
	const uint32 NumNormals = static_cast<uint32>(Data.Normals.Num());
	const uint32 NumUVs = static_cast<uint32>(Data.UVs.Num());
	const uint32 NumColors = static_cast<uint32>(Data.Colors.Num());
	// Every index was checked against the vertices when the triangle was taken.
	const FVector* const InVerts = Data.Verts.GetData();
	const FVector* const InNormals = Data.Normals.GetData();
	const FVector2D* const InUVs = Data.UVs.GetData();
	const FLinearColor* const InColors = Data.Colors.GetData();
	FVector* const Verts = Soup.Verts.GetData();
	FVector* const Normals = Soup.Normals.GetData();
	FVector2D* const UVs = Soup.UVs.GetData();
	FLinearColor* const Colors = Soup.Colors.GetData();
	int32* const Tris = Soup.Tris.GetData();
	const auto Through = [](float Value) { return static_cast<float>(static_cast<double>(Value)); };
	using Geometry::FDynamicMesh3;
	const FVector DefaultNormal(FDynamicMesh3::DefaultNormal().X, FDynamicMesh3::DefaultNormal().Y, FDynamicMesh3::DefaultNormal().Z);
	const FVector2D DefaultUV(FDynamicMesh3::DefaultUV().X, FDynamicMesh3::DefaultUV().Y);
	const FLinearColor DefaultColor(FDynamicMesh3::DefaultColor().X, FDynamicMesh3::DefaultColor().Y, FDynamicMesh3::DefaultColor().Z, 1.f);
	const int32 NumTris = Count / 3;
	for (int32 Tri = 0; Tri < NumTris; ++Tri)
	{
		const unsigned int* const Corners = Indices.data() + 3 * static_cast<size_t>(bReverse ? NumTris - 1 - Tri : Tri);
		for (int32 K = 0; K < 3; ++K)
		{
			const int32 Corner = 3 * Tri + K;
			const unsigned int Vertex = Corners[K];
			const FVector& P = InVerts[Vertex];
			Verts[Corner] = FVector(Through(P.X), Through(P.Y), Through(P.Z));
			Normals[Corner] = Vertex < NumNormals ? InNormals[Vertex] : DefaultNormal;
			UVs[Corner] = Vertex < NumUVs ? InUVs[Vertex] : DefaultUV;
			Colors[Corner] = Vertex < NumColors ? FLinearColor(InColors[Vertex].R, InColors[Vertex].G, InColors[Vertex].B, 1.f) : DefaultColor;
			Tris[Corner] = Corner;
		}
	}
	return Soup;
}
} // namespace

FMeshData UKorvikBPLibrary::SimplifyMeshData(FMeshData& Data, int32 TriCount, float StitchDist)
{
	const int32 NumTris = Data.Tris.Num() / 3;
	if (TriCount >= NumTris)
	{
		return Data;
	}
	const int32 NumVerts = Data.Verts.Num();
	std::vector<Geometry::FVector3d> Positions = PositionsOf(Data);
	std::vector<unsigned int> Kept = TrianglesTaken(Data);
	const int32 Target = TriCount > 0 ? TriCount : 1;
	FMeshData Result;
	if (Kept.size() / 3 <= static_cast<size_t>(Target))
	{
		Result = SoupOf(Data, Kept, false);
	}
	else
	{
		const std::vector<unsigned int> Simplified = MakeSimplifier().SimplifyToTriangleCount(Positions, std::move(Kept), Target);
		Result = SoupOf(Data, Geometry::FDynamicMesh3::AcceptedTriangles(Simplified.data(), Simplified.size(), NumVerts), true);
	}
	StitchVerts(Result, StitchDist);
	return Result;
}

FMeshData UKorvikBPLibrary::ReduceMeshData(FMeshData& Data, float Deviation, float StitchDist)
{
	// As for the count above: the arrays the mesh would hold, and its refusals and order on the way back.
	std::vector<unsigned int> Indices = TrianglesTaken(Data);
	const bool bReduced = MakeSimplifier().SimplifyToMinimalPlanar(PositionsOf(Data), Indices, static_cast<double>(Deviation), [](int, int) { return true; });
	FMeshData Result = bReduced ? SoupOf(Data, Geometry::FDynamicMesh3::AcceptedTriangles(Indices.data(), Indices.size(), Data.Verts.Num()), true)
								: SoupOf(Data, Indices, false);
	StitchVerts(Result, StitchDist);
	return Result;
}

KORVIK_FUNCTION(UKorvikBPLibrary, SimplifyMeshData, 0, "FMeshData& Data, int32 TriCount, float StitchDist")
KORVIK_FUNCTION(UKorvikBPLibrary, ReduceMeshData, 0, "FMeshData& Data, float Deviation, float StitchDist")
