// Appending one mesh onto another and splitting a mesh into the pieces that touch.
#include "EditingTestMeshes.h"
#include "KorvikTestHelpers.h"

using namespace EditingTest;

namespace
{
// Builds a right triangle with unit legs along +X and +Y in the plane of Origin, so an origin of
// (5, 0, 0) gives corners (5, 0, 0), (6, 0, 0) and (5, 1, 0). It sets no attribute arrays; tests
// that need them wrap the result in Decorated.
FMeshData Triangle(const FVector& Origin)
{
	FMeshData Mesh;
	Mesh.Verts = {Origin, Origin + FVector(1.f, 0.f, 0.f), Origin + FVector(0.f, 1.f, 0.f)};
	Mesh.Tris = {0, 1, 2};
	return Mesh;
}

// How often each triangle (as its three positions, in corner order) occurs in a mesh.
int32 CountTriangle(const FMeshData& Mesh, const FVector& A, const FVector& B, const FVector& C)
{
	int32 Count = 0;
	// The bound skips a trailing incomplete triangle. The indices themselves are used unchecked,
	// so every entry of Tris must name an existing vertex.
	for (int32 Tri = 0; Tri + 2 < Mesh.Tris.Num(); Tri += 3)
	{
		// Each match adds 1. The comparison has no tolerance and respects corner order, so the
		// same triangle starting at another corner, such as B, C, A, is not counted.
		Count += Mesh.Verts[Mesh.Tris[Tri]] == A && Mesh.Verts[Mesh.Tris[Tri + 1]] == B && Mesh.Verts[Mesh.Tris[Tri + 2]] == C;
	}
	return Count;
}
} // namespace

// These operations change the mesh they are given, so scripts must run them as explicit steps. A
// pure function would be evaluated wherever its result is read.
TEST(EditingRegistration, EveryOperationIsCallableByNameAndNotPure)
{
	const char* Names[] = {"AppendMeshData", "ApartMeshData", "WeldMeshData", "RemoveUnusedVerts", "RediscoverVerts", "DeleteTriangle",
		"RandomShiftMeshDataVerts", "FlipQuadTriEdge", "FlipQuad_PrioritizeAvgSize", "RelaxQuadTriOrientation", "InvertMeshDataFaces", "SetNormalsToFace",
		"SplitNormals", "SoftenNormals", "ScaleMeshDataByNormals"};
	for (const char* Name : Names)
	{
		UFunction* Function = FindLibraryFunction("KorvikBPLibrary", Name);
		// Stops the test here when a name is not registered, because the flag checks below
		// dereference the pointer.
		ASSERT_NE(Function, nullptr) << Name;
		EXPECT_EQ(Function->FunctionFlags & FUNC_BlueprintPure, 0u) << Name;
		EXPECT_EQ(Function->FunctionFlags & FUNC_HasDefaults, 0u) << Name;
		EXPECT_NE(Function->FunctionFlags & FUNC_HasOutParms, 0u) << Name;
	}
}

TEST(AppendMeshData, OffsetsIndicesAndKeepsTheTargetsOwnFields)
{
	FMeshData A = Decorated(Cube(FVector(0.f, 0.f, 0.f), 1.f), 3.f);
	FMeshData B = Decorated(Triangle(FVector(5.f, 0.f, 0.f)), 9.f);
	// Makes the two flags differ, so the check on A.Updated further down can tell A's own value
	// from one copied out of B.
	B.Updated = false;
	const FMeshData OldA = A;
	const FMeshData OldB = B;
	UKorvikBPLibrary::AppendMeshData(A, B);

	// 8 cube vertices plus 3. This has to hold before the loop, which reads entries up to index
	// 10.
	ASSERT_EQ(A.Verts.Num(), 11);
	EXPECT_EQ(A.Tris.Num(), 39);
	for (int32 Index = 0; Index < 3; ++Index)
	{
		// B's indices move up by A's old vertex count: 0, 1, 2 become 8, 9, 10 and follow the
		// cube's 36 entries.
		EXPECT_EQ(A.Tris[36 + Index], B.Tris[Index] + 8);
		EXPECT_EQ(A.Verts[8 + Index], B.Verts[Index]);
		EXPECT_EQ(A.Colors[8 + Index], B.Colors[Index]);
		EXPECT_EQ(A.UVs[8 + Index], B.UVs[Index]);
	}
	EXPECT_EQ(A.Normals.Num(), 11);
	EXPECT_EQ(A.Time, 3.f);
	EXPECT_TRUE(A.Updated);
	// Appending does not widen the bounds, although the added triangle reaches from x = 5 to x =
	// 6. A caller that needs bounds for the joined mesh has to renew them.
	EXPECT_EQ(A.BoundsRadius, OldA.BoundsRadius);
	EXPECT_EQ(A.BoundsMax, OldA.BoundsMax);
	EXPECT_TRUE(SameArrays(B, OldB));
	EXPECT_EQ(B.Time, 9.f);
}

