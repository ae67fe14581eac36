// Filling polygons by ear clipping: a hole given as a mesh's vertices in the XY plane, and the
// trailing vertices of a mesh about a normal.
//
// Both fills cut, again and again, the ear at the lowest remaining position and then look from the
// first corner again, so the triangles depend on that order. Rescanning is not needed to keep it: a
// corner's verdict changes only when one of its neighbours is cut away (its triangle changes) or when
// the vertex that lay inside its triangle is cut away. So a corner is judged again only after such a
// change, and only once no known ear lies before it; the ears and the corners still to judge wait in
// bit sets ordered by position, and each corner turned down for a vertex inside waits on that
// vertex's list. Vertices inside a triangle are found through a k-d tree of the remaining vertices; it
// only passes over boxes that provably hold no vertex the point-in-triangle test would accept, so the
// verdicts, and therefore the triangles, are those of the plain scan bit for bit.
#include "KorvikBPLibrary.h"
#include "GeomTools.h"
#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>

namespace
{
// Positions 0 .. Num - 1 as bits, with one summary bit per word, so the lowest set position is found
// without walking empty words.
class FLowestSetBit
{
public:
	explicit FLowestSetBit(int32 Num)
	{
		Words.Init(0, (Num + 63) / 64);
		Summary.Init(0, (Words.Num() + 63) / 64);
	}

	void Set(int32 Index)
	{
		Words[Index >> 6] |= Bit(Index);
		Summary[Index >> 12] |= Bit(Index >> 6);
		FirstGroup = std::min(FirstGroup, Index >> 12);
	}

	void Clear(int32 Index)
	{
		uint64& Word = Words[Index >> 6];
		Word &= ~Bit(Index);
		if (Word == 0)
		{
			Summary[Index >> 12] &= ~Bit(Index >> 6);
		}
	}

	int32 Lowest() const
	{
		// Every group below FirstGroup is empty, so the search never walks the cleared front again.
		for (int32 Group = FirstGroup; Group < Summary.Num(); ++Group)
		{
			if (Summary[Group] != 0)
			{
				FirstGroup = Group;
				const int32 Word = Group * 64 + std::countr_zero(Summary[Group]);
				return Word * 64 + std::countr_zero(Words[Word]);
			}
		}
		FirstGroup = Summary.Num();
		return INDEX_NONE;
	}

private:
	static uint64 Bit(int32 Index) { return uint64(1) << (Index & 63); }

	TArray<uint64> Words;
	TArray<uint64> Summary;
	mutable int32 FirstGroup = 0;
};

// What rules out every point of a box for a point-in-triangle test. The test accepts P when, for each
// edge, the float value of (edge x (P - start)) . inward is not negative. That value is the triple
// product (inward x edge) . (P - start) up to rounding, and the rounding is bounded: six roundings on
// each of its elementary products (Higham's gamma_6 < 3.6e-7 of their absolute sum, which is at most
// 2 |inward|_1 |edge|_max D for points D apart per axis), plus what underflow can lose. Where the triple
// product is below minus that bound on a whole box, the float value is negative on all of it.
class FEarExclusion
{
public:
	// Extent: the largest coordinate range of the points searched; Largest: their largest coordinate
	// magnitude. Both finite and small enough that nothing in the test overflows.
	FEarExclusion(const FPointInTriangleTest& Ear, double Extent, double Largest)
	{
		for (int32 Edge = 0; Edge < 3; ++Edge)
		{
			const FVector& Along = Ear.GetEdgeVector(Edge);
			const FVector& Inward = Ear.GetEdgeInward(Edge);
			const FVector& Start = Ear.GetEdgeStart(Edge);
			// Products of floats are exact in double; each component rounds once.
			double* Normal = Normals[Edge];
			Normal[0] = double(Inward.Y) * Along.Z - double(Inward.Z) * Along.Y;
			Normal[1] = double(Inward.Z) * Along.X - double(Inward.X) * Along.Z;
			Normal[2] = double(Inward.X) * Along.Y - double(Inward.Y) * Along.X;
			const double InwardSum = std::fabs(double(Inward.X)) + std::fabs(double(Inward.Y)) + std::fabs(double(Inward.Z));
			const double AlongMax = std::fmax(std::fabs(double(Along.X)), std::fmax(std::fabs(double(Along.Y)), std::fabs(double(Along.Z))));
			const double NormalSum = std::fabs(Normal[0]) + std::fabs(Normal[1]) + std::fabs(Normal[2]);
			const double Rounding = 2e-6 * InwardSum * AlongMax * Extent;
			const double Underflow = 1e-40 * (1.0 + InwardSum);
			// The double sums below round too; far from the origin they are the larger part.
			const double Summing = 1e-14 * NormalSum * Largest;
			Thresholds[Edge] = (Normal[0] * Start.X + Normal[1] * Start.Y + Normal[2] * Start.Z) - (Rounding + Underflow + Summing);
		}
	}

