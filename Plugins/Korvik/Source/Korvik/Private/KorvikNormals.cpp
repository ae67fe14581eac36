// Per-vertex normals: splitting shared vertices, face normals, softening and moving along normals.
#include "KorvikBPLibrary.h"
#include "KorvikLog.h"
#include "KorvikCells.h"
#include "KorvikMeshAccess.h"

using KorvikCells::CellOf;
using KorvikMesh::IsVertexIndex;

void UKorvikBPLibrary::SplitNormals(FMeshData& Data)
{
	const int32 NumVerts = Data.Verts.Num();
	const bool bCopyNormals = Data.Normals.Num() >= NumVerts;
	const bool bCopyUVs = Data.UVs.Num() >= NumVerts;
	const bool bCopyColors = Data.Colors.Num() >= NumVerts;
	const int32 NumEntries = Data.Tris.Num();

	// First count the copies so each array grows once.
	TArray<uint8> Claimed;
	Claimed.Init(0, NumVerts);
	int32 NumCopies = 0;
	for (int32 Corner = 0; Corner < NumEntries; ++Corner)
	{
		const int32 Vertex = Data.Tris[Corner];
		if (IsVertexIndex(Vertex, NumVerts))
		{
			NumCopies += Claimed[Vertex] ? 1 : 0;
			Claimed[Vertex] = 1;
		}
	}
	if (NumCopies == 0)
	{
		return;
	}
	// The first corner that uses a vertex keeps it; every later one gets a copy of its own, appended
	// in corner order. A corner that names no vertex is left as it is. The arrays grow once and the
	// copies are written in place.
	const int32 NumNormals = Data.Normals.Num();
	const int32 NumUVs = Data.UVs.Num();
	const int32 NumColors = Data.Colors.Num();
	Data.Verts.SetNum(NumVerts + NumCopies);
	if (bCopyNormals)
	{
		Data.Normals.SetNum(NumNormals + NumCopies);
	}
	if (bCopyUVs)
	{
		Data.UVs.SetNum(NumUVs + NumCopies);
	}
	if (bCopyColors)
	{
		Data.Colors.SetNum(NumColors + NumCopies);
	}
	FVector* const Verts = Data.Verts.GetData();
	FVector* const Normals = Data.Normals.GetData();
	FVector2D* const UVs = Data.UVs.GetData();
	FLinearColor* const Colors = Data.Colors.GetData();
	int32* const Tris = Data.Tris.GetData();
	int32 Copy = 0;
	Claimed.Init(0, NumVerts);
	// The corners name vertices in any order: their values are fetched a few corners ahead, so
	// that the reads of shuffled meshes overlap instead of waiting one by one.
	constexpr int32 Ahead = 16;
	for (int32 Corner = 0; Corner < NumEntries; ++Corner)
	{
		if (Corner + Ahead < NumEntries)
		{
			const int32 Next = Tris[Corner + Ahead];
			if (IsVertexIndex(Next, NumVerts))
			{
				__builtin_prefetch(Verts + Next);
				__builtin_prefetch(Normals + (bCopyNormals ? Next : 0));
				__builtin_prefetch(UVs + (bCopyUVs ? Next : 0));
				__builtin_prefetch(Colors + (bCopyColors ? Next : 0));
			}
		}
		const int32 Vertex = Tris[Corner];
		if (!IsVertexIndex(Vertex, NumVerts))
		{
			continue;
		}
		if (!Claimed[Vertex])
		{
			Claimed[Vertex] = 1;
			continue;
		}
		Verts[NumVerts + Copy] = Verts[Vertex];
		Tris[Corner] = NumVerts + Copy;
		if (bCopyNormals)
		{
			Normals[NumNormals + Copy] = Normals[Vertex];
		}
		if (bCopyUVs)
		{
			UVs[NumUVs + Copy] = UVs[Vertex];
		}
		if (bCopyColors)
		{
			Colors[NumColors + Copy] = Colors[Vertex];
		}
		++Copy;
	}
}

void UKorvikBPLibrary::SetNormalsToFace(FMeshData& Data, bool SplitNormalsFirst)
{
	if (SplitNormalsFirst)
	{
		SplitNormals(Data);
	}
	const int32 NumVerts = Data.Verts.Num();
	// Vertices that no triangle uses keep the library's default normal for flat geometry.
	Data.Normals.Init(FVector(0.f, 0.f, 1.f), NumVerts);
	KorvikMesh::ForEachValidTriangle(Data, [&Data](int32, const KorvikMesh::FTriCorners& Corners) {
		const int32 A = Corners[0];
		const int32 B = Corners[1];
		const int32 C = Corners[2];
		const FVector Normal = TriNormal(Data.Verts[A], Data.Verts[B], Data.Verts[C]);
		Data.Normals[A] = Normal;
		Data.Normals[B] = Normal;
		Data.Normals[C] = Normal;
	});
}

