// Extrusions: a surface copied to a far face and joined to it along its border, straight, with a
// bulging wall of several rings, or swept along a spline. The three share one scheme: the start
// copy, the far face, the border matching, ring vertices and the strips that join two rings.
#include "Components/SplineComponent.h"
#include "KorvikAttributes.h"
#include "KorvikBPLibrary.h"
#include "KorvikBuildBudget.h"
#include "KorvikMeshAccess.h"
#include <utility>

namespace
{
using KorvikAttributes::PadNormal;
using KorvikAttributes::PadUV;

// Border points and mesh vertices closer than this are the same point.
constexpr float MatchTolerance = 0.001f;

// The border matching: border point index to the index of the vertex of Data paired with it.
TMap<int32, int32> MatchBorder(FMeshData& Data, TArray<FVector>& Points)
{
	TMap<int32, int32> Match;
	UKorvikBPLibrary::RediscoverVerts(Data, Points, MatchTolerance, Match, true);
	return Match;
}

// The texture coordinate of the vertex matched with border point Point, or null when the point is
// unmatched or its vertex has none.
const FVector2D* MatchedUV(const TMap<int32, int32>& Match, const FMeshData& Data, int32 Point)
{
	const int32* Vertex = Match.Find(Point);
	return Vertex && Data.UVs.IsValidIndex(*Vertex) ? &Data.UVs[*Vertex] : nullptr;
}

// Scales to unit length when the squared length is above 1e-8, else leaves the vector as it is.
FVector NormaliseOrKeep(const FVector& V)
{
	const float SizeSquared = V.SizeSquared();
	return SizeSquared > 1e-8f ? V / FMath::Sqrt(SizeSquared) : V;
}

FVector TriangleNormal(const FVector& A, const FVector& B, const FVector& C)
{
	FVector P1 = A;
	FVector P2 = B;
	FVector P3 = C;
	return UKorvikBPLibrary::TriNormal(P1, P2, P3);
}

// The border as an open loop. A last point that repeats the first (the closed form, as
// GetEdgeLoopFromMeshData(Data, true) gives it) only says that the loop closes, which every wall
// does by itself. Kept, the stitched wall would match it in place of the first point and leave out
// the first segment, and the ring walls would gain a column of no width.
TArray<FVector> OpenBorder(const TArray<FVector>& Border)
{
	TArray<FVector> Points = Border;
	while (Points.Num() > 1 && Points.Last() == Points[0])
	{
		Points.Pop();
	}
	return Points;
}

// The closed border ring: the border with its first point again at the end.
TArray<FVector> ClosedRing(const TArray<FVector>& Border)
{
	TArray<FVector> Ring;
	Ring.Reserve(Border.Num() + 1);
	Ring.Append(Border);
	const FVector First = Border[0];
	Ring.Add(First);
	return Ring;
}

// Appends the far entries of one attribute: only when Data has some, after first giving the result
// exactly one entry per near vertex (padding or cutting back), so each far entry lands on its vertex.
template <typename T, typename FMake>
void AppendFarAttribute(TArray<T>& To, const TArray<T>& From, int32 NumNear, const T& Pad, FMake&& Make)
{
	const int32 NumFrom = FMath::Min(From.Num(), NumNear);
	if (NumFrom <= 0)
	{
		return;
	}
	if (To.Num() != NumNear)
	{
		const int32 Old = To.Num();
		To.SetNum(NumNear);
		for (int32 Index = Old; Index < NumNear; ++Index)
		{
			To[Index] = Pad;
		}
	}
	To.Reserve(NumNear + NumFrom);
	for (int32 Index = 0; Index < NumFrom; ++Index)
	{
		To.Add(Make(From[Index]));
	}
}

// The far face: one vertex per vertex of Data after the near face, and every valid triangle of Data
// with reversed winding. No colour. False (nothing added) when it would not fit the size rule.
template <typename FPosition, typename FNormal, typename FUV>
bool AppendFarFace(const char* Operation, FMeshData& Result, const FMeshData& Data, FPosition&& Position, FNormal&& Normal, FUV&& UV)
{
	const int32 N = Data.Verts.Num();
	if (!KorvikBuildBudget::Fits(Operation, "far face", Result.Verts.Num(), Result.Tris.Num(), N, Data.Tris.Num()))
	{
		return false;
	}
	Result.Verts.Reserve(2 * N);
	for (int32 Index = 0; Index < N; ++Index)
	{
		Result.Verts.Add(Position(Data.Verts[Index]));
	}
	AppendFarAttribute(Result.Normals, Data.Normals, N, PadNormal, Normal);
	AppendFarAttribute(Result.UVs, Data.UVs, N, PadUV, UV);
	Result.Tris.Reserve(Result.Tris.Num() + KorvikMesh::NumWholeTriangles(Data) * 3);
	KorvikMesh::ForEachValidTriangle(Data, [&](int32, const KorvikMesh::FTriCorners& Corners) {
		Result.Tris.Add(Corners[1] + N);
		Result.Tris.Add(Corners[0] + N);
		Result.Tris.Add(Corners[2] + N);
	});
	return true;
}

// A wall of rings in its own record. Each ring vertex starts with the normal (0, 0, 1); a strip
// between two rings gives its vertices the normals of its triangles, later writes winning.
class FRingWall
{
public:
	FRingWall(int32 InRingSize, int32 NumRings) : RingSize(InRingSize)
	{
		const int32 NumVerts = RingSize * NumRings;
		Wall.Verts.Reserve(NumVerts);
		Wall.Normals.Reserve(NumVerts);
		Wall.UVs.Reserve(NumVerts);
		Wall.Tris.Reserve(6 * RingSize * (NumRings - 1));
	}

