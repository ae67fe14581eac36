// SimplifyMeshData and ReduceMeshData, with vertex stitching.
#include "EditingTestMeshes.h"
#include "KorvikBPLibrary.h"
#include "KorvikDynamicMesh.h"
#include "KorvikTestShapes.h"
#include "MeshSimplification.h"
#include "KorvikTestHelpers.h"
#include <cmath>
#include <cstring>
#include <random>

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
		{"both sides of zero share the middle cell", FVector(0.5f, 5.f, 5.f), FVector(-0.5f, 5.f, 5.f), FVector(9.f, 9.f, 9.f), 1.f, FVector(0.f, 5.f, 5.f),
			FVector(0.f, 5.f, 5.f), FVector(9.f, 9.f, 9.f)},
		{"1.5 and 1.9 share cell 1, 2.0 is cell 2", FVector(1.5f, 7.f, 7.f), FVector(1.9f, 7.2f, 7.f), FVector(2.f, 7.f, 9.f), 1.f, FVector(1.7f, 7.1f, 7.f),
			FVector(1.7f, 7.1f, 7.f), FVector(2.f, 7.f, 9.f)},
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

namespace
{
// Simplification and reduction through the dynamic mesh, as they ran before they worked on the
// arrays directly: the reference their results must match. Run applies the step to the simplifier.
template <typename FRun>
FMeshData ThroughTheMesh(const FMeshData& Data, FRun&& Run)
{
	Geometry::FDynamicMesh3 Mesh = KorvikDynamicMesh::MeshDataToDynamicMesh(Data);
	Mesh.EnableTriangleGroups(0);
	Mesh.EnableAttributes();
	Geometry::FMeshSimplification Simplifier(&Mesh);
	Simplifier.bKeepBorderShape = true;
	Simplifier.bAllowClusteringFallback = true;
	Simplifier.bMergeCoincidentVertices = true;
	Run(Simplifier);
	return KorvikDynamicMesh::DynamicMeshToMeshData(Mesh);
}

FMeshData SimplifyThroughTheMesh(const FMeshData& Data, int32 TriCount)
{
	return ThroughTheMesh(Data, [TriCount](Geometry::FMeshSimplification& Simplifier) { Simplifier.SimplifyToTriangleCount(TriCount > 0 ? TriCount : 1); });
}

FMeshData ReduceThroughTheMesh(const FMeshData& Data, float Deviation)
{
	return ThroughTheMesh(Data, [Deviation](Geometry::FMeshSimplification& Simplifier) {
		Simplifier.SimplifyToMinimalPlanar(static_cast<double>(Deviation), [](int, int) { return true; });
	});
}

template <typename T>
bool SameBits(const TArray<T>& A, const TArray<T>& B)
{
	return A.Num() == B.Num() && (A.Num() == 0 || std::memcmp(A.GetData(), B.GetData(), sizeof(T) * A.Num()) == 0);
}

// Values of their own on every vertex, alpha and NaN included, so that a value taken from the wrong
// vertex or dropped alpha shows.
FMeshData WithOwnValues(FMeshData Mesh, uint32 Seed)
{
	std::mt19937 Random(Seed);
	std::uniform_real_distribution<float> Value(-1.f, 1.f);
	const int32 NumVerts = Mesh.Verts.Num();
	Mesh.Normals.SetNum(NumVerts);
	Mesh.UVs.SetNum(NumVerts);
	Mesh.Colors.SetNum(NumVerts);
	for (int32 Vertex = 0; Vertex < NumVerts; ++Vertex)
	{
		Mesh.Normals[Vertex] = FVector(Value(Random), Value(Random), Value(Random));
		Mesh.UVs[Vertex] = FVector2D(Value(Random), Value(Random));
		Mesh.Colors[Vertex] = FLinearColor(Value(Random), Value(Random), Value(Random), Value(Random));
	}
	if (NumVerts > 5)
	{
		Mesh.Normals[5] = FVector(NaN(), 0.f, NaN());
	}
	return Mesh;
}
} // namespace

