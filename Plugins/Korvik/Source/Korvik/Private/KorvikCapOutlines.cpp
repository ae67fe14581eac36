// Nesting of cut outlines and the bridges that join holes to the rings around them.
//
// Nesting: a ray from each ring's leftmost point towards -X meets first either a ring around it (an
// edge running upward, since rings run clockwise and so have their inside on the right) or the
// outside of a neighbour (an edge running downward), which then shares its parent. Rings are taken
// from left to right, so the ring met has its parent already.
//
// Bridges: from a hole's rightmost point a ray towards +X meets an edge of the region (a ring or an
// earlier bridge). The end of that edge farther along the ray is visible unless some point of the
// region lies in the triangle of the start, the hit and that end; then the one of those points seen at
// the smallest angle from the ray is, the nearest one on a tie. The leftmost point gets its bridge
// the same way towards -X. Everything a bridge reaches from the right lies farther right than the
// hole and everything from the left farther left, so the two bridges of every hole lead to the outer
// ring on paths that share no point: no single point holds the region's outlines together, and so
// every piece the bridges cut it into is bounded by a simple cycle.
//
// Points, edges and bridges are found through horizontal strips, so a ray only meets the edges near
// its height.
#include "KorvikCapOutlines.h"
#include <cmath>
#include <limits>
#include <utility>

namespace
{
struct FPoint2
{
	double X;
	double Y;
};

// Items listed by the horizontal strips their height range covers.
class FStrips
{
public:
	// Span(Item, Lo, Hi) gives an item's height range.
	template <typename FSpan>
	void Build(int32 NumItems, double MinY, double MaxY, FSpan&& Span)
	{
		Min = MinY;
		// Fewer strips where long items would be listed in too many of them.
		int32 Count = FMath::Max(1, NumItems);
		while (true)
		{
			SetCount(Count, MinY, MaxY);
			int64 Listed = 0;
			for (int32 Item = 0; Item < NumItems; ++Item)
			{
				double Lo;
				double Hi;
				Span(Item, Lo, Hi);
				Listed += StripOf(Hi) - StripOf(Lo) + 1;
			}
			if (Count == 1 || Listed <= 8 * static_cast<int64>(NumItems))
			{
				break;
			}
			Count = FMath::Max(1, Count / 4);
		}
		Starts.Init(0, NumStrips + 1);
		for (int32 Item = 0; Item < NumItems; ++Item)
		{
			double Lo;
			double Hi;
			Span(Item, Lo, Hi);
			for (int32 Strip = StripOf(Lo), Last = StripOf(Hi); Strip <= Last; ++Strip)
			{
				++Starts[Strip + 1];
			}
		}
		for (int32 Strip = 0; Strip < NumStrips; ++Strip)
		{
			Starts[Strip + 1] += Starts[Strip];
		}
		Items.SetNum(Starts[NumStrips]);
		TArray<int32> Cursor = Starts;
		for (int32 Item = 0; Item < NumItems; ++Item)
		{
			double Lo;
			double Hi;
			Span(Item, Lo, Hi);
			for (int32 Strip = StripOf(Lo), Last = StripOf(Hi); Strip <= Last; ++Strip)
			{
				Items[Cursor[Strip]++] = Item;
			}
		}
	}

	// Visits, in item order per strip, the items of every strip from height Lo to Hi; an item listed in
	// several of those strips is visited once per strip.
	template <typename FVisit>
	void ForEach(double Lo, double Hi, FVisit&& Visit) const
	{
		for (int32 Strip = StripOf(Lo), Last = StripOf(Hi); Strip <= Last; ++Strip)
		{
			for (int32 Entry = Starts[Strip]; Entry < Starts[Strip + 1]; ++Entry)
			{
				Visit(Items[Entry]);
			}
		}
	}

private:
	void SetCount(int32 Count, double MinY, double MaxY)
	{
		NumStrips = Count;
		Scale = MaxY > MinY ? Count / (MaxY - MinY) : 0.0;
	}

	int32 StripOf(double Y) const
	{
		const double Strip = std::floor((Y - Min) * Scale);
		return Strip <= 0.0 ? 0 : (Strip >= NumStrips - 1 ? NumStrips - 1 : static_cast<int32>(Strip));
	}

