// SimplifyMeshData and ReduceMeshData, with vertex stitching.
#include "EditingTestMeshes.h"
#include "KorvikBPLibrary.h"
#include "KorvikTestHelpers.h"
#include <cmath>

using namespace EditingTest;

namespace
{
// A flat grid of N x N cells in the XY plane, welded, with values on every vertex.
FMeshData Grid(int32 N, float Size = 1.f)
{
	FMeshData Mesh;
	for (int32 i = 0; i <= N; ++i)
	{
		for (int32 j = 0; j <= N; ++j)
		{
			Mesh.Verts.Add(FVector(Size * i / N, Size * j / N, 0.f));
		}
	}
	for (int32 i = 0; i < N; ++i)
	{
		for (int32 j = 0; j < N; ++j)
		{
			const int32 A = i * (N + 1) + j, B = (i + 1) * (N + 1) + j, C = B + 1, D = A + 1;
			Mesh.Tris.Append({A, B, C, A, C, D});
		}
	}
	return Decorated(Mesh);
}

bool IsSoup(const FMeshData& Mesh)
{
	if (Mesh.Tris.Num() != Mesh.Verts.Num() || Mesh.Normals.Num() != Mesh.Verts.Num() || Mesh.Verts.Num() % 3 != 0)
	{
		return false;
	}
	for (int32 i = 0; i < Mesh.Tris.Num(); ++i)
	{
		if (Mesh.Tris[i] != i)
		{
			return false;
		}
	}
	return true;
}
} // namespace

TEST(SimplifyMeshData, TargetAtOrAboveTheCountReturnsTheRecord)
{
	FMeshData Data = Grid(3);
	Data.Tris.SetNum(10); // T = 3
	for (int32 Target : {3, 4, 1000})
	{
		const FMeshData Result = UKorvikBPLibrary::SimplifyMeshData(Data, Target, 0.5f);
		EXPECT_TRUE(SameArrays(Result, Data)) << Target;
		EXPECT_EQ(Result.Time, Data.Time);
		EXPECT_EQ(Result.BoundsRadius, Data.BoundsRadius);
	}
	FMeshData Empty;
	EXPECT_TRUE(IsEmptyRecord(UKorvikBPLibrary::SimplifyMeshData(Empty, 0, 1.f)));
	EXPECT_TRUE(UKorvikBPLibrary::SimplifyMeshData(Empty, -3, 1.f).Verts.IsEmpty());
}

TEST(SimplifyMeshData, SimplifiesToASoupOfAtMostTheTarget)
{
	FMeshData Ball = KorvikTestShapes::UVSphere(32, 16);
	const int32 Before = Ball.Tris.Num() / 3;
	struct FCase
	{
		int32 Target;
		int32 AtMost;
	};
	for (const FCase Case : {FCase{200, 200}, FCase{40, 40}, FCase{0, 1}, FCase{-7, 1}})
	{
		const FMeshData Result = UKorvikBPLibrary::SimplifyMeshData(Ball, Case.Target, 0.f);
		EXPECT_TRUE(IsSoup(Result)) << Case.Target;
		EXPECT_LE(Result.Tris.Num() / 3, std::max(Case.AtMost, 1)) << Case.Target;
		EXPECT_LT(Result.Tris.Num() / 3, Before);
		EXPECT_EQ(Result.Time, 0.f);
	}
	// A soup input simplifies as the surface it shows.
	FMeshData Soup;
	for (int32 Index : Ball.Tris)
	{
		Soup.Tris.Add(Soup.Verts.Num());
		Soup.Verts.Add(Ball.Verts[Index]);
	}
	const FMeshData FromSoup = UKorvikBPLibrary::SimplifyMeshData(Soup, 100, 0.f);
	EXPECT_LE(FromSoup.Tris.Num() / 3, 100);
	EXPECT_GT(FromSoup.Tris.Num() / 3, 10);
}