TEST(AppendMeshData, EmptySidesAndAppendingToItself)
{
	const FMeshData Cube8 = Decorated(Cube(FVector(0.f, 0.f, 0.f), 1.f), 3.f);
	{
		FMeshData A = Cube8;
		FMeshData Empty;
		UKorvikBPLibrary::AppendMeshData(A, Empty);
		EXPECT_TRUE(SameArrays(A, Cube8));
	}
	{
		FMeshData A;
		FMeshData B = Cube8;
		UKorvikBPLibrary::AppendMeshData(A, B);
		EXPECT_TRUE(SameArrays(A, Cube8));
		// Only the arrays come over from B. Time, Updated and the bounds keep the defaults of the
		// empty target, so appending to an empty mesh is not the same as copying the record.
		EXPECT_EQ(A.Time, 0.f);
		EXPECT_FALSE(A.Updated);
		EXPECT_EQ(A.BoundsRadius, 0.f);
	}
	{
		FMeshData A = Cube8;
		// Source and target are one object here, so the source grows during the append. The old
		// counts have to be settled first: the original 36 indices stay as they are, and one copy
		// of them follows, raised by 8.
		UKorvikBPLibrary::AppendMeshData(A, A);
		ASSERT_EQ(A.Verts.Num(), 16);
		ASSERT_EQ(A.Tris.Num(), 72);
		for (int32 Index = 0; Index < 36; ++Index)
		{
			EXPECT_EQ(A.Tris[Index], Cube8.Tris[Index]);
			EXPECT_EQ(A.Tris[36 + Index], Cube8.Tris[Index] + 8);
		}
		EXPECT_EQ(A.Colors.Num(), 16);
		EXPECT_EQ(A.Colors[15], Cube8.Colors[7]);
	}
}

// A target with fewer attribute entries than vertices: the appended entries still belong to the
// appended vertices, and the gap gets neutral values.
TEST(AppendMeshData, AttributesStayWithTheirVerticesWhenTheTargetsArraysAreShort)
{
	FMeshData A = Cube(FVector(0.f, 0.f, 0.f), 1.f); // 8 vertices, no attributes
	A.UVs = {FVector2D(0.5f, 0.5f)}; // one texture coordinate only
	A.Normals.Init(FVector(1.f, 0.f, 0.f), 10); // more normals than vertices
	FMeshData B = Decorated(Triangle(FVector(5.f, 0.f, 0.f)));
	// Gives B's last vertex a colour of its own, so finding it at entry 10 (8 + 2) proves that the
	// colour moved with its vertex.
	B.Colors[2] = FLinearColor(0.25f, 0.5f, 0.75f, 1.f);
	UKorvikBPLibrary::AppendMeshData(A, B);

	ASSERT_EQ(A.Colors.Num(), 11);
	ASSERT_EQ(A.UVs.Num(), 11);
	// The target began with 10 normals for 8 vertices. The two surplus entries must go, or they
	// would occupy slots 8 and 9, which belong to B's first two vertices.
	ASSERT_EQ(A.Normals.Num(), 11);
	for (int32 Index = 0; Index < 8; ++Index)
	{
		// The target had no colours at all, so its 8 vertices are filled with white before B's
		// colours follow. Missing texture coordinates are filled with (0, 0) in the same way.
		EXPECT_EQ(A.Colors[Index], FLinearColor(1.f, 1.f, 1.f, 1.f));
		EXPECT_EQ(A.Normals[Index], FVector(1.f, 0.f, 0.f));
	}
	EXPECT_EQ(A.UVs[0], FVector2D(0.5f, 0.5f));
	EXPECT_EQ(A.UVs[7], FVector2D(0.f, 0.f));
	EXPECT_EQ(A.Colors[10], B.Colors[2]);
	EXPECT_EQ(A.UVs[9], B.UVs[1]);
	EXPECT_EQ(A.Normals[8], B.Normals[0]);

	// An attribute the appended mesh lacks leaves the target's array alone.
	FMeshData C = Cube(FVector(0.f, 0.f, 0.f), 1.f);
	C.Colors = {FLinearColor(0.f, 1.f, 0.f, 1.f)};
	FMeshData Bare = Triangle(FVector(5.f, 0.f, 0.f));
	UKorvikBPLibrary::AppendMeshData(C, Bare);
	// The array is not padded to the 11 vertices, so after an append an attribute array can still
	// be shorter than Verts.
	EXPECT_EQ(C.Colors.Num(), 1);
	EXPECT_EQ(C.Verts.Num(), 11);
}

