// Edge maps (for every edge, the triangles on either side) and walking a point across a surface
// from triangle to triangle, bending the direction over every fold.
#include "KorvikBPLibrary.h"
#include "KorvikTrianglesInternal.h"

namespace
{
// Looks the edge up as given, then reversed; a hit on the reversed pair leaves Find reversed, so the
// caller holds the edge in the direction the map stores it.
FTriEdge* FindEdge(TMap<FTriEdge, FTriEdge>& Map, FTriEdge& Find)
{
	if (FTriEdge* Found = Map.Find(Find))
	{
		return Found;
	}
	std::swap(Find.A, Find.B);
	if (FTriEdge* Found = Map.Find(Find))
	{
		return Found;
	}
	std::swap(Find.A, Find.B);
	return nullptr;
}

// The rotator of the frame whose Z axis is Normal.
FRotator FrameOf(const FVector& Normal) { return FRotationMatrix::MakeFromZ(Normal).Rotator(); }

constexpr int32 MaxWalkIterations = 100;
} // namespace

void UKorvikBPLibrary::MapSurface(FMeshData& Data, TMap<FTriEdge, FTriEdge>& Map)
{
	Map.Empty();
	const int32 NumTris = Data.Tris.Num() / 3;
	if (NumTris == 0)
	{
		return;
	}
	Map.Reserve(NumTris * 2);
	for (int32 Tri = 0; Tri < NumTris * 3; Tri += 3)
	{
		for (int32 Side = 0; Side < 3; ++Side)
		{
			FTriEdge Edge(Data.Tris[Tri + Side], Data.Tris[Tri + (Side + 1) % 3]);
			if (FTriEdge* Found = FindEdge(Map, Edge))
			{
				Found->B = Tri; // the first triangle stays; the latest further one replaces any earlier
			}
			else
			{
				Map.Add(Edge, FTriEdge(Tri, -1));
			}
		}
	}
}

bool UKorvikBPLibrary::MapContainsTriEdge(TMap<FTriEdge, FTriEdge>& Map, FTriEdge& Find) { return FindEdge(Map, Find) != nullptr; }

FTriEdge UKorvikBPLibrary::GetTriEdgeFromMap(TMap<FTriEdge, FTriEdge>& Map, FTriEdge& Find)
{
	const FTriEdge* Found = FindEdge(Map, Find);
	return Found ? *Found : FTriEdge(-1, -1);
}

int32 UKorvikBPLibrary::NextTriangle(FMeshData& Data, TMap<FTriEdge, FTriEdge> Map, int32 Tri, FVector Point, FVector Dir, FVector& Out, FVector& OutDir)
{
	FVector A, B, C;
	// A triangle whose corners name no vertex has no place to walk on, as one beyond Tris.
	if (!KorvikMesh::ReadCorners(Data, Tri, A, B, C))
	{
		return -1;
	}
	float Remaining = Dir.Size();
	FVector Direction = Dir;
	Direction.Normalize();
	FVector Position = Point;
	int32 Current = Tri;
	FVector PreviousNormal = TriNormal(A, B, C);
	for (int32 Count = 1;; ++Count)
	{
		FVector Target = Position + Direction * Remaining;
		FVector Start = Position;
		int32 Side = 0;
		FVector Reached;
		const bool bInside = PointInsideTriangle(Start, Target, A, B, C, Side, Reached, true);
		const float Step = FMath::Min((Reached - Position).Size(), Remaining);
		Remaining = FMath::Max(Remaining - Step, 0.f);
		bool bDone = bInside;
		if (!bInside)
		{
			int32 Next = Current;
			if (Side >= 0 && Side < 3)
			{
				FTriEdge Edge(Data.Tris[Current + Side], Data.Tris[Current + (Side + 1) % 3]);
				if (const FTriEdge* Found = FindEdge(Map, Edge))
				{
					Next = Found->A == Current ? Found->B : (Found->B == Current ? Found->A : -1);
				}
			}
			// A map from another mesh may name a triangle that Data lacks: the walk leaves the mesh.
			FVector NA, NB, NC;
			if (Next != Current && Next != -1 && !KorvikMesh::ReadCorners(Data, Next, NA, NB, NC))
			{
				Next = -1;
			}
			if (Next == -1)
			{
				Current = -1;
				bDone = true;
			}
			else if (Next != Current)
			{
				Current = Next;
				A = NA;
				B = NB;
				C = NC;
				const FVector NewNormal = TriNormal(A, B, C);
				// The difference of the two frames' rotators, angle by angle, turns the direction.
				const FRotator Turn = FrameOf(NewNormal) - FrameOf(PreviousNormal);
				Direction = Turn.RotateVector(Direction);
				Direction = Direction - NewNormal * (Direction | NewNormal);
				PreviousNormal = NewNormal;
			}
		}
		FVector Move = Reached - Position;
		Move.Normalize();
		Position = Position + Move * Step;
		if (Count > MaxWalkIterations || Remaining == 0.f || bDone)
		{
			break;
		}
	}
	Out = Position;
	OutDir = Direction;
	return Current;
}

KORVIK_FUNCTION(UKorvikBPLibrary, MapSurface, 0, "FMeshData& Data, TMap<FTriEdge, FTriEdge>& Map")
KORVIK_FUNCTION(UKorvikBPLibrary, MapContainsTriEdge, FUNC_BlueprintPure, "TMap<FTriEdge, FTriEdge>& Map, FTriEdge& Find")
KORVIK_FUNCTION(UKorvikBPLibrary, GetTriEdgeFromMap, FUNC_BlueprintPure, "TMap<FTriEdge, FTriEdge>& Map, FTriEdge& Find")
KORVIK_FUNCTION(UKorvikBPLibrary, NextTriangle, FUNC_HasDefaults,
	"FMeshData& Data, TMap<FTriEdge, FTriEdge> Map, int32 Tri = 0, FVector Point = (0, 0, 0), FVector Dir = (1, 0, 0), FVector& Out [out], FVector& OutDir "
	"[out]")
