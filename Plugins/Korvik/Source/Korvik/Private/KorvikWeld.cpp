// Welding vertices by cell, dropping unused vertices, pairing vertices with a list of positions,
// deleting triangles and shifting vertices at random.
#include "KorvikBPLibrary.h"
#include "KorvikAttributes.h"
#include "KorvikCells.h"
#include "KorvikMeshAccess.h"
#include "KorvikTrianglesInternal.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

using KorvikCells::CellOf;
using KorvikMesh::IsVertexIndex;

FMeshData UKorvikBPLibrary::WeldMeshData(FMeshData& Data, float Tol, bool InPlace, bool RemoveUnused)
{
	FMeshData Result;
	const int32 NumNormals = Data.Normals.Num();
	if (!InPlace)
	{
		Result = Data;
	}
	FMeshData& Target = InPlace ? Data : Result;
	// Tol counts cells per unit; a negative or NaN one falls back to unit cells.
	const float Scale = Tol >= 0.f ? Tol : 1.f;
	const int32 NumVerts = Target.Verts.Num();

	// The survivor of each vertex once a corner has met it, so that each merged vertex adds its normal
	// to its survivor exactly once however many corners use it.
	TArray<int32> SurvivorOf;
	SurvivorOf.Init(INDEX_NONE, NumVerts);
	KorvikCells::FCellTable Survivors(NumVerts);
	constexpr int32 LookAhead = 8;
	for (int32 Corner = 0, NumEntries = Target.Tris.Num(); Corner < NumEntries; ++Corner)
	{
		if (Corner + LookAhead < NumEntries)
		{
			const int32 Ahead = Target.Tris[Corner + LookAhead];
			if (IsVertexIndex(Ahead, NumVerts))
			{
				Survivors.Prefetch(CellOf(Target.Verts[Ahead], Scale));
			}
		}
		const int32 Vertex = Target.Tris[Corner];
		if (!IsVertexIndex(Vertex, NumVerts))
		{
			continue;
		}
		int32 Survivor = SurvivorOf[Vertex];
		if (Survivor == INDEX_NONE)
		{
			bool bFirstInCell = false;
			Survivor = Survivors.FindOrAdd(CellOf(Target.Verts[Vertex], Scale), Vertex, bFirstInCell);
			if (!bFirstInCell && Survivor < NumNormals && Vertex < NumNormals)
			{
				Target.Normals[Survivor] += Target.Normals[Vertex];
			}
			SurvivorOf[Vertex] = Survivor;
		}
		// Meshes without normals are welded all the same, only without the sums.
		Target.Tris[Corner] = Survivor;
	}

	if (RemoveUnused)
	{
		RemoveUnusedVerts(Target, false, true);
	}
	for (FVector& Normal : Target.Normals)
	{
		Normal.Normalize();
	}
	return Result;
}

FMeshData UKorvikBPLibrary::RemoveUnusedVerts(FMeshData& Data, bool RemoveDegen, bool InPlace)
{
	const int32 NumTris = Data.Tris.Num() / 3;
	const int32 NumVerts = Data.Verts.Num();
	const int32 NumNormals = Data.Normals.Num();
	const int32 NumUVs = Data.UVs.Num();
	const int32 NumColors = Data.Colors.Num();

	FMeshData Built;
	Built.Tris.Reserve(NumTris * 3);
	// At most every vertex survives, and at most three per triangle.
	const int32 MostVerts = FMath::Min(NumVerts, NumTris * 3);
	Built.Verts.Reserve(MostVerts);
	Built.Normals.Reserve(FMath::Min(MostVerts, NumNormals));
	Built.UVs.Reserve(FMath::Min(MostVerts, NumUVs));
	Built.Colors.Reserve(FMath::Min(MostVerts, NumColors));
	TArray<int32> NewIndex;
	NewIndex.Init(INDEX_NONE, NumVerts);
	// A triangle with a corner that names no vertex is dropped whole, so the index list keeps holding
	// whole triangles.
	KorvikMesh::ForEachValidTriangle(Data, [&](int32, const KorvikMesh::FTriCorners& Corners) {
		if (RemoveDegen && Corners.RepeatsAVertex())
		{
			return;
		}
		for (const int32 Vertex : Corners.Index)
		{
			int32& Mapped = NewIndex[Vertex];
			if (Mapped == INDEX_NONE)
			{
				Mapped = KorvikAttributes::AddVertexWithAttributes(Built, Data, Vertex);
			}
			Built.Tris.Add(Mapped);
		}
	});
	if (InPlace)
	{
		Data = std::move(Built);
		return FMeshData();
	}
	return Built;
}

