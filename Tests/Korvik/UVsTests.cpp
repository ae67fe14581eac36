// Planar texture projection, texture-coordinate and mesh transforms, and heights from pixel grids.
#include "EditingTestMeshes.h"
#include "KorvikScript.h"
#include "KorvikTestHelpers.h"
#include <memory>
#include <string>

using namespace EditingTest;

namespace
{
// Compares each coordinate on its own; What names the table row in a failure message.
void ExpectNearUV(const FVector2D& Actual, const FVector2D& Expected, float Tolerance, const std::string& What)
{
	EXPECT_NEAR(Actual.X, Expected.X, Tolerance) << What;
	EXPECT_NEAR(Actual.Y, Expected.Y, Tolerance) << What;
}

// Sets positions only. The cached box is left unset, so an operation that needs it has to compute
// it first; wrap the result in WithBox to prevent that.
FMeshData Points(std::initializer_list<FVector> Verts)
{
	FMeshData Mesh;
	Mesh.Verts = Verts;
	return Mesh;
}

// A cached box set by hand, so the operations take it as fresh whatever the vertices are.
FMeshData WithBox(FMeshData Mesh, const FVector& Min, const FVector& Max)
{
	// The box need not enclose the vertices. Tests use this to choose width and origin freely, or
	// to put vertices outside the box.
	Mesh.BoundsMin = Min;
	Mesh.BoundsMax = Max;
	Mesh.BoundsSize = Max - Min;
	Mesh.BoundsCenter = (Min + Max) * 0.5f;
	// Size and centre follow from the corners, but the radius is a fixed 1 and says nothing about
	// the box.
	Mesh.BoundsRadius = 1.f;
	return Mesh;
}

// W x W pixels whose red is x + 10 y, green 100 + x and alpha 1: each pixel says where it lies.
TArray<FLinearColor> NumberedPixels(int32 Width, int32 Extra = 0)
{
	// Pixels are stored row by row, so pixel (x, y) is entry y * Width + x. Pixel (2, 1) has red
	// 12 and green 102, which lets an expected height be traced back to the pixel it came from.
	// Red values stay distinct for widths up to 10.
	TArray<FLinearColor> Pix;
	for (int32 Y = 0; Y < Width; ++Y)
	{
		for (int32 X = 0; X < Width; ++X)
		{
			Pix.Add(FLinearColor(static_cast<float>(X + 10 * Y), 100.f + static_cast<float>(X), 0.f, 1.f));
		}
	}
	for (int32 Index = 0; Index < Extra; ++Index)
	{
		// Extra entries follow the full grid with a huge value in each channel, so reading one by
		// mistake would be obvious in a height.
		Pix.Add(FLinearColor(1e6f, 1e6f, 1e6f, 1e6f));
	}
	return Pix;
}

// Returns null when the source does not compile, and the program even when its run failed. EXPECT
// is used because gtest's ASSERT macros cannot be used in a function that returns a value; callers
// must therefore check the pointer themselves before reading variables.
std::unique_ptr<KorvikScript::FProgram> RunKvs(const std::string& Source)
{
	EnsureEngineStarted();
	KorvikScript::FDiagnostic Error;
	std::unique_ptr<KorvikScript::FProgram> Program = KorvikScript::FProgram::Compile(Source, "uvs.kvs", "out/uvs/", Error);
	EXPECT_TRUE(Program) << Error.ToString();
	if (Program)
	{
		EXPECT_TRUE(Program->Run(Error)) << Error.ToString();
	}
	return Program;
}

const FTransform Identity;
} // namespace