	bool Excludes(const FVector& Lo, const FVector& Hi) const
	{
		for (int32 Edge = 0; Edge < 3; ++Edge)
		{
			const double* Normal = Normals[Edge];
			const double Most =
				Larger(Normal[0] * Lo.X, Normal[0] * Hi.X) + Larger(Normal[1] * Lo.Y, Normal[1] * Hi.Y) + Larger(Normal[2] * Lo.Z, Normal[2] * Hi.Z);
			if (Most < Thresholds[Edge])
			{
				return true;
			}
		}
		return false;
	}

private:
	// Only finite values reach it.
	static double Larger(double A, double B) { return A > B ? A : B; }

	double Normals[3][3];
	double Thresholds[3];
};

// A polygon's vertices in a k-d tree built once; every node keeps the box of its vertices and how
// many of them are still in the polygon, so searches skip emptied subtrees and boxes outside an ear.
class FVertexTree
{
public:
	FVertexTree(const FVector* InVerts, int32 Count) : Verts(InVerts)
	{
		Order.SetNum(Count);
		for (int32 Index = 0; Index < Count; ++Index)
		{
			Order[Index] = Index;
		}
		LeafOf.SetNum(Count);
		Nodes.Reserve(2 * (Count / LeafSize + 1));
		Build(0, Count, INDEX_NONE);
	}

	void Remove(int32 Vertex)
	{
		for (int32 Node = LeafOf[Vertex]; Node != INDEX_NONE; Node = Nodes[Node].Parent)
		{
			--Nodes[Node].Live;
		}
	}

	// The first vertex, in tree order, that Accept takes among the boxes Exclusion does not rule out.
	// Removed vertices stay in their leaves; Accept turns them down.
	template <typename FAccept>
	int32 Find(const FEarExclusion& Exclusion, FAccept&& Accept) const
	{
		int32 Stack[2 * MaxDepth];
		int32 Top = 0;
		Stack[Top++] = 0;
		const FNode* NodeData = Nodes.GetData();
		const int32* OrderData = Order.GetData();
		while (Top > 0)
		{
			const FNode& Node = NodeData[Stack[--Top]];
			if (Node.Live == 0 || Exclusion.Excludes(Node.Lo, Node.Hi))
			{
				continue;
			}
			if (Node.Right == INDEX_NONE)
			{
				for (int32 Slot = Node.Begin; Slot < Node.End; ++Slot)
				{
					if (Accept(OrderData[Slot]))
					{
						return OrderData[Slot];
					}
				}
				continue;
			}
			Stack[Top++] = Node.Right;
			Stack[Top++] = static_cast<int32>(&Node - NodeData) + 1;
		}
		return INDEX_NONE;
	}

private:
	static constexpr int32 LeafSize = 8;
	// Halving from at most 2^31 vertices down to leaves of LeafSize.
	static constexpr int32 MaxDepth = 32;

	struct FNode
	{
		FVector Lo;
		FVector Hi;
		int32 Begin = 0;
		int32 End = 0;
		int32 Parent = INDEX_NONE;
		int32 Right = INDEX_NONE; // the left child follows its parent
		int32 Live = 0;
	};