TEST(AppendMeshData, IndicesThatNameNoVertexKeepNamingNone)
{
	FMeshData A = Cube(FVector(0.f, 0.f, 0.f), 1.f);
	FMeshData B = Triangle(FVector(5.f, 0.f, 0.f));
	// Covers both ends of the int32 range. The smallest value is written as a subtraction because
	// 2147483648 does not fit an int. The entry 3 is already one past B's last vertex.
	B.Tris = {0, -1, 2147483647, 3, -2147483647 - 1};
	UKorvikBPLibrary::AppendMeshData(A, B);
	// Negative entries stay unchanged, and so does the largest value, which would overflow if 8
	// were added. The 3 becomes 11, again one past the last of the 11 joined vertices.
	const TArray<int32> Expected = {8, -1, 2147483647, 11, -2147483647 - 1};
	for (int32 Index = 0; Index < 5; ++Index)
	{
		EXPECT_EQ(A.Tris[36 + Index], Expected[Index]);
	}
}

TEST(AppendMeshData, NegativeEntriesOfBStayBrokenInsteadOfNamingAVertexOfA)
{
	// Adding A's vertex count to B's -1 would name A's last vertex and give B's broken triangle a
	// surface. Kept as -1 it names nothing, so the joined mesh measures as A plus B's sound triangles.
	FMeshData A = Cube(FVector(0.f, 0.f, 0.f), 1.f);
	ASSERT_EQ(A.Verts.Num(), 8);
	FMeshData B = Triangle(FVector(5.f, 0.f, 0.f));
	B.Tris = {0, -1, 2, 0, 1, 2};
	FMeshData Sound = Triangle(FVector(5.f, 0.f, 0.f));

	FParamBlock Block(FindLibraryFunction("KorvikBPLibrary", "AppendMeshData"));
	Block.Param<FMeshData>("A") = A;
	Block.Param<FMeshData>("B") = B;
	Block.Call();
	const FMeshData& Joined = Block.Param<FMeshData>("A");
	EXPECT_EQ(TArray<int32>(Joined.Tris.GetData() + 36, 6), (TArray<int32>{8, -1, 10, 8, 9, 10}));

	// The reference result: the same cube with only the sound triangle appended, so any surface
	// given to the broken triangle would show up as a difference in volume or centre of mass.
	FMeshData Expected = A;
	UKorvikBPLibrary::AppendMeshData(Expected, Sound);
	FMeshData JoinedCopy = Joined;
	float JoinedM = 0.f, JoinedCm = 0.f, ExpectedM = 0.f, ExpectedCm = 0.f;
	UKorvikBPLibrary::GetMeshVolume(JoinedCopy, JoinedM, JoinedCm);
	UKorvikBPLibrary::GetMeshVolume(Expected, ExpectedM, ExpectedCm);
	EXPECT_EQ(JoinedCm, ExpectedCm);
	EXPECT_EQ(UKorvikBPLibrary::GetCenterOfMass(JoinedCopy), UKorvikBPLibrary::GetCenterOfMass(Expected));
}