TEST(PlanarProjectUVs, OneTextureUnitSpansTheWidthFromTheBoxMinimum)
{
	struct FCase
	{
		const char* What;
		FMeshData Mesh;
		float MaxWidth;
		FTransform Transform;
		FVector2D Expected; // for the first vertex
	};
	// Each coordinate is (local position - box minimum) / width. In the shifted row that is (-5 +
	// 10) / 20 = 0.25 and (0 + 20) / 20 = 1. Without a usable width, twice the largest coordinate
	// of the box's far corner is taken: 2 x 40 = 80, so 40 and 20 become 0.5 and 0.25. With a yaw
	// of 90 degrees local X runs along world Y, so (0, 10, 0) lands at (1, 0). Where the far
	// corner gives 0, the width 1e-6 avoids a division by zero, and an offset of 1 becomes 1e6.
	const FCase Cases[] = {
		{"given width, box from the origin", WithBox(Points({FVector(50.f, 25.f, 7.f)}), FVector(0.f, 0.f, 0.f), FVector(60.f, 30.f, 7.f)), 100.f, Identity,
			FVector2D(0.5f, 0.25f)},
		{"width from the box's far corner: 2 x 40", WithBox(Points({FVector(40.f, 20.f, 0.f)}), FVector(0.f, 0.f, 0.f), FVector(10.f, 40.f, 5.f)), 0.f,
			Identity, FVector2D(0.5f, 0.25f)},
		{"NaN width is no width", WithBox(Points({FVector(40.f, 20.f, 0.f)}), FVector(0.f, 0.f, 0.f), FVector(10.f, 40.f, 5.f)), KorvikTestCompare::NaN(),
			Identity, FVector2D(0.5f, 0.25f)},
		{"shifted by the minimum corner", WithBox(Points({FVector(-5.f, 0.f, 0.f)}), FVector(-10.f, -20.f, 0.f), FVector(0.f, 0.f, 0.f)), 20.f, Identity,
			FVector2D(0.25f, 1.f)},
		{"the plane is the transform's local X-Y plane", WithBox(Points({FVector(0.f, 10.f, 0.f)}), FVector(0.f, 0.f, 0.f), FVector(1.f, 1.f, 1.f)), 10.f,
			FTransform(FRotator(0.f, 90.f, 0.f), FVector(0.f, 0.f, 0.f)), FVector2D(1.f, 0.f)},
		{"an all-negative box has no width: 1e-6", WithBox(Points({FVector(-1.f, -1.f, -1.f)}), FVector(-2.f, -2.f, -2.f), FVector(0.f, 0.f, 0.f)), 0.f,
			Identity, FVector2D(1e6f, 1e6f)},
	};
	for (const FCase& Case : Cases)
	{
		FMeshData Mesh = Case.Mesh;
		UKorvikBPLibrary::PlanarProjectUVs(Mesh, Case.MaxWidth, Case.Transform);
		ASSERT_EQ(Mesh.UVs.Num(), 1) << Case.What;
		// The tolerance grows with the expected value: near 1e6 neighbouring floats are already
		// 0.0625 apart, so a fixed 1e-5 could not be met by a rounded result.
		ExpectNearUV(Mesh.UVs[0], Case.Expected, 1e-5f * FMath::Max(1.f, Case.Expected.X), Case.What);
		EXPECT_EQ(Mesh.BoundsMin, Case.Mesh.BoundsMin) << Case.What << ": a fresh box is used as it is";
	}
}

TEST(PlanarProjectUVs, SquareAroundTheOriginFillsTheUnitSquare)
{
	// The box of a square from -1 to 1 starts at (-1, -1): shifting by it, not adding it, maps the
	// square onto [0, 1] x [0, 1] (adding would give [-1, 0]).
	FMeshData Square = Points({FVector(-1.f, -1.f, 0.f), FVector(1.f, -1.f, 0.f), FVector(1.f, 1.f, 0.f), FVector(-1.f, 1.f, 0.f)});
	// No width is passed, so it is 2 x 1 = 2 from the far corner (1, 1, 0). X = -1 gives (-1 + 1)
	// / 2 = 0 and X = 1 gives (1 + 1) / 2 = 1.
	UKorvikBPLibrary::PlanarProjectUVs(Square, 0.f, Identity);
	EXPECT_EQ(Square.UVs, TArray<FVector2D>({FVector2D(0.f, 0.f), FVector2D(1.f, 0.f), FVector2D(1.f, 1.f), FVector2D(0.f, 1.f)}));
	EXPECT_EQ(Square.BoundsMin, FVector(-1.f, -1.f, 0.f)) << "a stale box is computed first";
}