	void AddVertex(const FVector& Position, const FVector2D& UV)
	{
		Wall.Verts.Add(Position);
		Wall.Normals.Add(PadNormal);
		Wall.UVs.Add(UV);
	}

	// Joins the ring starting at First to the ring after it. The closing segment's two triangles join
	// the repeated first point to the first point, so they have no area and write no normal.
	void AddStrip(int32 First)
	{
		const int32 Next = First + RingSize;
		FVector* Normals = Wall.Normals.GetData();
		const FVector* Verts = Wall.Verts.GetData();
		for (int32 Column = 0; Column + 1 < RingSize; ++Column)
		{
			const int32 S = First + Column;
			const int32 T = Next + Column;
			AddTriangle(S, S + 1, T);
			const FVector NormalA = TriangleNormal(Verts[S], Verts[S + 1], Verts[T]);
			Normals[S] = NormalA;
			Normals[S + 1] = NormalA;
			Normals[T] = NormalA;
			AddTriangle(T + 1, T, S + 1);
			const FVector NormalB = TriangleNormal(Verts[T + 1], Verts[T], Verts[S + 1]);
			Normals[T + 1] = NormalB;
			Normals[T] = NormalB;
			Normals[S + 1] = NormalB;
		}
		AddTriangle(First + RingSize - 1, First, Next + RingSize - 1);
		AddTriangle(Next, Next + RingSize - 1, First);
	}

	FMeshData Wall;

private:
	void AddTriangle(int32 A, int32 B, int32 C)
	{
		Wall.Tris.Add(A);
		Wall.Tris.Add(B);
		Wall.Tris.Add(C);
	}

	int32 RingSize;
};

// The wall's texture coordinate for a ring vertex of the multi-ring walls: the matched vertex's own
// where asked for and present, else (j / M, V).
FVector2D MultiRingUV(const TMap<int32, int32>& Match, const FMeshData& Data, bool bKeepUVs, int32 Column, int32 RingSize, float V)
{
	if (bKeepUVs)
	{
		if (const FVector2D* UV = MatchedUV(Match, Data, Column))
		{
			return *UV;
		}
	}
	return FVector2D(static_cast<float>(Column) / static_cast<float>(RingSize), V);
}

// Rings of a multi-ring wall: PointsAlong + 1 of them, or just the first when PointsAlong is below 1.
int64 NumRingsFor(int32 PointsAlong) { return PointsAlong >= 1 ? static_cast<int64>(PointsAlong) + 1 : 1; }

bool WallFits(const char* Operation, int64 RingSize, int64 NumRings)
{
	return KorvikBuildBudget::Fits(Operation, "wall", 0, 0, RingSize * NumRings, 6 * RingSize * (NumRings - 1));
}
} // namespace