namespace
{
// The nearest-point fallback of RediscoverVerts: GetClosestVert's answer over the whole list (the
// lowest-indexed point within GoodEnough, else the nearest, lowest index among equally near ones),
// found through a k-d tree. Every distance is GetClosestVert's own single-precision one, and each
// node's box distance is computed in the same order of operations, so it never exceeds the distance
// of a point inside the box: pruning by it loses no point that the scan could pick, ties included.
class FListedPointTree
{
public:
	void Build(const TArray<FVector>& Points)
	{
		Entries.clear();
		Nodes.clear();
		Entries.reserve(static_cast<size_t>(Points.Num()));
		for (int32 Index = 0; Index < Points.Num(); ++Index)
		{
			const FVector& Point = Points[Index];
			// A point with a coordinate that is not finite is never at a distance below BIG_NUMBER.
			if (FMath::IsFinite(Point.X) && FMath::IsFinite(Point.Y) && FMath::IsFinite(Point.Z))
			{
				Entries.push_back({Point, Index});
			}
		}
		if (Entries.empty())
		{
			return;
		}
		Nodes.reserve(2 * Entries.size() / LeafSize + 1);
		Arrange(0, static_cast<int32>(Entries.size()));
	}

	int32 Closest(const FVector& Loc, float GoodEnough) const
	{
		// From a position that is not finite every distance is infinite or NaN.
		if (Nodes.empty() || !FMath::IsFinite(Loc.X) || !FMath::IsFinite(Loc.Y) || !FMath::IsFinite(Loc.Z))
		{
			return -1;
		}
		FBest Best;
		Nearest(0, Loc, Best);
		const float Limit = GoodEnough * GoodEnough;
		if (Best.Index >= 0 && Best.Distance <= Limit)
		{
			// Some point is good enough: the scan stops at the first of them in list order.
			LowestWithin(0, Loc, Limit, Best.Index);
		}
		return Best.Index;
	}

private:
	struct FEntry
	{
		FVector Position;
		int32 Index;
	};
	struct FNode
	{
		FVector Min;
		FVector Max;
		int32 Begin;
		int32 End;
		int32 Right; // the second child (the first follows the node), INDEX_NONE for a leaf
		int32 MinIndex; // the lowest list index below the node
	};
	struct FBest
	{
		float Distance = BIG_NUMBER;
		int32 Index = -1;
	};
	static constexpr int32 LeafSize = 8;

	// The scan's rule: a point is a candidate below BIG_NUMBER, and replaces the best only when
	// strictly nearer, so the lowest index wins among equals.
	static bool IsBetter(float Distance, int32 Index, const FBest& Best)
	{
		return Distance < Best.Distance || (Distance == Best.Distance && Best.Index >= 0 && Index < Best.Index);
	}