TEST(ReduceMeshData, FlatRegionsReduceAndTheResultIsASoup)
{
	FMeshData Flat = Grid(8, 2.f);
	const FMeshData Reduced = UKorvikBPLibrary::ReduceMeshData(Flat, 1.f, 0.f);
	EXPECT_TRUE(IsSoup(Reduced));
	EXPECT_EQ(Reduced.Tris.Num(), 6);
	// Nothing to remove: still a soup of every triangle.
	FMeshData Single;
	Single.Verts = {FVector(0.f, 0.f, 0.f), FVector(1.f, 0.f, 0.f), FVector(0.f, 1.f, 0.f)};
	Single.Tris = {0, 1, 2};
	for (float Deviation : {0.f, 5.f, -3.f, 400.f, NaN()})
	{
		const FMeshData Result = UKorvikBPLibrary::ReduceMeshData(Single, Deviation, 0.f);
		EXPECT_TRUE(IsSoup(Result));
		EXPECT_EQ(Result.Verts.Num(), 3);
	}
	// A curved surface keeps more at a small tolerance than at a large one.
	FMeshData Ball = KorvikTestShapes::UVSphere(24, 12);
	const int32 Tight = UKorvikBPLibrary::ReduceMeshData(Ball, 0.5f, 0.f).Tris.Num();
	const int32 Loose = UKorvikBPLibrary::ReduceMeshData(Ball, 30.f, 0.f).Tris.Num();
	EXPECT_EQ(Tight, Ball.Tris.Num());
	EXPECT_LT(Loose, Tight / 2);
}

TEST(VertexStitching, CellsTruncateTowardZero)
{
	// Through ReduceMeshData on one triangle at a time (reduction removes nothing from a lone
	// triangle), so the stitching alone moves the corners.
	struct FCase
	{
		const char* Name;
		FVector A, B, C;
		float StitchDist;
		FVector ExpectedA, ExpectedB, ExpectedC;
	};
	const FCase Cases[] = {
		{"both sides of zero share the middle cell", FVector(0.5f, 5.f, 5.f), FVector(-0.5f, 5.f, 5.f), FVector(9.f, 9.f, 9.f), 1.f,
			FVector(0.f, 5.f, 5.f), FVector(0.f, 5.f, 5.f), FVector(9.f, 9.f, 9.f)},
		{"1.5 and 1.9 share cell 1, 2.0 is cell 2", FVector(1.5f, 7.f, 7.f), FVector(1.9f, 7.2f, 7.f), FVector(2.f, 7.f, 9.f), 1.f,
			FVector(1.7f, 7.1f, 7.f), FVector(1.7f, 7.1f, 7.f), FVector(2.f, 7.f, 9.f)},
		{"no stitching at zero", FVector(0.5f, 5.f, 5.f), FVector(-0.5f, 5.f, 5.f), FVector(9.f, 9.f, 9.f), 0.f, FVector(0.5f, 5.f, 5.f),
			FVector(-0.5f, 5.f, 5.f), FVector(9.f, 9.f, 9.f)},
		{"no stitching when negative", FVector(0.5f, 5.f, 5.f), FVector(-0.5f, 5.f, 5.f), FVector(9.f, 9.f, 9.f), -1.f, FVector(0.5f, 5.f, 5.f),
			FVector(-0.5f, 5.f, 5.f), FVector(9.f, 9.f, 9.f)},
		{"no stitching for NaN", FVector(0.5f, 5.f, 5.f), FVector(-0.5f, 5.f, 5.f), FVector(9.f, 9.f, 9.f), NaN(), FVector(0.5f, 5.f, 5.f),
			FVector(-0.5f, 5.f, 5.f), FVector(9.f, 9.f, 9.f)},
	};
	for (const FCase& Case : Cases)
	{
		FMeshData Data;
		Data.Verts = {Case.A, Case.B, Case.C};
		Data.Tris = {0, 1, 2};
		const FMeshData Result = UKorvikBPLibrary::ReduceMeshData(Data, 1.f, Case.StitchDist);
		ASSERT_EQ(Result.Verts.Num(), 3) << Case.Name;
		ExpectNearVector(Result.Verts[0], Case.ExpectedA, 1e-5f, Case.Name);
		ExpectNearVector(Result.Verts[1], Case.ExpectedB, 1e-5f, Case.Name);
		ExpectNearVector(Result.Verts[2], Case.ExpectedC, 1e-5f, Case.Name);
	}
}