TEST(PlanarProjectUVs, ExistingEntriesAreOverwrittenAndMissingOnesAppended)
{
	const FMeshData Quad = WithBox(Points({FVector(0.f, 0.f, 0.f), FVector(1.f, 0.f, 0.f), FVector(1.f, 1.f, 0.f), FVector(0.f, 1.f, 0.f)}),
		FVector(0.f, 0.f, 0.f), FVector(1.f, 1.f, 0.f));
	const TArray<FVector2D> Projected = {FVector2D(0.f, 0.f), FVector2D(1.f, 0.f), FVector2D(1.f, 1.f), FVector2D(0.f, 1.f)};
	const FVector2D Kept(7.f, 7.f);

	FMeshData Longer = Quad;
	// Six entries for four vertices: the first four are replaced, and the last two belong to no
	// vertex and must survive.
	Longer.UVs.Init(Kept, 6);
	UKorvikBPLibrary::PlanarProjectUVs(Longer, 1.f, Identity);
	EXPECT_EQ(Longer.UVs, TArray<FVector2D>({Projected[0], Projected[1], Projected[2], Projected[3], Kept, Kept}));

	FMeshData Shorter = Quad;
	// Two entries for four vertices: both are replaced and two more are appended, so no old value
	// remains.
	Shorter.UVs.Init(Kept, 2);
	UKorvikBPLibrary::PlanarProjectUVs(Shorter, 1.f, Identity);
	EXPECT_EQ(Shorter.UVs, Projected);

	for (const FMeshData& Bad : BadMeshes())
	{
		FMeshData Copy = Bad;
		UKorvikBPLibrary::PlanarProjectUVs(Copy, 0.f, Identity);
		// The rule for the length, also for malformed meshes: the array grows to the vertex count
		// when it is shorter and is never cut when it is longer.
		EXPECT_EQ(Copy.UVs.Num(), FMath::Max(Bad.UVs.Num(), Bad.Verts.Num()));
	}
}

TEST(TransformUVs, CoordinatesMoveByTheInverseTransform)
{
	struct FCase
	{
		const char* What;
		FTransform Transform;
		FVector2D Expected; // of (1, 2)
	};
	// The coordinate is treated as a point in the X-Y plane and taken back through the transform,
	// so moving by 0.25 lowers U from 1 to 0.75 and a scale of 2 halves both values. Undoing a yaw
	// of 90 degrees turns (1, 2) into (2, -1). A zero scale has no inverse; the expected result
	// for that axis is 0, not infinity or NaN.
	const FCase Cases[] = {
		{"translation", FTransform(FVector(1.f, 2.f, 3.f)), FVector2D(0.f, 0.f)},
		{"quarter translation", FTransform(FVector(0.25f, 0.f, 0.f)), FVector2D(0.75f, 2.f)},
		{"scale halves", FTransform(FRotator(0.f, 0.f, 0.f), FVector(0.f, 0.f, 0.f), FVector(2.f, 2.f, 2.f)), FVector2D(0.5f, 1.f)},
		{"rotation turns the other way", FTransform(FRotator(0.f, 90.f, 0.f), FVector(0.f, 0.f, 0.f)), FVector2D(2.f, -1.f)},
		{"zero scale maps that axis to 0", FTransform(FRotator(0.f, 0.f, 0.f), FVector(0.f, 0.f, 0.f), FVector(0.f, 1.f, 1.f)), FVector2D(0.f, 2.f)},
	};
	for (const FCase& Case : Cases)
	{
		FMeshData Mesh = Decorated(Points({FVector(0.f, 0.f, 0.f)}));
		Mesh.UVs = {FVector2D(1.f, 2.f), FVector2D(1.f, 2.f), FVector2D(1.f, 2.f)}; // more entries than vertices: all move
		// Taken after the coordinates are set, so it holds exactly what the call receives;
		// positions and colours are compared with it afterwards.
		const FMeshData Before = Mesh;
		UKorvikBPLibrary::TransformUVs(Mesh, Case.Transform);
		ASSERT_EQ(Mesh.UVs.Num(), 3) << Case.What;
		for (const FVector2D& UV : Mesh.UVs)
		{
			ExpectNearUV(UV, Case.Expected, 1e-5f, Case.What);
		}
		EXPECT_EQ(Mesh.Verts, Before.Verts) << Case.What;
		EXPECT_EQ(Mesh.Colors, Before.Colors) << Case.What;
	}
}

