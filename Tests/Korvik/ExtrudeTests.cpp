// Extrusions along a direction, inflated and along a spline: the far face, the stitched and the
// separate walls, ring strips and their normals, the bulge, the frames along a spline, short
// attribute arrays, broken input, closed borders and the size rule; and, for them, strips and skirts,
// the trailing Tris entries that belong to no triangle.
#include "Components/SplineComponent.h"
#include "KorvikBPLibrary.h"
#include "KorvikTestHelpers.h"
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
using KorvikTestCompare::ExpectPoints;
using KorvikTestCompare::Inf;
using KorvikTestCompare::IsEmptyRecord;
using KorvikTestCompare::IsWellFormed;
using KorvikTestCompare::NaN;

const FVector Up(0.f, 0.f, 1.f);

// The square 0..10 in the XY plane, two triangles facing +Z, every attribute, a cached box and the
// caller's fields set so that copies can be told apart.
FMeshData Square()
{
	FMeshData Mesh;
	Mesh.Verts = {FVector(0.f, 0.f, 0.f), FVector(10.f, 0.f, 0.f), FVector(10.f, 10.f, 0.f), FVector(0.f, 10.f, 0.f)};
	Mesh.Tris = {0, 2, 1, 0, 3, 2};
	Mesh.Normals = {Up, Up, Up, Up};
	Mesh.UVs = {FVector2D(0.125f, 0.75f), FVector2D(0.25f, 0.5f), FVector2D(1.f, 1.f), FVector2D(0.f, 1.f)};
	Mesh.Colors = {FLinearColor(1.f, 0.f, 0.f, 1.f), FLinearColor(0.f, 1.f, 0.f, 1.f), FLinearColor(0.f, 0.f, 1.f, 1.f), FLinearColor(1.f, 1.f, 1.f, 1.f)};
	Mesh.Time = 3.5f;
	Mesh.Updated = true;
	Mesh.BoundsMin = FVector(-1.f, -1.f, -1.f);
	Mesh.BoundsMax = FVector(1.f, 1.f, 1.f);
	Mesh.BoundsRadius = 2.f;
	return Mesh;
}

TArray<FVector> SquareBorder() { return {FVector(0.f, 0.f, 0.f), FVector(10.f, 0.f, 0.f), FVector(10.f, 10.f, 0.f), FVector(0.f, 10.f, 0.f)}; }

// A record with something in every field, to see that an operation resets or keeps it.
FMeshData Junk()
{
	FMeshData Mesh = Square();
	Mesh.Time = 9.f;
	return Mesh;
}

FVector NormaliseOrKeep(const FVector& V) { return V.SizeSquared() > 1e-8f ? V / V.Size() : V; }

FVector Normal(const FVector& A, const FVector& B, const FVector& C)
{
	FVector P1 = A, P2 = B, P3 = C;
	return UKorvikBPLibrary::TriNormal(P1, P2, P3);
}

// The far face of the square moved by Offset: vertices, reversed triangles, negated normals (which
// a stitched wall bends).
void ExpectFarFace(const FMeshData& Result, const FMeshData& Data, const FVector& Offset, bool bBentNormals = false)
{
	const int32 N = Data.Verts.Num();
	ASSERT_EQ(Result.Verts.Num(), 2 * N);
	for (int32 Index = 0; Index < N; ++Index)
	{
		ExpectNearVector(Result.Verts[N + Index], Data.Verts[Index] + Offset, 1e-4f, "far vertex");
		if (!bBentNormals)
		{
			EXPECT_EQ(Result.Normals[N + Index], -Data.Normals[Index]);
		}
	}
	for (int32 Tri = 0; Tri < Data.Tris.Num() / 3; ++Tri)
	{
		const int32 At = Data.Tris.Num() + 3 * Tri;
		EXPECT_EQ(Result.Tris[At], Data.Tris[3 * Tri + 1] + N);
		EXPECT_EQ(Result.Tris[At + 1], Data.Tris[3 * Tri] + N);
		EXPECT_EQ(Result.Tris[At + 2], Data.Tris[3 * Tri + 2] + N);
	}
	// Colours stay the near face's.
	EXPECT_EQ(Result.Colors, Data.Colors);
}

USplineComponent* MakeSpline(const TArray<FVector>& Points)
{
	EnsureEngineStarted();
	USplineComponent* Spline = NewObject<USplineComponent>();
	Spline->SetSplinePoints(Points);
	return Spline;
}

// The square standing in the YZ plane around the X axis, the profile a spline sweeps.
FMeshData Profile()
{
	FMeshData Mesh = Square();
	for (FVector& V : Mesh.Verts)
	{
		V = FVector(0.f, V.X - 5.f, V.Y - 5.f);
	}
	for (FVector& N : Mesh.Normals)
	{
		N = FVector(1.f, 0.f, 0.f);
	}
	return Mesh;
}
} // namespace

// ---- ExtrudeMeshData ----

TEST(ExtrudeMeshData, EmptyBorderReturnsTheCopyAndLeavesBorderDataAlone)
{
	FMeshData Data = Square();
	TArray<FVector> Border;
	FMeshData BorderData = Junk();
	const FMeshData Result = UKorvikBPLibrary::ExtrudeMeshData(Data, Border, Up, 10.f, BorderData, true, false, false);
	KorvikTestCompare::ExpectEqualMesh(Result, Square());
	KorvikTestCompare::ExpectEqualMesh(BorderData, Junk());
}

