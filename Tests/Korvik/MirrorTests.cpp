// Mirroring across coordinate planes and mirrored cuts across any plane.
#include "KorvikBPLibrary.h"
#include "KorvikTestHelpers.h"

using KorvikTestCompare::IsEmptyRecord;

namespace
{
FMeshData OneTriangle()
{
	FMeshData Mesh;
	Mesh.Verts = {FVector(1.f, 2.f, 3.f), FVector(4.f, 5.f, 6.f), FVector(7.f, 8.f, 10.f)};
	Mesh.Tris = {0, 1, 2};
	Mesh.Normals = {FVector(0.f, 0.f, 1.f), FVector(0.f, 1.f, 0.f), FVector(1.f, 0.f, 0.f)};
	Mesh.Time = 2.f;
	return Mesh;
}
} // namespace

TEST(MirrorMeshData, NegatesOneAxisAndReversesTheWholeIndexList)
{
	struct FCase
	{
		AxisEnum Axis;
		FVector First;
	};
	const FCase Cases[] = {{AxisEnum::E_X, {-1, 2, 3}}, {AxisEnum::E_Y, {1, -2, 3}}, {AxisEnum::E_Z, {1, 2, -3}}, {AxisEnum::E_None, {1, 2, 3}}};
	for (const FCase& Case : Cases)
	{
		FMeshData Data = OneTriangle();
		Data.Tris.Append({2, 0}); // not a whole triangle: reversed all the same
		const FMeshData Before = Data;
		const FMeshData Out = UKorvikBPLibrary::MirrorMeshData(Data, Case.Axis, false);
		EXPECT_EQ(Out.Verts[0], Case.First);
		EXPECT_EQ(Out.Tris, TArray<int32>({0, 2, 2, 1, 0}));
		EXPECT_EQ(Out.Normals, Before.Normals);
		EXPECT_EQ(Out.Time, 2.f);
		KorvikTestCompare::ExpectEqualMesh(Data, Before);

		FMeshData InPlace = Before;
		EXPECT_TRUE(IsEmptyRecord(UKorvikBPLibrary::MirrorMeshData(InPlace, Case.Axis, true)));
		EXPECT_EQ(InPlace.Verts, Out.Verts);
		EXPECT_EQ(InPlace.Tris, Out.Tris);
	}
}

TEST(MirrorCutMeshData, KeptPartReflectedThenKeptPart)
{
	const FVector Normal(1.f, 0.f, 0.f);
	// Wholly behind the plane x = 2 by its box; and, for the plane x = -2 (which has the origin, so every
	// box, in front), wholly in front by its box: both come back reflected, then whole.
	const std::pair<float, float> Cases[] = {{-10.f, 2.f}, {10.f, -2.f}};
	for (const auto& [Offset, PlaneX] : Cases)
	{
		FMeshData Cube = KorvikTestShapes::Cube(FVector(Offset, 0.f, 0.f), 1.f, true);
		Cube.Time = 7.f;
		const FMeshData Out = UKorvikBPLibrary::MirrorCutMeshData(Cube, FVector(PlaneX, 0.f, 0.f), Normal, false);
		ASSERT_EQ(Out.Verts.Num(), 16);
		for (int32 Vertex = 0; Vertex < 8; ++Vertex)
		{
			EXPECT_TRUE(Out.Verts[Vertex].Equals(FVector(2.f * PlaneX - Cube.Verts[Vertex].X, Cube.Verts[Vertex].Y, Cube.Verts[Vertex].Z), 1e-5f));
			EXPECT_EQ(Out.Verts[8 + Vertex], Cube.Verts[Vertex]);
		}
		TArray<int32> Expected = Cube.Tris;
		Expected.Reverse();
		for (const int32 Corner : Cube.Tris)
		{
			Expected.Add(Corner + 8);
		}
		EXPECT_EQ(Out.Tris, Expected);
		EXPECT_EQ(Out.Time, 7.f) << "an uncut record keeps its values";
		EXPECT_NEAR(SignedVolume(Out), 2.0 * SignedVolume(Cube), 1e-4) << "both copies face outward";
	}
}

TEST(MirrorCutMeshData, CrossingMeshBecomesSymmetricWithEveryCutPointTwice)
{
	FMeshData Box = KorvikTestShapes::Box(FVector(-1.f, -1.f, -1.f), FVector(3.f, 1.f, 1.f), true);
	Box.Time = 4.f;
	Box.Updated = true;
	FMeshData InPlace = Box;
	const FMeshData Out = UKorvikBPLibrary::MirrorCutMeshData(Box, FVector::ZeroVector, FVector(1.f, 0.f, 0.f), false);
	const int32 Half = Out.Verts.Num() / 2;
	ASSERT_EQ(Out.Verts.Num(), Half * 2);
	ASSERT_EQ(Out.Tris.Num() % 6, 0);
	EXPECT_EQ(Out.Time, 0.f);
	EXPECT_FALSE(Out.Updated);
	for (int32 Vertex = 0; Vertex < Half; ++Vertex)
	{
		const FVector Kept = Out.Verts[Half + Vertex];
		EXPECT_LE(Kept.X, 1e-6f);
		EXPECT_TRUE(Out.Verts[Vertex].Equals(FVector(-Kept.X, Kept.Y, Kept.Z), 1e-6f));
	}
	// The kept part is the box from x = -1 to 0, left open on the plane: with its mirror, a closed box
	// from -1 to 1 whose seam is not welded.
	EXPECT_NEAR(SignedVolume(Out), -8.0, 1e-4);
	EXPECT_TRUE(IsEmptyRecord(UKorvikBPLibrary::MirrorCutMeshData(InPlace, FVector::ZeroVector, FVector(1.f, 0.f, 0.f), true)));
	EXPECT_TRUE(KorvikTestCompare::SameArrays(InPlace, Out));
	FMeshData Empty;
	EXPECT_TRUE(IsEmptyRecord(UKorvikBPLibrary::MirrorCutMeshData(Empty, FVector::ZeroVector, FVector(1.f, 0.f, 0.f), false)));
}

TEST(MirrorCutMeshData, ThroughTheScriptInterfaceWithDefaults)
{
	UFunction* Function = FindLibraryFunction("KorvikBPLibrary", "MirrorCutMeshData");
	ASSERT_NE(Function, nullptr);
	FParamBlock Block(Function);
	Block.Param<FMeshData>("Data") = KorvikTestShapes::Box(FVector(-1.f, -1.f, -1.f), FVector(1.f, 1.f, 1.f), true);
	Block.Param<FVector>("Normal") = FVector(1.f, 0.f, 0.f);
	Block.Call();
	EXPECT_NEAR(SignedVolume(Block.Return<FMeshData>()), -8.0, 1e-4);
	EXPECT_EQ(Block.Param<FMeshData>("Data").Verts.Num(), 8) << "not in place";
}