void UKorvikBPLibrary::SoftenNormals(FMeshData& Data, float Alpha, float AvgAlpha)
{
	const int32 NumVerts = Data.Verts.Num();
	const int32 NumNormals = Data.Normals.Num();
	if (NumNormals < NumVerts)
	{
		// A mesh without normals has nothing to soften; a short array is refused.
		if (NumNormals > 0)
		{
			UE_LOG(LogKorvik, Warning, "SoftenNormals: %d normals for %d vertices; nothing is softened", NumNormals, NumVerts);
		}
		return;
	}

	// Across coincident vertices: the normalised sum of the normals in each 0.1-wide cell.
	if (Alpha > 0.f)
	{
		TMap<FCoord, int32> CellIds;
		TArray<FVector> CellSums;
		TArray<int32> CellOfVertex;
		CellOfVertex.SetNum(NumVerts);
		for (int32 Index = 0; Index < NumVerts; ++Index)
		{
			const FCoord Cell = CellOf(Data.Verts[Index], 10.f);
			int32 Id;
			if (const int32* Found = CellIds.Find(Cell))
			{
				Id = *Found;
				CellSums[Id] += Data.Normals[Index];
			}
			else
			{
				Id = CellSums.Add(Data.Normals[Index]);
				CellIds.Add(Cell, Id);
			}
			CellOfVertex[Index] = Id;
		}
		for (FVector& Sum : CellSums)
		{
			Sum.Normalize();
		}
		for (int32 Index = 0; Index < NumVerts; ++Index)
		{
			FVector& Normal = Data.Normals[Index];
			Normal = Normal + (CellSums[CellOfVertex[Index]] - Normal) * Alpha;
		}
	}

	// Across neighbouring triangles: each corner adds the sum of its triangle's three normals.
	if (AvgAlpha > 0.f)
	{
		TArray<FVector> Sums;
		Sums.Init(FVector::ZeroVector, NumNormals);
		TArray<uint8> HasSum;
		HasSum.Init(0, NumNormals);
		for (int32 Tri = 0, NumTris = Data.Tris.Num() / 3; Tri < NumTris; ++Tri)
		{
			const int32 Corners[3] = {Data.Tris[3 * Tri], Data.Tris[3 * Tri + 1], Data.Tris[3 * Tri + 2]};
			if (!IsVertexIndex(Corners[0], NumNormals) || !IsVertexIndex(Corners[1], NumNormals) || !IsVertexIndex(Corners[2], NumNormals))
			{
				continue;
			}
			const FVector Sum = Data.Normals[Corners[0]] + Data.Normals[Corners[1]] + Data.Normals[Corners[2]];
			for (const int32 Corner : Corners)
			{
				Sums[Corner] += Sum;
				HasSum[Corner] = 1;
			}
		}
		for (int32 Index = 0; Index < NumNormals; ++Index)
		{
			if (HasSum[Index])
			{
				FVector Average = Sums[Index];
				Average.Normalize();
				FVector& Normal = Data.Normals[Index];
				Normal = Normal + (Average - Normal) * AvgAlpha;
			}
		}
	}
}

void UKorvikBPLibrary::ScaleMeshDataByNormals(FMeshData& Data, float Amount)
{
	const int32 NumVerts = Data.Verts.Num();
	if (Data.Normals.Num() < NumVerts)
	{
		// A mesh without normals has no direction to move along; a short array is refused.
		if (Data.Normals.Num() > 0)
		{
			UE_LOG(LogKorvik, Warning, "ScaleMeshDataByNormals: %d normals for %d vertices; nothing is moved", Data.Normals.Num(), NumVerts);
		}
		return;
	}
	for (int32 Index = 0; Index < NumVerts; ++Index)
	{
		Data.Verts[Index] = Data.Verts[Index] + Data.Normals[Index] * Amount;
	}
}

KORVIK_FUNCTION(UKorvikBPLibrary, SetNormalsToFace, 0, "FMeshData& Data, bool SplitNormalsFirst")
KORVIK_FUNCTION(UKorvikBPLibrary, SplitNormals, 0, "FMeshData& Data")
KORVIK_FUNCTION(UKorvikBPLibrary, SoftenNormals, 0, "FMeshData& Data, float Alpha, float AvgAlpha")
KORVIK_FUNCTION(UKorvikBPLibrary, ScaleMeshDataByNormals, 0, "FMeshData& Data, float Amount")