// Three wall segments between the corners and the closing one from corner 3 back to corner 0, each
// two triangles over the near and far vertices; each segment bends its start's two normals.
TEST(ExtrudeMeshData, StitchedSquare)
{
	FMeshData Data = Square();
	TArray<FVector> Border = SquareBorder();
	FMeshData BorderData = Junk();
	const FMeshData Result = UKorvikBPLibrary::ExtrudeMeshData(Data, Border, FVector(0.f, 0.f, 2.f), 10.f, BorderData, false, false, false);
	EXPECT_TRUE(IsEmptyRecord(BorderData));
	ASSERT_EQ(Result.Tris.Num(), 6 + 6 + 24);
	ExpectFarFace(Result, Square(), FVector(0.f, 0.f, 20.f), true);
	const TArray<int32> Wall(Result.Tris.GetData() + 12, 24);
	EXPECT_EQ(Wall, (TArray<int32>{0, 1, 4, 5, 4, 1, 1, 2, 5, 6, 5, 2, 2, 3, 6, 7, 6, 3, 3, 0, 7, 4, 7, 0}));
	// Bounds and caller's fields as stored, even though the far face lies outside the box.
	KorvikTestCompare::ExpectSameCallerFieldsAndBounds(Result, Square());
	EXPECT_EQ(Result.UVs.Num(), 8);
	for (int32 Corner = 0; Corner < 3; ++Corner)
	{
		const int32 Next = Corner + 1;
		const FVector& A = Result.Verts[Corner];
		EXPECT_TRUE(Result.Normals[Corner].Equals(NormaliseOrKeep(Up + Normal(A, Result.Verts[Next], Result.Verts[Corner + 4])), 1e-6f)) << Corner;
		EXPECT_TRUE(
			Result.Normals[Corner + 4].Equals(NormaliseOrKeep(-Up + Normal(Result.Verts[Next + 4], Result.Verts[Corner + 4], Result.Verts[Next])), 1e-6f))
			<< Corner;
	}
	// The closing segment bends nothing.
	EXPECT_EQ(Result.Normals[3], Up);
	EXPECT_EQ(Result.Normals[7], -Up);
	EXPECT_TRUE(Data.Verts == Square().Verts && Border == SquareBorder());
}

TEST(ExtrudeMeshData, SeparateSquare)
{
	FMeshData Data = Square();
	TArray<FVector> Border = SquareBorder();
	FMeshData BorderData = Junk();
	const FMeshData Result = UKorvikBPLibrary::ExtrudeMeshData(Data, Border, Up, 20.f, BorderData, true, false, true);
	ASSERT_EQ(Result.Verts.Num(), 8);
	EXPECT_EQ(Result.Tris.Num(), 12);
	ExpectFarFace(Result, Square(), FVector(0.f, 0.f, 20.f));
	// FlipBacksideUVs set keeps the near coordinates.
	for (int32 Index = 0; Index < 4; ++Index)
	{
		EXPECT_EQ(Result.UVs[4 + Index], Square().UVs[Index]);
	}
	ASSERT_EQ(BorderData.Verts.Num(), 10);
	EXPECT_EQ(BorderData.Normals.Num(), 10);
	EXPECT_EQ(BorderData.UVs.Num(), 10);
	EXPECT_TRUE(BorderData.Colors.IsEmpty());
	ASSERT_EQ(BorderData.Tris.Num(), 30);
	// Perimeter 40 over a length of 20: U runs 2, 1.5, 1, 0.5, 0 along the ring.
	const float U[5] = {2.f, 1.5f, 1.f, 0.5f, 0.f};
	for (int32 Column = 0; Column < 5; ++Column)
	{
		EXPECT_EQ(BorderData.UVs[Column], FVector2D(U[Column], 0.f)) << Column;
		EXPECT_EQ(BorderData.UVs[5 + Column], FVector2D(U[Column], 1.f)) << Column;
		EXPECT_EQ(BorderData.Verts[Column], SquareBorder()[Column % 4]);
		EXPECT_EQ(BorderData.Verts[5 + Column], SquareBorder()[Column % 4] + FVector(0.f, 0.f, 20.f));
	}
	const TArray<int32> First(BorderData.Tris.GetData(), 6);
	EXPECT_EQ(First, (TArray<int32>{0, 1, 5, 6, 5, 1}));
	const TArray<int32> Closing(BorderData.Tris.GetData() + 24, 6);
	EXPECT_EQ(Closing, (TArray<int32>{4, 0, 9, 5, 9, 0}));
	// Later writes win: ring 0's vertex j carries the first triangle of segment j (the wall along
	// +X faces +Y by the triangle convention), its last vertex the second of segment 3.
	ExpectNearVector(BorderData.Normals[0], FVector(0.f, 1.f, 0.f), 1e-6f);
	ExpectNearVector(BorderData.Normals[1], FVector(-1.f, 0.f, 0.f), 1e-6f);
	ExpectNearVector(BorderData.Normals[4], FVector(1.f, 0.f, 0.f), 1e-6f);
	ExpectNearVector(BorderData.Normals[5], FVector(0.f, 1.f, 0.f), 1e-6f);
	EXPECT_EQ(BorderData.Time, 0.f);
	EXPECT_FALSE(BorderData.Updated);
	EXPECT_EQ(BorderData.BoundsRadius, 0.f);
}

// Point 0 shares a grid cell with the repeated point, which takes vertex 0, so point 0 is
// unmatched; unmatched points take (0, 0).
TEST(ExtrudeMeshData, SeparateWallKeepsMatchedUVs)
{
	FMeshData Data = Square();
	TArray<FVector> Border = SquareBorder();
	FMeshData BorderData;
	UKorvikBPLibrary::ExtrudeMeshData(Data, Border, Up, 20.f, BorderData, true, true, false);
	ASSERT_EQ(BorderData.UVs.Num(), 10);
	const FVector2D Expected[5] = {FVector2D(0.f, 0.f), Data.UVs[1], Data.UVs[2], Data.UVs[3], Data.UVs[0]};
	for (int32 Column = 0; Column < 5; ++Column)
	{
		EXPECT_EQ(BorderData.UVs[Column], Expected[Column]) << Column;
		EXPECT_EQ(BorderData.UVs[5 + Column], Expected[Column]) << Column;
	}

	// Without vertices nothing matches: two rings of four, all at the origin of texture space.
	FMeshData Empty;
	TArray<FVector> Three = {FVector(0.f, 0.f, 0.f), FVector(10.f, 0.f, 0.f), FVector(0.f, 10.f, 0.f)};
	const FMeshData Result = UKorvikBPLibrary::ExtrudeMeshData(Empty, Three, Up, 5.f, BorderData, true, true, false);
	EXPECT_TRUE(KorvikTestCompare::SameArrays(Result, FMeshData()));
	EXPECT_EQ(BorderData.Verts.Num(), 8);
	EXPECT_EQ(BorderData.Tris.Num(), 24);
	for (const FVector2D& UV : BorderData.UVs)
	{
		EXPECT_EQ(UV, FVector2D(0.f, 0.f));
	}
}