	double Min = 0.0;
	double Scale = 0.0;
	int32 NumStrips = 1;
	TArray<int32> Starts;
	TArray<int32> Items;
};

// Twice the signed area of A, B, C: positive for a counter-clockwise turn.
double Turn(const FPoint2& A, const FPoint2& B, const FPoint2& C) { return (B.X - A.X) * (C.Y - A.Y) - (B.Y - A.Y) * (C.X - A.X); }

// How far Out lies counter-clockwise from Back, as a number growing with the angle: 0 (exclusive) to 4,
// where straight back along Back itself counts as a full turn.
double TurnFromBack(const FPoint2& Back, const FPoint2& Out)
{
	const double Along = Back.X * Out.X + Back.Y * Out.Y;
	const double Across = Back.X * Out.Y - Back.Y * Out.X;
	const double Sum = std::fabs(Along) + std::fabs(Across);
	if (Sum == 0.0 || (Across == 0.0 && Along > 0.0))
	{
		return 4.0;
	}
	return Across >= 0.0 ? 1.0 - Along / Sum : 3.0 + Along / Sum;
}

class FOutlineSplitter
{
public:
	explicit FOutlineSplitter(const TArray<FUtilPoly2D>& InRings) : Rings(InRings)
	{
		const int32 NumRings = Rings.Num();
		First.SetNum(NumRings + 1);
		First[0] = 0;
		for (int32 Ring = 0; Ring < NumRings; ++Ring)
		{
			First[Ring + 1] = First[Ring] + Rings[Ring].Verts.Num();
		}
		const int32 NumPoints = First[NumRings];
		Points.SetNum(NumPoints);
		RingOf.SetNum(NumPoints);
		double MinY = std::numeric_limits<double>::infinity();
		double MaxY = -MinY;
		for (int32 Ring = 0; Ring < NumRings; ++Ring)
		{
			for (int32 Point = First[Ring]; Point < First[Ring + 1]; ++Point)
			{
				const FVector2D& Pos = Rings[Ring].Verts[Point - First[Ring]].Pos;
				Points[Point] = FPoint2{Pos.X, Pos.Y};
				RingOf[Point] = Ring;
				MinY = FMath::Min(MinY, Points[Point].Y);
				MaxY = FMath::Max(MaxY, Points[Point].Y);
			}
		}
		// Edge Point runs from Point to the next point of its ring.
		EdgeStrips.Build(NumPoints, MinY, MaxY, [this](int32 Edge, double& Lo, double& Hi) {
			const double A = Points[Edge].Y;
			const double B = Points[Next(Edge)].Y;
			Lo = FMath::Min(A, B);
			Hi = FMath::Max(A, B);
		});
		PointStrips.Build(NumPoints, MinY, MaxY, [this](int32 Point, double& Lo, double& Hi) { Lo = Hi = Points[Point].Y; });
	}

	// False when no ring lies inside another.
	bool FindNesting()
	{
		const int32 NumRings = Rings.Num();
		TArray<int32> Leftmost;
		Leftmost.SetNum(NumRings);
		TArray<int32> Order;
		Order.SetNum(NumRings);
		for (int32 Ring = 0; Ring < NumRings; ++Ring)
		{
			int32 Best = First[Ring];
			for (int32 Point = First[Ring] + 1; Point < First[Ring + 1]; ++Point)
			{
				Best = Points[Point].X < Points[Best].X ? Point : Best;
			}
			Leftmost[Ring] = Best;
			Order[Ring] = Ring;
		}
		Order.Sort([&](int32 A, int32 B) { return Points[Leftmost[A]].X < Points[Leftmost[B]].X; });

		Parent.Init(INDEX_NONE, NumRings);
		Depth.Init(0, NumRings);
		bool bNested = false;
		for (const int32 Ring : Order)
		{
			const FPoint2 Start = Points[Leftmost[Ring]];
			int32 Hit = INDEX_NONE;
			double HitX = -std::numeric_limits<double>::infinity();
			EdgeStrips.ForEach(Start.Y, Start.Y, [&](int32 Edge) {
				const FPoint2& A = Points[Edge];
				const FPoint2& B = Points[Next(Edge)];
				// Half-open in height, so a ray through a corner counts the crossing once and a touch never.
				if (RingOf[Edge] == Ring || (A.Y > Start.Y) == (B.Y > Start.Y))
				{
					return;
				}
				const double X = A.X + (Start.Y - A.Y) * (B.X - A.X) / (B.Y - A.Y);
				if (X < Start.X && X > HitX)
				{
					HitX = X;
					Hit = Edge;
				}
			});
			if (Hit != INDEX_NONE)
			{
				const bool bUpward = Points[Next(Hit)].Y > Points[Hit].Y;
				Parent[Ring] = bUpward ? RingOf[Hit] : Parent[RingOf[Hit]];
			}
			if (Parent[Ring] != INDEX_NONE)
			{
				Depth[Ring] = Depth[Parent[Ring]] + 1;
				bNested = true;
			}
		}
		return bNested;
	}

