// Welding vertices by cell, dropping unused vertices, pairing vertices with a list of positions,
// deleting triangles and shifting vertices at random.
#include "KorvikBPLibrary.h"
#include "KorvikAttributes.h"
#include "KorvikCells.h"
#include "KorvikMeshAccess.h"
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
// The nearest-point fallback of RediscoverVerts, kept cheap on long lists: a k-d tree narrows each
// search to the listed points that can decide it (every point within GoodEnough, and every point as
// near as the nearest), and GetClosestVert picks among those, in list order, exactly as it would
// over the whole list. Points at one position are entered once, under their lowest index, since the
// later ones can never win.
class FListedPointSearch
{
public:
	void Build(const TArray<FVector>& Points)
	{
		TMap<FCoord, int32> Seen;
		Entries.reserve(static_cast<size_t>(Points.Num()));
		for (int32 Index = 0; Index < Points.Num(); ++Index)
		{
			const FVector& Point = Points[Index];
			// A point with a coordinate that is not finite is never at a finite distance.
			if (!FMath::IsFinite(Point.X) || !FMath::IsFinite(Point.Y) || !FMath::IsFinite(Point.Z))
			{
				continue;
			}
			const FCoord Key(KorvikCells::CoordinateBits(Point.X), KorvikCells::CoordinateBits(Point.Y), KorvikCells::CoordinateBits(Point.Z), 1);
			if (Seen.Contains(Key))
			{
				continue;
			}
			Seen.Add(Key, Index);
			Entries.push_back({{Point.X, Point.Y, Point.Z}, Index});
		}
		Arrange(0, static_cast<int32>(Entries.size()), 0);
	}

	int32 ClosestListed(const TArray<FVector>& Points, const FVector& Loc, float GoodEnough)
	{
		Subset.Verts.Reset();
		Chosen.Reset();
		const float Limit = GoodEnough * GoodEnough;
		if (FMath::IsFinite(Loc.X) && FMath::IsFinite(Loc.Y) && FMath::IsFinite(Loc.Z) && !Entries.empty())
		{
			const double Query[3] = {Loc.X, Loc.Y, Loc.Z};
			double Reach = std::numeric_limits<double>::infinity();
			Nearest(0, static_cast<int32>(Entries.size()), 0, Query, Reach);
			if (static_cast<double>(Limit) > Reach)
			{
				Reach = Limit;
			}
			if (!std::isfinite(Reach))
			{
				// GoodEnough beyond any finite reach: the whole list decides.
				FMeshData Whole;
				Whole.Verts = Points;
				return UKorvikBPLibrary::GetClosestVert(Whole, Loc, GoodEnough);
			}
			// Widened past single-precision rounding of the squared distances.
			Reach = Reach * (1.0 + 1e-5) + 1e-30;
			Within(0, static_cast<int32>(Entries.size()), 0, Query, Reach);
			Chosen.Sort();
			for (const int32 Index : Chosen)
			{
				Subset.Verts.Add(Points[Index]);
			}
		}
		const int32 Found = UKorvikBPLibrary::GetClosestVert(Subset, Loc, GoodEnough);
		return Found < 0 ? -1 : Chosen[Found];
	}

private:
	struct FEntry
	{
		double Position[3];
		int32 Index;
	};
	static constexpr int32 LeafSize = 8;

	// An implicit tree: the middle entry of a range splits it on the axis of its depth. Each node
	// keeps the box of its points, under the index of its middle entry (a leaf under its first), so a
	// search skips every node whose box lies beyond its reach.
	struct FBox
	{
		double Min[3];
		double Max[3];
	};

	static int32 NodeKey(int32 Begin, int32 End) { return End - Begin <= LeafSize ? Begin : (Begin + End) / 2; }

