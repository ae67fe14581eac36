// Flat bands along polylines: strips beside an open polyline with optional half-disc caps, and
// skirts hung on a closed border loop.
#include "KorvikAttributes.h"
#include "KorvikBPLibrary.h"
#include "KorvikBuildBudget.h"
#include "KorvikMeshAccess.h"
#include <utility>

namespace
{
const FVector Up(0.f, 0.f, 1.f);

FVector NormaliseOrKeep(const FVector& V)
{
	const float SizeSquared = V.SizeSquared();
	return SizeSquared > 1e-8f ? V / FMath::Sqrt(SizeSquared) : V;
}

// The tangent at a point from its two neighbours, each leg normalised: a corner gets the bisector.
// Its X and Y are divided by its three-dimensional length, so a climbing or falling polyline gets a
// shorter sideways offset.
FVector Tangent(const FVector& Prev, const FVector& Here, const FVector& Next)
{
	FVector Sum = NormaliseOrKeep(Here - Prev) + NormaliseOrKeep(Next - Here);
	const float SizeSquared = Sum.SizeSquared();
	if (SizeSquared > 1e-8f)
	{
		const float Size = FMath::Sqrt(SizeSquared);
		Sum.X /= Size;
		Sum.Y /= Size;
	}
	return Sum;
}

void AddTriangle(FMeshData& Mesh, int32 A, int32 B, int32 C)
{
	Mesh.Tris.Add(A);
	Mesh.Tris.Add(B);
	Mesh.Tris.Add(C);
}

void AddVertex(FMeshData& Mesh, const FVector& Position, const FVector2D& UV)
{
	Mesh.Verts.Add(Position);
	Mesh.Normals.Add(Up);
	Mesh.UVs.Add(UV);
}

// Gives an attribute exactly one entry per vertex before a skirt is appended, so that the skirt's
// entries land on the skirt's vertices.
template <typename T>
void PadOrCut(TArray<T>& Array, int32 NumVerts, const T& Pad)
{
	const int32 Old = Array.Num();
	Array.SetNum(NumVerts);
	for (int32 Index = Old; Index < NumVerts; ++Index)
	{
		Array[Index] = Pad;
	}
}
} // namespace