TEST(TransformMeshData, CopyOrInPlaceMovesPositionsAndOnlyRotatesNormals)
{
	FMeshData Original = Decorated(Cube(FVector(0.f, 0.f, 0.f), 1.f));
	// The third normal has length 3 on purpose: a step that renormalised it would show.
	Original.Normals = {FVector(1.f, 0.f, 0.f), FVector(0.f, 0.f, 1.f), FVector(0.f, 3.f, 0.f)};
	Original.Normals.SetNum(10); // two entries beyond the vertex count
	Original.Normals[9] = FVector(5.f, 0.f, 0.f);
	// Scale, rotation and translation are all present, and they apply in that order: (1, 1, 1)
	// becomes (2, 2, 2), then (-2, 2, 2), then (8, 2, 2).
	const FTransform Transform(FRotator(0.f, 90.f, 0.f), FVector(10.f, 0.f, 0.f), FVector(2.f, 2.f, 2.f));

	FMeshData Data = Original;
	const FMeshData Moved = UKorvikBPLibrary::TransformMeshData(Data, Transform, false);
	EXPECT_TRUE(SameArrays(Data, Original)) << "a copy leaves Data alone";
	ASSERT_EQ(Moved.Verts.Num(), Original.Verts.Num());
	for (int32 Index = 0; Index < Original.Verts.Num(); ++Index)
	{
		ExpectNearVector(Moved.Verts[Index], Transform.TransformPosition(Original.Verts[Index]), 1e-5f, "position");
	}
	// Corner 7 at (1, 1, 1): doubled, turned a quarter about Z, moved 10 along X.
	ExpectNearVector(Moved.Verts[7], FVector(8.f, 2.f, 2.f), 1e-5f, "corner 7");
	// Rotated, neither scaled nor renormalised; entries at or beyond the vertex count stay.
	ExpectNearVector(Moved.Normals[0], FVector(0.f, 1.f, 0.f), 1e-6f, "normal 0");
	ExpectNearVector(Moved.Normals[1], FVector(0.f, 0.f, 1.f), 1e-6f, "normal 1");
	// Still 3 long: the scale of 2 has not made it 6, nor has it been brought back to 1.
	ExpectNearVector(Moved.Normals[2], FVector(-3.f, 0.f, 0.f), 1e-6f, "normal 2");
	// The cube has 8 vertices, so entry 9 has no vertex and is not rotated. A rotation would have
	// made it (0, 5, 0).
	EXPECT_EQ(Moved.Normals[9], FVector(5.f, 0.f, 0.f));
	EXPECT_EQ(Moved.Normals.Num(), 10);
	EXPECT_EQ(Moved.Tris, Original.Tris);
	EXPECT_EQ(Moved.UVs, Original.UVs);
	EXPECT_EQ(Moved.Colors, Original.Colors);
	EXPECT_EQ(Moved.Time, Original.Time);
	EXPECT_EQ(Moved.Updated, Original.Updated);
	// The copied box still describes the old positions. Code that needs the box of the moved mesh
	// has to recompute it.
	EXPECT_EQ(Moved.BoundsMax, Original.BoundsMax) << "the box is not refreshed";

	// With the last argument true the result goes into Data and the returned record is empty, so a
	// caller must not use the return value as the mesh. Data was untouched until now, so it must
	// end up equal to the copy made above.
	const FMeshData Empty = UKorvikBPLibrary::TransformMeshData(Data, Transform, true);
	EXPECT_TRUE(IsEmptyRecord(Empty));
	EXPECT_TRUE(SameArrays(Data, Moved));

	// Non-uniform scale still only rotates normals: the face normal of a stretched face is not followed.
	FMeshData Stretched = Original;
	// The return value is dropped because an in-place call returns only an empty record. The
	// rotation is zero, so the normals can be compared exactly.
	UKorvikBPLibrary::TransformMeshData(Stretched, FTransform(FRotator(0.f, 0.f, 0.f), FVector(0.f, 0.f, 0.f), FVector(1.f, 5.f, 1.f)), true);
	EXPECT_EQ(Stretched.Normals, Original.Normals);

	for (const FMeshData& Bad : BadMeshes())
	{
		FMeshData Copy = Bad;
		const FMeshData Result = UKorvikBPLibrary::TransformMeshData(Copy, Transform, false);
		EXPECT_EQ(Result.Verts.Num(), Bad.Verts.Num());
		// Differing counts of vertices and normals must neither be evened out nor lead to reads
		// past the shorter array.
		EXPECT_EQ(Result.Normals.Num(), Bad.Normals.Num());
	}
}

