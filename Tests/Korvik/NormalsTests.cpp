// Splitting shared vertices, face normals, softening normals and moving vertices along them.
#include "EditingTestMeshes.h"
#include "KorvikTestHelpers.h"
#include <cmath>
#include <cstring>

using namespace EditingTest;

namespace
{
// Vertices 0 and 1 belong to both triangles, 2 and 3 to one each. The normals stay empty, so each
// test supplies its own.
FMeshData SharedPair()
{
	FMeshData Mesh;
	// Two triangles sharing vertex 0, in different planes.
	Mesh.Verts = {FVector(0.f, 0.f, 0.f), FVector(1.f, 0.f, 0.f), FVector(0.f, 1.f, 0.f), FVector(0.f, 0.f, 1.f)};
	Mesh.Tris = {0, 1, 2, 0, 3, 1};
	return Mesh;
}

// A cube whose faces have vertices of their own: three vertices at every corner, with the outward
// normals of their faces.
FMeshData FacetedCube()
{
	FMeshData Mesh;
	for (int32 Axis = 0; Axis < 3; ++Axis)
	{
		for (const float Side : {-0.5f, 0.5f})
		{
			// Taken before the four corners are added, so the indices below are relative to this
			// face.
			const int32 First = Mesh.Verts.Num();
			for (int32 Corner = 0; Corner < 4; ++Corner)
			{
				// Bit 0 of Corner picks the side in U and bit 1 the side in V: corner 2 is (-0.5,
				// 0.5).
				const float U = (Corner & 1) ? 0.5f : -0.5f;
				const float V = (Corner & 2) ? 0.5f : -0.5f;
				FVector Vert, Normal;
				Vert[Axis] = Side;
				// The other two axes follow cyclically: for Axis 2, U runs along X and V along Y.
				Vert[(Axis + 1) % 3] = U;
				Vert[(Axis + 2) % 3] = V;
				Normal[Axis] = Side > 0.f ? 1.f : -1.f;
				Mesh.Verts.Add(Vert);
				Mesh.Normals.Add(Normal);
			}
			// Corners 0 and 3 lie on a diagonal, so the two triangles cover the square without
			// overlapping.
			Mesh.Tris.Append({First, First + 1, First + 3, First, First + 3, First + 2});
		}
	}
	return Mesh;
}
} // namespace

TEST(SetNormalsToFace, FaceNormalsLastTriangleWinsAndSplitGivesFlatShading)
{
	FMeshData One;
	One.Verts = {FVector(0.f, 0.f, 0.f), FVector(1.f, 0.f, 0.f), FVector(0.f, 1.f, 0.f)};
	One.Tris = {0, 1, 2};
	UKorvikBPLibrary::SetNormalsToFace(One, false);
	// The corners run counter-clockwise seen from +Z, yet the normal is -Z: the opposite of the
	// right-hand cross product of the edges.
	EXPECT_EQ(One.Normals, TArray<FVector>({FVector(0.f, 0.f, -1.f), FVector(0.f, 0.f, -1.f), FVector(0.f, 0.f, -1.f)}));

	// Two triangles in different planes sharing vertex 0 only.
	FMeshData Shared;
	Shared.Verts = {FVector(0.f, 0.f, 0.f), FVector(1.f, 0.f, 0.f), FVector(0.f, 1.f, 0.f), FVector(0.f, 0.f, 1.f), FVector(0.f, 1.f, 1.f)};
	Shared.Tris = {0, 1, 2, 0, 3, 4};
	const FVector First = UKorvikBPLibrary::TriNormal(Shared.Verts[0], Shared.Verts[1], Shared.Verts[2]);
	const FVector Second = UKorvikBPLibrary::TriNormal(Shared.Verts[0], Shared.Verts[3], Shared.Verts[4]);
	// With equal normals the next check could not tell which triangle wrote vertex 0 last.
	ASSERT_NE(First, Second);
	FMeshData Unsplit = Shared;
	UKorvikBPLibrary::SetNormalsToFace(Unsplit, false);
	EXPECT_EQ(Unsplit.Normals, TArray<FVector>({Second, First, First, Second, Second}));

	FMeshData Split = Shared;
	UKorvikBPLibrary::SetNormalsToFace(Split, true);
	EXPECT_EQ(Split.Verts.Num(), 6);
	// The first triangle keeps vertex 0 and the second gets its copy, vertex 5, so neither
	// overwrites the other's normal.
	EXPECT_EQ(Split.Tris, TArray<int32>({0, 1, 2, 5, 3, 4}));
	EXPECT_EQ(Split.Normals, TArray<FVector>({First, First, First, Second, Second, Second}));
}

