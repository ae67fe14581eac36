// Turning quad diagonals, balancing triangle areas and turning meshes inside out.
#include "EditingTestMeshes.h"
#include "KorvikTestHelpers.h"

using namespace EditingTest;

namespace
{
// All four vertices lie in one plane. Split along 1-2, the triangles 0-1-2 and 2-1-3 have areas 50
// and 150; split along 0-3, both have 100. The area tests rest on these numbers.
FMeshData Quad(std::initializer_list<int32> Tris)
{
	FMeshData Mesh;
	Mesh.Verts = {FVector(0.f, 0.f, 0.f), FVector(0.f, 10.f, 0.f), FVector(10.f, 0.f, 0.f), FVector(20.f, 20.f, 0.f)};
	Mesh.Tris = Tris;
	return Mesh;
}

// A row of unit squares, each stored as two triangles with the diagonal from its lower left corner.
FMeshData Squares(int32 Count)
{
	FMeshData Mesh;
	for (int32 Column = 0; Column <= Count; ++Column)
	{
		Mesh.Verts.Add(FVector(static_cast<float>(Column), 0.f, 0.f));
		Mesh.Verts.Add(FVector(static_cast<float>(Column), 1.f, 0.f));
	}
	for (int32 Column = 0; Column < Count; ++Column)
	{
		// Each column adds a lower and an upper vertex, so lower ones are even and upper ones odd.
		// For column 1 this gives A = 2, B = 4, C = 5, D = 3 and the triangles 2-4-5 and 2-5-3.
		const int32 A = 2 * Column, B = A + 2, C = A + 3, D = A + 1;
		Mesh.Tris.Append({A, B, C, A, C, D});
	}
	return Mesh;
}
} // namespace

TEST(FlipQuadTriEdge, TurnsTheSharedDiagonal)
{
	struct FCase
	{
		const char* Name;
		TArray<int32> Tris;
		// Positions of a triangle's first index within Tris, not triangle numbers: the second
		// triangle is 3.
		int32 Tri1, Tri2;
		TArray<int32> Expected;
	};
	const FCase Cases[] = {
		{"from the first triangle", {0, 1, 2, 2, 1, 3}, 0, 3, {0, 3, 2, 0, 1, 3}},
		{"from the second triangle", {0, 1, 2, 2, 1, 3}, 3, 0, {0, 3, 2, 0, 1, 3}},
		{"edge running the same way", {0, 1, 2, 1, 2, 3}, 0, 3, {0, 1, 2, 1, 2, 3}},
		{"no shared edge", {0, 1, 2, 3, 3, 3}, 0, 3, {0, 1, 2, 3, 3, 3}},
		{"second triangle past the end", {0, 1, 2, 2, 1, 3}, 0, 4, {0, 1, 2, 2, 1, 3}},
		{"negative", {0, 1, 2, 2, 1, 3}, -3, 0, {0, 1, 2, 2, 1, 3}},
		{"huge", {0, 1, 2, 2, 1, 3}, 0, 2147483647, {0, 1, 2, 2, 1, 3}},
	};
	// A turn needs the shared edge to run in opposite directions, here 1 to 2 and 2 to 1, as it
	// does between neighbours of equal winding. Start 4 fails because its third index would be at
	// 6 in a list of six.
	for (const FCase& Case : Cases)
	{
		FMeshData Mesh = Quad({});
		Mesh.Tris = Case.Tris;
		UKorvikBPLibrary::FlipQuadTriEdge(Mesh, Case.Tri1, Case.Tri2);
		EXPECT_EQ(Mesh.Tris, Case.Expected) << Case.Name;
	}
}

