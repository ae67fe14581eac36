// Strips beside polylines and skirts on border loops: placement by side, texture coordinates, caps
// and outlines, the winding of both signs, appended and separate skirts, inward skirts that pull the
// mesh's border, zero widths and short attribute arrays.
#include "KorvikBPLibrary.h"
#include "KorvikTestHelpers.h"
#include <cmath>
#include <limits>

namespace
{
using KorvikTestCompare::ExpectPoints;
using KorvikTestCompare::IsEmptyRecord;
using KorvikTestCompare::IsWellFormed;

const TArray<FVector> Line = {FVector(0.f, 0.f, 0.f), FVector(100.f, 0.f, 0.f), FVector(200.f, 0.f, 0.f)};

FVector Normal(const FVector& A, const FVector& B, const FVector& C)
{
	FVector P1 = A, P2 = B, P3 = C;
	return UKorvikBPLibrary::TriNormal(P1, P2, P3);
}

// The Z of every triangle's normal has the given sign.
void ExpectFacing(const FMeshData& Mesh, float Sign)
{
	ASSERT_TRUE(IsWellFormed(Mesh));
	for (int32 At = 0; At < Mesh.Tris.Num(); At += 3)
	{
		const FVector N = Normal(Mesh.Verts[Mesh.Tris[At]], Mesh.Verts[Mesh.Tris[At + 1]], Mesh.Verts[Mesh.Tris[At + 2]]);
		EXPECT_GT(N.Z * Sign, 0.f) << "triangle at " << At;
	}
}

FMeshData Strip(const TArray<FVector>& Points, StripSide Side, float Dist, bool bCaps, int32 CapNumVerts, TArray<FVector>& OutLoop)
{
	FMeshData Data;
	TArray<FVector> Loop = Points;
	UKorvikBPLibrary::CreateStrip(Data, Loop, Side, Dist, bCaps, CapNumVerts, OutLoop);
	return Data;
}

// The quad (0, 0) .. (100, 100), facing +Z, with texture coordinates.
FMeshData Quad()
{
	FMeshData Mesh;
	Mesh.Verts = {FVector(0.f, 0.f, 0.f), FVector(100.f, 0.f, 0.f), FVector(100.f, 100.f, 0.f), FVector(0.f, 100.f, 0.f)};
	Mesh.Tris = {0, 2, 1, 0, 3, 2};
	Mesh.Normals.Init(FVector(0.f, 0.f, 1.f), 4);
	Mesh.UVs = {FVector2D(0.1f, 0.2f), FVector2D(0.3f, 0.4f), FVector2D(0.5f, 0.6f), FVector2D(0.7f, 0.8f)};
	return Mesh;
}

const float D = 7.0710678f;
} // namespace

// ---- CreateStrip ----

TEST(CreateStrip, ThreeSides)
{
	struct FCase
	{
		StripSide Side;
		float FirstY;
		float SecondY;
		float Width;
	};
	for (const FCase& Case : {FCase{StripSide::E_RightSided, 0.f, 10.f, 10.f}, FCase{StripSide::E_Centered, -10.f, 10.f, 20.f},
			 FCase{StripSide::E_LeftSided, -10.f, 0.f, 10.f}, FCase{static_cast<StripSide>(7), 0.f, 10.f, 10.f}})
	{
		TArray<FVector> OutLoop;
		const FMeshData Data = Strip(Line, Case.Side, 10.f, false, 0, OutLoop);
		SCOPED_TRACE(static_cast<int>(Case.Side));
		ExpectPoints(Data.Verts,
			{FVector(0.f, Case.FirstY, 0.f), FVector(100.f, Case.FirstY, 0.f), FVector(200.f, Case.FirstY, 0.f), FVector(0.f, Case.SecondY, 0.f),
				FVector(100.f, Case.SecondY, 0.f), FVector(200.f, Case.SecondY, 0.f)});
		EXPECT_EQ(Data.Tris, (TArray<int32>{0, 3, 1, 4, 1, 3, 1, 4, 2, 5, 2, 4}));
		const float V[3] = {200.f / Case.Width, 100.f / Case.Width, 0.f};
		for (int32 Index = 0; Index < 3; ++Index)
		{
			EXPECT_EQ(Data.UVs[Index], FVector2D(0.f, V[Index]));
			EXPECT_EQ(Data.UVs[3 + Index], FVector2D(1.f, V[Index]));
		}
		for (const FVector& N : Data.Normals)
		{
			EXPECT_EQ(N, FVector(0.f, 0.f, 1.f));
		}
		ExpectPoints(OutLoop, {Data.Verts[0], Data.Verts[1], Data.Verts[2], Data.Verts[5], Data.Verts[4], Data.Verts[3]});
		ExpectFacing(Data, 1.f);
	}
}