// The array paths give bit for bit what the dynamic mesh gave: the same triangles in the same order,
// the same refusals of bad, repeated and non-manifold faces, the same values and defaults, on
// shuffled, noisy, open, flat, soup and damaged inputs, at large and small targets and any angle.
TEST(SimplifyAndReduce, MatchThePathThroughTheDynamicMesh)
{
	using namespace KorvikTestShapes;
	TArray<FMeshData> Meshes;
	Meshes.Add(WithOwnValues(ShuffledTriangles(NoisySphere(3000, 0.02f, 3), 11), 1));
	Meshes.Add(WithOwnValues(Soup(ShuffledTriangles(NoisySphere(1500, 0.05f, 4), 12)), 2));
	Meshes.Add(WithOwnValues(ShuffledTriangles(Torus(24, 12), 13), 3));
	Meshes.Add(WithOwnValues(ShuffledTriangles(Grid(20), 14), 4));
	{
		// Faces the mesh refuses among good ones: a third face on an edge, repeats in both windings,
		// repeated corners and indices that name no vertex; short value arrays and odd positions.
		FMeshData Damaged = WithOwnValues(ShuffledTriangles(NoisySphere(2000, 0.02f, 5), 15), 5);
		const int32 A = Damaged.Tris[0], B = Damaged.Tris[1], C = Damaged.Tris[2], D = Damaged.Tris[5];
		const int32 Far = Damaged.Tris[300];
		Damaged.Tris.Append({A, B, Far, B, C, A, C, B, A, A, A, B, A, -1, B, A, B, Damaged.Verts.Num(), D, Far, A});
		for (int32 Corner : {Far, A, B})
		{
			Damaged.Tris.Insert(Corner, 30); // the first face on that edge twice over, reversed
		}
		Damaged.Tris.Add(A); // an incomplete triangle at the end
		Damaged.Normals.SetNum(Damaged.Verts.Num() / 2);
		Damaged.UVs.SetNum(Damaged.Verts.Num() / 3);
		Damaged.Colors.SetNum(7);
		Damaged.Verts[Damaged.Tris[40]] = FVector(NaN(), 1.f, 2.f);
		Damaged.Verts[Damaged.Tris[41]] = FVector(Inf(), -0.f, 3e38f);
		Meshes.Add(Damaged);
	}
	{
		// Unused vertices, and values on none.
		FMeshData Sparse = ShuffledTriangles(Torus(16, 8), 16);
		Sparse.Verts.Append({FVector(9.f, 9.f, 9.f), FVector(-9.f, 0.f, 0.f)});
		Meshes.Add(Sparse);
	}
	for (FMeshData Mesh : BadMeshes())
	{
		Meshes.Add(Mesh);
	}
	// Flat regions for the planar reduction, one of them with a position that is not finite.
	Meshes.Add(WithOwnValues(ShuffledTriangles(Grid(24), 17), 6));
	Meshes.Add(WithOwnValues(Soup(ShuffledTriangles(Grid(12), 18)), 7));
	{
		FMeshData Unfinished = ShuffledTriangles(Grid(8), 19);
		Unfinished.Verts[3].Z = Inf();
		Meshes.Add(Unfinished);
	}
	for (int32 MeshIndex = 0; MeshIndex < Meshes.Num(); ++MeshIndex)
	{
		FMeshData& Mesh = Meshes[MeshIndex];
		for (float Deviation : {0.f, 1.f, 15.f, 180.f, NaN()})
		{
			const FMeshData Expected = ReduceThroughTheMesh(Mesh, Deviation);
			const FMeshData Got = UKorvikBPLibrary::ReduceMeshData(Mesh, Deviation, 0.f);
			const bool bSame = SameBits(Got.Verts, Expected.Verts) && SameBits(Got.Tris, Expected.Tris) && SameBits(Got.Normals, Expected.Normals) &&
				SameBits(Got.UVs, Expected.UVs) && SameBits(Got.Colors, Expected.Colors);
			EXPECT_TRUE(bSame) << "mesh " << MeshIndex << " reduced within " << Deviation << ": " << Got.Tris.Num() / 3 << " against "
							   << Expected.Tris.Num() / 3;
		}
	}
	for (int32 MeshIndex = 0; MeshIndex < Meshes.Num(); ++MeshIndex)
	{
		FMeshData& Mesh = Meshes[MeshIndex];
		const int32 NumTris = Mesh.Tris.Num() / 3;
		for (int32 Target : {NumTris / 10, NumTris / 2, NumTris - 1, 200, 65, 64, 20, 7, 2, 1, 0, -5})
		{
			if (Target >= NumTris)
			{
				continue;
			}
			const FMeshData Expected = SimplifyThroughTheMesh(Mesh, Target);
			const FMeshData Got = UKorvikBPLibrary::SimplifyMeshData(Mesh, Target, 0.f);
			const bool bSame = SameBits(Got.Verts, Expected.Verts) && SameBits(Got.Tris, Expected.Tris) && SameBits(Got.Normals, Expected.Normals) &&
				SameBits(Got.UVs, Expected.UVs) && SameBits(Got.Colors, Expected.Colors);
			EXPECT_TRUE(bSame) << "mesh " << MeshIndex << " of " << NumTris << " asked for " << Target << ": " << Got.Tris.Num() / 3 << " against "
							   << Expected.Tris.Num() / 3;
			KorvikTestCompare::ExpectSameCallerFieldsAndBounds(Got, Expected);
		}
	}
}