TEST(FlipQuad_PrioritizeAvgSize, KeepsTheMoreEvenDiagonal)
{
	FMeshData Mesh = Quad({0, 1, 2, 2, 1, 3});
	UKorvikBPLibrary::FlipQuad_PrioritizeAvgSize(Mesh, 0, 3);
	EXPECT_EQ(Mesh.Tris, TArray<int32>({0, 3, 2, 0, 1, 3})) << "areas 50 and 150 become 100 and 100";
	UKorvikBPLibrary::FlipQuad_PrioritizeAvgSize(Mesh, 0, 3);
	EXPECT_EQ(Mesh.Tris, TArray<int32>({0, 3, 2, 0, 1, 3})) << "the turn back would give 150 and 50: restored";

	// A square: both diagonals give equal areas, so every call turns it.
	FMeshData Square = Squares(1);
	UKorvikBPLibrary::FlipQuad_PrioritizeAvgSize(Square, 0, 3);
	EXPECT_EQ(Square.Tris, TArray<int32>({0, 2, 1, 2, 3, 1})) << "diagonal 0-3 turned to 1-2";
	UKorvikBPLibrary::FlipQuad_PrioritizeAvgSize(Square, 0, 3);
	// The diagonal is the old one again, but the index order is not: the square started as 0-2-3,
	// 0-3-1.
	EXPECT_EQ(Square.Tris, TArray<int32>({0, 3, 1, 2, 3, 0})) << "and back to 0-3";

	// A NaN position makes the comparison fail: the flip is undone.
	FMeshData Broken = Quad({0, 1, 2, 2, 1, 3});
	Broken.Verts[3] = FVector(NaN(), 0.f, 0.f);
	UKorvikBPLibrary::FlipQuad_PrioritizeAvgSize(Broken, 0, 3);
	EXPECT_EQ(Broken.Tris, TArray<int32>({0, 1, 2, 2, 1, 3}));

	// Corners that name no vertex: nothing to measure, nothing changes.
	FMeshData BadIndex = Quad({0, 1, 2, 2, 1, 7});
	UKorvikBPLibrary::FlipQuad_PrioritizeAvgSize(BadIndex, 0, 3);
	EXPECT_EQ(BadIndex.Tris, TArray<int32>({0, 1, 2, 2, 1, 7}));
}

TEST(RelaxQuadTriOrientation, DecidesEachConsecutivePairAndLeavesALastTriangle)
{
	FMeshData Mesh = Squares(3);
	Mesh.Tris.Append({0, 2, 4}); // a seventh triangle
	FMeshData Expected = Mesh;
	// Each square takes six indices, so pairs start at 0, 6 and 12. The expected result comes from
	// the single-pair call, which ties the two operations together.
	for (const int32 Pair : {0, 6, 12})
	{
		UKorvikBPLibrary::FlipQuad_PrioritizeAvgSize(Expected, Pair, Pair + 3);
	}
	UKorvikBPLibrary::RelaxQuadTriOrientation(Mesh);
	EXPECT_EQ(Mesh.Tris, Expected.Tris);
	FMeshData Unrelaxed = Squares(3);
	Unrelaxed.Tris.Append({0, 2, 4});
	// Guards against a pass in which neither operation changed anything.
	EXPECT_NE(Mesh.Tris, Unrelaxed.Tris) << "squares turn on every call";
	EXPECT_EQ(Mesh.Tris.Num(), 21);
	// Indices 18 to 20 belong to the seventh triangle, which has no partner.
	EXPECT_EQ(Mesh.Tris[18], 0);
	EXPECT_EQ(Mesh.Tris[20], 4);

	for (const FMeshData& Bad : BadMeshes())
	{
		FMeshData Copy = Bad;
		UKorvikBPLibrary::RelaxQuadTriOrientation(Copy);
		// For malformed input only the length of the index list is fixed, not its content.
		EXPECT_EQ(Copy.Tris.Num(), Bad.Tris.Num());
	}
}

// The last argument picks the target: false leaves the source alone and returns the result, true
// changes the source and returns an empty record. Both must yield the same arrays.
TEST(InvertMeshDataFaces, ReversesTheIndexListAndNegatesNormals)
{
	FMeshData Mesh = Decorated(Quad({0, 1, 2, 2, 1, 3}));
	Mesh.Normals[2] = FVector(1.f, -2.f, 3.f);
	const FMeshData Original = Mesh;
	const FMeshData Inverted = UKorvikBPLibrary::InvertMeshDataFaces(Mesh, false);
	EXPECT_TRUE(SameArrays(Mesh, Original));
	// Reversing the whole list flips the winding of each triangle and also swaps the order of the
	// triangles.
	EXPECT_EQ(Inverted.Tris, TArray<int32>({3, 1, 2, 2, 1, 0}));
	EXPECT_EQ(Inverted.Normals[2], FVector(-1.f, 2.f, -3.f));
	// Negating 0 gives -0, which compares equal to 0, so the sign of a zero does not matter here.
	EXPECT_EQ(Inverted.Normals[0], FVector(-0.f, -0.f, -1.f));
	EXPECT_EQ(Inverted.Time, Original.Time);
	EXPECT_EQ(Inverted.Verts, Original.Verts);

	const FMeshData Returned = UKorvikBPLibrary::InvertMeshDataFaces(Mesh, true);
	EXPECT_TRUE(IsEmptyRecord(Returned));
	EXPECT_TRUE(SameArrays(Mesh, Inverted));

	FMeshData Empty;
	EXPECT_TRUE(IsEmptyRecord(UKorvikBPLibrary::InvertMeshDataFaces(Empty, false)));
}