TEST(AppendMeshData, ThroughTheScriptInterfaceChangesTheCallersRecord)
{
	UFunction* Function = FindLibraryFunction("KorvikBPLibrary", "AppendMeshData");
	ASSERT_NE(Function, nullptr);
	FParamBlock Block(Function);
	Block.Param<FMeshData>("A") = Triangle(FVector(0.f, 0.f, 0.f));
	Block.Param<FMeshData>("B") = Triangle(FVector(2.f, 0.f, 0.f));
	Block.Call();
	// The result is read back from the same parameter slot that held the input, which shows that
	// the call changed the caller's record and not a temporary copy.
	EXPECT_EQ(Block.Param<FMeshData>("A").Verts.Num(), 6);
	EXPECT_EQ(Block.Param<FMeshData>("A").Tris, TArray<int32>({0, 1, 2, 3, 4, 5}));
}

TEST(ApartMeshData, TwoCubesFarApartGiveTwoPiecesWithEveryTriangleOnce)
{
	FMeshData Mesh = Cube(FVector(10.f, 0.f, 0.f), 1.f);
	FMeshData Second = Cube(FVector(-10.f, 0.f, 0.f), 1.f);
	UKorvikBPLibrary::AppendMeshData(Second, Mesh); // the cube at -10 comes first
	// Decorating after the join gives all 16 vertices their attributes, so each piece can be
	// expected to carry a full set of 8.
	Second = Decorated(Second);
	TArray<FMeshData> Pieces;
	UKorvikBPLibrary::ApartMeshData(Second, Pieces, 1.f);

	ASSERT_EQ(Pieces.Num(), 2);
	for (int32 Piece = 0; Piece < 2; ++Piece)
	{
		const FMeshData& Out = Pieces[Piece];
		EXPECT_EQ(Out.Verts.Num(), 8);
		EXPECT_EQ(Out.Tris.Num(), 36) << "each triangle once";
		EXPECT_EQ(Out.Normals.Num(), 8);
		EXPECT_EQ(Out.Colors.Num(), 8);
		EXPECT_EQ(Out.Time, 0.f);
		EXPECT_FALSE(Out.Updated);
		EXPECT_EQ(Out.BoundsRadius, 0.f);
		EXPECT_TRUE(IsWellFormed(Out));
		// Pieces come out in the order of their first triangle in the input, so the cube at -10,
		// whose triangles fill the first 36 entries, is piece 0.
		const float Expected = Piece == 0 ? -10.f : 10.f;
		for (const FVector& Vert : Out.Verts)
		{
			EXPECT_GE(Vert.X, Expected) << Piece;
			EXPECT_LE(Vert.X, Expected + 1.f) << Piece;
		}
		// Every triangle of the input cube is there exactly once, corners in input order.
		for (int32 Tri = Piece * 36; Tri < Piece * 36 + 36; Tri += 3)
		{
			EXPECT_EQ(CountTriangle(Out, Second.Verts[Second.Tris[Tri]], Second.Verts[Second.Tris[Tri + 1]], Second.Verts[Second.Tris[Tri + 2]]), 1);
		}
	}
	// The first piece meets its vertices in the order of the walk from the first triangle's cell.
	EXPECT_EQ(Pieces[0].Verts[0], Second.Verts[0]);
	// New indices are handed out as corners are met. Input vertices 0, 2, 1 become 0, 1, 2, which
	// is why the piece's first triangle reads 0, 1, 2.
	EXPECT_EQ(Pieces[0].Verts[1], Second.Verts[2]);
	EXPECT_EQ(Pieces[0].Verts[2], Second.Verts[1]);
	EXPECT_EQ(Pieces[0].Tris[0], 0);
	EXPECT_EQ(Pieces[0].Tris[1], 1);
	EXPECT_EQ(Pieces[0].Tris[2], 2);
}