	// Splits at the median of the widest side of the box, the nodes in depth-first order.
	int32 Arrange(int32 Begin, int32 End)
	{
		const int32 Number = static_cast<int32>(Nodes.size());
		Nodes.push_back({});
		FVector Min = Entries[static_cast<size_t>(Begin)].Position, Max = Min;
		int32 MinIndex = Entries[static_cast<size_t>(Begin)].Index;
		for (int32 Entry = Begin + 1; Entry < End; ++Entry)
		{
			const FEntry& E = Entries[static_cast<size_t>(Entry)];
			Min = FVector(FMath::Min(Min.X, E.Position.X), FMath::Min(Min.Y, E.Position.Y), FMath::Min(Min.Z, E.Position.Z));
			Max = FVector(FMath::Max(Max.X, E.Position.X), FMath::Max(Max.Y, E.Position.Y), FMath::Max(Max.Z, E.Position.Z));
			MinIndex = FMath::Min(MinIndex, E.Index);
		}
		int32 Right = INDEX_NONE;
		if (End - Begin > LeafSize)
		{
			const FVector Extent = Max - Min;
			const int32 Axis = Extent.X >= Extent.Y && Extent.X >= Extent.Z ? 0 : (Extent.Y >= Extent.Z ? 1 : 2);
			const int32 Middle = Begin + (End - Begin) / 2;
			std::nth_element(Entries.begin() + Begin, Entries.begin() + Middle, Entries.begin() + End,
				[Axis](const FEntry& A, const FEntry& B) { return (&A.Position.X)[Axis] < (&B.Position.X)[Axis]; });
			Arrange(Begin, Middle);
			Right = Arrange(Middle, End);
		}
		Nodes[static_cast<size_t>(Number)] = {Min, Max, Begin, End, Right, MinIndex};
		return Number;
	}

	// The squared distance to the node's box, 0 inside, summed as the point distances are.
	static float BoxDistance(const FNode& Node, const FVector& Loc)
	{
		const auto Gap = [](float Low, float High, float At) { return At < Low ? Low - At : (At > High ? At - High : 0.f); };
		const float DX = Gap(Node.Min.X, Node.Max.X, Loc.X);
		const float DY = Gap(Node.Min.Y, Node.Max.Y, Loc.Y);
		const float DZ = Gap(Node.Min.Z, Node.Max.Z, Loc.Z);
		return DX * DX + DY * DY + DZ * DZ;
	}

	// Whether a node at this box distance may hold a point that beats the best.
	bool MayHold(int32 Number, float Distance, const FBest& Best) const
	{
		return Distance < Best.Distance || (Distance == Best.Distance && Best.Index >= 0 && Nodes[static_cast<size_t>(Number)].MinIndex < Best.Index);
	}

	void Nearest(int32 Number, const FVector& Loc, FBest& Best) const
	{
		const FNode& Node = Nodes[static_cast<size_t>(Number)];
		if (Node.Right == INDEX_NONE)
		{
			for (int32 Entry = Node.Begin; Entry < Node.End; ++Entry)
			{
				const FEntry& E = Entries[static_cast<size_t>(Entry)];
				const float Distance = KorvikTriangles::SquaredDistance(E.Position, Loc);
				if (IsBetter(Distance, E.Index, Best))
				{
					Best = {Distance, E.Index};
				}
			}
			return;
		}
		int32 Near = Number + 1, Far = Node.Right;
		float NearDistance = BoxDistance(Nodes[static_cast<size_t>(Near)], Loc);
		float FarDistance = BoxDistance(Nodes[static_cast<size_t>(Far)], Loc);
		if (FarDistance < NearDistance ||
			(FarDistance == NearDistance && Nodes[static_cast<size_t>(Far)].MinIndex < Nodes[static_cast<size_t>(Near)].MinIndex))
		{
			std::swap(Near, Far);
			std::swap(NearDistance, FarDistance);
		}
		if (MayHold(Near, NearDistance, Best))
		{
			Nearest(Near, Loc, Best);
		}
		if (MayHold(Far, FarDistance, Best))
		{
			Nearest(Far, Loc, Best);
		}
	}

