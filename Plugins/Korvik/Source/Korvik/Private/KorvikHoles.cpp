// Filling polygons by ear clipping: a hole given as a mesh's vertices in the XY plane, and the
// trailing vertices of a mesh about a normal.
//
// Both scans restart at the first corner after every ear, so the triangles depend on that order. What
// makes them affordable on long polygons is remembering why each corner was turned down: a corner
// whose neighbours have not changed keeps its turn (reflex stays reflex), and one that held another
// vertex inside keeps holding it while that vertex is still in the polygon. Only corners next to a
// removed ear, or whose blocker was the removed vertex, are tested again, which gives exactly the
// triangles of the plain scan.
#include "KorvikBPLibrary.h"
#include "GeomTools.h"

namespace
{
enum class ERejection : uint8
{
	None,
	Reflex,
	Blocked
};

struct FCornerMemo
{
	int32 Prev = INDEX_NONE;
	int32 Next = INDEX_NONE;
	ERejection Rejection = ERejection::None;
	int32 Blocker = INDEX_NONE;
};

// The vertices First .. First + Count - 1 of Verts, as a polygon in index order. IsReflex(A, B, C)
// turns a corner down by its shape; MayCut(First corner) by the caller's own limit (not remembered).
// Cut(prev, next, corner) receives each ear.
class FEarClipper
{
public:
	FEarClipper(const FVector* InVerts, int32 InFirst, int32 InCount) : Verts(InVerts), First(InFirst)
	{
		Loop.SetNum(InCount);
		for (int32 Index = 0; Index < InCount; ++Index)
		{
			Loop[Index] = InFirst + Index;
		}
		Memos.SetNum(InCount);
		InLoop.Init(1, InCount);
	}

	int32 Remaining() const { return Loop.Num(); }

	// One scan from the first corner; true when it cut an ear.
	template <typename FIsReflex, typename FMayCut, typename FCut>
	bool CutFirstEar(FIsReflex&& IsReflex, FMayCut&& MayCut, FCut&& Cut)
	{
		const int32 Num = Loop.Num();
		for (int32 Pos = 0; Pos < Num; ++Pos)
		{
			const int32 PrevPos = Pos == 0 ? Num - 1 : Pos - 1;
			const int32 NextPos = (Pos + 1) % Num;
			const int32 Prev = Loop[PrevPos];
			const int32 Corner = Loop[Pos];
			const int32 Next = Loop[NextPos];
			FCornerMemo& Memo = Memos[Corner - First];
			if (Memo.Prev == Prev && Memo.Next == Next)
			{
				if (Memo.Rejection == ERejection::Reflex || (Memo.Rejection == ERejection::Blocked && InLoop[Memo.Blocker - First]))
				{
					continue;
				}
			}
			Memo.Prev = Prev;
			Memo.Next = Next;
			Memo.Rejection = ERejection::None;
			const FVector& A = Verts[Prev];
			const FVector& B = Verts[Corner];
			const FVector& C = Verts[Next];
			if (IsReflex(A, B, C))
			{
				Memo.Rejection = ERejection::Reflex;
				continue;
			}
			if (!MayCut(Prev))
			{
				continue;
			}
			const int32 Blocker = FindVertexInside(A, B, C, PrevPos, Pos, NextPos);
			if (Blocker != INDEX_NONE)
			{
				Memo.Rejection = ERejection::Blocked;
				Memo.Blocker = Blocker;
				continue;
			}
			Cut(Prev, Next, Corner);
			InLoop[Corner - First] = 0;
			Loop.RemoveAt(Pos);
			return true;
		}
		return false;
	}

private:
	int32 FindVertexInside(const FVector& A, const FVector& B, const FVector& C, int32 PrevPos, int32 Pos, int32 NextPos) const
	{
		const FPointInTriangleTest Ear(A, B, C);
		const int32 Num = Loop.Num();
		const int32* Entries = Loop.GetData();
		for (int32 Other = 0; Other < Num; ++Other)
		{
			if (Other != PrevPos && Other != Pos && Other != NextPos && Ear.Contains(Verts[Entries[Other]]))
			{
				return Entries[Other];
			}
		}
		return INDEX_NONE;
	}