	// The rings in their order, each ring with holes replaced by the pieces of its region, which
	// IsPiece marks.
	TArray<FUtilPoly2D> Split(TArray<uint8>& IsPiece)
	{
		const int32 NumRings = Rings.Num();
		const int32 NumPoints = Points.Num();
		RegionOf.SetNum(NumRings);
		TArray<TArray<int32>> Holes;
		Holes.SetNum(NumRings);
		for (int32 Ring = 0; Ring < NumRings; ++Ring)
		{
			const bool bHole = Depth[Ring] % 2 == 1;
			RegionOf[Ring] = bHole ? Parent[Ring] : Ring;
			if (bHole)
			{
				Holes[Parent[Ring]].Add(Ring);
			}
		}
		RingEdgeUsed.Init(0, NumPoints);
		BridgeOut.Init(INDEX_NONE, NumPoints);

		TArray<FUtilPoly2D> Out;
		Out.Reserve(NumRings);
		for (int32 Ring = 0; Ring < NumRings; ++Ring)
		{
			if (Depth[Ring] % 2 == 1)
			{
				continue;
			}
			const int32 Before = Out.Num();
			const bool bSplit = !Holes[Ring].IsEmpty() && BridgeRegion(Ring, Holes[Ring]) && TracePieces(Ring, Holes[Ring], Out);
			if (!bSplit)
			{
				Out.SetNum(Before);
				Out.Add(Rings[Ring]);
				for (const int32 Hole : Holes[Ring])
				{
					Out.Add(Rings[Hole]);
				}
			}
			IsPiece.SetNum(Out.Num());
			for (int32 Index = Before; Index < Out.Num(); ++Index)
			{
				IsPiece[Index] = bSplit ? 1 : 0;
			}
		}
		return Out;
	}

private:
	int32 Next(int32 Point) const { return Point + 1 < First[RingOf[Point] + 1] ? Point + 1 : First[RingOf[Point]]; }
	int32 Prev(int32 Point) const { return Point > First[RingOf[Point]] ? Point - 1 : First[RingOf[Point] + 1] - 1; }

	// Along the boundary of a region, with the region on the right: outer rings run clockwise as they
	// are, holes the other way round.
	int32 Successor(int32 Point) const { return RegionOf[RingOf[Point]] == RingOf[Point] ? Next(Point) : Prev(Point); }

	bool BridgeRegion(int32 Outer, const TArray<int32>& RegionHoles)
	{
		FirstBridge = Bridges.Num();
		FirstHalfEdge = HalfEdges.Num();
		for (const int32 Hole : RegionHoles)
		{
			int32 Rightmost = First[Hole];
			int32 Leftmost = First[Hole];
			for (int32 Point = First[Hole] + 1; Point < First[Hole + 1]; ++Point)
			{
				Rightmost = Points[Point].X > Points[Rightmost].X ? Point : Rightmost;
				Leftmost = Points[Point].X < Points[Leftmost].X ? Point : Leftmost;
			}
			for (const double Side : {1.0, -1.0})
			{
				const int32 From = Side > 0.0 ? Rightmost : Leftmost;
				const int32 To = FindVisiblePoint(Outer, From, Side);
				if (To == INDEX_NONE)
				{
					return false;
				}
				AddBridge(From, To);
			}
		}
		return true;
	}