TEST(ApartMeshData, CellsDecideWhatTouches)
{
	struct FCase
	{
		const char* Name;
		FVector SecondOrigin;
		// Positions are scaled by this value and cut to whole cells. With 0.5, x = 1.2 gives 0.6
		// and lands in cell 0 beside the first triangle, so the two join without touching. With 0
		// everything lands in cell 0. With 1e30 the scaled values exceed any integer range, and
		// clamping them would wrongly merge x = 1 with x = 5.
		float Tol;
		int32 ExpectedPieces;
	};
	// The first triangle spans (0..1, 0..1); cells are 1/Tol wide, and the cell at 0 is twice as wide.
	const FCase Cases[] = {
		{"disjoint but sharing a cell", FVector(1.2f, 0.2f, 0.f), 0.5f, 1},
		{"disjoint in cells of their own", FVector(5.f, 5.f, 0.f), 1.f, 2},
		{"zero tolerance: one cell", FVector(500.f, -900.f, 3.f), 0.f, 1},
		{"negative tolerance mirrors the grid", FVector(5.f, 5.f, 0.f), -1.f, 2},
		{"NaN tolerance: exact positions", FVector(0.5f, 0.5f, 0.f), NaN(), 2},
		{"huge tolerance does not pile far cells together", FVector(5.f, 0.f, 0.f), 1e30f, 2},
	};
	for (const FCase& Case : Cases)
	{
		FMeshData Mesh = Triangle(FVector(0.f, 0.f, 0.f));
		FMeshData Second = Triangle(Case.SecondOrigin);
		UKorvikBPLibrary::AppendMeshData(Mesh, Second);
		TArray<FMeshData> Pieces;
		UKorvikBPLibrary::ApartMeshData(Mesh, Pieces, Case.Tol);
		EXPECT_EQ(Pieces.Num(), Case.ExpectedPieces) << Case.Name;
		int32 Tris = 0;
		for (const FMeshData& Piece : Pieces)
		{
			Tris += Piece.Tris.Num();
			EXPECT_TRUE(IsWellFormed(Piece)) << Case.Name;
		}
		// Two triangles of three corners: however the mesh is split, none may be lost or entered
		// in two pieces.
		EXPECT_EQ(Tris, 6) << Case.Name;
	}
}

TEST(ApartMeshData, LeavesOutUnusedVerticesAndAppendsToTheOutput)
{
	FMeshData Mesh = Triangle(FVector(0.f, 0.f, 0.f));
	Mesh.Verts.Insert(FVector(50.f, 50.f, 50.f), 0); // unused vertex 0
	Mesh.Tris = {1, 2, 3};
	Mesh.Colors = {FLinearColor(1.f, 0.f, 0.f, 1.f), FLinearColor(0.f, 1.f, 0.f, 1.f)}; // shorter than Verts
	TArray<FMeshData> Pieces;
	Pieces.Add(Triangle(FVector(9.f, 9.f, 9.f)));
	UKorvikBPLibrary::ApartMeshData(Mesh, Pieces, 1.f);
	UKorvikBPLibrary::ApartMeshData(Mesh, Pieces, 1.f);
	// One piece was there beforehand and each of the two calls adds one. The output array is never
	// cleared, so a caller reusing it must empty it first.
	ASSERT_EQ(Pieces.Num(), 3);
	EXPECT_EQ(Pieces[0].Verts[0], FVector(9.f, 9.f, 9.f));
	for (int32 Piece = 1; Piece < 3; ++Piece)
	{
		EXPECT_EQ(Pieces[Piece].Verts.Num(), 3);
		EXPECT_EQ(Pieces[Piece].Tris, TArray<int32>({0, 1, 2}));
		ASSERT_EQ(Pieces[Piece].Colors.Num(), 1) << "only vertex 1 had a colour";
		EXPECT_EQ(Pieces[Piece].Colors[0], FLinearColor(0.f, 1.f, 0.f, 1.f));
	}
	// The walk meets vertex 3, which has no colour, before the coloured vertices 1 and 2: the colours
	// stay on their own vertices and vertex 3 gets white.
	FMeshData Mixed = Mesh;
	Mixed.Tris = {3, 1, 2};
	Mixed.Colors.Add(FLinearColor(0.f, 0.f, 1.f, 1.f)); // colours for vertices 0, 1 and 2
	TArray<FMeshData> MixedPieces;
	UKorvikBPLibrary::ApartMeshData(Mixed, MixedPieces, 1.f);
	ASSERT_EQ(MixedPieces.Num(), 1);
	EXPECT_EQ(MixedPieces[0].Verts[0], Mixed.Verts[3]);
	// White is filled in only where a coloured vertex follows. In the pieces above, the uncoloured
	// vertex came last, so their colour array simply ended early.
	EXPECT_EQ(MixedPieces[0].Colors, TArray<FLinearColor>({FLinearColor(1.f, 1.f, 1.f, 1.f), Mixed.Colors[1], Mixed.Colors[2]}));

	FMeshData TooShort;
	TooShort.Verts = Mesh.Verts;
	TooShort.Tris = {1, 2};
	UKorvikBPLibrary::ApartMeshData(TooShort, Pieces, 1.f);
	// Two indices make no whole triangle, so no piece is added, not even an empty one.
	EXPECT_EQ(Pieces.Num(), 3);
}