TEST(VertexStitching, EveryOccurrenceCounts)
{
	// Two triangles of a soup: P occurs three times, Q once in the same cell.
	const FVector P(0.2f, 0.2f, 0.2f), Q(0.6f, 0.2f, 0.2f);
	FMeshData Data;
	Data.Verts = {P, FVector(5.f, 0.f, 0.f), FVector(0.f, 5.f, 0.f), P, FVector(0.f, 0.f, 5.f), FVector(5.f, 5.f, 0.f), P, Q, FVector(5.f, 0.f, 5.f)};
	Data.Tris = {0, 1, 2, 3, 4, 5, 6, 7, 8};
	const FMeshData Result = UKorvikBPLibrary::ReduceMeshData(Data, 0.f, 1.f);
	ASSERT_EQ(Result.Verts.Num(), 9);
	const FVector Mean = (P + P + P + Q) * (1.f / 4.f);
	int32 AtMean = 0;
	for (const FVector& V : Result.Verts)
	{
		AtMean += (V - Mean).Size() < 1e-6f ? 1 : 0;
	}
	EXPECT_EQ(AtMean, 4);
}

TEST(SimplifyAndReduce, BadInputNeverCrashes)
{
	for (FMeshData Bad : BadMeshes())
	{
		for (float Stitch : BadTolerances)
		{
			// A target at or above the count hands back the record as it was, bad or not.
			const FMeshData Simplified = UKorvikBPLibrary::SimplifyMeshData(Bad, 2, Stitch);
			EXPECT_TRUE(IsWellFormed(Simplified) || (Bad.Tris.Num() / 3 <= 2 && SameArrays(Simplified, Bad)));
			EXPECT_TRUE(IsWellFormed(UKorvikBPLibrary::ReduceMeshData(Bad, 10.f, Stitch)));
			EXPECT_TRUE(IsWellFormed(UKorvikBPLibrary::ReduceMeshData(Bad, Stitch, 0.5f)));
		}
	}
}
// Small targets stop at the first count the mesh takes at or below the target: the simplifier's
// last steps fold a small closed mesh flat, and its doubled faces are refused, which used to take a
// cube asked for 2 down to 1 triangle and one asked for 1 (or a tetrahedron asked for 1) to nothing.
TEST(SimplifyMeshData, SmallTargetsStopAtTheFirstCountAtOrBelowAndNeverAtNothing)
{
	FMeshData Tetrahedron;
	Tetrahedron.Verts = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
	Tetrahedron.Tris = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
	const FMeshData Cube = KorvikTestShapes::Box(FVector(0, 0, 0), FVector(1, 1, 1));
	struct FCase
	{
		const FMeshData* Mesh;
		int32 Target;
		int32 Expected;
	};
	// The cube has no valid state between 6 triangles and a flat pair, so 5 and 4 give the pair.
	const FCase Cases[] = {{&Cube, 8, 8}, {&Cube, 6, 6}, {&Cube, 5, 2}, {&Cube, 4, 2}, {&Cube, 3, 2}, {&Cube, 2, 2}, {&Cube, 1, 1}, {&Cube, 0, 1},
		{&Tetrahedron, 3, 1}, {&Tetrahedron, 2, 1}, {&Tetrahedron, 1, 1}, {&Tetrahedron, 0, 1}};
	for (const FCase& Case : Cases)
	{
		FMeshData Input = *Case.Mesh;
		const FMeshData Result = UKorvikBPLibrary::SimplifyMeshData(Input, Case.Target, 0.f);
		EXPECT_EQ(Result.Tris.Num() / 3, Case.Expected) << Case.Mesh->Tris.Num() / 3 << " asked for " << Case.Target;
		EXPECT_TRUE(IsSoup(Result));
	}
	// Every small target of small closed and open meshes leaves something, at most the target; an
	// open grid keeps its border, so asked for one triangle it gives the two of its outline.
	for (FMeshData Mesh : {KorvikTestShapes::UVSphere(8, 4), Grid(3), KorvikTestShapes::Torus(6, 4)})
	{
		const int32 NumTris = Mesh.Tris.Num() / 3;
		for (int32 Target = 1; Target < NumTris; ++Target)
		{
			const int32 Got = UKorvikBPLibrary::SimplifyMeshData(Mesh, Target, 0.f).Tris.Num() / 3;
			EXPECT_GT(Got, 0) << NumTris << " asked for " << Target;
			EXPECT_LE(Got, std::max(Target, 2)) << NumTris << " asked for " << Target;
		}
	}
}