	int32 Build(int32 Begin, int32 End, int32 Parent)
	{
		const int32 Index = Nodes.AddDefaulted();
		FVector Lo = Verts[Order[Begin]];
		FVector Hi = Lo;
		for (int32 Slot = Begin + 1; Slot < End; ++Slot)
		{
			Lo = Lo.ComponentMin(Verts[Order[Slot]]);
			Hi = Hi.ComponentMax(Verts[Order[Slot]]);
		}
		Nodes[Index].Lo = Lo;
		Nodes[Index].Hi = Hi;
		Nodes[Index].Begin = Begin;
		Nodes[Index].End = End;
		Nodes[Index].Parent = Parent;
		Nodes[Index].Live = End - Begin;
		if (End - Begin <= LeafSize)
		{
			for (int32 Slot = Begin; Slot < End; ++Slot)
			{
				LeafOf[Order[Slot]] = Index;
			}
			return Index;
		}
		const FVector Size = Hi - Lo;
		const int32 Axis = Size.X >= Size.Y && Size.X >= Size.Z ? 0 : (Size.Y >= Size.Z ? 1 : 2);
		const int32 Mid = Begin + (End - Begin) / 2;
		int32* Slots = Order.GetData();
		std::nth_element(Slots + Begin, Slots + Mid, Slots + End, [this, Axis](int32 A, int32 B) {
			const float CoordA = Verts[A][Axis];
			const float CoordB = Verts[B][Axis];
			return CoordA < CoordB || (CoordA == CoordB && A < B);
		});
		Build(Begin, Mid, Index);
		const int32 Right = Build(Mid, End, Index);
		Nodes[Index].Right = Right;
		return Index;
	}

	const FVector* Verts;
	TArray<int32> Order;
	TArray<int32> LeafOf;
	TArray<FNode> Nodes;
};

// Ear clipping of the vertices First .. First + Count - 1 of Verts, a polygon in index order, always
// cutting the ear at the lowest remaining position. IsReflex(A, B, C) turns a corner down by its shape;
// the caller's MayCut(first corner) may refuse an ear for a while, until it calls ReconsiderRefused.
template <typename FIsReflex>
class FEarClipper
{
public:
	FEarClipper(const FVector* InVerts, int32 InFirst, int32 InCount, FIsReflex InIsReflex)
		: Verts(InVerts + InFirst), First(InFirst), Remaining(InCount), IsReflex(InIsReflex), Ears(InCount), Unjudged(InCount)
	{
		PrevOf.SetNum(InCount);
		NextOf.SetNum(InCount);
		for (int32 Vertex = 0; Vertex < InCount; ++Vertex)
		{
			PrevOf[Vertex] = Vertex == 0 ? InCount - 1 : Vertex - 1;
			NextOf[Vertex] = Vertex + 1 == InCount ? 0 : Vertex + 1;
		}
		States.Init(EState::Unjudged, InCount);
		BlockerOf.Init(INDEX_NONE, InCount);
		WaitingOn.Init(INDEX_NONE, InCount);
		if (IndexesWell(InCount))
		{
			Tree.emplace(Verts, InCount);
		}
		for (int32 Vertex = 0; Vertex < InCount; ++Vertex)
		{
			Unjudged.Set(Vertex);
		}
	}

	int32 Num() const { return Remaining; }

	// Cuts the ear at the lowest position that MayCut allows; false when there is none. Corners past
	// the lowest known ear stay unjudged: their neighbours may well change before they matter.
	template <typename FMayCut, typename FCut>
	bool CutLowestEar(FMayCut&& MayCut, FCut&& Cut)
	{
		for (;;)
		{
			const int32 Corner = Ears.Lowest();
			const int32 Waiting = Unjudged.Lowest();
			if (Waiting != INDEX_NONE && (Corner == INDEX_NONE || Waiting < Corner))
			{
				Judge(Waiting);
				continue;
			}
			if (Corner == INDEX_NONE)
			{
				return false;
			}
			const int32 Prev = PrevOf[Corner];
			const int32 Next = NextOf[Corner];
			if (!MayCut(First + Prev))
			{
				// Its first corner's count only grows, and a change of neighbour judges it afresh.
				SetState(Corner, EState::Refused);
				Refused.Add(Corner);
				continue;
			}
			Cut(First + Prev, First + Next, First + Corner);
			RemoveVertex(Corner);
			SetState(Prev, EState::Unjudged);
			SetState(Next, EState::Unjudged);
			ReleaseWaitingOn(Corner);
			return true;
		}
	}