	// Lowers Lowest to the lowest list index of a point within Limit (and below BIG_NUMBER).
	void LowestWithin(int32 Number, const FVector& Loc, float Limit, int32& Lowest) const
	{
		const FNode& Node = Nodes[static_cast<size_t>(Number)];
		if (Node.MinIndex >= Lowest || !(BoxDistance(Node, Loc) <= Limit))
		{
			return;
		}
		if (Node.Right == INDEX_NONE)
		{
			for (int32 Entry = Node.Begin; Entry < Node.End; ++Entry)
			{
				const FEntry& E = Entries[static_cast<size_t>(Entry)];
				const float Distance = KorvikTriangles::SquaredDistance(E.Position, Loc);
				if (E.Index < Lowest && Distance <= Limit && Distance < BIG_NUMBER)
				{
					Lowest = E.Index;
				}
			}
			return;
		}
		// The side with the lower indices first: it may settle the other.
		const bool bLeftFirst = Nodes[static_cast<size_t>(Number + 1)].MinIndex <= Nodes[static_cast<size_t>(Node.Right)].MinIndex;
		LowestWithin(bLeftFirst ? Number + 1 : Node.Right, Loc, Limit, Lowest);
		LowestWithin(bLeftFirst ? Node.Right : Number + 1, Loc, Limit, Lowest);
	}

	std::vector<FEntry> Entries; // the finite listed points, in tree order
	std::vector<FNode> Nodes;
};
} // namespace

void UKorvikBPLibrary::RediscoverVerts(FMeshData& Data, TArray<FVector>& Verts, float GoodEnough, TMap<int32, int32>& Remap, bool Reverse)
{
	const int32 NumListed = Verts.Num();
	const int32 NumVerts = Data.Verts.Num();
	// Half-unit cells over the list; a later position in a cell replaces an earlier one.
	TMap<FCoord, int32> ListedCells;
	for (int32 Listed = 0; Listed < NumListed; ++Listed)
	{
		ListedCells.Add(CellOf(Verts[Listed], 2.f), Listed);
	}

	constexpr int32 NoCellMatch = -2;
	TArray<int32> CellMatch;
	CellMatch.SetNum(NumVerts);
	// With Reverse set, the keys are listed points. A point that some vertex found in its own cell is
	// taken: the nearest-point fallback of a vertex elsewhere (an interior vertex, for a border list)
	// must not replace that pairing, or a border point would end up on an interior vertex.
	TArray<uint8> TakenByCell;
	TakenByCell.Init(0, Reverse ? NumListed : 0);
	int32 NumTaken = 0;
	bool bAnyMiss = false;
	for (int32 Index = 0; Index < NumVerts; ++Index)
	{
		const int32* Found = ListedCells.Find(CellOf(Data.Verts[Index], 2.f));
		CellMatch[Index] = Found ? *Found : NoCellMatch;
		bAnyMiss |= Found == nullptr;
		if (Found && Reverse && !TakenByCell[*Found])
		{
			TakenByCell[*Found] = 1;
			++NumTaken;
		}
	}
	// When every listed point is taken, every fallback pairing would be refused: skip the scans.
	const bool bNeedFallback = bAnyMiss && (!Reverse || NumTaken < NumListed || NumListed == 0);
	FListedPointTree Search;
	if (bNeedFallback)
	{
		Search.Build(Verts);
	}

	for (int32 Index = 0; Index < NumVerts; ++Index)
	{
		int32 Listed = CellMatch[Index];
		const bool bFromCell = Listed != NoCellMatch;
		if (!bFromCell)
		{
			if (!bNeedFallback)
			{
				continue;
			}
			Listed = Search.Closest(Data.Verts[Index], GoodEnough);
		}
		if (!Reverse)
		{
			Remap.Add(Index, Listed);
		}
		else if (bFromCell || Listed < 0 || !TakenByCell[Listed])
		{
			Remap.Add(Listed, Index);
		}
	}
}