void UKorvikBPLibrary::CreateStrip(FMeshData& Data, TArray<FVector>& Loop, StripSide Side, float Dist, bool AddCap, int32 CapNumVerts, TArray<FVector>& OutLoop)
{
	if (Loop.Num() < 2)
	{
		return;
	}
	// A copy: Loop may be the caller's Data.Verts or OutLoop.
	TArray<FVector> Points = Loop;
	const int32 N = Points.Num();
	if (!KorvikBuildBudget::Fits("CreateStrip", "band", 0, 0, 2 * static_cast<int64>(N), 6 * (static_cast<int64>(N) - 1)))
	{
		return;
	}
	const bool bCentered = Side == StripSide::E_Centered;
	const bool bLeft = Side == StripSide::E_LeftSided;
	const float Width = bCentered ? 2.f * Dist : Dist;
	// A band without width has no texture length: V stays 0 instead of becoming infinite.
	const float InvWidth = Width == 0.f ? 0.f : 1.f / Width;

	// Caps of C segments: a centre and C + 2 arc vertices each, C triangles each.
	int64 Segments = CapNumVerts <= 0 ? 2 : CapNumVerts;
	if (FMath::RoundToInt(FMath::Fmod(static_cast<float>(Segments), 2.f)) != 0)
	{
		++Segments;
	}
	const bool bCaps =
		AddCap && KorvikBuildBudget::Fits("CreateStrip", "caps", 2 * static_cast<int64>(N), 6 * (static_cast<int64>(N) - 1), 2 * (Segments + 3), 6 * Segments);
	const int32 NumVerts = 2 * N + (bCaps ? 2 * static_cast<int32>(Segments + 3) : 0);

	Data = FMeshData();
	TArray<float> Dists;
	const float Length = GetLoopDistancesFromStart(Points, Dists, false);
	const float LengthInWidths = Length * InvWidth;
	Data.Verts.Reserve(NumVerts);
	Data.Normals.Reserve(NumVerts);
	Data.UVs.Reserve(NumVerts);
	for (int32 Row = 0; Row < 2; ++Row)
	{
		for (int32 Index = 0; Index < N; ++Index)
		{
			AddVertex(Data, Points[Index], FVector2D(static_cast<float>(Row), (Length - Dists[Index]) * InvWidth));
		}
	}
	Data.Tris.Reserve(6 * (N - 1) + (bCaps ? 6 * static_cast<int32>(Segments) : 0));
	for (int32 Index = 0; Index < N; ++Index)
	{
		const FVector Along = Tangent(Points[FMath::Max(Index - 1, 0)], Points[Index], Points[FMath::Min(Index + 1, N - 1)]);
		const FVector Side90(-Along.Y, Along.X, 0.f);
		if (bLeft || bCentered)
		{
			Data.Verts[Index] = Points[Index] - Side90 * Dist;
		}
		if (!bLeft)
		{
			Data.Verts[N + Index] = Points[Index] + Side90 * Dist;
		}
		if (Index < N - 1)
		{
			AddTriangle(Data, Index, N + Index, Index + 1);
			AddTriangle(Data, N + Index + 1, Index + 1, N + Index);
		}
	}

	TArray<FVector> CapArcs[2];
	if (bCaps)
	{
		const int32 C = static_cast<int32>(Segments);
		const float Step = 360.f / static_cast<float>(2 * C);
		const float Radius = bCentered ? Dist : Dist * 0.5f;
		for (int32 Cap = 0; Cap < 2; ++Cap)
		{
			const bool bStart = Cap == 0;
			const FVector& A = Points[bStart ? 0 : N - 1];
			const FVector& B = Points[bStart ? 1 : N - 2];
			const FVector Heading = B - A;
			FVector2D Edge(Heading.X, Heading.Y);
			if (Edge.SizeSquared() > 1e-8f)
			{
				Edge = Edge / FMath::Sqrt(Edge.SizeSquared());
			}
			// The centre is the middle of the band's end edge.
			FVector Centre = A;
			if (!bCentered)
			{
				const FVector EndOffset = bLeft ? FVector(-Edge.Y, Edge.X, 0.f) * Dist * 0.5f : FVector(Edge.Y, -Edge.X, 0.f) * Dist * 0.5f;
				Centre = bStart ? A - EndOffset : A + EndOffset;
			}
			const float BaseAngle = FMath::Atan2(Heading.Y, Heading.X) * (180.f / PI) + 90.f;
			const int32 CentreIndex = Data.Verts.Num();
			AddVertex(Data, Centre, FVector2D(0.5f, bStart ? LengthInWidths + 1.f : 1.f));
			// One arc vertex beyond the half circle, as the fan's layout has always had; no
			// triangle uses it.
			for (int32 Arc = 0; Arc < C + 2; ++Arc)
			{
				const float Angle = BaseAngle + static_cast<float>(Arc) * Step;
				const FVector Position = Centre + FRotationMatrix(FRotator(0.f, Angle, 0.f)).TransformVector(FVector(Radius, 0.f, 0.f));
				const float Phi = FMath::DegreesToRadians(static_cast<float>(Arc) * Step);
				const float U = 0.5f + 0.5f * FMath::Cos(Phi);
				const float V = 0.5f + 0.5f * FMath::Sin(Phi);
				AddVertex(Data, Position, bStart ? FVector2D(U, LengthInWidths + V + 0.5f) : FVector2D(1.f - U, 1.5f - V));
				if (Arc < C)
				{
					CapArcs[Cap].Add(Position);
				}
			}
			for (int32 Arc = 2; Arc < C + 2; ++Arc)
			{
				AddTriangle(Data, CentreIndex, CentreIndex + Arc, CentreIndex + Arc - 1);
			}
		}
	}

	// Once around the band: the first row, the end cap, the second row backwards, the start cap.
	TArray<FVector> Outline;
	Outline.Reserve(2 * N + CapArcs[0].Num() + CapArcs[1].Num());
	Outline.Append(Data.Verts.GetData(), N);
	Outline.Append(CapArcs[1]);
	for (int32 Index = 2 * N - 1; Index >= N; --Index)
	{
		Outline.Add(Data.Verts[Index]);
	}
	Outline.Append(CapArcs[0]);
	OutLoop.Append(Outline);
}