TEST(ExtrudeMeshData, FarFaceTextureCoordinates)
{
	for (const bool bFlip : {false, true})
	{
		FMeshData Data = Square();
		TArray<FVector> Border = SquareBorder();
		FMeshData BorderData;
		const FMeshData Result = UKorvikBPLibrary::ExtrudeMeshData(Data, Border, Up, 10.f, BorderData, false, false, bFlip);
		// The clear flag mirrors U.
		EXPECT_EQ(Result.UVs[5], bFlip ? FVector2D(0.25f, 0.5f) : FVector2D(0.75f, 0.5f));
		EXPECT_EQ(Result.UVs[6], bFlip ? FVector2D(1.f, 1.f) : FVector2D(0.f, 1.f));
	}
}

// Only segments between matched points are walled: a border point of a fan's centre-less square
// joins the corners only, never the centre; a one-point border gets two zero-area triangles.
TEST(ExtrudeMeshData, StitchedWallFollowsTheMatching)
{
	FMeshData Fan;
	Fan.Verts = {FVector(0.f, 0.f, 0.f), FVector(10.f, 0.f, 0.f), FVector(10.f, 10.f, 0.f), FVector(0.f, 10.f, 0.f), FVector(5.f, 5.f, 0.f)};
	Fan.Tris = {4, 1, 0, 4, 2, 1, 4, 3, 2, 4, 0, 3};
	Fan.Normals.Init(Up, 5);
	TArray<FVector> Border = SquareBorder();
	FMeshData BorderData;
	const FMeshData Result = UKorvikBPLibrary::ExtrudeMeshData(Fan, Border, Up, 10.f, BorderData, false, false, false);
	ASSERT_EQ(Result.Tris.Num(), 12 + 12 + 24);
	const TArray<int32> Wall(Result.Tris.GetData() + 24, 24);
	EXPECT_EQ(Wall, (TArray<int32>{0, 1, 5, 6, 5, 1, 1, 2, 6, 7, 6, 2, 2, 3, 7, 8, 7, 3, 3, 0, 8, 5, 8, 0}));

	FMeshData Data = Square();
	TArray<FVector> One = {FVector(10.f, 10.f, 0.f)};
	const FMeshData Single = UKorvikBPLibrary::ExtrudeMeshData(Data, One, Up, 10.f, BorderData, false, false, false);
	const TArray<int32> Closing(Single.Tris.GetData() + 12, 6);
	EXPECT_EQ(Closing, (TArray<int32>{2, 2, 6, 6, 6, 2}));

	// A point whose successor is unmatched closes to point 0; an unmatched point adds nothing.
	TArray<FVector> Gappy = {FVector(0.f, 0.f, 0.f), FVector(10.f, 0.f, 0.f), FVector(50.f, 50.f, 50.f), FVector(0.f, 10.f, 0.f)};
	const FMeshData Gap = UKorvikBPLibrary::ExtrudeMeshData(Data, Gappy, Up, 10.f, BorderData, false, false, false);
	ASSERT_EQ(Gap.Tris.Num(), 12 + 18);
	const TArray<int32> GapWall(Gap.Tris.GetData() + 12, 18);
	EXPECT_EQ(GapWall, (TArray<int32>{0, 1, 4, 5, 4, 1, 1, 0, 5, 4, 5, 0, 3, 0, 7, 4, 7, 0}));
}

TEST(ExtrudeMeshData, OnePointSeparateWallAndZeroLength)
{
	FMeshData Data = Square();
	TArray<FVector> One = {FVector(10.f, 0.f, 0.f)};
	FMeshData BorderData;
	UKorvikBPLibrary::ExtrudeMeshData(Data, One, Up, 10.f, BorderData, true, false, false);
	ASSERT_EQ(BorderData.UVs.Num(), 4);
	EXPECT_EQ(BorderData.UVs[1], FVector2D(0.f, 0.f));
	EXPECT_EQ(BorderData.UVs[3], FVector2D(0.f, 1.f));

	// A zero length puts the far face on the near face and gives U = 0, not a division by zero.
	TArray<FVector> Border = SquareBorder();
	const FMeshData Flat = UKorvikBPLibrary::ExtrudeMeshData(Data, Border, Up, 0.f, BorderData, true, false, false);
	ExpectFarFace(Flat, Square(), FVector(0.f, 0.f, 0.f));
	for (const FVector2D& UV : BorderData.UVs)
	{
		EXPECT_EQ(UV.X, 0.f);
	}
}

// The far face reads only the entries Data has and puts each on its own vertex.
TEST(ExtrudeMeshData, ShortAttributesLandOnTheirVertices)
{
	FMeshData Data = Square();
	Data.Normals.SetNum(2);
	Data.UVs.Empty();
	Data.Normals[1] = FVector(1.f, 0.f, 0.f);
	TArray<FVector> Border = SquareBorder();
	FMeshData BorderData;
	for (const bool bSeparate : {false, true})
	{
		const FMeshData Result = UKorvikBPLibrary::ExtrudeMeshData(Data, Border, Up, 10.f, BorderData, bSeparate, true, false);
		ASSERT_EQ(Result.Normals.Num(), 6);
		EXPECT_TRUE(Result.UVs.IsEmpty());
		// Vertex 3 starts only the closing segment, which bends nothing.
		EXPECT_EQ(Result.Normals[3], Up);
		if (bSeparate)
		{
			EXPECT_EQ(Result.Normals[2], Up);
			EXPECT_EQ(Result.Normals[4], -Up);
			EXPECT_EQ(Result.Normals[5], FVector(-1.f, 0.f, 0.f));
			// Matched vertices without a coordinate count as unmatched.
			for (const FVector2D& UV : BorderData.UVs)
			{
				EXPECT_EQ(UV, FVector2D(0.f, 0.f));
			}
		}
	}
}