TEST(ApplyHeightmap, CornerNearestAndBilinearSamplesOfTheGrid)
{
	// The box from (0, 0) to (2, 2) spans columns and rows 0 .. W - 2 of a 4 x 4 grid: one unit a pixel.
	const FMeshData Mesh = WithBox(Points({FVector(0.5f, 1.25f, 99.f), FVector(2.f, 2.f, 0.f), FVector(0.f, 0.f, 0.f), FVector(1.75f, 0.5f, 0.f)}),
		FVector(0.f, 0.f, 0.f), FVector(2.f, 2.f, 1.f));
	TArray<FLinearColor> Pix = NumberedPixels(4);
	struct FCase
	{
		InterpolationTypeEnum Interp;
		ColorChannelEnum Channel;
		float Expected[4]; // heights with MinHeight -5, MaxHeight 5: 10 h - 5
	};
	// The height is MinHeight + h * (MaxHeight - MinHeight). The first vertex lies at column 0.5,
	// row 1.25. E_None drops the fractions: pixel (0, 1), red 10, height 95. E_Nearest rounds,
	// halves upward: pixel (1, 1), red 11, height 105. E_Linear blends to 0.5 + 12.5 = 13, height
	// 125. Alpha counts inverted, as 1 - a. Enum values outside the known ones act like E_None
	// with the red channel.
	const FCase Cases[] = {
		{InterpolationTypeEnum::E_None, ColorChannelEnum::E_R, {95.f, 215.f, -5.f, 5.f}}, // pixels (0, 1), (2, 2), (0, 0), (1, 0)
		{InterpolationTypeEnum::E_Nearest, ColorChannelEnum::E_R, {105.f, 215.f, -5.f, 115.f}}, // pixels (1, 1), (2, 2), (0, 0), (2, 1)
		{InterpolationTypeEnum::E_Linear, ColorChannelEnum::E_R, {125.f, 215.f, -5.f, 62.5f}}, // 13, 22, 0 and 6.75
		{InterpolationTypeEnum::E_None, ColorChannelEnum::E_None, {95.f, 215.f, -5.f, 5.f}}, // no channel reads red
		{InterpolationTypeEnum::E_None, ColorChannelEnum::E_G, {995.f, 1015.f, 995.f, 1005.f}},
		{InterpolationTypeEnum::E_Linear, ColorChannelEnum::E_A, {-5.f, -5.f, -5.f, -5.f}}, // alpha 1 is height 0
		{static_cast<InterpolationTypeEnum>(200), static_cast<ColorChannelEnum>(200), {95.f, 215.f, -5.f, 5.f}},
	};
	for (const FCase& Case : Cases)
	{
		FMeshData Raised = Mesh;
		EXPECT_TRUE(UKorvikBPLibrary::ApplyHeightmap(Raised, Pix, Case.Channel, Case.Interp, -5.f, 5.f));
		// Built from the numeric values because the last row uses numbers that have no enumerator
		// name.
		const std::string What =
			"interpolation " + std::to_string(static_cast<int>(Case.Interp)) + ", channel " + std::to_string(static_cast<int>(Case.Channel));
		for (int32 Index = 0; Index < 4; ++Index)
		{
			EXPECT_NEAR(Raised.Verts[Index].Z, Case.Expected[Index], 1e-4f) << What << ", vertex " << Index;
			EXPECT_EQ(Raised.Verts[Index].X, Mesh.Verts[Index].X);
			EXPECT_EQ(Raised.Verts[Index].Y, Mesh.Verts[Index].Y);
		}
		// Raising the vertices does not refresh the cached box, so its Z range no longer matches
		// the mesh afterwards.
		EXPECT_EQ(Raised.BoundsMax, Mesh.BoundsMax);
	}

	// The height is set, not added, and the range may run downward.
	FMeshData Inverted = WithBox(Points({FVector(0.f, 0.f, 50.f), FVector(1.f, 0.f, 50.f)}), FVector(0.f, 0.f, 0.f), FVector(2.f, 2.f, 1.f));
	// Red is 0 at pixel (0, 0) and 1 at (1, 0).
	EXPECT_TRUE(UKorvikBPLibrary::ApplyHeightmap(Inverted, Pix, ColorChannelEnum::E_R, InterpolationTypeEnum::E_None, 10.f, 0.f));
	// Red 0 gives MinHeight, 10, and red 1 gives 10 + 1 * (0 - 10) = 0. Both vertices started at
	// 50, which would show in the sum if the height were added.
	EXPECT_EQ(Inverted.Verts[0].Z, 10.f);
	EXPECT_EQ(Inverted.Verts[1].Z, 0.f);
}