	void Arrange(int32 Begin, int32 End, int32 Depth)
	{
		if (Begin >= End)
		{
			return;
		}
		if (Boxes.size() != Entries.size())
		{
			Boxes.resize(Entries.size());
		}
		FBox& Box = Boxes[static_cast<size_t>(NodeKey(Begin, End))];
		for (int32 Axis = 0; Axis < 3; ++Axis)
		{
			Box.Min[Axis] = std::numeric_limits<double>::infinity();
			Box.Max[Axis] = -std::numeric_limits<double>::infinity();
		}
		for (int32 Entry = Begin; Entry < End; ++Entry)
		{
			for (int32 Axis = 0; Axis < 3; ++Axis)
			{
				Box.Min[Axis] = std::min(Box.Min[Axis], Entries[static_cast<size_t>(Entry)].Position[Axis]);
				Box.Max[Axis] = std::max(Box.Max[Axis], Entries[static_cast<size_t>(Entry)].Position[Axis]);
			}
		}
		if (End - Begin <= LeafSize)
		{
			return;
		}
		const int32 Axis = Depth % 3;
		const int32 Middle = (Begin + End) / 2;
		std::nth_element(Entries.begin() + Begin, Entries.begin() + Middle, Entries.begin() + End,
			[Axis](const FEntry& A, const FEntry& B) { return A.Position[Axis] < B.Position[Axis]; });
		Arrange(Begin, Middle, Depth + 1);
		Arrange(Middle + 1, End, Depth + 1);
	}

	static double SquaredDistance(const FEntry& Entry, const double Query[3])
	{
		const double DX = Entry.Position[0] - Query[0];
		const double DY = Entry.Position[1] - Query[1];
		const double DZ = Entry.Position[2] - Query[2];
		return DX * DX + DY * DY + DZ * DZ;
	}

	// The squared distance from the query to the box of a node (0 inside), or infinity for no node.
	double BoxDistance(int32 Begin, int32 End, const double Query[3]) const
	{
		if (Begin >= End)
		{
			return std::numeric_limits<double>::infinity();
		}
		const FBox& Box = Boxes[static_cast<size_t>(NodeKey(Begin, End))];
		double Sum = 0.0;
		for (int32 Axis = 0; Axis < 3; ++Axis)
		{
			const double Below = Box.Min[Axis] - Query[Axis];
			const double Above = Query[Axis] - Box.Max[Axis];
			const double Gap = Below > 0.0 ? Below : (Above > 0.0 ? Above : 0.0);
			Sum += Gap * Gap;
		}
		return Sum;
	}

	void Nearest(int32 Begin, int32 End, int32 Depth, const double Query[3], double& Best) const
	{
		if (End - Begin <= LeafSize)
		{
			for (int32 Entry = Begin; Entry < End; ++Entry)
			{
				Best = std::min(Best, SquaredDistance(Entries[static_cast<size_t>(Entry)], Query));
			}
			return;
		}
		const int32 Middle = (Begin + End) / 2;
		Best = std::min(Best, SquaredDistance(Entries[static_cast<size_t>(Middle)], Query));
		const double Left = BoxDistance(Begin, Middle, Query);
		const double Right = BoxDistance(Middle + 1, End, Query);
		if (Left <= Right)
		{
			if (Left <= Best)
			{
				Nearest(Begin, Middle, Depth + 1, Query, Best);
			}
			if (Right <= Best)
			{
				Nearest(Middle + 1, End, Depth + 1, Query, Best);
			}
		}
		else
		{
			if (Right <= Best)
			{
				Nearest(Middle + 1, End, Depth + 1, Query, Best);
			}
			if (Left <= Best)
			{
				Nearest(Begin, Middle, Depth + 1, Query, Best);
			}
		}
	}

	void Within(int32 Begin, int32 End, int32 Depth, const double Query[3], double Reach)
	{
		if (Begin >= End || BoxDistance(Begin, End, Query) > Reach)
		{
			return;
		}
		if (End - Begin <= LeafSize)
		{
			for (int32 Entry = Begin; Entry < End; ++Entry)
			{
				if (SquaredDistance(Entries[static_cast<size_t>(Entry)], Query) <= Reach)
				{
					Chosen.Add(Entries[static_cast<size_t>(Entry)].Index);
				}
			}
			return;
		}
		const int32 Middle = (Begin + End) / 2;
		if (SquaredDistance(Entries[static_cast<size_t>(Middle)], Query) <= Reach)
		{
			Chosen.Add(Entries[static_cast<size_t>(Middle)].Index);
		}
		Within(Begin, Middle, Depth + 1, Query, Reach);
		Within(Middle + 1, End, Depth + 1, Query, Reach);
	}

	std::vector<FBox> Boxes;
	std::vector<FEntry> Entries;
	FMeshData Subset; // the deciding points, in list order, reused from search to search
	TArray<int32> Chosen; // their indices in the list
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
	FListedPointSearch Search;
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
			Listed = Search.ClosestListed(Verts, Data.Verts[Index], GoodEnough);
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
