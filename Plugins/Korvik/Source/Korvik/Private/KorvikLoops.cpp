// Edge loops of a mesh's open border, and lengths and points along loops. A loop's segment i runs
// from point i - 1 to point i, the first one closing the loop from the last point.
#include "KorvikBPLibrary.h"
#include "KorvikMeshAccess.h"

namespace
{
// Every undirected edge once, in the direction and at the place of its first appearance; the value
// marks an edge that a further triangle uses (with either winding). A corner that names no vertex
// has no position to put on a loop, so such a triangle is left out, as is one that repeats a vertex.
TMap<FCoord, uint8> MarkSharedEdges(const FMeshData& Data)
{
	TMap<FCoord, uint8> Edges;
	Edges.Reserve(Data.Tris.Num() / 3 * 2);
	KorvikMesh::ForEachValidTriangle(Data, [&](int32, const KorvikMesh::FTriCorners& Corners) {
		if (Corners.RepeatsAVertex())
		{
			return;
		}
		for (int32 Side = 0; Side < 3; ++Side)
		{
			const int32 X = Corners[Side];
			const int32 Y = Corners[(Side + 1) % 3];
			const FCoord Edge(X, Y, 0, 0);
			if (uint8* Shared = Edges.Find(Edge))
			{
				*Shared = 1;
			}
			else if (uint8* Reverse = Edges.Find(FCoord(Y, X, 0, 0)))
			{
				*Reverse = 1;
			}
			else
			{
				Edges.Add(Edge, 0);
			}
		}
	});
	return Edges;
}

// Border links against the corner order: second corner -> first corner. A later edge out of the
// same vertex replaces the target but keeps the entry's place.
TMap<int32, int32> LinkBorderEdges(const TMap<FCoord, uint8>& Edges)
{
	TMap<int32, int32> Next;
	for (const auto& Pair : Edges)
	{
		if (Pair.Value == 0)
		{
			Next.Add(Pair.Key.Y, Pair.Key.X);
		}
	}
	return Next;
}

// Follows the links from the first linked vertex, using each link once, until the walk closes at
// the start (after two steps at least), finds no link or exceeds Limit steps. Tells whether the last
// point repeats a vertex already on the loop.
bool WalkBorderLinks(const FMeshData& Data, TMap<int32, int32>& Next, int64 Limit, TArray<FVector>& Result)
{
	const int32 Start = (*Next.begin()).Key;
	Result.Add(Data.Verts[Start]);
	TMap<int32, uint8> Visited;
	Visited.Add(Start, 1);
	int64 Steps = 0;
	int32 Current = Start;
	bool bEndsOnVisited = false;
	for (;;)
	{
		int32 Following = Current;
		bool bStepFound = false;
		if (const int32* Found = Next.Find(Current))
		{
			Following = *Found;
			Result.Add(Data.Verts[Following]);
			bStepFound = true;
		}
		Next.Remove(Current);
		if (bStepFound)
		{
			// The walk has come back to a vertex already on the loop (the start, when it closes).
			bEndsOnVisited = Visited.Contains(Following);
			Visited.Add(Following, 1);
		}
		if (Following == Start && Steps >= 2)
		{
			break;
		}
		++Steps;
		if (Steps > Limit || !bStepFound)
		{
			break;
		}
		Current = Following;
	}
	return bEndsOnVisited;
}
} // namespace

TArray<FVector> UKorvikBPLibrary::GetEdgeLoopFromMeshData(FMeshData& Data, bool Closed)
{
	TArray<FVector> Result;
	const int32 NumEntries = Data.Tris.Num();
	if (NumEntries < 3)
	{
		return Result;
	}
	TMap<int32, int32> Next = LinkBorderEdges(MarkSharedEdges(Data));
	if (Next.Num() == 0)
	{
		return Result;
	}
	const bool bEndsOnVisited = WalkBorderLinks(Data, Next, 2 * static_cast<int64>(NumEntries), Result);

	// An open loop lists each border vertex once: the last point goes only when it repeats a vertex
	// already on the loop. A walk that stopped at a border vertex without a following edge keeps it.
	if (!Closed && Result.Num() >= 2 && bEndsOnVisited)
	{
		Result.RemoveAt(Result.Num() - 1);
	}
	return Result;
}

