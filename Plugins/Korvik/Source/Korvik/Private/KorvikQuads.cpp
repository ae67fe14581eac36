// Turning the diagonal of a quad of two triangles, and turning a mesh inside out.
#include "KorvikBPLibrary.h"
#include "KorvikMeshAccess.h"

namespace
{
bool AreUsableTris(const FMeshData& Data, int32 Tri1, int32 Tri2) { return KorvikMesh::IsTriPos(Data, Tri1) && KorvikMesh::IsTriPos(Data, Tri2); }

// The two entries a flip replaced, so that it can be undone.
struct FFlipUndo
{
	int32 Position1, Entry1, Position2, Entry2;
};

// Replaces the diagonal E1-E2 shared (in opposite directions) by the two triangles with the one
// joining their opposite corners; both keep their place and winding. False when they share no such
// edge.
bool FlipSharedEdge(FMeshData& Data, int32 Tri1, int32 Tri2, FFlipUndo& Undo)
{
	TArray<int32>& Tris = Data.Tris;
	for (int32 I = 0; I < 3; ++I)
	{
		const int32 NextI = (I + 1) % 3;
		for (int32 J = 0; J < 3; ++J)
		{
			const int32 NextJ = (J + 1) % 3;
			if (Tris[Tri1 + I] != Tris[Tri2 + NextJ] || Tris[Tri1 + NextI] != Tris[Tri2 + J])
			{
				continue;
			}
			const int32 E1 = Tris[Tri1 + I];
			const int32 E2 = Tris[Tri2 + J];
			const int32 O1 = UKorvikBPLibrary::GetMissingTriIndex(Tris[Tri1], Tris[Tri1 + 1], Tris[Tri1 + 2], E1, E2);
			const int32 O2 = UKorvikBPLibrary::GetMissingTriIndex(Tris[Tri2], Tris[Tri2 + 1], Tris[Tri2 + 2], E1, E2);
			Undo.Position1 = Tri1 + UKorvikBPLibrary::GetThisTriIndex(Tris[Tri1], Tris[Tri1 + 1], Tris[Tri1 + 2], E1);
			Undo.Position2 = Tri2 + UKorvikBPLibrary::GetThisTriIndex(Tris[Tri2], Tris[Tri2 + 1], Tris[Tri2 + 2], E2);
			Undo.Entry1 = Tris[Undo.Position1];
			Tris[Undo.Position1] = O2;
			Undo.Entry2 = Tris[Undo.Position2];
			Tris[Undo.Position2] = O1;
			return true;
		}
	}
	return false;
}

float AreaOf(FMeshData& Data, int32 Tri)
{
	return UKorvikBPLibrary::TriangleRadius(Data.Verts[Data.Tris[Tri]], Data.Verts[Data.Tris[Tri + 1]], Data.Verts[Data.Tris[Tri + 2]]);
}
} // namespace

void UKorvikBPLibrary::FlipQuadTriEdge(FMeshData& Data, int32 Tri1, int32 Tri2)
{
	if (!AreUsableTris(Data, Tri1, Tri2))
	{
		return;
	}
	FFlipUndo Undo;
	FlipSharedEdge(Data, Tri1, Tri2, Undo);
}

void UKorvikBPLibrary::FlipQuad_PrioritizeAvgSize(FMeshData& Data, int32 Tri1, int32 Tri2)
{
	// The areas need positions, so every corner must name a vertex.
	if (!AreUsableTris(Data, Tri1, Tri2) || !KorvikMesh::IsValidTriangle(Data, Tri1) || !KorvikMesh::IsValidTriangle(Data, Tri2))
	{
		return;
	}
	const float Area1 = AreaOf(Data, Tri1);
	const float Area2 = AreaOf(Data, Tri2);
	const float Mean = (Area1 + Area2) * 0.5f;
	FFlipUndo Undo;
	if (!FlipSharedEdge(Data, Tri1, Tri2, Undo))
	{
		return;
	}
	const float Flipped1 = AreaOf(Data, Tri1);
	const float Flipped2 = AreaOf(Data, Tri2);
	// Keep the diagonal that makes the areas at least as even; NaN restores.
	if (!(FMath::Abs(Mean - Flipped1) + FMath::Abs(Mean - Flipped2) <= FMath::Abs(Mean - Area1) + FMath::Abs(Mean - Area2)))
	{
		Data.Tris[Undo.Position2] = Undo.Entry2;
		Data.Tris[Undo.Position1] = Undo.Entry1;
	}
}

void UKorvikBPLibrary::RelaxQuadTriOrientation(FMeshData& Data)
{
	// The generators store quads as consecutive pairs of triangles.
	for (int32 Pair = 0, NumPairs = Data.Tris.Num() / 6; Pair < NumPairs; ++Pair)
	{
		FlipQuad_PrioritizeAvgSize(Data, 6 * Pair, 6 * Pair + 3);
	}
}

FMeshData UKorvikBPLibrary::InvertMeshDataFaces(FMeshData& Data, bool InPlace)
{
	FMeshData Result;
	if (!InPlace)
	{
		Result = Data;
	}
	FMeshData& Target = InPlace ? Data : Result;
	// Reversing the whole list turns every triangle over and reverses their order.
	Target.Tris.Reverse();
	for (FVector& Normal : Target.Normals)
	{
		Normal = FVector(-Normal.X, -Normal.Y, -Normal.Z);
	}
	return Result;
}

KORVIK_FUNCTION(UKorvikBPLibrary, FlipQuadTriEdge, 0, "FMeshData& Data, int32 Tri1, int32 Tri2")
KORVIK_FUNCTION(UKorvikBPLibrary, FlipQuad_PrioritizeAvgSize, 0, "FMeshData& Data, int32 Tri1, int32 Tri2")
KORVIK_FUNCTION(UKorvikBPLibrary, RelaxQuadTriOrientation, 0, "FMeshData& Data")
KORVIK_FUNCTION(UKorvikBPLibrary, InvertMeshDataFaces, 0, "FMeshData& Data, bool InPlace")
