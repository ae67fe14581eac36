// Polygon tools. The polygon builder joins segment ends through a grid of cells one tolerance wide,
// so each end only meets the few points of its neighbouring cells.
#include "GeomTools.h"
#include <cmath>
#include <limits>

namespace
{
struct FCellKey
{
	int64 X;
	int64 Y;
	bool operator==(const FCellKey& Other) const { return X == Other.X && Y == Other.Y; }
};

uint32 GetTypeHash(const FCellKey& Key)
{
	const uint64 Mixed = static_cast<uint64>(Key.X) * 0x9E3779B97F4A7C15ull ^ (static_cast<uint64>(Key.Y) + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
	return static_cast<uint32>(Mixed ^ (Mixed >> 32));
}

bool IsFinite2D(const FVector2D& V) { return std::isfinite(V.X) && std::isfinite(V.Y); }

// Cells beyond this many tolerances from the origin cannot be numbered safely.
constexpr double MaxCell = 4.0e18;

// Joins positions into points: a position within the tolerance of an existing point becomes that
// point.
class FPointWelder
{
public:
	explicit FPointWelder(double InTolerance) : Tolerance(InTolerance) {}

	// The point of Pos, or INDEX_NONE when Pos cannot be placed in a cell.
	int32 PointOf(const FVector2D& Pos)
	{
		const double CellX = std::floor(static_cast<double>(Pos.X) / Tolerance);
		const double CellY = std::floor(static_cast<double>(Pos.Y) / Tolerance);
		if (!(std::fabs(CellX) < MaxCell && std::fabs(CellY) < MaxCell))
		{
			return INDEX_NONE;
		}
		const FCellKey Cell{static_cast<int64>(CellX), static_cast<int64>(CellY)};
		const double TolSq = Tolerance * Tolerance;
		int32 Best = INDEX_NONE;
		for (int64 DX = -1; DX <= 1; ++DX)
		{
			for (int64 DY = -1; DY <= 1; ++DY)
			{
				const int32* Head = Cells.Find(FCellKey{Cell.X + DX, Cell.Y + DY});
				for (int32 Point = Head ? *Head : INDEX_NONE; Point != INDEX_NONE; Point = NextInCell[Point])
				{
					const double EX = static_cast<double>(Points[Point].X) - Pos.X;
					const double EY = static_cast<double>(Points[Point].Y) - Pos.Y;
					// The earliest point within reach wins, so the result does not depend on cell order.
					if (EX * EX + EY * EY <= TolSq && (Best == INDEX_NONE || Point < Best))
					{
						Best = Point;
					}
				}
			}
		}
		if (Best != INDEX_NONE)
		{
			return Best;
		}
		const int32 Added = Points.Add(Pos);
		int32& Head = Cells.FindOrAdd(Cell, INDEX_NONE);
		NextInCell.Add(Head);
		Head = Added;
		return Added;
	}

	const TArray<FVector2D>& GetPoints() const { return Points; }

private:
	double Tolerance;
	TArray<FVector2D> Points;
	TArray<int32> NextInCell;
	TMap<FCellKey, int32> Cells;
};
} // namespace

FPointInTriangleTest::FPointInTriangleTest(const FVector& A, const FVector& B, const FVector& C)
{
	const FVector* Corners[3] = {&A, &B, &C};
	for (int32 Edge = 0; Edge < 3; ++Edge)
	{
		Start[Edge] = *Corners[Edge];
		Along[Edge] = *Corners[(Edge + 1) % 3] - Start[Edge];
		Inward[Edge] = Along[Edge] ^ (*Corners[(Edge + 2) % 3] - Start[Edge]);
	}
}

bool FGeomTools::PointInTriangle(const FVector& A, const FVector& B, const FVector& C, const FVector& P, float InsideTolerance)
{
	return FPointInTriangleTest(A, B, C).Contains(P, InsideTolerance);
}

void FGeomTools::ProjectEdges(TArray<FUtilEdge2D>& Out2DEdges, FMatrix& ToWorld, const TArray<FUtilEdge3D>& In3DEdges, const FPlane& InPlane)
{
	const FVector Normal = InPlane.GetNormal();
	FVector Unit = Normal.GetSafeNormal();
	if (Unit.IsZero() || Unit.ContainsNaN())
	{
		Unit = FVector(0.f, 0.f, 1.f);
	}
	// The world axis least aligned with the normal gives the first in-plane axis.
	const FVector Helper = FMath::Abs(Unit.Z) < 0.9f ? FVector(0.f, 0.f, 1.f) : FVector(1.f, 0.f, 0.f);
	const FVector Axis1 = (Helper ^ Unit).GetSafeNormal();
	const FVector Axis2 = Unit ^ Axis1;
	const float Length = Normal.Size();
	const FVector Origin = (Length > 0.f && std::isfinite(Length)) ? Unit * (InPlane.W / Length) : FVector::ZeroVector;
	ToWorld = FMatrix(Axis1, Axis2, Normal, Origin);

	Out2DEdges.Reset();
	Out2DEdges.Reserve(In3DEdges.Num());
	for (const FUtilEdge3D& Edge : In3DEdges)
	{
		// Measured from the origin on the plane, which is perpendicular to both axes.
		const FVector From0 = Edge.V0 - Origin;
		const FVector From1 = Edge.V1 - Origin;
		Out2DEdges.Add(FUtilEdge2D{FVector2D(From0 | Axis1, From0 | Axis2), FVector2D(From1 | Axis1, From1 | Axis2)});
	}
}

void FGeomTools::Build2DPolysFromEdges(TArray<FUtilPoly2D>& OutPolys, const TArray<FUtilEdge2D>& InEdges, const FColor& VertColor, float Tolerance)
{
	OutPolys.Reset();
	const int32 NumEdges = InEdges.Num();
	// Without a tolerance only ends equal up to far below float rounding are joined: the cells are
	// then sized from the largest coordinate so that every end can be numbered. With one, ends too far
	// out to number in cells of that size are left out.
	double Tol = Tolerance > 0.f && std::isfinite(Tolerance) ? static_cast<double>(Tolerance) : 0.0;
	if (Tol == 0.0)
	{
		double Largest = 0.0;
		for (const FUtilEdge2D& Segment : InEdges)
		{
			if (IsFinite2D(Segment.V0) && IsFinite2D(Segment.V1))
			{
				Largest = FMath::Max(Largest,
					static_cast<double>(FMath::Max(
						FMath::Max(FMath::Abs(Segment.V0.X), FMath::Abs(Segment.V0.Y)), FMath::Max(FMath::Abs(Segment.V1.X), FMath::Abs(Segment.V1.Y)))));
			}
		}
		Tol = FMath::Max(Largest * 0x1p-40, static_cast<double>(std::numeric_limits<float>::min()));
	}
	FPointWelder Welder(Tol);

	// Ends as points; a segment that cannot be placed or whose ends meet takes no part.
	TArray<int32> EdgeEnds;
	EdgeEnds.Init(INDEX_NONE, NumEdges * 2);
	for (int32 Edge = 0; Edge < NumEdges; ++Edge)
	{
		const FUtilEdge2D& Segment = InEdges[Edge];
		if (!IsFinite2D(Segment.V0) || !IsFinite2D(Segment.V1))
		{
			continue;
		}
		const int32 P0 = Welder.PointOf(Segment.V0);
		const int32 P1 = Welder.PointOf(Segment.V1);
		if (P0 != INDEX_NONE && P1 != INDEX_NONE && P0 != P1)
		{
			EdgeEnds[Edge * 2] = P0;
			EdgeEnds[Edge * 2 + 1] = P1;
		}
	}

	// The segments at each point, in segment order, as one flat list.
	const TArray<FVector2D>& Points = Welder.GetPoints();
	const int32 NumPoints = Points.Num();
	TArray<int32> FirstIncident;
	FirstIncident.Init(0, NumPoints + 1);
	for (const int32 Point : EdgeEnds)
	{
		if (Point != INDEX_NONE)
		{
			++FirstIncident[Point + 1];
		}
	}
	for (int32 Point = 0; Point < NumPoints; ++Point)
	{
		FirstIncident[Point + 1] += FirstIncident[Point];
	}
	TArray<int32> Incident;
	Incident.Init(INDEX_NONE, FirstIncident[NumPoints]);
	TArray<int32> Cursor = FirstIncident;
	for (int32 End = 0; End < EdgeEnds.Num(); ++End)
	{
		if (EdgeEnds[End] != INDEX_NONE)
		{
			Incident[Cursor[EdgeEnds[End]]++] = End / 2;
		}
	}
	// Cursor now walks each point's list once over the whole build, which keeps it linear.
	for (int32 Point = 0; Point < NumPoints; ++Point)
	{
		Cursor[Point] = FirstIncident[Point];
	}

	TArray<uint8> Used;
	Used.Init(0, NumEdges);
	TArray<int32> Chain;
	for (int32 StartEdge = 0; StartEdge < NumEdges; ++StartEdge)
	{
		if (Used[StartEdge] || EdgeEnds[StartEdge * 2] == INDEX_NONE)
		{
			continue;
		}
		Used[StartEdge] = 1;
		const int32 StartPoint = EdgeEnds[StartEdge * 2];
		int32 Current = EdgeEnds[StartEdge * 2 + 1];
		Chain.Reset();
		Chain.Add(StartPoint);
		bool bClosed = false;
		while (true)
		{
			if (Current == StartPoint)
			{
				bClosed = true;
				break;
			}
			Chain.Add(Current);
			int32 Next = INDEX_NONE;
			while (Cursor[Current] < FirstIncident[Current + 1])
			{
				const int32 Candidate = Incident[Cursor[Current]++];
				if (!Used[Candidate])
				{
					Next = Candidate;
					break;
				}
			}
			if (Next == INDEX_NONE)
			{
				break; // an open chain
			}
			Used[Next] = 1;
			Current = EdgeEnds[Next * 2] == Current ? EdgeEnds[Next * 2 + 1] : EdgeEnds[Next * 2];
		}
		if (!bClosed || Chain.Num() < 3)
		{
			continue;
		}
		double TwiceArea = 0.0;
		for (int32 Index = 0, Num = Chain.Num(); Index < Num; ++Index)
		{
			const FVector2D& A = Points[Chain[Index]];
			const FVector2D& B = Points[Chain[(Index + 1) % Num]];
			TwiceArea += static_cast<double>(A.X) * B.Y - static_cast<double>(B.X) * A.Y;
		}
		if (TwiceArea > 0.0)
		{
			Chain.Reverse();
		}
		FUtilPoly2D& Poly = OutPolys[OutPolys.AddDefaulted()];
		Poly.Verts.Reserve(Chain.Num());
		for (const int32 Point : Chain)
		{
			Poly.Verts.Add(FUtilVertex2D{Points[Point], VertColor, FVector2D(0.f, 0.f)});
		}
	}
}

void FGeomTools::GeneratePlanarTilingPolyUVs(FUtilPoly2D& Polygon, float TileSize)
{
	for (FUtilVertex2D& Vertex : Polygon.Verts)
	{
		Vertex.UV = Vertex.Pos / TileSize;
	}
}