FMeshData UKorvikBPLibrary::ExtrudeMeshData(
	FMeshData& Data, TArray<FVector>& Border, FVector Dir, float Dist, FMeshData& BorderData, bool SeparateBorder, bool KeepUVsForBorder, bool FlipBacksideUVs)
{
	FMeshData Result = Data;
	if (Border.Num() == 0)
	{
		return Result;
	}
	KorvikMesh::DropStrayEntries(Result);
	// Copies: the caller may pass the same storage as Border and a member of Data, or as BorderData.
	TArray<FVector> Ring = OpenBorder(Border);
	const int32 NumBorder = Ring.Num();
	TArray<float> Dists;
	const float Perimeter = GetLoopDistancesFromStart(Ring, Dists, false) + (Ring[NumBorder - 1] - Ring[0]).Size();
	if (SeparateBorder)
	{
		Ring = ClosedRing(Ring);
		Dists.Add(Perimeter);
	}
	const int32 RingSize = Ring.Num();
	const FVector Offset = Dir * Dist;
	const int32 N = Data.Verts.Num();

	// The wall is handed to BorderData only after the last read of Data, which it may be.
	FMeshData Wall;
	const bool bFarFace = AppendFarFace(
		"ExtrudeMeshData", Result, Data, [&](const FVector& P) { return P + Offset; }, [](const FVector& Normal) { return -Normal; },
		[&](const FVector2D& UV) { return FlipBacksideUVs ? UV : FVector2D(1.f - UV.X, UV.Y); });
	if (bFarFace && SeparateBorder && WallFits("ExtrudeMeshData", RingSize, 2))
	{
		const TMap<int32, int32> Match = MatchBorder(Data, Ring);
		FRingWall Builder(RingSize, 2);
		for (int32 RingIndex = 0; RingIndex < 2; ++RingIndex)
		{
			for (int32 Column = 0; Column < RingSize; ++Column)
			{
				FVector2D UV(0.f, 0.f);
				if (KeepUVsForBorder)
				{
					// An unmatched point, or one whose vertex has no coordinate, takes the origin.
					const FVector2D* Matched = MatchedUV(Match, Data, Column);
					UV = Matched ? *Matched : FVector2D(0.f, 0.f);
				}
				else
				{
					// A point without a distance of its own (the second point of a one-point border) is at
					// the perimeter; a zero length gives U = 0 rather than a division by zero.
					const float Along = Column < Dists.Num() ? Dists[Column] : Perimeter;
					UV = FVector2D(Dist == 0.f ? 0.f : (Perimeter - Along) / Dist, static_cast<float>(RingIndex));
				}
				Builder.AddVertex(RingIndex == 0 ? Ring[Column] : Ring[Column] + Offset, UV);
			}
		}
		Builder.AddStrip(0);
		Wall = std::move(Builder.Wall);
	}
	else if (bFarFace && !SeparateBorder &&
		KorvikBuildBudget::Fits("ExtrudeMeshData", "wall", Result.Verts.Num(), Result.Tris.Num(), 0, 6 * static_cast<int64>(NumBorder)))
	{
		const TMap<int32, int32> Match = MatchBorder(Data, Ring);
		auto Matched = [&](int32 Point) {
			const int32* Vertex = Match.Find(Point);
			return Vertex && KorvikMesh::IsVertexIndex(*Vertex, N) ? *Vertex : INDEX_NONE;
		};
		auto AddTriangle = [&](int32 A, int32 B, int32 C) {
			Result.Tris.Add(A);
			Result.Tris.Add(B);
			Result.Tris.Add(C);
		};
		// Only normals that exist are bent.
		auto Bend = [&](int32 Vertex, const FVector& Towards) {
			if (Result.Normals.IsValidIndex(Vertex))
			{
				Result.Normals[Vertex] = NormaliseOrKeep(Result.Normals[Vertex] + Towards);
			}
		};
		const int32 First = Matched(0);
		Result.Tris.Reserve(Result.Tris.Num() + 6 * NumBorder);
		for (int32 Point = 0; Point < NumBorder; ++Point)
		{
			const int32 A = Matched(Point);
			const int32 B = Point + 1 < NumBorder ? Matched(Point + 1) : INDEX_NONE;
			if (A != INDEX_NONE && B != INDEX_NONE)
			{
				AddTriangle(A, B, A + N);
				Bend(A, TriangleNormal(Result.Verts[A], Result.Verts[B], Result.Verts[A + N]));
				AddTriangle(B + N, A + N, B);
				Bend(A + N, TriangleNormal(Result.Verts[B + N], Result.Verts[A + N], Result.Verts[B]));
			}
			else if (A != INDEX_NONE && First != INDEX_NONE)
			{
				// The last point, or one whose successor is unmatched, closes to the first point.
				AddTriangle(A, First, A + N);
				AddTriangle(First + N, A + N, First);
			}
		}
	}
	BorderData = std::move(Wall);
	return Result;
}