// A trailing partial triangle belongs to no triangle and is dropped from the near face as well (see
// Extrusions.StrayTrisEntriesAreDropped); a triangle that names no vertex has no far copy.
TEST(ExtrudeMeshData, BrokenTrianglesAndValues)
{
	FMeshData Data = Square();
	Data.Tris.Add(1);
	TArray<FVector> Border = SquareBorder();
	FMeshData BorderData;
	const FMeshData Seven = UKorvikBPLibrary::ExtrudeMeshData(Data, Border, Up, 10.f, BorderData, true, false, false);
	EXPECT_EQ(Seven.Tris.Num(), 6 + 6);

	Data = Square();
	Data.Tris[1] = 99;
	Data.Tris[3] = -1;
	const FMeshData Dropped = UKorvikBPLibrary::ExtrudeMeshData(Data, Border, Up, 10.f, BorderData, true, false, false);
	EXPECT_EQ(Dropped.Tris.Num(), 6);

	// Values that are not finite give positions that are not finite, and a sound layout.
	struct FCase
	{
		FVector Dir;
		float Dist;
	};
	for (const FCase& Case : {FCase{FVector(NaN(), 0.f, 1.f), 10.f}, FCase{Up, Inf()}, FCase{FVector(-Inf(), Inf(), 0.f), -Inf()}, FCase{Up, NaN()}})
	{
		for (const bool bSeparate : {false, true})
		{
			Data = Square();
			TArray<FVector> Hostile = {FVector(0.f, 0.f, 0.f), FVector(NaN(), 0.f, 0.f), FVector(Inf(), 10.f, 0.f), FVector(0.f, 10.f, 0.f)};
			const FMeshData Result = UKorvikBPLibrary::ExtrudeMeshData(Data, Hostile, Case.Dir, Case.Dist, BorderData, bSeparate, true, false);
			EXPECT_EQ(Result.Verts.Num(), 8);
			EXPECT_TRUE(IsWellFormed(Result));
			EXPECT_TRUE(IsWellFormed(BorderData));
		}
	}
}

// Through the script machine: BorderData reaches the caller's variable, even when it is the
// variable passed as Data.
TEST(ExtrudeMeshData, ByNameWithBorderDataAliasingData)
{
	UFunction* Function = FindLibraryFunction("KorvikBPLibrary", "ExtrudeMeshData");
	ASSERT_NE(Function, nullptr);
	FMeshData Shared = Square();
	TArray<FVector> Border = SquareBorder();
	const FMeshData Result = UKorvikBPLibrary::ExtrudeMeshData(Shared, Border, Up, 20.f, Shared, true, false, false);
	EXPECT_EQ(Result.Verts.Num(), 8);
	EXPECT_EQ(Result.Tris.Num(), 12);
	EXPECT_EQ(Shared.Verts.Num(), 10);
	EXPECT_EQ(Shared.Tris.Num(), 30);

	FParamBlock Block(Function);
	Block.Param<FMeshData>("Data") = Square();
	Block.Param<TArray<FVector>>("Border") = SquareBorder();
	Block.Param<FVector>("Dir") = Up;
	Block.Param<float>("Dist") = 20.f;
	Block.Param<bool>("SeparateBorder") = true;
	Block.Call();
	EXPECT_EQ(Block.Return<FMeshData>().Verts.Num(), 8);
	EXPECT_EQ(Block.Param<FMeshData>("BorderData").Tris.Num(), 30);
}

// ---- ExtrudeMeshDataInflated ----

// Rings at z = 0, 25, 50, 75 and 100 move by 0, 7.5, 10, 7.5 and 0 along their normals; Pow 1 makes
// a tent, Multiply 4 narrows the bulge to the middle half.
TEST(ExtrudeMeshDataInflated, BulgeProfile)
{
	struct FCase
	{
		float Multiply;
		float Pow;
		float Moves[5];
	};
	const FCase Cases[] = {
		{0.f, 0.f, {0.f, 7.5f, 10.f, 7.5f, 0.f}},
		{NaN(), NaN(), {0.f, 7.5f, 10.f, 7.5f, 0.f}},
		{2.f, 1.f, {0.f, 5.f, 10.f, 5.f, 0.f}},
		{4.f, 2.f, {0.f, 0.f, 10.f, 0.f, 0.f}},
	};
	const TArray<FVector> Centred = {FVector(-10.f, -10.f, 0.f), FVector(10.f, -10.f, 0.f), FVector(10.f, 10.f, 0.f), FVector(-10.f, 10.f, 0.f)};
	for (const FCase& Case : Cases)
	{
		FMeshData Data = Square();
		TArray<FVector> Border = Centred;
		FMeshData Flat;
		FMeshData Bulged;
		UKorvikBPLibrary::ExtrudeMeshDataInflated(Data, Border, Up, 100.f, 4, 0.f, Case.Multiply, Case.Pow, Flat, false);
		UKorvikBPLibrary::ExtrudeMeshDataInflated(Data, Border, Up, 100.f, 4, 10.f, Case.Multiply, Case.Pow, Bulged, false);
		ASSERT_EQ(Flat.Verts.Num(), 25);
		ASSERT_EQ(Bulged.Verts.Num(), 25);
		for (int32 Index = 0; Index < 25; ++Index)
		{
			const int32 Ring = Index / 5;
			EXPECT_NEAR(Flat.Verts[Index].Z, 25.f * Ring, 1e-4f);
			const FVector Move = Bulged.Verts[Index] - Flat.Verts[Index];
			EXPECT_TRUE(Move.Equals(Flat.Normals[Index] * Case.Moves[Ring], 1e-4f)) << Case.Multiply << " " << Case.Pow << " vertex " << Index;
		}
	}
}

TEST(ExtrudeMeshDataInflated, OneStepIsTheSeparateWall)
{
	FMeshData Data = Square();
	TArray<FVector> Border = SquareBorder();
	FMeshData Inflated;
	FMeshData Straight;
	const FMeshData Result = UKorvikBPLibrary::ExtrudeMeshDataInflated(Data, Border, Up, 20.f, 1, 0.f, 0.f, 0.f, Inflated, false);
	UKorvikBPLibrary::ExtrudeMeshData(Data, Border, Up, 20.f, Straight, true, false, true);
	EXPECT_EQ(Inflated.Verts, Straight.Verts);
	EXPECT_EQ(Inflated.Tris, Straight.Tris);
	EXPECT_EQ(Inflated.Normals, Straight.Normals);
	for (int32 Column = 0; Column < 5; ++Column)
	{
		EXPECT_EQ(Inflated.UVs[Column], FVector2D(Column / 5.f, 0.f));
		EXPECT_EQ(Inflated.UVs[5 + Column], FVector2D(Column / 5.f, 1.f));
	}
	// No flip option: far coordinates unchanged.
	ExpectFarFace(Result, Square(), FVector(0.f, 0.f, 20.f));
	EXPECT_EQ(Result.UVs[5], Square().UVs[1]);
}