TEST(SetNormalsToFace, VerticesNoTriangleUsesGetTheFlatDefault)
{
	FMeshData Mesh = SharedPair();
	// Vertex 4 is named by no triangle.
	Mesh.Verts.Add(FVector(5.f, 5.f, 5.f));
	Mesh.Normals.Init(FVector(1.f, 0.f, 0.f), 2); // shorter than Verts before the call
	UKorvikBPLibrary::SetNormalsToFace(Mesh, false);
	ASSERT_EQ(Mesh.Normals.Num(), 5);
	EXPECT_EQ(Mesh.Normals[4], FVector(0.f, 0.f, 1.f));

	for (const FMeshData& Bad : BadMeshes())
	{
		for (const bool bSplit : {false, true})
		{
			FMeshData Copy = Bad;
			UKorvikBPLibrary::SetNormalsToFace(Copy, bSplit);
			// Whatever the indices name, there must be one normal for each vertex, counting those
			// the split added.
			EXPECT_EQ(Copy.Normals.Num(), Copy.Verts.Num());
		}
	}
}

TEST(SplitNormals, EveryLaterCornerGetsACopyWithTheAttributesThatAreComplete)
{
	FMeshData Quad;
	Quad.Verts = {FVector(0.f, 0.f, 0.f), FVector(1.f, 0.f, 0.f), FVector(1.f, 1.f, 0.f), FVector(0.f, 1.f, 0.f)};
	Quad.Tris = {0, 1, 2, 0, 2, 3};
	FMeshData WithNormals = Decorated(Quad);
	WithNormals.Colors.SetNum(2); // shorter than Verts: gets no copies
	UKorvikBPLibrary::SplitNormals(WithNormals);
	// The first use of a vertex keeps its number. Corner 3 repeats vertex 0 and becomes 4, corner
	// 4 repeats vertex 2 and becomes 5, and vertex 3 is met for the first time.
	EXPECT_EQ(WithNormals.Tris, TArray<int32>({0, 1, 2, 4, 5, 3}));
	ASSERT_EQ(WithNormals.Verts.Num(), 6);
	EXPECT_EQ(WithNormals.Verts[4], Quad.Verts[0]);
	EXPECT_EQ(WithNormals.Verts[5], Quad.Verts[2]);
	EXPECT_EQ(WithNormals.Normals.Num(), 6);
	EXPECT_EQ(WithNormals.UVs[5], WithNormals.UVs[2]);
	EXPECT_EQ(WithNormals.Colors.Num(), 2);

	FMeshData Bare = Quad;
	UKorvikBPLibrary::SplitNormals(Bare);
	EXPECT_EQ(Bare.Verts.Num(), 6);
	// Splitting copies attributes but creates none.
	EXPECT_TRUE(Bare.Normals.IsEmpty());

	const FMeshData Once = WithNormals;
	UKorvikBPLibrary::SplitNormals(WithNormals);
	EXPECT_TRUE(SameArrays(WithNormals, Once)) << "a second split changes nothing";

	for (const FMeshData& Bad : BadMeshes())
	{
		FMeshData Copy = Bad;
		UKorvikBPLibrary::SplitNormals(Copy);
		for (int32 Index = 0; Index < Copy.Tris.Num(); ++Index)
		{
			if (Bad.Tris[Index] >= 0 && Bad.Tris[Index] < Bad.Verts.Num())
			{
				// Comparing bytes lets a NaN coordinate match its copy, which == would not.
				EXPECT_EQ(std::memcmp(&Copy.Verts[Copy.Tris[Index]], &Bad.Verts[Bad.Tris[Index]], sizeof(FVector)), 0);
			}
			else
			{
				// An index that names no vertex has nothing to copy and stays as it is.
				EXPECT_EQ(Copy.Tris[Index], Bad.Tris[Index]);
			}
		}
	}
}