// The caller's record is replaced whole; Loop is only read, OutLoop grows.
TEST(CreateStrip, ReplacesDataAndAppendsTheOutline)
{
	FMeshData Data;
	Data.Verts = {FVector(1.f, 1.f, 1.f)};
	Data.Colors = {FLinearColor(1.f, 0.f, 0.f, 1.f)};
	Data.Time = 4.f;
	Data.Updated = true;
	Data.BoundsRadius = 3.f;
	Data.BoundsMax = FVector(3.f, 3.f, 3.f);
	TArray<FVector> Loop = {FVector(0.f, 0.f, 0.f), FVector(50.f, 0.f, 0.f)};
	TArray<FVector> OutLoop = {FVector(-1.f, -1.f, -1.f)};
	UKorvikBPLibrary::CreateStrip(Data, Loop, StripSide::E_RightSided, 5.f, false, 0, OutLoop);
	EXPECT_EQ(Data.Verts.Num(), 4);
	EXPECT_EQ(Data.Tris.Num(), 6);
	EXPECT_TRUE(Data.Colors.IsEmpty());
	EXPECT_EQ(Data.Time, 0.f);
	EXPECT_FALSE(Data.Updated);
	EXPECT_EQ(Data.BoundsRadius, 0.f);
	EXPECT_EQ(Data.BoundsMax, FVector(0.f, 0.f, 0.f));
	EXPECT_EQ(Loop.Num(), 2);
	UKorvikBPLibrary::CreateStrip(Data, Loop, StripSide::E_RightSided, 5.f, false, 0, OutLoop);
	ASSERT_EQ(OutLoop.Num(), 9);
	EXPECT_EQ(OutLoop[0], FVector(-1.f, -1.f, -1.f));
	EXPECT_EQ(OutLoop[1], OutLoop[5]);
	EXPECT_EQ(OutLoop[4], FVector(0.f, 5.f, 0.f));

	// Fewer than two points change nothing.
	const FMeshData Before = Data;
	for (TArray<FVector> Short : {TArray<FVector>{}, TArray<FVector>{FVector(1.f, 2.f, 3.f)}})
	{
		UKorvikBPLibrary::CreateStrip(Data, Short, StripSide::E_Centered, 5.f, true, 4, OutLoop);
		KorvikTestCompare::ExpectEqualMesh(Data, Before);
		EXPECT_EQ(OutLoop.Num(), 9);
	}
}