void UKorvikBPLibrary::DeleteTriangle(FMeshData& Data, int32 TriIndex, bool DoSwap)
{
	const int32 NumEntries = Data.Tris.Num();
	// Only whole triangles are deleted: a position inside a triangle would take corners of two.
	if (NumEntries < 3 || TriIndex < 0 || TriIndex > NumEntries - 3 || TriIndex % 3 != 0)
	{
		return;
	}
	if (DoSwap)
	{
		for (int32 Corner = 0; Corner < 3; ++Corner)
		{
			if (TriIndex + Corner != NumEntries - 3 + Corner)
			{
				Data.Tris.Swap(TriIndex + Corner, NumEntries - 3 + Corner);
			}
		}
		Data.Tris.RemoveAt(NumEntries - 3, 3);
	}
	else
	{
		Data.Tris.RemoveAt(TriIndex, 3);
	}
}

namespace
{
// One draw: the low 15 bits of the C library's generator, scaled into [0, 1].
float DrawUnit() { return static_cast<float>(std::rand() & 0x7FFF) * 3.0518509e-05f; }

float DrawDistance(float MinDist, float MaxDist) { return MinDist + (MaxDist - MinDist) * DrawUnit(); }

FVector DrawDirection()
{
	float X, Y, Z, LengthSquared;
	do
	{
		X = 2.f * DrawUnit() - 1.f;
		Y = 2.f * DrawUnit() - 1.f;
		Z = 2.f * DrawUnit() - 1.f;
		LengthSquared = X * X + Y * Y + Z * Z;
	} while (LengthSquared > 1.f || LengthSquared < 1e-4f);
	return FVector(X, Y, Z) * (1.f / FMath::Sqrt(LengthSquared));
}
} // namespace

FMeshData UKorvikBPLibrary::RandomShiftMeshDataVerts(FMeshData& Data, float MinDist, float MaxDist, float Tol)
{
	FMeshData Result = Data;
	// Tol is the cell width. A width of zero (or NaN) means no two distinct positions share a cell:
	// an infinite scale sends every position to the cell of its own exact position.
	const float Scale = (Tol == 0.f || FMath::IsNaN(Tol)) ? std::numeric_limits<float>::infinity() : 1.f / Tol;
	const int32 NumNormals = Data.Normals.Num();
	TMap<FCoord, FVector> Placed;
	for (int32 Index = 0, NumVerts = Data.Verts.Num(); Index < NumVerts; ++Index)
	{
		const FVector& Position = Data.Verts[Index];
		const FCoord Cell = CellOf(Position, Scale);
		if (const FVector* Found = Placed.Find(Cell))
		{
			Result.Verts[Index] = *Found;
			continue;
		}
		FVector Moved;
		if (Index < NumNormals)
		{
			const float Along = DrawDistance(MinDist, MaxDist);
			const FVector Direction = DrawDirection();
			const float AlongNormal = DrawDistance(MinDist, MaxDist);
			Moved = Position + Data.Normals[Index] * AlongNormal + Direction * Along;
		}
		else
		{
			const float Along = DrawDistance(MinDist, MaxDist);
			const FVector Direction = DrawDirection();
			Moved = Position + Direction * Along;
		}
		Result.Verts[Index] = Moved;
		Placed.Add(Cell, Moved);
	}
	return Result;
}

KORVIK_FUNCTION(UKorvikBPLibrary, WeldMeshData, 0, "FMeshData& Data, float Tol, bool InPlace, bool RemoveUnused")
KORVIK_FUNCTION(UKorvikBPLibrary, RemoveUnusedVerts, 0, "FMeshData& Data, bool RemoveDegen, bool InPlace")
KORVIK_FUNCTION(
	UKorvikBPLibrary, RediscoverVerts, 0, "FMeshData& Data, TArray<FVector>& Verts, float GoodEnough, TMap<int32, int32>& Remap [out], bool Reverse")
KORVIK_FUNCTION(UKorvikBPLibrary, DeleteTriangle, 0, "FMeshData& Data, int32 TriIndex, bool DoSwap")
KORVIK_FUNCTION(UKorvikBPLibrary, RandomShiftMeshDataVerts, 0, "FMeshData& Data, float MinDist, float MaxDist, float Tol")