	void ReconsiderRefused()
	{
		for (const int32 Corner : Refused)
		{
			if (States[Corner] == EState::Refused)
			{
				SetState(Corner, EState::Ear);
			}
		}
		Refused.Reset();
	}

private:
	enum class EState : uint8
	{
		Unjudged, // since its triangle or what lay in it last changed
		Reflex,
		Blocked, // by the vertex BlockerOf, inside its triangle
		Ear,
		Refused, // an ear MayCut turned down
		Cut
	};

	// One corner waiting on the vertex inside its triangle; Next chains the waiters of one vertex.
	struct FWaiter
	{
		int32 Corner;
		int32 Next;
	};

	// The tree's exclusions are sound only while no product in the point-in-triangle test can overflow
	// or meet a value that is not finite; other polygons are searched vertex by vertex.
	bool IndexesWell(int32 Count)
	{
		double Lo[3] = {0.0, 0.0, 0.0};
		double Hi[3] = {0.0, 0.0, 0.0};
		for (int32 Vertex = 0; Vertex < Count; ++Vertex)
		{
			for (int32 Axis = 0; Axis < 3; ++Axis)
			{
				const double Coord = Verts[Vertex][Axis];
				if (!(std::fabs(Coord) <= 1e8))
				{
					return false;
				}
				Lo[Axis] = Vertex == 0 ? Coord : std::fmin(Lo[Axis], Coord);
				Hi[Axis] = Vertex == 0 ? Coord : std::fmax(Hi[Axis], Coord);
				Largest = std::fmax(Largest, std::fabs(Coord));
			}
		}
		Extent = std::fmax(Hi[0] - Lo[0], std::fmax(Hi[1] - Lo[1], Hi[2] - Lo[2]));
		return true;
	}

	void SetState(int32 Vertex, EState State)
	{
		const EState Old = States[Vertex];
		States[Vertex] = State;
		if (Old == EState::Ear)
		{
			Ears.Clear(Vertex);
		}
		else if (Old == EState::Unjudged)
		{
			Unjudged.Clear(Vertex);
		}
		if (State == EState::Ear)
		{
			Ears.Set(Vertex);
		}
		else if (State == EState::Unjudged)
		{
			Unjudged.Set(Vertex);
		}
	}

	void Judge(int32 Corner)
	{
		const int32 Prev = PrevOf[Corner];
		const int32 Next = NextOf[Corner];
		const FVector& A = Verts[Prev];
		const FVector& B = Verts[Corner];
		const FVector& C = Verts[Next];
		if (IsReflex(A, B, C))
		{
			SetState(Corner, EState::Reflex);
			return;
		}
		const int32 Blocker = FindVertexInside(A, B, C, Prev, Corner, Next);
		if (Blocker == INDEX_NONE)
		{
			SetState(Corner, EState::Ear);
			return;
		}
		SetState(Corner, EState::Blocked);
		BlockerOf[Corner] = Blocker;
		int32 Slot = FreeWaiter;
		if (Slot != INDEX_NONE)
		{
			FreeWaiter = Waiters[Slot].Next;
			Waiters[Slot] = {Corner, WaitingOn[Blocker]};
		}
		else
		{
			Slot = Waiters.Add({Corner, WaitingOn[Blocker]});
		}
		WaitingOn[Blocker] = Slot;
	}

	// Corners that waited on a vertex just cut away; those judged afresh since then are passed over.
	void ReleaseWaitingOn(int32 Removed)
	{
		int32 Slot = WaitingOn[Removed];
		WaitingOn[Removed] = INDEX_NONE;
		while (Slot != INDEX_NONE)
		{
			const FWaiter Waiter = Waiters[Slot];
			Waiters[Slot].Next = FreeWaiter;
			FreeWaiter = Slot;
			if (States[Waiter.Corner] == EState::Blocked && BlockerOf[Waiter.Corner] == Removed)
			{
				SetState(Waiter.Corner, EState::Unjudged);
			}
			Slot = Waiter.Next;
		}
	}