// A strip whose cells form one chain far longer than any fixed number of growing passes: it is still
// one piece, and the piece after it is not lost.
TEST(ApartMeshData, LongChainsOfCellsAreCompletedAndLaterPiecesKept)
{
	const int32 Length = 150000;
	FMeshData Mesh;
	for (int32 Step = 0; Step <= Length; ++Step)
	{
		// The offset of 0.5 keeps each vertex in the middle of a cell, away from rounding at the
		// borders. Both vertices of a step share the cell numbered by that step.
		Mesh.Verts.Add(FVector(static_cast<float>(Step) + 0.5f, 0.f, 0.f));
		Mesh.Verts.Add(FVector(static_cast<float>(Step) + 0.5f, 0.5f, 0.f));
	}
	for (int32 Step = 0; Step < Length; ++Step)
	{
		// Each triangle uses both vertices of its own step and the lower one of the next, so it
		// links two neighbouring cells. For Step 0 the corners are 0, 2, 1.
		Mesh.Tris.Add(2 * Step);
		Mesh.Tris.Add(2 * Step + 2);
		Mesh.Tris.Add(2 * Step + 1);
	}
	// Shares its x cells with the start of the strip but lies about 1000 cells away in y. Its
	// triangle comes last, so it is found only once the whole chain has been walked.
	FMeshData Far = Triangle(FVector(0.5f, 1000.5f, 0.f));
	UKorvikBPLibrary::AppendMeshData(Mesh, Far);
	TArray<FMeshData> Pieces;
	UKorvikBPLibrary::ApartMeshData(Mesh, Pieces, 1.f);
	ASSERT_EQ(Pieces.Num(), 2);
	EXPECT_EQ(Pieces[0].Tris.Num(), Length * 3);
	EXPECT_EQ(Pieces[0].Verts.Num(), 2 * (Length + 1) - 1) << "the last upper vertex is unused";
	EXPECT_EQ(Pieces[1].Tris.Num(), 3);
}

TEST(ApartMeshData, BadInputCompletesWithWholeTriangles)
{
	for (const FMeshData& Bad : BadMeshes())
	{
		for (const float Tol : BadTolerances)
		{
			FMeshData Mesh = Bad;
			TArray<FMeshData> Pieces;
			UKorvikBPLibrary::ApartMeshData(Mesh, Pieces, Tol);
			for (const FMeshData& Piece : Pieces)
			{
				// The number of pieces depends on the mesh and the tolerance, so only the form of
				// each piece is checked.
				EXPECT_TRUE(IsWellFormed(Piece));
			}
		}
	}
	FMeshData Million = CoincidentMillion();
	TArray<FMeshData> Pieces;
	UKorvikBPLibrary::ApartMeshData(Million, Pieces, 1.f);
	ASSERT_EQ(Pieces.Num(), 1);
	// Vertices left over after the last whole group of three belong to no triangle and are
	// dropped: a count of 1000000 would leave 999999.
	EXPECT_EQ(Pieces[0].Verts.Num(), Million.Verts.Num() - Million.Verts.Num() % 3);
	EXPECT_EQ(Pieces[0].Tris.Num(), Million.Tris.Num());
}

TEST(AppendMeshData, BadInputNeverReadsOutsideAnArray)
{
	for (const FMeshData& BadA : BadMeshes())
	{
		for (const FMeshData& BadB : BadMeshes())
		{
			// Fresh copies for each pair, because the append changes A and the sums below need the
			// counts from before it.
			FMeshData A = BadA;
			FMeshData B = BadB;
			UKorvikBPLibrary::AppendMeshData(A, B);
			EXPECT_EQ(A.Verts.Num(), BadA.Verts.Num() + BadB.Verts.Num());
			// Broken indices are carried over and not filtered out, so the counts add up exactly
			// even for bad meshes.
			EXPECT_EQ(A.Tris.Num(), BadA.Tris.Num() + BadB.Tris.Num());
		}
	}
}