FMeshData UKorvikBPLibrary::SkirtMeshData(FMeshData& Data, TArray<FVector>& Loop, float Dist, bool SeparateSkirt, bool KeepUVs)
{
	if (Loop.Num() <= 2)
	{
		Loop = GetEdgeLoopFromMeshData(Data, false);
		if (Loop.Num() <= 2)
		{
			return FMeshData();
		}
	}
	// A copy: the caller's Loop may be Data.Verts itself, which the skirt appends to.
	TArray<FVector> Points = Loop;
	const int32 N = Points.Num();
	const bool bInward = Dist < 0.f;
	const float Width = FMath::Abs(Dist);
	// A skirt without width has no texture length: V stays 0 instead of becoming infinite.
	auto InWidths = [Width](float Length) { return Width == 0.f ? 0.f : Length / Width; };

	FMeshData Separate;
	FMeshData& Target = SeparateSkirt ? Separate : Data;
	const int32 B0 = Target.Verts.Num();
	if (!KorvikBuildBudget::Fits("SkirtMeshData", "skirt", B0, Target.Tris.Num(), 2 * static_cast<int64>(N) + 2, 6 * static_cast<int64>(N)))
	{
		return FMeshData();
	}

	TMap<int32, int32> Match;
	if (bInward || KeepUVs)
	{
		RediscoverVerts(Data, Points, 0.001f, Match, true);
	}
	// Looked up before Data's arrays are padded: a vertex without a coordinate of its own gets the
	// computed one, not the pad.
	const int32 NumDataUVs = Data.UVs.Num();
	const int32 NumDataVerts = Data.Verts.Num();
	auto KeptUV = [&](int32 Point) -> const FVector2D* {
		const int32* Vertex = KeepUVs ? Match.Find(Point) : nullptr;
		return Vertex && *Vertex >= 0 && *Vertex < NumDataUVs ? &Data.UVs[*Vertex] : nullptr;
	};
	TArray<float> Dists;
	const float Length = GetLoopDistancesFromStart(Points, Dists, false);
	const float Perimeter = Length + (Points[N - 1] - Points[0]).Size();

	TArray<FVector2D> RowUVs[2];
	for (int32 Index = 0; Index < N; ++Index)
	{
		const FVector2D* Kept = KeptUV(Index);
		for (int32 Row = 0; Row < 2; ++Row)
		{
			RowUVs[Row].Add(Kept ? *Kept : FVector2D(static_cast<float>(Row), InWidths(Dists[Index])));
		}
	}
	const FVector2D* KeptFirst = KeptUV(0);
	const FVector2D Closing[2] = {KeptFirst ? *KeptFirst : FVector2D(0.f, InWidths(Perimeter)), KeptFirst ? *KeptFirst : FVector2D(1.f, InWidths(Perimeter))};

	if (!SeparateSkirt)
	{
		KorvikMesh::DropStrayEntries(Data);
		PadOrCut(Data.Normals, B0, KorvikAttributes::PadNormal);
		PadOrCut(Data.UVs, B0, KorvikAttributes::PadUV);
	}
	const int32 B1 = B0 + N;
	Target.Verts.Reserve(B0 + 2 * N + 2);
	Target.Normals.Reserve(B0 + 2 * N + 2);
	Target.UVs.Reserve(B0 + 2 * N + 2);
	Target.Tris.Reserve(Target.Tris.Num() + 6 * N);
	for (int32 Row = 0; Row < 2; ++Row)
	{
		for (int32 Index = 0; Index < N; ++Index)
		{
			AddVertex(Target, Points[Index], RowUVs[Row][Index]);
		}
	}
	for (int32 Index = 0; Index < N; ++Index)
	{
		const FVector Along = Tangent(Points[Index == 0 ? N - 1 : Index - 1], Points[Index], Points[Index == N - 1 ? 0 : Index + 1]);
		const FVector Offset = FVector(Along.Y, -Along.X, 0.f) * Dist;
		Target.Verts[B1 + Index] = Points[Index] + Offset;
		if (bInward)
		{
			const int32* Vertex = Match.Find(Index);
			if (Vertex && KorvikMesh::IsVertexIndex(*Vertex, NumDataVerts))
			{
				Data.Verts[*Vertex] += Offset;
			}
		}
		if (Index < N - 1)
		{
			if (!bInward)
			{
				AddTriangle(Target, B0 + Index, B0 + Index + 1, B1 + Index);
				AddTriangle(Target, B1 + Index + 1, B1 + Index, B0 + Index + 1);
			}
			else
			{
				AddTriangle(Target, B0 + Index, B1 + Index, B0 + Index + 1);
				AddTriangle(Target, B1 + Index + 1, B0 + Index + 1, B1 + Index);
			}
			continue;
		}
		// The closing column: copies of the first column carry the texture seam.
		const int32 D0 = Target.Verts.Num();
		const int32 D1 = D0 + 1;
		const FVector First = Target.Verts[B0];
		const FVector FirstFar = Target.Verts[B1];
		AddVertex(Target, First, Closing[0]);
		AddVertex(Target, FirstFar, Closing[1]);
		if (!bInward)
		{
			AddTriangle(Target, B0 + N - 1, D0, B1 + N - 1);
			AddTriangle(Target, D1, B1 + N - 1, D0);
		}
		else
		{
			AddTriangle(Target, B0 + N - 1, B1 + N - 1, D0);
			AddTriangle(Target, D1, D0, B1 + N - 1);
		}
	}
	return SeparateSkirt ? std::move(Separate) : FMeshData();
}

KORVIK_FUNCTION(UKorvikBPLibrary, CreateStrip, 0,
	"FMeshData& Data, TArray<FVector>& Loop, StripSide Side, float Dist, bool AddCap, int32 CapNumVerts, TArray<FVector>& OutLoop [out]")
KORVIK_FUNCTION(UKorvikBPLibrary, SkirtMeshData, 0, "FMeshData& Data, TArray<FVector>& Loop, float Dist, bool SeparateSkirt, bool KeepUVs")