TEST(ExtrudeMeshDataInflated, RingCounts)
{
	struct FCase
	{
		int32 PointsAlong;
		int32 Verts;
		int32 Indices;
	};
	for (const FCase& Case : {FCase{3, 20, 90}, FCase{0, 5, 0}, FCase{-1, 5, 0}, FCase{-7, 5, 0}, FCase{1, 10, 30}})
	{
		FMeshData Data = Square();
		TArray<FVector> Border = SquareBorder();
		FMeshData BorderData;
		UKorvikBPLibrary::ExtrudeMeshDataInflated(Data, Border, Up, 100.f, Case.PointsAlong, 0.f, 2.f, 2.f, BorderData, false);
		EXPECT_EQ(BorderData.Verts.Num(), Case.Verts) << Case.PointsAlong;
		EXPECT_EQ(BorderData.Normals.Num(), Case.Verts);
		EXPECT_EQ(BorderData.UVs.Num(), Case.Verts);
		EXPECT_EQ(BorderData.Tris.Num(), Case.Indices);
		if (Case.PointsAlong <= 0)
		{
			for (const FVector& Normal : BorderData.Normals)
			{
				EXPECT_EQ(Normal, Up);
			}
		}
	}
}

// One flat ring still bulges along (0, 0, 1); a zero length gives no profile and moves nothing.
TEST(ExtrudeMeshDataInflated, FlatRingAndZeroLength)
{
	FMeshData Data = Square();
	TArray<FVector> Border = SquareBorder();
	FMeshData BorderData;
	UKorvikBPLibrary::ExtrudeMeshDataInflated(Data, Border, FVector(1.f, 1.f, 0.f), 100.f, 0, 10.f, 0.f, 0.f, BorderData, false);
	// s = |P.X, P.Y| from the origin: (0, 0) is 50 short of the middle (no move), (10, 10) moves by
	// 1 - (|14.14 - 50| / 50)^2.
	EXPECT_EQ(BorderData.Verts[0], FVector(0.f, 0.f, 0.f));
	const float S = std::sqrt(200.f);
	const float X = std::fabs(S - 50.f) / 100.f * 2.f;
	EXPECT_NEAR(BorderData.Verts[2].Z, (1.f - X * X) * 10.f, 1e-4f);

	UKorvikBPLibrary::ExtrudeMeshDataInflated(Data, Border, Up, 0.f, 3, 10.f, 0.f, 0.f, BorderData, false);
	for (int32 Index = 0; Index < BorderData.Verts.Num(); ++Index)
	{
		EXPECT_EQ(BorderData.Verts[Index], SquareBorder()[(Index % 5) % 4]);
	}
}

// Matched points take their vertex's coordinate on every ring; the repeated point never matches.
TEST(ExtrudeMeshDataInflated, KeepsMatchedUVsOnEveryRing)
{
	FMeshData Data = Square();
	Data.UVs.SetNum(3);
	TArray<FVector> Border = SquareBorder();
	FMeshData BorderData;
	UKorvikBPLibrary::ExtrudeMeshDataInflated(Data, Border, Up, 30.f, 3, 0.f, 0.f, 0.f, BorderData, true);
	for (int32 Ring = 0; Ring < 4; ++Ring)
	{
		const float V = Ring == 0 ? 0.f : 1.f;
		for (int32 Column = 0; Column < 3; ++Column)
		{
			EXPECT_EQ(BorderData.UVs[Ring * 5 + Column], Data.UVs[Column]);
		}
		// Vertex 3 has no coordinate: the computed one.
		EXPECT_EQ(BorderData.UVs[Ring * 5 + 3], FVector2D(3.f / 5.f, V));
		EXPECT_EQ(BorderData.UVs[Ring * 5 + 4], FVector2D(4.f / 5.f, V));
	}
}

// Values that are not finite move vertices to places that are not finite, never the layout.
TEST(ExtrudeMeshDataInflated, HostileValuesKeepTheLayout)
{
	struct FCase
	{
		FVector Dir;
		float Dist;
		float Inflation;
		float Multiply;
		float Pow;
	};
	const FCase Cases[] = {
		{Up, 100.f, NaN(), 2.f, 2.f},
		{Up, Inf(), 10.f, 2.f, 2.f},
		{FVector(NaN(), 1.f, 0.f), 100.f, 10.f, -Inf(), Inf()},
		{Up, -100.f, -Inf(), -2.f, -1.f},
		{FVector(Inf(), -Inf(), 1.f), NaN(), 1e30f, 1e-30f, NaN()},
	};
	for (const FCase& Case : Cases)
	{
		FMeshData Data = Square();
		TArray<FVector> Border = {FVector(0.f, 0.f, 0.f), FVector(NaN(), 0.f, 0.f), FVector(10.f, Inf(), 0.f), FVector(0.f, 10.f, 0.f)};
		FMeshData BorderData;
		const FMeshData Result =
			UKorvikBPLibrary::ExtrudeMeshDataInflated(Data, Border, Case.Dir, Case.Dist, 3, Case.Inflation, Case.Multiply, Case.Pow, BorderData, true);
		EXPECT_EQ(Result.Verts.Num(), 8);
		EXPECT_EQ(BorderData.Verts.Num(), 20);
		EXPECT_EQ(BorderData.UVs.Num(), 20);
		EXPECT_EQ(BorderData.Tris.Num(), 90);
		EXPECT_TRUE(IsWellFormed(BorderData));
	}
}

// ---- ExtrudeMeshDataAlongSpline ----

TEST(ExtrudeMeshDataAlongSpline, StraightSpline)
{
	USplineComponent* Spline = MakeSpline({FVector(0.f, 0.f, 0.f), FVector(100.f, 0.f, 0.f)});
	FMeshData Data = Profile();
	TArray<FVector> Border = Profile().Verts;
	FMeshData BorderData = Junk();
	const FMeshData Result = UKorvikBPLibrary::ExtrudeMeshDataAlongSpline(Spline, Data, Border, 2, BorderData, false);
	ASSERT_EQ(BorderData.Verts.Num(), 15);
	EXPECT_EQ(BorderData.Tris.Num(), 60);
	for (int32 Index = 0; Index < 15; ++Index)
	{
		ExpectNearVector(BorderData.Verts[Index], Border[(Index % 5) % 4] + FVector(50.f * (Index / 5), 0.f, 0.f), 1e-3f, "ring");
		EXPECT_EQ(BorderData.UVs[Index], FVector2D((Index % 5) / 5.f, Index < 5 ? 0.f : 1.f));
	}
	ExpectFarFace(Result, Profile(), FVector(100.f, 0.f, 0.f));
	for (int32 Index = 0; Index < 4; ++Index)
	{
		EXPECT_EQ(Result.Verts[Index], Profile().Verts[Index]);
		EXPECT_EQ(Result.UVs[4 + Index], Profile().UVs[Index]);
	}
	DestroyObject(Spline);
}