// Half discs of C segments: the start cap runs from the second row's first corner round to the
// first row's, the end cap from the first row's last corner to the second row's.
TEST(CreateStrip, Caps)
{
	struct FCase
	{
		int32 CapNumVerts;
		int32 Segments;
	};
	for (const FCase& Case : {FCase{0, 2}, FCase{2, 2}, FCase{3, 4}, FCase{-1, 2}, FCase{-7, 2}, FCase{6, 6}})
	{
		SCOPED_TRACE(Case.CapNumVerts);
		TArray<FVector> OutLoop;
		const FMeshData Data = Strip(Line, StripSide::E_RightSided, 10.f, true, Case.CapNumVerts, OutLoop);
		const int32 C = Case.Segments;
		ASSERT_EQ(Data.Verts.Num(), 6 + 2 * (C + 3));
		ASSERT_EQ(Data.Tris.Num(), 12 + 6 * C);
		EXPECT_EQ(Data.Normals.Num(), Data.Verts.Num());
		EXPECT_EQ(Data.UVs.Num(), Data.Verts.Num());
		ExpectFacing(Data, 1.f);
		const int32 Start = 6;
		const int32 End = 6 + C + 3;
		ExpectNearVector(Data.Verts[Start], FVector(0.f, 5.f, 0.f), 1e-4f, "start centre");
		ExpectNearVector(Data.Verts[End], FVector(200.f, 5.f, 0.f), 1e-4f, "end centre");
		ExpectNearVector(Data.Verts[Start + 1], Data.Verts[3], 1e-4f, "start arc begins");
		ExpectNearVector(Data.Verts[Start + 1 + C], Data.Verts[0], 1e-4f, "start arc ends");
		ExpectNearVector(Data.Verts[End + 1], Data.Verts[2], 1e-4f, "end arc begins");
		ExpectNearVector(Data.Verts[End + 1 + C], Data.Verts[5], 1e-4f, "end arc ends");
		// The arc bulges beyond the ends by the radius.
		ExpectNearVector(Data.Verts[Start + 1 + C / 2], FVector(-5.f, 5.f, 0.f), 1e-4f, "start arc middle");
		ExpectNearVector(Data.Verts[End + 1 + C / 2], FVector(205.f, 5.f, 0.f), 1e-4f, "end arc middle");
		EXPECT_EQ(Data.UVs[Start], FVector2D(0.5f, 21.f));
		EXPECT_EQ(Data.UVs[End], FVector2D(0.5f, 1.f));
		EXPECT_NEAR(Data.UVs[Start + 1].X, 1.f, 1e-6f);
		EXPECT_NEAR(Data.UVs[Start + 1].Y, 20.f + 1.f, 1e-5f);
		EXPECT_NEAR(Data.UVs[End + 1].X, 0.f, 1e-6f);
		EXPECT_NEAR(Data.UVs[End + 1].Y, 1.f, 1e-6f);
		// First row, end arc, second row backwards, start arc.
		ASSERT_EQ(OutLoop.Num(), 6 + 2 * C);
		EXPECT_EQ(OutLoop[2], Data.Verts[2]);
		EXPECT_EQ(OutLoop[3], Data.Verts[End + 1]);
		EXPECT_EQ(OutLoop[3 + C], Data.Verts[5]);
		EXPECT_EQ(OutLoop[6 + C], Data.Verts[Start + 1]);
		EXPECT_EQ(OutLoop.Last(), Data.Verts[Start + C]);
	}
}

TEST(CreateStrip, CornersSlopesAndSigns)
{
	TArray<FVector> OutLoop;
	// A right-angle corner goes along the bisector, not mitred: less than the width from each leg.
	const FMeshData Corner =
		Strip({FVector(0.f, 0.f, 0.f), FVector(100.f, 0.f, 0.f), FVector(100.f, 100.f, 0.f)}, StripSide::E_RightSided, 10.f, false, 0, OutLoop);
	ExpectNearVector(Corner.Verts[4], FVector(100.f - D, D, 0.f), 1e-4f, "corner");

	// On a slope the band is narrower in plan and keeps the loop's heights.
	const FMeshData Slope =
		Strip({FVector(0.f, 0.f, 0.f), FVector(100.f, 0.f, 100.f), FVector(200.f, 0.f, 200.f)}, StripSide::E_RightSided, 10.f, false, 0, OutLoop);
	for (int32 Index = 0; Index < 3; ++Index)
	{
		ExpectNearVector(Slope.Verts[3 + Index], FVector(100.f * Index, D, 100.f * Index), 1e-4f, "slope");
	}

	// Positive widths face +Z whichever way the loop turns; negative ones face -Z.
	const TArray<FVector> Turning = {
		FVector(0.f, 0.f, 0.f), FVector(100.f, 0.f, 0.f), FVector(150.f, 80.f, 0.f), FVector(250.f, 40.f, 0.f), FVector(300.f, -60.f, 0.f)};
	for (const StripSide Side : {StripSide::E_LeftSided, StripSide::E_Centered, StripSide::E_RightSided})
	{
		ExpectFacing(Strip(Turning, Side, 10.f, true, 8, OutLoop), 1.f);
		ExpectFacing(Strip(Turning, Side, -10.f, false, 0, OutLoop), -1.f);
	}
}