	const FVector* Verts;
	int32 First;
	TArray<int32> Loop;
	TArray<FCornerMemo> Memos;
	TArray<uint8> InLoop;
};

void AddTriangle(TArray<int32>& Tris, int32 A, int32 B, int32 C)
{
	Tris.Add(A);
	Tris.Add(B);
	Tris.Add(C);
}
} // namespace

FMeshData UKorvikBPLibrary::FillHoleLoop(FMeshData& Data, float UVWidth, int32 FanLimit)
{
	FMeshData Filled = Data;
	const int32 NumVerts = Filled.Verts.Num();
	if (NumVerts == 3)
	{
		// A triangle is taken as it stands, wound for a counter-clockwise input.
		AddTriangle(Filled.Tris, 0, 2, 1);
		return Filled;
	}
	if (NumVerts > 3)
	{
		// How many ears each vertex has been the first corner of since the counts were last cleared.
		TArray<int32> FanCounts;
		FanCounts.Init(0, NumVerts);
		bool bCounted = false;
		FEarClipper Clipper(Filled.Verts.GetData(), 0, NumVerts);
		auto IsClockwiseTurn = [](const FVector& A, const FVector& B, const FVector& C) { return (C.X - A.X) * (B.Y - A.Y) - (C.Y - A.Y) * (B.X - A.X) > 0.f; };
		auto WithinFanLimit = [&](int32 FirstCorner) { return FanLimit <= 0 || FanCounts[FirstCorner] <= FanLimit; };
		auto Cut = [&](int32 Prev, int32 Next, int32 Corner) {
			AddTriangle(Filled.Tris, Prev, Next, Corner);
			++FanCounts[Prev];
			bCounted = true;
		};
		while (Clipper.Remaining() >= 3)
		{
			if (Clipper.CutFirstEar(IsClockwiseTurn, WithinFanLimit, Cut))
			{
				continue;
			}
			if (FanLimit > 0 && bCounted)
			{
				FanCounts.Init(0, NumVerts);
				bCounted = false;
				continue;
			}
			break;
		}
	}
	Filled.Normals.Init(FVector(0.f, 0.f, 1.f), NumVerts);
	Filled.UVs.SetNum(NumVerts);
	const float InvWidth = 1.f / UVWidth;
	const float HalfWidth = UVWidth * 0.5f;
	for (int32 Index = 0; Index < NumVerts; ++Index)
	{
		const FVector& Vert = Filled.Verts[Index];
		Filled.UVs[Index] = FVector2D((Vert.X + HalfWidth) * InvWidth, (Vert.Y + HalfWidth) * InvWidth);
	}
	return Filled;
}

bool UKorvikBPLibrary::TriangulatePoly(FMeshData& Data, int32 VertBase, FVector& PolyNormal)
{
	if (VertBase < 0 || VertBase > Data.Verts.Num())
	{
		return false;
	}
	const int32 Count = Data.Verts.Num() - VertBase;
	if (Count < 3)
	{
		return false;
	}
	if (Count == 3)
	{
		AddTriangle(Data.Tris, VertBase, VertBase + 2, VertBase + 1);
		return true;
	}
	const int32 OldNumTris = Data.Tris.Num();
	const FVector Normal = PolyNormal;
	FEarClipper Clipper(Data.Verts.GetData(), VertBase, Count);
	auto TurnsAgainstNormal = [&Normal](const FVector& A, const FVector& B, const FVector& C) { return (((B - A) ^ (C - A)) | Normal) > 0.f; };
	auto Always = [](int32) { return true; };
	auto Cut = [&Data](int32 Prev, int32 Next, int32 Corner) { AddTriangle(Data.Tris, Prev, Next, Corner); };
	while (Clipper.Remaining() >= 3)
	{
		if (!Clipper.CutFirstEar(TurnsAgainstNormal, Always, Cut))
		{
			Data.Tris.SetNum(OldNumTris);
			return false;
		}
	}
	return true;
}

KORVIK_FUNCTION(UKorvikBPLibrary, FillHoleLoop, 0, "FMeshData& Data, float UVWidth, int32 FanLimit")
KORVIK_FUNCTION(UKorvikBPLibrary, TriangulatePoly, FUNC_HasDefaults, "FMeshData& Data, int32 VertBase = 0, FVector& PolyNormal = (0, 0, 1)")