float UKorvikBPLibrary::GetLoopDistances(TArray<FVector>& Loop, TArray<float>& Dists)
{
	const int32 Num = Loop.Num();
	if (Num < 2)
	{
		return 0.f;
	}
	Dists.Reset(Num);
	float Total = 0.f;
	for (int32 Index = 0; Index < Num; ++Index)
	{
		const FVector& Previous = Loop[Index == 0 ? Num - 1 : Index - 1];
		const float Dist = (Loop[Index] - Previous).Size();
		Dists.Add(Dist);
		Total += Dist;
	}
	return Total;
}

float UKorvikBPLibrary::GetLoopDistancesFromStart(TArray<FVector>& Loop, TArray<float>& Dists, bool Closed)
{
	const int32 Num = Loop.Num();
	if (Num < 2)
	{
		return 0.f;
	}
	Dists.Reset(Num);
	float Running = 0.f;
	for (int32 Index = 0; Index < Num; ++Index)
	{
		if (Index == 0 && !Closed)
		{
			Dists.Add(0.f);
			continue;
		}
		const FVector& Previous = Loop[Index == 0 ? Num - 1 : Index - 1];
		Running += (Loop[Index] - Previous).Size();
		Dists.Add(Running);
	}
	return Running;
}

float UKorvikBPLibrary::TotalLoopLength(TArray<FVector>& Loop)
{
	const int32 Num = Loop.Num();
	if (Num < 2)
	{
		return 0.f;
	}
	float Total = 0.f;
	for (int32 Index = 0; Index < Num; ++Index)
	{
		Total += (Loop[Index] - Loop[Index == 0 ? Num - 1 : Index - 1]).Size();
	}
	return Total;
}

FVector UKorvikBPLibrary::GetPointOnLoop(TArray<FVector>& Loop, float Alpha)
{
	const int32 Num = Loop.Num();
	if (Num == 0)
	{
		return FVector::ZeroVector;
	}
	if (Num == 1)
	{
		return Loop[0];
	}
	float A = Alpha;
	if (!(A >= 0.f))
	{
		A = 0.f; // negative or NaN
	}
	if (A > 1.f)
	{
		A = FMath::Fmod(A, 1.f);
		if (!(A >= 0.f))
		{
			A = 0.f; // an infinite Alpha has no fractional part
		}
	}
	const float D = A * static_cast<float>(Num);
	const float Floor = FMath::FloorToFloat(D);
	const int32 Lo = FMath::FloorToInt(D) % Num;
	const int32 Hi = FMath::CeilToInt(D) % Num;
	const float F = D - Floor;
	const FVector& From = Loop[Lo];
	const FVector& To = Loop[Hi];
	return FVector(From.X + F * (To.X - From.X), From.Y + F * (To.Y - From.Y), From.Z + F * (To.Z - From.Z));
}

KORVIK_FUNCTION(UKorvikBPLibrary, GetEdgeLoopFromMeshData, 0, "FMeshData& Data, bool Closed")
KORVIK_FUNCTION(UKorvikBPLibrary, GetLoopDistances, 0, "TArray<FVector>& Loop, TArray<float>& Dists")
KORVIK_FUNCTION(UKorvikBPLibrary, GetLoopDistancesFromStart, 0, "TArray<FVector>& Loop [out], TArray<float>& Dists [out], bool Closed")
KORVIK_FUNCTION(UKorvikBPLibrary, GetPointOnLoop, FUNC_HasDefaults, "TArray<FVector>& Loop, float Alpha = 0.5")
KORVIK_FUNCTION(UKorvikBPLibrary, TotalLoopLength, 0, "TArray<FVector>& Loop")