// A zero width gives V = 0, not infinities, also in the caps; a cap count beyond the size rule
// builds the band without caps.
TEST(CreateStrip, ZeroWidthAndHugeCaps)
{
	TArray<FVector> OutLoop;
	const FMeshData Flat = Strip(Line, StripSide::E_Centered, 0.f, true, 4, OutLoop);
	for (const FVector2D& UV : Flat.UVs)
	{
		EXPECT_TRUE(std::isfinite(UV.X) && std::isfinite(UV.Y));
	}
	EXPECT_EQ(Flat.UVs[0], FVector2D(0.f, 0.f));
	EXPECT_EQ(Flat.UVs[6], FVector2D(0.5f, 1.f));

	FLogCapture Log;
	OutLoop.Reset();
	const FMeshData Huge = Strip(Line, StripSide::E_RightSided, 10.f, true, std::numeric_limits<int32>::max(), OutLoop);
	EXPECT_EQ(Huge.Verts.Num(), 6);
	EXPECT_EQ(Huge.Tris.Num(), 12);
	EXPECT_EQ(OutLoop.Num(), 6);
	EXPECT_TRUE(Log.Contains("caps"));
}

// By name: the script's OutLoop variable collects the outline.
TEST(CreateStrip, ByName)
{
	UFunction* Function = FindLibraryFunction("KorvikBPLibrary", "CreateStrip");
	ASSERT_NE(Function, nullptr);
	FParamBlock Block(Function);
	Block.Param<TArray<FVector>>("Loop") = Line;
	Block.Param<StripSide>("Side") = StripSide::E_LeftSided;
	Block.Param<float>("Dist") = 10.f;
	Block.Param<bool>("AddCap") = true;
	Block.Call();
	EXPECT_EQ(Block.Param<FMeshData>("Data").Verts.Num(), 16);
	EXPECT_EQ(Block.Param<TArray<FVector>>("OutLoop").Num(), 10);
	ExpectNearVector(Block.Param<TArray<FVector>>("OutLoop")[0], FVector(0.f, -10.f, 0.f), 1e-5f);
}

// ---- SkirtMeshData ----

TEST(SkirtMeshData, SeparateSkirtOnAQuad)
{
	FMeshData Data = Quad();
	TArray<FVector> Loop = Quad().Verts;
	const FMeshData Skirt = UKorvikBPLibrary::SkirtMeshData(Data, Loop, 10.f, true, false);
	ExpectPoints(Skirt.Verts,
		{FVector(0.f, 0.f, 0.f), FVector(100.f, 0.f, 0.f), FVector(100.f, 100.f, 0.f), FVector(0.f, 100.f, 0.f), FVector(-D, -D, 0.f),
			FVector(100.f + D, -D, 0.f), FVector(100.f + D, 100.f + D, 0.f), FVector(-D, 100.f + D, 0.f), FVector(0.f, 0.f, 0.f), FVector(-D, -D, 0.f)},
		"skirt", 1e-4f);
	EXPECT_EQ(Skirt.UVs,
		(TArray<FVector2D>{FVector2D(0.f, 0.f), FVector2D(0.f, 10.f), FVector2D(0.f, 20.f), FVector2D(0.f, 30.f), FVector2D(1.f, 0.f), FVector2D(1.f, 10.f),
			FVector2D(1.f, 20.f), FVector2D(1.f, 30.f), FVector2D(0.f, 40.f), FVector2D(1.f, 40.f)}));
	EXPECT_EQ(Skirt.Tris, (TArray<int32>{0, 1, 4, 5, 4, 1, 1, 2, 5, 6, 5, 2, 2, 3, 6, 7, 6, 3, 3, 8, 7, 9, 7, 8}));
	EXPECT_EQ(Skirt.Normals.Num(), 10);
	EXPECT_TRUE(Skirt.Colors.IsEmpty());
	ExpectFacing(Skirt, 1.f);
	KorvikTestCompare::ExpectEqualMesh(Data, Quad());
}