FMeshData UKorvikBPLibrary::ExtrudeMeshDataInflated(FMeshData& Data, TArray<FVector>& Border, FVector Dir, float Dist, int32 PointsAlong, float Inflation,
	float Multiply, float Pow, FMeshData& BorderData, bool KeepUVsForBorder)
{
	FMeshData Result = Data;
	if (Border.Num() == 0)
	{
		return Result;
	}
	KorvikMesh::DropStrayEntries(Result);
	TArray<FVector> Points = OpenBorder(Border);
	const TArray<FVector> Ring = ClosedRing(Points);
	const int32 RingSize = Ring.Num();
	const FVector Offset = Dir * Dist;

	FMeshData Wall;
	const bool bFarFace = AppendFarFace(
		"ExtrudeMeshDataInflated", Result, Data, [&](const FVector& P) { return P + Offset; }, [](const FVector& Normal) { return -Normal; },
		[](const FVector2D& UV) { return UV; });
	const int64 NumRings = NumRingsFor(PointsAlong);
	if (bFarFace && WallFits("ExtrudeMeshDataInflated", RingSize, NumRings))
	{
		// Over the border itself: the repeated first point is never matched.
		const TMap<int32, int32> Match = MatchBorder(Data, Points);
		FRingWall Builder(RingSize, static_cast<int32>(NumRings));
		for (int32 Column = 0; Column < RingSize; ++Column)
		{
			Builder.AddVertex(Ring[Column], MultiRingUV(Match, Data, KeepUVsForBorder, Column, RingSize, 0.f));
		}
		const float Step = PointsAlong >= 1 ? 1.f / static_cast<float>(PointsAlong) : 0.f;
		for (int32 RingIndex = 1; RingIndex < NumRings; ++RingIndex)
		{
			const float Along = static_cast<float>(RingIndex) * Step;
			const FVector RingOffset(Dist * Dir.X * Along, Dist * Dir.Y * Along, Dist * Dir.Z * Along);
			for (int32 Column = 0; Column < RingSize; ++Column)
			{
				Builder.AddVertex(Ring[Column] + RingOffset, MultiRingUV(Match, Data, KeepUVsForBorder, Column, RingSize, 1.f));
			}
			Builder.AddStrip((RingIndex - 1) * RingSize);
		}

		// The bulge: largest halfway along the extrusion, measured from the origin along Dir's axes.
		// Without a length there is no profile, so nothing moves.
		if (Dist != 0.f)
		{
			const float PowUsed = (Pow == 0.f || FMath::IsNaN(Pow)) ? 2.f : Pow;
			const float MulUsed = (Multiply == 0.f || FMath::IsNaN(Multiply)) ? 2.f : Multiply;
			const float Half = 0.5f * Dist;
			const float InvDist = 1.f / Dist;
			const FVector DirSquared(Dir.X * Dir.X, Dir.Y * Dir.Y, Dir.Z * Dir.Z);
			FMeshData& W = Builder.Wall;
			for (int32 Index = 0; Index < W.Verts.Num(); ++Index)
			{
				FVector& P = W.Verts[Index];
				const FVector& Normal = W.Normals[Index];
				const float S = FMath::Sqrt((DirSquared.Y * (P.Y * P.Y) + DirSquared.X * (P.X * P.X)) + DirSquared.Z * (P.Z * P.Z));
				const float X = (FMath::Abs(S - Half) * InvDist) * MulUsed;
				float C = FMath::Pow(X, PowUsed);
				C = FMath::IsNaN(C) ? 0.f : FMath::Clamp(C, 0.f, 1.f);
				P.X = P.X + ((1.f - C) * Normal.X) * Inflation;
				P.Y = P.Y + ((1.f - C) * Normal.Y) * Inflation;
				P.Z = P.Z + ((1.f - C) * Normal.Z) * Inflation;
			}
		}
		Wall = std::move(Builder.Wall);
	}
	BorderData = std::move(Wall);
	return Result;
}