	// Any remaining vertex but the corners themselves that lies in the triangle, a vertex on a corner's
	// position included.
	int32 FindVertexInside(const FVector& A, const FVector& B, const FVector& C, int32 Prev, int32 Corner, int32 Next) const
	{
		const FPointInTriangleTest Ear(A, B, C);
		if (Tree)
		{
			const EState* StateData = States.GetData();
			return Tree->Find(FEarExclusion(Ear, Extent, Largest), [&](int32 Vertex) {
				return StateData[Vertex] != EState::Cut && Vertex != Prev && Vertex != Corner && Vertex != Next && Ear.Contains(Verts[Vertex]);
			});
		}
		for (int32 Vertex = NextOf[Next]; Vertex != Prev; Vertex = NextOf[Vertex])
		{
			if (Ear.Contains(Verts[Vertex]))
			{
				return Vertex;
			}
		}
		return INDEX_NONE;
	}

	void RemoveVertex(int32 Vertex)
	{
		SetState(Vertex, EState::Cut);
		NextOf[PrevOf[Vertex]] = NextOf[Vertex];
		PrevOf[NextOf[Vertex]] = PrevOf[Vertex];
		if (Tree)
		{
			Tree->Remove(Vertex);
		}
		--Remaining;
	}

	const FVector* Verts;
	int32 First;
	int32 Remaining;
	FIsReflex IsReflex;
	FLowestSetBit Ears;
	FLowestSetBit Unjudged;
	TArray<int32> PrevOf;
	TArray<int32> NextOf;
	TArray<EState> States;
	TArray<int32> BlockerOf;
	TArray<int32> WaitingOn; // per vertex, the first of the corners it blocks
	TArray<FWaiter> Waiters;
	int32 FreeWaiter = INDEX_NONE;
	TArray<int32> Refused;
	std::optional<FVertexTree> Tree;
	double Extent = 0.0;
	double Largest = 0.0;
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
		// How many ears each vertex has been the first corner of since the counts were last cleared,
		// and which vertices have a count, so clearing costs what was counted.
		TArray<int32> FanCounts;
		FanCounts.Init(0, NumVerts);
		TArray<int32> Counted;
		auto IsClockwiseTurn = [](const FVector& A, const FVector& B, const FVector& C) { return (C.X - A.X) * (B.Y - A.Y) - (C.Y - A.Y) * (B.X - A.X) > 0.f; };
		FEarClipper Clipper(Filled.Verts.GetData(), 0, NumVerts, IsClockwiseTurn);
		auto WithinFanLimit = [&](int32 FirstCorner) { return FanLimit <= 0 || FanCounts[FirstCorner] <= FanLimit; };
		auto Cut = [&](int32 Prev, int32 Next, int32 Corner) {
			AddTriangle(Filled.Tris, Prev, Next, Corner);
			if (FanCounts[Prev]++ == 0)
			{
				Counted.Add(Prev);
			}
		};
		while (Clipper.Num() >= 3)
		{
			if (Clipper.CutLowestEar(WithinFanLimit, Cut))
			{
				continue;
			}
			if (FanLimit > 0 && !Counted.IsEmpty())
			{
				for (const int32 Vertex : Counted)
				{
					FanCounts[Vertex] = 0;
				}
				Counted.Reset();
				Clipper.ReconsiderRefused();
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
	auto TurnsAgainstNormal = [&Normal](const FVector& A, const FVector& B, const FVector& C) { return (((B - A) ^ (C - A)) | Normal) > 0.f; };
	FEarClipper Clipper(Data.Verts.GetData(), VertBase, Count, TurnsAgainstNormal);
	auto Always = [](int32) { return true; };
	auto Cut = [&Data](int32 Prev, int32 Next, int32 Corner) { AddTriangle(Data.Tris, Prev, Next, Corner); };
	while (Clipper.Num() >= 3)
	{
		if (!Clipper.CutLowestEar(Always, Cut))
		{
			Data.Tris.SetNum(OldNumTris);
			return false;
		}
	}
	return true;
}

KORVIK_FUNCTION(UKorvikBPLibrary, FillHoleLoop, 0, "FMeshData& Data, float UVWidth, int32 FanLimit")
KORVIK_FUNCTION(UKorvikBPLibrary, TriangulatePoly, FUNC_HasDefaults, "FMeshData& Data, int32 VertBase = 0, FVector& PolyNormal = (0, 0, 1)")