// The near face and ring 0 stay at the origin; later rings follow the spline's locations.
TEST(ExtrudeMeshDataAlongSpline, SplineAwayFromItsOrigin)
{
	USplineComponent* Spline = MakeSpline({FVector(50.f, 0.f, 0.f), FVector(150.f, 0.f, 0.f)});
	FMeshData Data = Profile();
	TArray<FVector> Border = Profile().Verts;
	FMeshData BorderData;
	const FMeshData Result = UKorvikBPLibrary::ExtrudeMeshDataAlongSpline(Spline, Data, Border, 2, BorderData, false);
	const float RingX[3] = {0.f, 100.f, 150.f};
	for (int32 Index = 0; Index < 15; ++Index)
	{
		EXPECT_NEAR(BorderData.Verts[Index].X, RingX[Index / 5], 1e-3f) << Index;
	}
	EXPECT_EQ(Result.Verts[0], Profile().Verts[0]);
	ExpectNearVector(Result.Verts[4], Profile().Verts[0] + FVector(150.f, 0.f, 0.f), 1e-3f);
	DestroyObject(Spline);
}

// No rings along: one flat ring; the far face sits at the end, turned by the start rotation (a +Y
// spline turns by yaw 90).
TEST(ExtrudeMeshDataAlongSpline, NoRingsAlongAndTheStartRotation)
{
	USplineComponent* Spline = MakeSpline({FVector(0.f, 0.f, 0.f), FVector(0.f, 80.f, 0.f)});
	for (const int32 PointsAlong : {0, -1, -7})
	{
		FMeshData Data = Profile();
		TArray<FVector> Border = Profile().Verts;
		FMeshData BorderData;
		const FMeshData Result = UKorvikBPLibrary::ExtrudeMeshDataAlongSpline(Spline, Data, Border, PointsAlong, BorderData, false);
		ASSERT_EQ(BorderData.Verts.Num(), 5);
		EXPECT_TRUE(BorderData.Tris.IsEmpty());
		const FRotator Turn(0.f, 90.f, 0.f);
		for (int32 Index = 0; Index < 4; ++Index)
		{
			const FVector Turned = Turn.RotateVector(Profile().Verts[Index]);
			ExpectNearVector(Result.Verts[Index], Turned, 1e-4f, "near");
			ExpectNearVector(BorderData.Verts[Index], Turned, 1e-4f, "ring");
			ExpectNearVector(Result.Verts[4 + Index], Turned + FVector(0.f, 80.f, 0.f), 1e-3f, "far");
			ExpectNearVector(Result.Normals[Index], FVector(0.f, 1.f, 0.f), 1e-5f, "near normal");
			ExpectNearVector(Result.Normals[4 + Index], FVector(0.f, -1.f, 0.f), 1e-5f, "far normal");
		}
	}
	DestroyObject(Spline);
}

// Each ring lies across the spline's direction at its location, whatever the bends.
TEST(ExtrudeMeshDataAlongSpline, RingsFollowACurvedSpline)
{
	const TArray<FVector> Path = {FVector(0.f, 0.f, 0.f), FVector(200.f, 0.f, 0.f), FVector(300.f, 150.f, 50.f), FVector(250.f, 350.f, 120.f)};
	USplineComponent* Spline = MakeSpline(Path);
	FMeshData Data = Profile();
	TArray<FVector> Border = Profile().Verts;
	FMeshData BorderData;
	const int32 PointsAlong = 12;
	const FMeshData Result = UKorvikBPLibrary::ExtrudeMeshDataAlongSpline(Spline, Data, Border, PointsAlong, BorderData, false);
	ASSERT_EQ(BorderData.Verts.Num(), 5 * (PointsAlong + 1));
	for (int32 Ring = 1; Ring <= PointsAlong; ++Ring)
	{
		const float Time = static_cast<float>(Ring) * (1.f / PointsAlong);
		const FVector Location = Spline->GetLocationAtTime(Time, ESplineCoordinateSpace::Local, true);
		const FVector Direction = Spline->GetDirectionAtTime(Time, ESplineCoordinateSpace::Local, true);
		for (int32 Column = 0; Column < 5; ++Column)
		{
			const FVector Arm = BorderData.Verts[Ring * 5 + Column] - Location;
			EXPECT_NEAR(Arm | Direction, 0.f, 1e-2f) << Ring;
			EXPECT_NEAR(Arm.Size(), Border[Column % 4].Size(), 1e-2f) << Ring;
		}
	}
	// The far face is the last ring's frame at the end.
	for (int32 Index = 0; Index < 4; ++Index)
	{
		ExpectNearVector(Result.Verts[4 + Index], BorderData.Verts[PointsAlong * 5 + Index], 1e-3f, "far face on the last ring");
	}
	DestroyObject(Spline);
}

// A component placed and turned in the world changes nothing: the sweep uses local space.
TEST(ExtrudeMeshDataAlongSpline, PlacementInTheWorldChangesNothing)
{
	USplineComponent* Spline = MakeSpline({FVector(0.f, 0.f, 0.f), FVector(100.f, 20.f, 0.f), FVector(150.f, 90.f, 40.f)});
	FMeshData Data = Profile();
	TArray<FVector> Border = Profile().Verts;
	FMeshData Before;
	FMeshData After;
	const FMeshData A = UKorvikBPLibrary::ExtrudeMeshDataAlongSpline(Spline, Data, Border, 6, Before, false);
	Spline->SetRelativeTransform(FTransform(FRotator(10.f, 70.f, -30.f), FVector(500.f, -300.f, 80.f), FVector(3.f, 3.f, 3.f)));
	const FMeshData B = UKorvikBPLibrary::ExtrudeMeshDataAlongSpline(Spline, Data, Border, 6, After, false);
	KorvikTestCompare::ExpectEqualMesh(A, B);
	KorvikTestCompare::ExpectEqualMesh(Before, After);
	DestroyObject(Spline);
}