TEST(ApplyHeightmap, GridSizeComesFromThePixelCount)
{
	const FMeshData Mesh =
		WithBox(Points({FVector(0.5f, 0.5f, 3.f), FVector(1.f, 1.f, 3.f), FVector(2.f, 2.f, 3.f)}), FVector(0.f, 0.f, 0.f), FVector(2.f, 2.f, 1.f));
	// 9 pixels make a 3 x 3 grid; 17 a 4 x 4 one whose extra entry is never read.
	FMeshData Three = Mesh;
	TArray<FLinearColor> Nine = NumberedPixels(3);
	EXPECT_TRUE(UKorvikBPLibrary::ApplyHeightmap(Three, Nine, ColorChannelEnum::E_R, InterpolationTypeEnum::E_None, 0.f, 1.f));
	// The box spans columns 0 to W - 2, which is 0 to 1 for W = 3, so (2, 2) reads pixel (1, 1):
	// red 1 + 10 = 11. The range 0 to 1 makes the height equal to the red value.
	EXPECT_EQ(Three.Verts[2].Z, 11.f) << "the box's far corner is pixel (1, 1) of a 3 x 3 grid";

	TArray<FLinearColor> Sixteen = NumberedPixels(4);
	// The grid width is the whole part of the square root of the count, 4 for both 16 and 17. The
	// extra pixel holds 1e6 and would stand out in B.
	TArray<FLinearColor> Seventeen = NumberedPixels(4, 1);
	for (const InterpolationTypeEnum Interp : {InterpolationTypeEnum::E_None, InterpolationTypeEnum::E_Nearest, InterpolationTypeEnum::E_Linear})
	{
		FMeshData A = Mesh;
		FMeshData B = Mesh;
		EXPECT_TRUE(UKorvikBPLibrary::ApplyHeightmap(A, Sixteen, ColorChannelEnum::E_R, Interp, 0.f, 1.f));
		EXPECT_TRUE(UKorvikBPLibrary::ApplyHeightmap(B, Seventeen, ColorChannelEnum::E_R, Interp, 0.f, 1.f));
		EXPECT_EQ(A.Verts, B.Verts);
	}

	// Fewer than 9 pixels: false, no vertex moved, and the log says why.
	for (const int32 Count : {8, 4, 1, 0})
	{
		FMeshData Flat = Mesh;
		TArray<FLinearColor> Few = NumberedPixels(3);
		// Shrinks the nine pixels to Count. Eight is the largest count refused, as it is one short
		// of a 3 x 3 grid.
		Few.SetNum(Count);
		// The capture has to exist before the call, and a new one for each count keeps an earlier
		// message from satisfying the check.
		FLogCapture Log;
		EXPECT_FALSE(UKorvikBPLibrary::ApplyHeightmap(Flat, Few, ColorChannelEnum::E_R, InterpolationTypeEnum::E_Linear, 0.f, 1.f)) << Count;
		EXPECT_EQ(Flat.Verts, Mesh.Verts) << Count;
		EXPECT_TRUE(Log.Contains("ApplyHeightmap")) << Count;
	}

	// A mesh without vertices has nothing to raise, which is success.
	FMeshData Empty;
	EXPECT_TRUE(UKorvikBPLibrary::ApplyHeightmap(Empty, Sixteen, ColorChannelEnum::E_R, InterpolationTypeEnum::E_Linear, 0.f, 1.f));
}