TEST(SoftenNormals, CoincidentVerticesAverageWithinTheirCell)
{
	FMeshData Cube = FacetedCube();
	ASSERT_EQ(Cube.Verts.Num(), 24);
	// The first factor blends towards the average of coincident vertices, the second towards that
	// of neighbouring triangles; here only the first acts.
	UKorvikBPLibrary::SoftenNormals(Cube, 1.f, 0.f);
	// One over the square root of three: the three face normals at a corner add up to (±1, ±1, ±1)
	// before normalising.
	const float Third = 0.57735026f;
	for (int32 Index = 0; Index < Cube.Verts.Num(); ++Index)
	{
		const FVector& Vert = Cube.Verts[Index];
		const FVector Expected(Vert.X > 0.f ? Third : -Third, Vert.Y > 0.f ? Third : -Third, Vert.Z > 0.f ? Third : -Third);
		ExpectNearVector(Cube.Normals[Index], Expected, 1e-5f, "corner average");
	}

	struct FCase
	{
		const char* Name;
		float XA, XB;
		bool bAveraged;
	};
	// Both pairs are 0.1 apart, so the differing outcome comes from the cells and not from the
	// distance.
	const FCase Cases[] = {
		{"either side of zero share the wide cell", -0.05f, 0.05f, true},
		{"neighbouring cells", 0.05f, 0.15f, false},
	};
	for (const FCase& Case : Cases)
	{
		FMeshData Mesh;
		Mesh.Verts = {FVector(Case.XA, 0.f, 0.f), FVector(Case.XB, 0.f, 0.f)};
		Mesh.Normals = {FVector(1.f, 0.f, 0.f), FVector(0.f, 1.f, 0.f)};
		UKorvikBPLibrary::SoftenNormals(Mesh, 1.f, 0.f);
		if (Case.bAveraged)
		{
			ExpectNearVector(Mesh.Normals[0], FVector(0.70710677f, 0.70710677f, 0.f), 1e-5f, Case.Name);
			ExpectNearVector(Mesh.Normals[1], FVector(0.70710677f, 0.70710677f, 0.f), 1e-5f, Case.Name);
		}
		else
		{
			ExpectNearVector(Mesh.Normals[0], FVector(1.f, 0.f, 0.f), 1e-5f, Case.Name);
			ExpectNearVector(Mesh.Normals[1], FVector(0.f, 1.f, 0.f), 1e-5f, Case.Name);
		}
	}

	// A half blend moves halfway toward the average and is not renormalised.
	FMeshData Half;
	Half.Verts = {FVector(0.f, 0.f, 0.f), FVector(0.f, 0.f, 0.f)};
	Half.Normals = {FVector(1.f, 0.f, 0.f), FVector(0.f, 1.f, 0.f)};
	UKorvikBPLibrary::SoftenNormals(Half, 0.5f, 0.f);
	// Halfway from (1, 0, 0) to (0.7071, 0.7071, 0); the length is about 0.92 and is left so.
	ExpectNearVector(Half.Normals[0], FVector(0.85355339f, 0.35355339f, 0.f), 1e-5f, "half blend");
}