// Degenerate grids: the small-target search starts from the mesh simplified to its widest request,
// and on faces without area that start can hold fewer triangles than the request. A later request
// beyond its size used to abort the process inside meshoptimizer (a 6 x 3 grid folded onto the Z axis,
// asked for 3 or 4).
TEST(SimplifyMeshData, SmallTargetsOnFlatCollinearAndSinglePointMeshes)
{
	const FMeshData Flat = KorvikTestShapes::Grid(6, 3);
	FMeshData OnZ = Flat, AlongX = Flat, SinglePoint = Flat;
	for (int32 Vertex = 0; Vertex < Flat.Verts.Num(); ++Vertex)
	{
		const int32 Row = Vertex / 7, Column = Vertex % 7;
		OnZ.Verts[Vertex] = FVector(0.f, 0.f, 0.1f * static_cast<float>((2 * Row + Column) % 5));
		AlongX.Verts[Vertex] = FVector(static_cast<float>(Vertex), 0.f, 0.f);
		SinglePoint.Verts[Vertex] = FVector(1.f, 2.f, 3.f);
	}
	struct FCase
	{
		const char* Name;
		const FMeshData* Mesh;
		bool bKeepsSomething; // faces with area, or collinear ones that do not all fold onto one point
	};
	const FCase Cases[] = {{"flat grid", &Flat, true}, {"on the Z axis between 0 and 0.4", &OnZ, true}, {"along the X axis", &AlongX, true},
		{"every vertex at one point", &SinglePoint, false}};
	for (const FCase& Case : Cases)
	{
		const int32 NumTris = Case.Mesh->Tris.Num() / 3;
		for (int32 Target = 1; Target <= 64; ++Target)
		{
			FMeshData Input = *Case.Mesh;
			const FMeshData Got = UKorvikBPLibrary::SimplifyMeshData(Input, Target, 0.f);
			const int32 GotTris = Got.Tris.Num() / 3;
			if (Target >= NumTris)
			{
				EXPECT_TRUE(SameArrays(Got, *Case.Mesh)) << Case.Name << " asked for " << Target;
				continue;
			}
			EXPECT_TRUE(IsSoup(Got)) << Case.Name << " asked for " << Target;
			EXPECT_LE(GotTris, std::max(Target, 2)) << Case.Name << " asked for " << Target;
			EXPECT_EQ(GotTris > 0, Case.bKeepsSomething) << Case.Name << " asked for " << Target;
			// The dynamic mesh's own simplification takes the same search.
			const FMeshData ThroughMesh = SimplifyThroughTheMesh(*Case.Mesh, Target);
			EXPECT_TRUE(SameBits(Got.Verts, ThroughMesh.Verts) && SameBits(Got.Tris, ThroughMesh.Tris)) << Case.Name << " asked for " << Target;
		}
	}
}