TEST(ApplyHeightmap, SamplesStayInsideTheGrid)
{
	// Vertices outside a stale box read the last column or row at most: never beyond the 16 pixels.
	TArray<FLinearColor> Pix = NumberedPixels(4);
	struct FCase
	{
		InterpolationTypeEnum Interp;
		float Expected[4];
	};
	// Heights equal red values here. Vertex 0 is held at the last pixel, (3, 3), in each mode.
	// Vertex 1 sits at 2.5 on both axes, just past the box: E_None reads pixel (2, 2), 22;
	// E_Nearest rounds to (3, 3), 33; E_Linear gives 2.5 + 25 = 27.5. Vertex 2 is held at column
	// 0, row 1, and vertex 3 at column 1, row 3.
	const FCase Cases[] = {
		{InterpolationTypeEnum::E_None, {33.f, 22.f, 10.f, 31.f}},
		{InterpolationTypeEnum::E_Nearest, {33.f, 33.f, 10.f, 31.f}},
		{InterpolationTypeEnum::E_Linear, {33.f, 27.5f, 10.f, 31.f}},
	};
	for (const FCase& Case : Cases)
	{
		// 1e30 does not fit an integer, and converting such a float is undefined in C++, so the
		// position has to be limited to the grid before it becomes an index.
		FMeshData Stale = WithBox(Points({FVector(100.f, 100.f, 0.f), FVector(2.5f, 2.5f, 0.f), FVector(-50.f, 1.f, 0.f), FVector(1.f, 1e30f, 0.f)}),
			FVector(0.f, 0.f, 0.f), FVector(2.f, 2.f, 1.f));
		EXPECT_TRUE(UKorvikBPLibrary::ApplyHeightmap(Stale, Pix, ColorChannelEnum::E_R, Case.Interp, 0.f, 1.f));
		for (int32 Index = 0; Index < 4; ++Index)
		{
			EXPECT_EQ(Stale.Verts[Index].Z, Case.Expected[Index]) << "interpolation " << static_cast<int>(Case.Interp) << ", vertex " << Index;
		}
	}

	// A flat extent and positions that are not numbers sample column (or row) 0.
	FMeshData Flat = Points({FVector(0.f, 1.f, 0.f), FVector(0.f, 2.f, 0.f)});
	EXPECT_TRUE(UKorvikBPLibrary::ApplyHeightmap(Flat, Pix, ColorChannelEnum::E_R, InterpolationTypeEnum::E_Linear, 0.f, 1.f));
	EXPECT_EQ(Flat.BoundsMax, FVector(0.f, 2.f, 0.f)) << "a stale box is computed first";
	// All X are 0, so the box has no width and dividing by it must be avoided; column 0 is read. Y
	// 1 and 2 fall on rows 1 and 2, red 10 and 20: rows are counted from 0 up to the far Y of 2,
	// not from the lowest vertex.
	EXPECT_EQ(Flat.Verts[0].Z, 10.f);
	EXPECT_EQ(Flat.Verts[1].Z, 20.f);

	const float NaN = KorvikTestCompare::NaN();
	FMeshData Strange = WithBox(Points({FVector(NaN, NaN, 5.f), FVector(NaN, 1.f, 5.f)}), FVector(0.f, 0.f, 0.f), FVector(2.f, 2.f, 1.f));
	EXPECT_TRUE(UKorvikBPLibrary::ApplyHeightmap(Strange, Pix, ColorChannelEnum::E_R, InterpolationTypeEnum::E_Linear, 0.f, 1.f));
	// Each axis is handled on its own: NaN in both gives pixel (0, 0), red 0, while the second
	// vertex keeps its valid row 1 and reads red 10. The starting height of 5 shows that both were
	// written.
	EXPECT_EQ(Strange.Verts[0].Z, 0.f);
	EXPECT_EQ(Strange.Verts[1].Z, 10.f);

	for (const FMeshData& Bad : BadMeshes())
	{
		FMeshData Copy = Bad;
		EXPECT_TRUE(UKorvikBPLibrary::ApplyHeightmap(Copy, Pix, ColorChannelEnum::E_A, InterpolationTypeEnum::E_Linear, -1.f, 1.f));
		// Malformed meshes count as success too, since only the vertices matter here; none may be
		// added or lost.
		EXPECT_EQ(Copy.Verts.Num(), Bad.Verts.Num());
	}
}