TEST(SoftenNormals, NeighbouringTrianglesAverageAroundEachVertex)
{
	FMeshData Mesh = SharedPair();
	Mesh.Verts.Add(FVector(9.f, 9.f, 9.f)); // used by no triangle
	Mesh.Normals = {FVector(0.f, 0.f, 1.f), FVector(0.f, 0.f, 1.f), FVector(0.f, 0.f, 1.f), FVector(0.f, 1.f, 0.f), FVector(3.f, 0.f, 0.f)};
	UKorvikBPLibrary::SoftenNormals(Mesh, 0.f, 1.f);
	// Triangle 0 sums to (0,0,3), triangle 1 to (0,1,2); vertices 0 and 1 get both.
	ExpectNearVector(Mesh.Normals[0], FVector(0.f, 0.19611613f, 0.98058068f), 1e-5f, "vertex 0");
	// Both sums together are (0, 1, 5), divided by its length, the square root of 26.
	ExpectNearVector(Mesh.Normals[1], FVector(0.f, 0.19611613f, 0.98058068f), 1e-5f, "vertex 1");
	ExpectNearVector(Mesh.Normals[2], FVector(0.f, 0.f, 1.f), 1e-5f, "vertex 2");
	ExpectNearVector(Mesh.Normals[3], FVector(0.f, 0.4472136f, 0.8944272f), 1e-5f, "vertex 3");
	// Its length of 3 shows that the vertex is not even normalised.
	EXPECT_EQ(Mesh.Normals[4], FVector(3.f, 0.f, 0.f)) << "unused: unchanged";
}

TEST(SoftenNormals, NothingChangesWithoutFactorsOrWithShortNormals)
{
	FMeshData Cube = FacetedCube();
	const FMeshData Original = Cube;
	// A negative factor counts as none, just like zero.
	UKorvikBPLibrary::SoftenNormals(Cube, 0.f, -1.f);
	EXPECT_TRUE(SameArrays(Cube, Original));
	// One normal too few and the whole call does nothing, rather than softening the vertices it
	// could.
	Cube.Normals.SetNum(Cube.Verts.Num() - 1);
	const FMeshData Short = Cube;
	UKorvikBPLibrary::SoftenNormals(Cube, 1.f, 1.f);
	EXPECT_TRUE(SameArrays(Cube, Short));

	for (const FMeshData& Bad : BadMeshes())
	{
		FMeshData Copy = Bad;
		// One normal more than there are vertices is accepted, and the extra one must survive.
		Copy.Normals.Init(FVector(0.f, 0.f, 1.f), Copy.Verts.Num() + 1);
		UKorvikBPLibrary::SoftenNormals(Copy, 1.f, 1.f);
		EXPECT_EQ(Copy.Normals.Num(), Copy.Verts.Num() + 1);
	}
	// All the vertices fall into one cell, where comparing them in pairs would take about 10^12
	// steps.
	FMeshData Million = CoincidentMillion();
	UKorvikBPLibrary::SoftenNormals(Million, 1.f, 1.f);
	ExpectNearVector(Million.Normals[12345], FVector(0.f, 0.f, 1.f), 1e-4f, "a million coincident vertices");
}

TEST(ScaleMeshDataByNormals, MovesByTheNormalsOwnLength)
{
	FMeshData Mesh = FacetedCube();
	const FMeshData Original = Mesh;
	UKorvikBPLibrary::ScaleMeshDataByNormals(Mesh, -1.f);
	for (int32 Index = 0; Index < Mesh.Verts.Num(); ++Index)
	{
		ExpectNearVector(Mesh.Verts[Index], Original.Verts[Index] - Original.Normals[Index], 1e-5f, "against the normal");
	}
	// Normals of length 2 tell a move by the normal itself from a move by its direction: factor 1
	// must now shift each vertex by 2.
	for (FVector& Normal : Mesh.Normals)
	{
		Normal = Normal * 2.f;
	}
	const FMeshData Before = Mesh;
	UKorvikBPLibrary::ScaleMeshDataByNormals(Mesh, 1.f);
	ExpectNearVector(Mesh.Verts[0] - Before.Verts[0], Before.Normals[0], 1e-5f, "two units");
	EXPECT_NEAR((Mesh.Verts[0] - Before.Verts[0]).Size(), 2.f, 1e-5f);
	EXPECT_EQ(Mesh.Time, Before.Time);

	// With fewer normals than vertices nothing moves, not even the three vertices that still have
	// one.
	Mesh.Normals.SetNum(3);
	const FMeshData Short = Mesh;
	UKorvikBPLibrary::ScaleMeshDataByNormals(Mesh, 5.f);
	EXPECT_TRUE(SameArrays(Mesh, Short));
}