// Far normals and coordinates land on the far vertices: 4 vertices with 2 normals and 3 UVs give
// 6 normals and 7 UVs, padded on the near vertices that had none.
TEST(ExtrudeMeshDataAlongSpline, ShortAttributesLandOnTheFarVertices)
{
	USplineComponent* Spline = MakeSpline({FVector(0.f, 0.f, 0.f), FVector(100.f, 0.f, 0.f)});
	FMeshData Data = Profile();
	Data.Normals.SetNum(2);
	Data.UVs.SetNum(3);
	TArray<FVector> Border = Profile().Verts;
	FMeshData BorderData;
	const FMeshData Result = UKorvikBPLibrary::ExtrudeMeshDataAlongSpline(Spline, Data, Border, 1, BorderData, true);
	ASSERT_EQ(Result.Normals.Num(), 6);
	ASSERT_EQ(Result.UVs.Num(), 7);
	EXPECT_EQ(Result.Normals[2], Up);
	EXPECT_EQ(Result.Normals[3], Up);
	ExpectNearVector(Result.Normals[4], FVector(-1.f, 0.f, 0.f), 1e-6f);
	EXPECT_EQ(Result.UVs[3], FVector2D(0.f, 0.f));
	for (int32 Index = 0; Index < 3; ++Index)
	{
		EXPECT_EQ(Result.UVs[4 + Index], Data.UVs[Index]);
	}
	// A matched vertex without a coordinate gets the computed one.
	EXPECT_EQ(BorderData.UVs[3], FVector2D(3.f / 5.f, 0.f));
	EXPECT_EQ(BorderData.UVs[8], FVector2D(3.f / 5.f, 1.f));
	DestroyObject(Spline);
}

TEST(ExtrudeMeshDataAlongSpline, CountsNullSplineAndEmptyBorder)
{
	USplineComponent* Spline = MakeSpline({FVector(0.f, 0.f, 0.f), FVector(0.f, 0.f, 100.f), FVector(50.f, 0.f, 200.f)});
	FMeshData Data = Square();
	TArray<FVector> Three = {FVector(0.f, 0.f, 0.f), FVector(10.f, 0.f, 0.f), FVector(10.f, 10.f, 0.f)};
	FMeshData BorderData;
	UKorvikBPLibrary::ExtrudeMeshDataAlongSpline(Spline, Data, Three, 5, BorderData, false);
	EXPECT_EQ(BorderData.Verts.Num(), 24);
	EXPECT_EQ(BorderData.Tris.Num(), 120);

	TArray<FVector> Empty;
	BorderData = Junk();
	KorvikTestCompare::ExpectEqualMesh(UKorvikBPLibrary::ExtrudeMeshDataAlongSpline(Spline, Data, Empty, 5, BorderData, false), Square());
	KorvikTestCompare::ExpectEqualMesh(BorderData, Junk());

	FLogCapture Log;
	const FMeshData Null = UKorvikBPLibrary::ExtrudeMeshDataAlongSpline(nullptr, Data, Three, 5, BorderData, false);
	EXPECT_TRUE(IsEmptyRecord(Null));
	KorvikTestCompare::ExpectEqualMesh(BorderData, Junk());
	EXPECT_TRUE(Log.Contains("no spline"));
	DestroyObject(Spline);
}

// ---- the size rule, for the multi-ring walls ----

TEST(Extrusions, WallsBeyondTheSizeRuleAreNotBuilt)
{
	USplineComponent* Spline = MakeSpline({FVector(0.f, 0.f, 0.f), FVector(100.f, 0.f, 0.f)});
	const int32 Huge = std::numeric_limits<int32>::max();
	for (const int32 PointsAlong : {Huge, Huge / 5, (1 << 26) / 5})
	{
		FMeshData Data = Profile();
		TArray<FVector> Border = Profile().Verts;
		FMeshData Inflated = Junk();
		FMeshData Swept = Junk();
		FLogCapture Log;
		const FMeshData A = UKorvikBPLibrary::ExtrudeMeshDataInflated(Data, Border, FVector(1.f, 0.f, 0.f), 10.f, PointsAlong, 1.f, 2.f, 2.f, Inflated, false);
		const FMeshData B = UKorvikBPLibrary::ExtrudeMeshDataAlongSpline(Spline, Data, Border, PointsAlong, Swept, false);
		EXPECT_TRUE(IsEmptyRecord(Inflated)) << PointsAlong;
		EXPECT_TRUE(IsEmptyRecord(Swept)) << PointsAlong;
		EXPECT_TRUE(Log.Contains("wall")) << PointsAlong;
		// The faces are still built; the sweep's far face keeps the start frame.
		EXPECT_EQ(A.Verts.Num(), 8);
		ASSERT_EQ(B.Verts.Num(), 8);
		ExpectNearVector(B.Verts[4], Profile().Verts[0] + FVector(100.f, 0.f, 0.f), 1e-3f);
	}
	DestroyObject(Spline);
}

// ---- closed borders ----