// Appended, the skirt's entries land on the skirt's vertices even when Data's arrays are short.
TEST(SkirtMeshData, AppendedSkirtPadsDataFirst)
{
	FMeshData Reference = Quad();
	TArray<FVector> Loop = Quad().Verts;
	const FMeshData Skirt = UKorvikBPLibrary::SkirtMeshData(Reference, Loop, 10.f, true, false);
	struct FCase
	{
		int32 Normals;
		int32 UVs;
	};
	for (const FCase& Case : {FCase{4, 4}, FCase{0, 2}, FCase{1, 0}})
	{
		FMeshData Data = Quad();
		Data.Normals.SetNum(Case.Normals);
		Data.UVs.SetNum(Case.UVs);
		const FMeshData Result = UKorvikBPLibrary::SkirtMeshData(Data, Loop, 10.f, false, false);
		EXPECT_TRUE(IsEmptyRecord(Result));
		ASSERT_EQ(Data.Verts.Num(), 14);
		ASSERT_EQ(Data.Normals.Num(), 14);
		ASSERT_EQ(Data.UVs.Num(), 14);
		ASSERT_EQ(Data.Tris.Num(), 6 + 24);
		for (int32 Index = 0; Index < 10; ++Index)
		{
			EXPECT_TRUE(Data.Verts[4 + Index].Equals(Skirt.Verts[Index], 1e-5f));
			EXPECT_EQ(Data.UVs[4 + Index], Skirt.UVs[Index]);
		}
		for (int32 Index = 0; Index < 24; ++Index)
		{
			EXPECT_EQ(Data.Tris[6 + Index], Skirt.Tris[Index] + 4);
		}
		for (int32 Index = Case.UVs; Index < 4; ++Index)
		{
			EXPECT_EQ(Data.UVs[Index], FVector2D(0.f, 0.f));
		}
	}
}

// Inward, the second row lies inside and Data's border vertices move onto it, also for a separate
// skirt; the winding changes so that the skirt still faces +Z.
TEST(SkirtMeshData, InwardSkirtPullsTheBorder)
{
	for (const bool bSeparate : {true, false})
	{
		FMeshData Data = Quad();
		TArray<FVector> Loop = Quad().Verts;
		const FMeshData Result = UKorvikBPLibrary::SkirtMeshData(Data, Loop, -10.f, bSeparate, false);
		const FMeshData& Skirt = bSeparate ? Result : Data;
		const int32 B0 = bSeparate ? 0 : 4;
		const FVector Inner[4] = {FVector(D, D, 0.f), FVector(100.f - D, D, 0.f), FVector(100.f - D, 100.f - D, 0.f), FVector(D, 100.f - D, 0.f)};
		for (int32 Index = 0; Index < 4; ++Index)
		{
			ExpectNearVector(Skirt.Verts[B0 + 4 + Index], Inner[Index], 1e-4f, "second row");
			ExpectNearVector(Data.Verts[Index], Inner[Index], 1e-4f, "moved border vertex");
		}
		const TArray<int32> Tris(Skirt.Tris.GetData() + (bSeparate ? 0 : 6), 24);
		TArray<int32> Expected = {0, 4, 1, 5, 1, 4, 1, 5, 2, 6, 2, 5, 2, 6, 3, 7, 3, 6, 3, 7, 8, 9, 8, 7};
		for (int32& Index : Expected)
		{
			Index += B0;
		}
		EXPECT_EQ(Tris, Expected);
		FMeshData SkirtOnly;
		SkirtOnly.Verts = TArray<FVector>(Skirt.Verts.GetData() + B0, 10);
		for (const int32 Index : Tris)
		{
			SkirtOnly.Tris.Add(Index - B0);
		}
		ExpectFacing(SkirtOnly, 1.f);
	}
}

// A loop of two points or fewer is replaced by the mesh's first border, in the caller's array.
TEST(SkirtMeshData, ShortLoopTakesTheBorder)
{
	for (TArray<FVector> Loop : {TArray<FVector>{}, TArray<FVector>{FVector(5.f, 5.f, 5.f)}, TArray<FVector>{FVector(5.f, 5.f, 5.f), FVector(6.f, 5.f, 5.f)}})
	{
		FMeshData Data = Quad();
		const FMeshData Skirt = UKorvikBPLibrary::SkirtMeshData(Data, Loop, 10.f, true, false);
		EXPECT_EQ(Loop.Num(), 4);
		EXPECT_EQ(Skirt.Verts.Num(), 10);
		ExpectFacing(Skirt, 1.f);
	}
	// A closed mesh has no border: the caller's loop is emptied and nothing is built.
	FMeshData Closed = KorvikTestShapes::Cube(FVector(0.f, 0.f, 0.f), 10.f);
	const FMeshData Before = Closed;
	TArray<FVector> Loop = {FVector(1.f, 1.f, 1.f)};
	EXPECT_TRUE(IsEmptyRecord(UKorvikBPLibrary::SkirtMeshData(Closed, Loop, -10.f, false, true)));
	EXPECT_TRUE(Loop.IsEmpty());
	KorvikTestCompare::ExpectEqualMesh(Closed, Before);
}