	// The point of the region that a ray from From along Side * X sees, as described at the top.
	int32 FindVisiblePoint(int32 Region, int32 From, double Side) const
	{
		const FPoint2 Start{Side * Points[From].X, Points[From].Y};
		auto Flipped = [&](int32 Point) { return FPoint2{Side * Points[Point].X, Points[Point].Y}; };
		double HitX = std::numeric_limits<double>::infinity();
		int32 HitA = INDEX_NONE;
		int32 HitB = INDEX_NONE;
		int32 HitEnd = INDEX_NONE;
		auto Consider = [&](int32 IndexA, int32 IndexB) {
			if (IndexA == From || IndexB == From)
			{
				return;
			}
			const FPoint2 A = Flipped(IndexA);
			const FPoint2 B = Flipped(IndexB);
			if ((A.Y < Start.Y && B.Y < Start.Y) || (A.Y > Start.Y && B.Y > Start.Y))
			{
				return;
			}
			double X;
			int32 End = INDEX_NONE;
			if (A.Y == Start.Y && B.Y == Start.Y)
			{
				// Along the ray: its nearer end ahead of the start.
				const bool bAFirst = A.X > Start.X && (A.X <= B.X || !(B.X > Start.X));
				End = bAFirst ? IndexA : IndexB;
				X = bAFirst ? A.X : B.X;
			}
			else if (A.Y == Start.Y)
			{
				End = IndexA;
				X = A.X;
			}
			else if (B.Y == Start.Y)
			{
				End = IndexB;
				X = B.X;
			}
			else
			{
				X = A.X + (Start.Y - A.Y) * (B.X - A.X) / (B.Y - A.Y);
			}
			// At one distance a corner beats the inside of an edge.
			if (X > Start.X && (X < HitX || (X == HitX && End != INDEX_NONE && HitEnd == INDEX_NONE)))
			{
				HitX = X;
				HitA = IndexA;
				HitB = IndexB;
				HitEnd = End;
			}
		};
		EdgeStrips.ForEach(Start.Y, Start.Y, [&](int32 Edge) {
			if (RegionOf[RingOf[Edge]] == Region)
			{
				Consider(Edge, Next(Edge));
			}
		});
		for (int32 Bridge = FirstBridge; Bridge < Bridges.Num(); ++Bridge)
		{
			Consider(Bridges[Bridge].A, Bridges[Bridge].B);
		}
		if (HitA == INDEX_NONE)
		{
			return INDEX_NONE;
		}
		if (HitEnd != INDEX_NONE)
		{
			return HitEnd;
		}
		const FPoint2 Hit{HitX, Start.Y};
		int32 Best = Flipped(HitB).X > Flipped(HitA).X ? HitB : HitA;
		const FPoint2 Far = Flipped(Best);
		const double Above = Far.Y > Start.Y ? 1.0 : -1.0;
		FPoint2 BestOffset{Far.X - Start.X, Above * (Far.Y - Start.Y)};
		const double Reach = FMath::Max(Hit.X, Far.X);
		const bool bClockwise = Turn(Start, Hit, Far) < 0.0;
		PointStrips.ForEach(FMath::Min(Start.Y, Far.Y), FMath::Max(Start.Y, Far.Y), [&](int32 Point) {
			if (Point == Best || RegionOf[RingOf[Point]] != Region)
			{
				return;
			}
			const FPoint2 Candidate = Flipped(Point);
			if (!(Candidate.X > Start.X && Candidate.X <= Reach))
			{
				return;
			}
			const double T0 = Turn(Start, Hit, Candidate);
			const double T1 = Turn(Hit, Far, Candidate);
			const double T2 = Turn(Far, Start, Candidate);
			const bool bInside = bClockwise ? (T0 <= 0.0 && T1 <= 0.0 && T2 <= 0.0) : (T0 >= 0.0 && T1 >= 0.0 && T2 >= 0.0);
			if (!bInside)
			{
				return;
			}
			const FPoint2 Offset{Candidate.X - Start.X, Above * (Candidate.Y - Start.Y)};
			const double Steeper = Offset.Y * BestOffset.X - BestOffset.Y * Offset.X;
			const bool bCloser = Offset.X * Offset.X + Offset.Y * Offset.Y < BestOffset.X * BestOffset.X + BestOffset.Y * BestOffset.Y;
			if (Steeper < 0.0 || (Steeper == 0.0 && bCloser))
			{
				Best = Point;
				BestOffset = Offset;
			}
		});
		return Best;
	}

	void AddBridge(int32 A, int32 B)
	{
		for (int32 Out = BridgeOut[A]; Out != INDEX_NONE; Out = HalfEdges[Out].NextOut)
		{
			if (HalfEdges[Out].To == B)
			{
				return; // another hole's bridge already joins these two points
			}
		}
		Bridges.Add(FBridge{A, B});
		for (const auto& [From, To] : {std::pair<int32, int32>(A, B), std::pair<int32, int32>(B, A)})
		{
			HalfEdges.Add(FHalfEdge{From, To, BridgeOut[From], 0});
			BridgeOut[From] = HalfEdges.Num() - 1;
		}
	}