TEST(Heightmaps, ScriptRaisesAPlaneByAGradientDrawnIntoARenderTarget)
{
	// Red rises from 0 to 1 along U: the plane from (0, 0) to (30, 30) climbs along X, level along Y.
	const auto Program = RunKvs("plane = GeneratePlaneFromBounds(Center=(15, 15, 0), Extent=(15, 15, 0))\n"
								"target = NewRenderTarget(32, 32)\n"
								"DrawMaterialToRenderTarget(null, target, NewGradientMaterial((0, 0, 0, 1), (1, 0, 0, 1), (1, 0)))\n"
								"GetPixelsAsLinearColor(target, pixels)\n"
								"raised = ApplyHeightmap(plane, pixels, ColorChannelEnum::E_R, InterpolationTypeEnum::E_Linear, 0, 20)\n");
	// Has to be an ASSERT: the lines below dereference the program, which is null when the script
	// does not compile.
	ASSERT_TRUE(Program);
	EXPECT_TRUE(*Program->Variable<bool>("raised"));
	// Column c of a box 30 units wide on a 32-pixel grid samples pixel c, whose red is (c + 0.5) / 32
	// at half precision.
	const auto HeightAt = [](float Column) { return 20.f * (Column + 0.5f) / 32.f; };
	for (const FVector& Vert : Program->Variable<FMeshData>("plane")->Verts)
	{
		// Half-precision values just below 1 are about 0.0005 apart, or 0.01 once multiplied by
		// 20, so a tolerance of 0.02 leaves room for that rounding.
		EXPECT_NEAR(Vert.Z, HeightAt(Vert.X), 0.02f) << Vert.X << ", " << Vert.Y;
	}

	TArray<FLinearColor> Pixels = *Program->Variable<TArray<FLinearColor>>("pixels");
	ASSERT_EQ(Pixels.Num(), 32 * 32);
	// The pixels read back by the script are used again on a mesh with a vertex on each sampled
	// column and row. 30 cells a side make 31 vertices a side, hence the 31 in the index below.
	FMeshData Grid = KorvikTestShapes::Grid(30, 30, 1.f);
	ASSERT_TRUE(UKorvikBPLibrary::ApplyHeightmap(Grid, Pixels, ColorChannelEnum::E_R, InterpolationTypeEnum::E_Linear, 0.f, 20.f));
	for (int32 Row = 0; Row <= 30; ++Row)
	{
		for (int32 Column = 0; Column <= 30; ++Column)
		{
			const FVector& Vert = Grid.Verts[Row * 31 + Column];
			EXPECT_NEAR(Vert.Z, HeightAt(static_cast<float>(Column)), 0.02f) << Row << ", " << Column;
			// Compared exactly with the vertex of the same column in row 0: the gradient does not
			// change along Y, so blending between rows must not alter the height at all.
			EXPECT_EQ(Vert.Z, Grid.Verts[Column].Z) << "level along Y";
		}
	}
}