FMeshData UKorvikBPLibrary::ExtrudeMeshDataAlongSpline(
	USplineComponent* Spline, FMeshData& Data, TArray<FVector>& Border, int32 PointsAlong, FMeshData& BorderData, bool KeepUVsForBorder)
{
	if (!Spline)
	{
		UE_LOG(LogKorvik, Warning, "ExtrudeMeshDataAlongSpline: no spline; the result is empty");
		return FMeshData();
	}
	using Space = ESplineCoordinateSpace::Type;
	const Space Local = ESplineCoordinateSpace::Local;
	FMeshData Result = Data;
	const FVector EndLocation = Spline->GetLocationAtTime(1.f, Local, true);
	const FRotator StartRotation = Spline->GetRotationAtTime(0.f, Local, true);
	if (Border.Num() == 0)
	{
		return Result;
	}
	KorvikMesh::DropStrayEntries(Result);
	TArray<FVector> Points = OpenBorder(Border);
	const TArray<FVector> Ring = ClosedRing(Points);
	const int32 RingSize = Ring.Num();
	const int32 N = Data.Verts.Num();

	// The near face turns about the spline's start, which is taken to be its origin.
	const FRotationMatrix StartTurn(StartRotation);
	for (int32 Index = 0; Index < N; ++Index)
	{
		Result.Verts[Index] = StartTurn.TransformVector(Data.Verts[Index]);
		if (Index < Data.Normals.Num())
		{
			Result.Normals[Index] = StartTurn.TransformVector(Data.Normals[Index]);
		}
	}

	FMeshData Wall;
	FRotator Frame = StartRotation;
	const int64 NumRings = NumRingsFor(PointsAlong);
	// A refused wall leaves the frame at the start, as a wall of one ring would.
	if (KorvikBuildBudget::Fits("ExtrudeMeshDataAlongSpline", "far face", N, Data.Tris.Num(), N, Data.Tris.Num()) &&
		WallFits("ExtrudeMeshDataAlongSpline", RingSize, NumRings))
	{
		const TMap<int32, int32> Match = MatchBorder(Data, Points);
		FRingWall Builder(RingSize, static_cast<int32>(NumRings));
		for (int32 Column = 0; Column < RingSize; ++Column)
		{
			Builder.AddVertex(StartTurn.TransformVector(Ring[Column]), MultiRingUV(Match, Data, KeepUVsForBorder, Column, RingSize, 0.f));
		}
		Frame = Spline->GetRotationAtTime(0.f, Local, true);
		const float Step = PointsAlong >= 1 ? 1.f / static_cast<float>(PointsAlong) : 0.f;
		for (int32 RingIndex = 1; RingIndex < NumRings; ++RingIndex)
		{
			const float Time = static_cast<float>(RingIndex) * Step;
			const FVector Location = Spline->GetLocationAtTime(Time, Local, true);
			// Each frame takes its heading from the spline and its roll from the frame before it.
			const FRotationMatrix Previous(Frame);
			const FVector Right = Previous.GetScaledAxis(1);
			const FVector Up = Previous.GetScaledAxis(2);
			const FVector Direction = Spline->GetDirectionAtTime(Time, Local, true);
			Frame = FMatrix(Direction, Right, Up, FVector::ZeroVector).Rotator();
			const FRotationMatrix Turn(Frame);
			for (int32 Column = 0; Column < RingSize; ++Column)
			{
				Builder.AddVertex(Turn.TransformVector(Ring[Column]) + Location, MultiRingUV(Match, Data, KeepUVsForBorder, Column, RingSize, 1.f));
			}
			Builder.AddStrip((RingIndex - 1) * RingSize);
		}
		Wall = std::move(Builder.Wall);
	}

	const FRotationMatrix EndTurn(Frame);
	AppendFarFace(
		"ExtrudeMeshDataAlongSpline", Result, Data, [&](const FVector& P) { return EndTurn.TransformVector(P) + EndLocation; },
		[&](const FVector& Normal) { return -EndTurn.TransformVector(Normal); }, [](const FVector2D& UV) { return UV; });
	BorderData = std::move(Wall);
	return Result;
}

KORVIK_FUNCTION(UKorvikBPLibrary, ExtrudeMeshData, FUNC_HasDefaults,
	"FMeshData& Data, TArray<FVector>& Border, FVector Dir = (0, 0, 1), float Dist = 100, FMeshData& BorderData [out], bool SeparateBorder = false, "
	"bool KeepUVsForBorder = false, bool FlipBacksideUVs = false")
KORVIK_FUNCTION(UKorvikBPLibrary, ExtrudeMeshDataInflated, FUNC_HasDefaults,
	"FMeshData& Data, TArray<FVector>& Border, FVector Dir = (0, 0, 1), float Dist = 100, int32 PointsAlong = 8, float Inflation = 10, float Multiply = 2, "
	"float Pow = 2, FMeshData& BorderData [out], bool KeepUVsForBorder = false")
KORVIK_FUNCTION(UKorvikBPLibrary, ExtrudeMeshDataAlongSpline, 0,
	"USplineComponent* Spline, FMeshData& Data, TArray<FVector>& Border, int32 PointsAlong, FMeshData& BorderData [out], bool KeepUVsForBorder")