	// Walks every piece of the region, the region on the right of each step; at a point with bridges,
	// the step that turns least far round from the way back.
	bool TracePieces(int32 Outer, const TArray<int32>& RegionHoles, TArray<FUtilPoly2D>& Out)
	{
		const int32 NumPoints = Points.Num();
		// Step Id: a ring point's boundary step, or NumPoints + a bridge half-edge.
		auto StepFrom = [&](int32 Step) { return Step < NumPoints ? Step : HalfEdges[Step - NumPoints].From; };
		auto StepTo = [&](int32 Step) { return Step < NumPoints ? Successor(Step) : HalfEdges[Step - NumPoints].To; };
		auto IsUsed = [&](int32 Step) { return Step < NumPoints ? RingEdgeUsed[Step] != 0 : HalfEdges[Step - NumPoints].bUsed != 0; };
		auto MarkUsed = [&](int32 Step) {
			if (Step < NumPoints)
			{
				RingEdgeUsed[Step] = 1;
			}
			else
			{
				HalfEdges[Step - NumPoints].bUsed = 1;
			}
		};
		auto NextStep = [&](int32 Step) {
			const int32 From = StepFrom(Step);
			const int32 At = StepTo(Step);
			const FPoint2 Back{Points[From].X - Points[At].X, Points[From].Y - Points[At].Y};
			auto TurnOf = [&](int32 To) { return TurnFromBack(Back, FPoint2{Points[To].X - Points[At].X, Points[To].Y - Points[At].Y}); };
			int32 Best = At;
			double BestTurn = TurnOf(Successor(At));
			for (int32 HalfEdge = BridgeOut[At]; HalfEdge != INDEX_NONE; HalfEdge = HalfEdges[HalfEdge].NextOut)
			{
				const double Candidate = TurnOf(HalfEdges[HalfEdge].To);
				if (Candidate < BestTurn)
				{
					BestTurn = Candidate;
					Best = NumPoints + HalfEdge;
				}
			}
			return Best;
		};
		auto TraceFrom = [&](int32 Start) {
			FUtilPoly2D& Piece = Out[Out.AddDefaulted()];
			int32 Step = Start;
			for (int32 Guard = 0; Guard <= NumPoints + HalfEdges.Num(); ++Guard)
			{
				const int32 Point = StepFrom(Step);
				Piece.Verts.Add(Rings[RingOf[Point]].Verts[Point - First[RingOf[Point]]]);
				MarkUsed(Step);
				Step = NextStep(Step);
				if (Step == Start)
				{
					return Piece.Verts.Num() >= 3;
				}
				if (IsUsed(Step))
				{
					return false;
				}
			}
			return false;
		};
		// Each piece starts at its first step along the outer ring, then along the holes in order.
		for (int32 Index = -1; Index < RegionHoles.Num(); ++Index)
		{
			const int32 Ring = Index < 0 ? Outer : RegionHoles[Index];
			for (int32 Point = First[Ring]; Point < First[Ring + 1]; ++Point)
			{
				if (!IsUsed(Point) && !TraceFrom(Point))
				{
					return false;
				}
			}
		}
		for (int32 HalfEdge = FirstHalfEdge; HalfEdge < HalfEdges.Num(); ++HalfEdge)
		{
			if (!HalfEdges[HalfEdge].bUsed && !TraceFrom(NumPoints + HalfEdge))
			{
				return false;
			}
		}
		return true;
	}

	struct FBridge
	{
		int32 A;
		int32 B;
	};
	struct FHalfEdge
	{
		int32 From;
		int32 To;
		int32 NextOut;
		uint8 bUsed;
	};

	const TArray<FUtilPoly2D>& Rings;
	TArray<int32> First; // ring -> its first point; one more entry holds the number of points
	TArray<FPoint2> Points;
	TArray<int32> RingOf;
	FStrips EdgeStrips;
	FStrips PointStrips;
	TArray<int32> Parent;
	TArray<int32> Depth;
	TArray<int32> RegionOf; // ring -> the outer ring of its region
	TArray<FBridge> Bridges;
	int32 FirstBridge = 0; // the bridges of the region being joined start here
	int32 FirstHalfEdge = 0; // and their half-edges here
	TArray<FHalfEdge> HalfEdges; // two per bridge, in bridge order
	TArray<int32> BridgeOut; // point -> its last bridge half-edge, chained through NextOut
	TArray<uint8> RingEdgeUsed;
};
} // namespace

void KorvikCapOutlines::SplitRegionsWithHoles(TArray<FUtilPoly2D>& Rings, TArray<uint8>& IsPiece)
{
	IsPiece.Init(0, Rings.Num());
	if (Rings.Num() < 2)
	{
		return;
	}
	FOutlineSplitter Splitter(Rings);
	if (!Splitter.FindNesting())
	{
		return;
	}
	TArray<FUtilPoly2D> Pieces = Splitter.Split(IsPiece);
	Rings = std::move(Pieces);
}