// GetEdgeLoopFromMeshData(Data, true) repeats the first point at the end. Each extrusion takes that
// closed form as the open loop it stands for: a 100 x 100 square extruded 50 holds 500,000 either way
// (the stitched wall used to leave out the segment from point 0 to point 1).
TEST(Extrusions, ClosedAndOpenBordersGiveTheSameSolid)
{
	USplineComponent* Spline = MakeSpline({FVector(0.f, 0.f, 0.f), FVector(30.f, 0.f, 20.f), FVector(60.f, 10.f, 50.f)});
	struct FCase
	{
		const char* Name;
		std::function<FMeshData(FMeshData&, TArray<FVector>&, FMeshData&)> Extrude;
		bool bStraight; // the solid is the square moved 50 along +Z
	};
	const FCase Cases[] = {
		{"stitched wall",
			[](FMeshData& Data, TArray<FVector>& Border, FMeshData& Wall) {
				return UKorvikBPLibrary::ExtrudeMeshData(Data, Border, Up, 50.f, Wall, false, false, false);
			},
			true},
		{"separate wall",
			[](FMeshData& Data, TArray<FVector>& Border, FMeshData& Wall) {
				return UKorvikBPLibrary::ExtrudeMeshData(Data, Border, Up, 50.f, Wall, true, true, false);
			},
			true},
		{"inflated, flat",
			[](FMeshData& Data, TArray<FVector>& Border, FMeshData& Wall) {
				return UKorvikBPLibrary::ExtrudeMeshDataInflated(Data, Border, Up, 50.f, 3, 0.f, 0.f, 0.f, Wall, true);
			},
			true},
		{"inflated",
			[](FMeshData& Data, TArray<FVector>& Border, FMeshData& Wall) {
				return UKorvikBPLibrary::ExtrudeMeshDataInflated(Data, Border, Up, 50.f, 4, 10.f, 2.f, 2.f, Wall, false);
			},
			false},
		{"along a spline",
			[&Spline](FMeshData& Data, TArray<FVector>& Border, FMeshData& Wall) {
				return UKorvikBPLibrary::ExtrudeMeshDataAlongSpline(Spline, Data, Border, 4, Wall, true);
			},
			false},
	};
	// Away from the origin, so that a missing wall changes the signed volume.
	const FMeshData Square = KorvikTestShapes::WithAttributes(KorvikTestShapes::Grid(1, 1, 100.f, FVector(20.f, 30.f, 5.f)));
	for (const FCase& Case : Cases)
	{
		FMeshData Data = Square;
		TArray<FVector> Closed = UKorvikBPLibrary::GetEdgeLoopFromMeshData(Data, true);
		TArray<FVector> Open = UKorvikBPLibrary::GetEdgeLoopFromMeshData(Data, false);
		ASSERT_EQ(Closed.Num(), 5);
		ASSERT_EQ(Closed.Last(), Closed[0]);
		FMeshData ClosedWall, OpenWall;
		FMeshData FromClosed = Case.Extrude(Data, Closed, ClosedWall);
		const FMeshData FromOpen = Case.Extrude(Data, Open, OpenWall);
		KorvikTestCompare::ExpectEqualMesh(FromClosed, FromOpen);
		KorvikTestCompare::ExpectEqualMesh(ClosedWall, OpenWall);
		EXPECT_EQ(Closed.Num(), 5) << Case.Name << ": the caller's border stays as given";
		if (Case.bStraight)
		{
			UKorvikBPLibrary::AppendMeshData(FromClosed, ClosedWall);
			EXPECT_NEAR(std::abs(SignedVolume(FromClosed)), 500000.0, 1e-6) << Case.Name;
		}
	}
	DestroyObject(Spline);
}

// ---- stray Tris entries ----

// Only whole triangles count: a seventh Tris entry belongs to no triangle. Every operation that
// builds on a mesh's triangles gives what the first six give (the far face, walls and skirt used to
// start one entry early, so every triangle after the near face named the wrong corners).
TEST(Extrusions, StrayTrisEntriesAreDropped)
{
	USplineComponent* Spline = MakeSpline({FVector(0.f, 0.f, 0.f), FVector(30.f, 0.f, 20.f), FVector(60.f, 10.f, 50.f)});
	// Each case returns every record it fills; Data is the caller's mesh, which some fill in place.
	using FRecords = std::vector<FMeshData>;
	struct FCase
	{
		const char* Name;
		std::function<FRecords(FMeshData&)> Run;
	};
	const FCase Cases[] = {
		{"stitched wall",
			[](FMeshData& Data) {
				TArray<FVector> Border = SquareBorder();
				FMeshData Wall;
				return FRecords{UKorvikBPLibrary::ExtrudeMeshData(Data, Border, Up, 10.f, Wall, false, false, false)};
			}},
		{"separate wall",
			[](FMeshData& Data) {
				TArray<FVector> Border = SquareBorder();
				FMeshData Wall;
				FMeshData Result = UKorvikBPLibrary::ExtrudeMeshData(Data, Border, Up, 10.f, Wall, true, true, true);
				return FRecords{Result, Wall};
			}},
		{"inflated",
			[](FMeshData& Data) {
				TArray<FVector> Border = SquareBorder();
				FMeshData Wall;
				FMeshData Result = UKorvikBPLibrary::ExtrudeMeshDataInflated(Data, Border, Up, 10.f, 3, 2.f, 2.f, 2.f, Wall, true);
				return FRecords{Result, Wall};
			}},
		{"along a spline",
			[&Spline](FMeshData& Data) {
				TArray<FVector> Border = SquareBorder();
				FMeshData Wall;
				FMeshData Result = UKorvikBPLibrary::ExtrudeMeshDataAlongSpline(Spline, Data, Border, 3, Wall, true);
				return FRecords{Result, Wall};
			}},
		{"strip",
			[](FMeshData& Data) {
				TArray<FVector> Loop = SquareBorder();
				TArray<FVector> Outline;
				UKorvikBPLibrary::CreateStrip(Data, Loop, StripSide::E_Centered, 2.f, true, 4, Outline);
				return FRecords{Data};
			}},
		{"appended skirt",
			[](FMeshData& Data) {
				TArray<FVector> Loop = SquareBorder();
				FMeshData Result = UKorvikBPLibrary::SkirtMeshData(Data, Loop, 3.f, false, true);
				return FRecords{Result, Data};
			}},
		{"appended inward skirt on the mesh's border",
			[](FMeshData& Data) {
				TArray<FVector> Loop;
				FMeshData Result = UKorvikBPLibrary::SkirtMeshData(Data, Loop, -3.f, false, false);
				return FRecords{Result, Data};
			}},
		{"separate skirt",
			[](FMeshData& Data) {
				TArray<FVector> Loop = SquareBorder();
				return FRecords{UKorvikBPLibrary::SkirtMeshData(Data, Loop, 3.f, true, true)};
			}},
	};
	for (const FCase& Case : Cases)
	{
		for (const int32 Stray : {1, 2})
		{
			FMeshData Whole = Square();
			FMeshData WithStray = Square();
			for (int32 Entry = 0; Entry < Stray; ++Entry)
			{
				WithStray.Tris.Add(Entry + 1);
			}
			const FRecords Expected = Case.Run(Whole);
			const FRecords Actual = Case.Run(WithStray);
			ASSERT_EQ(Actual.size(), Expected.size());
			for (size_t Record = 0; Record < Expected.size(); ++Record)
			{
				SCOPED_TRACE(std::string(Case.Name) + ", " + std::to_string(Stray) + " stray, record " + std::to_string(Record));
				KorvikTestCompare::ExpectEqualMesh(Actual[Record], Expected[Record]);
				EXPECT_TRUE(IsWellFormed(Actual[Record]));
			}
		}
	}
	DestroyObject(Spline);
}