// KeepUVs repeats the matched vertices' coordinates on both rows and the closing pair; a vertex
// without one gets the computed coordinate.
TEST(SkirtMeshData, KeepUVs)
{
	FMeshData Data = Quad();
	Data.UVs.SetNum(3);
	TArray<FVector> Loop = Quad().Verts;
	const FMeshData Skirt = UKorvikBPLibrary::SkirtMeshData(Data, Loop, 10.f, true, true);
	ASSERT_EQ(Skirt.UVs.Num(), 10);
	for (int32 Index = 0; Index < 3; ++Index)
	{
		EXPECT_EQ(Skirt.UVs[Index], Data.UVs[Index]);
		EXPECT_EQ(Skirt.UVs[4 + Index], Data.UVs[Index]);
	}
	EXPECT_EQ(Skirt.UVs[3], FVector2D(0.f, 30.f));
	EXPECT_EQ(Skirt.UVs[7], FVector2D(1.f, 30.f));
	EXPECT_EQ(Skirt.UVs[8], Data.UVs[0]);
	EXPECT_EQ(Skirt.UVs[9], Data.UVs[0]);
}

TEST(SkirtMeshData, ZeroWidthAndBrokenInput)
{
	FMeshData Data = Quad();
	TArray<FVector> Loop = Quad().Verts;
	const FMeshData Flat = UKorvikBPLibrary::SkirtMeshData(Data, Loop, 0.f, true, false);
	for (const FVector2D& UV : Flat.UVs)
	{
		EXPECT_EQ(UV.Y, 0.f);
	}
	for (int32 Index = 0; Index < 4; ++Index)
	{
		EXPECT_EQ(Flat.Verts[4 + Index], Flat.Verts[Index]);
	}

	// Broken triangles, NaN points and widths: a sound layout, never a bad read.
	const float NaN = std::numeric_limits<float>::quiet_NaN();
	for (const float Dist : {NaN, -std::numeric_limits<float>::infinity(), 1e30f, -5.f})
	{
		FMeshData Broken = Quad();
		Broken.Tris = {0, 2, 1, 0, 3, 99, 7};
		Broken.UVs.SetNum(1);
		TArray<FVector> Points = {FVector(0.f, 0.f, 0.f), FVector(NaN, 0.f, 0.f), FVector(100.f, 100.f, 0.f), FVector(100.f, 100.f, 0.f)};
		const FMeshData Skirt = UKorvikBPLibrary::SkirtMeshData(Broken, Points, Dist, true, true);
		EXPECT_TRUE(IsWellFormed(Skirt));
		EXPECT_EQ(Skirt.Verts.Num(), 10);
		EXPECT_EQ(Skirt.UVs.Num(), 10);
	}
}

// By name, with the mesh's own positions passed as the loop: the copy is taken before the skirt is
// appended to those same positions.
TEST(SkirtMeshData, ByNameWithTheLoopBeingDataVerts)
{
	UFunction* Function = FindLibraryFunction("KorvikBPLibrary", "SkirtMeshData");
	ASSERT_NE(Function, nullptr);
	FParamBlock Block(Function);
	Block.Param<FMeshData>("Data") = Quad();
	Block.Param<float>("Dist") = 10.f;
	Block.Call();
	EXPECT_EQ(Block.Param<TArray<FVector>>("Loop").Num(), 4);
	EXPECT_EQ(Block.Param<FMeshData>("Data").Verts.Num(), 14);

	FMeshData Data = Quad();
	UKorvikBPLibrary::SkirtMeshData(Data, Data.Verts, 10.f, false, false);
	ASSERT_EQ(Data.Verts.Num(), 14);
	ExpectNearVector(Data.Verts[8], FVector(-D, -D, 0.f), 1e-4f);
}
