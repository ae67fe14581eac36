// Pixel grids, reading render targets back and walking the outline of a shape.
#include "Engine/TextureRenderTarget2D.h"
#include "Kismet/KismetRenderingLibrary.h"
#include "KorvikBPLibrary.h"
#include "KorvikTestHelpers.h"
#include "Materials/MaterialInterface.h"
#include <cmath>

namespace
{
// Tests how the library turns an array of colours into an outline, starting with the arithmetic
// that addresses pixels by column and row. Hand-built grids go straight into WalkPixels, where a
// low alpha marks a solid pixel, and the resulting vertices are compared in world units. The
// read-back tests draw a material into a render target, copy it out with GetPixelsAsLinearColor
// and hand that array to the same walk, so they need the order create, draw, read, walk.
const FLinearColor Solid(1.f, 1.f, 1.f, 0.f);
// Solid and Empty differ in alpha alone, 0 against 1, so a walk that judged by colour could not
// tell them apart.
const FLinearColor Empty(1.f, 1.f, 1.f, 1.f);

// Rows of text: '#' solid, '.' empty.
TArray<FLinearColor> Image(std::initializer_list<const char*> Rows, int32& OutWidth)
{
	TArray<FLinearColor> Pixels;
	// Without rows the width stays 0. Otherwise the last row sets it, so the rows of one picture
	// need equal lengths for index and width to agree.
	OutWidth = 0;
	for (const char* Row : Rows)
	{
		OutWidth = static_cast<int32>(std::strlen(Row));
		for (const char* Char = Row; *Char; ++Char)
		{
			Pixels.Add(*Char == '#' ? Solid : Empty);
		}
	}
	return Pixels;
}
} // namespace

TEST(PixelGrid, IndexAndCoordinateConversions)
{
	// The index is Y * Width + X, here 2 * 4 + 3 = 11. X = 4 has to give -1 because the same sum
	// would name the first pixel of the next row.
	EXPECT_EQ(UKorvikBPLibrary::XY_2Index(FCoord(3, 2, 0, 0), 4), 11);
	EXPECT_EQ(UKorvikBPLibrary::XY_2Index(FCoord(4, 0, 0, 0), 4), -1);
	EXPECT_EQ(UKorvikBPLibrary::XY_2Index(FCoord(0, -1, 0, 0), 4), -1);
	EXPECT_EQ(UKorvikBPLibrary::XY_2Index(FCoord(-1, 0, 0, 0), 4), -1);
	EXPECT_EQ(UKorvikBPLibrary::XY_2Index(FCoord(1, 5, 7, 9), 4), 21) << "Z and A are ignored, Y has no upper limit";
	EXPECT_EQ(UKorvikBPLibrary::XY_2Index(FCoord(0, 0, 0, 0), 0), -1);
	// A row far beyond any image wraps in 32 bits instead of overflowing.
	EXPECT_EQ(UKorvikBPLibrary::XY_2Index(FCoord(0, 1 << 30, 0, 0), 8), 0);

	// The inverse is remainder and quotient: 11 % 4 = 3 and 11 / 4 = 2. Both truncate towards
	// zero, so -1 becomes X = -1 in row 0.
	EXPECT_EQ(UKorvikBPLibrary::Index2_XY(11, 4), FCoord(3, 2, 0, 0));
	EXPECT_EQ(UKorvikBPLibrary::Index2_XY(-1, 4), FCoord(-1, 0, 0, 0));
	EXPECT_EQ(UKorvikBPLibrary::Index2_XY(5, 0), FCoord(0, 0, 0, 0));
	// The smallest int32 divided by -1 does not fit in 32 bits, so the expected row is the input
	// itself with remainder 0. It is spelled as a subtraction because 2147483648 is not an int
	// literal.
	EXPECT_EQ(UKorvikBPLibrary::Index2_XY(-2147483647 - 1, -1), FCoord(0, -2147483647 - 1, 0, 0));
}

TEST(WalkPixels, FullGridGivesItsFourCorners)
{
	TArray<FLinearColor> Pixels;
	Pixels.Init(Solid, 16);
	FMeshData Out;
	// A pixel is 4 / 4 = 1 unit wide and the origin moves by half the width, so pixel (3, 3) lands
	// at (3 - 2, 3 - 2) = (1, 1). Vertices sit at pixel coordinates, which is why the far corner
	// is 1 and not 2.
	ASSERT_TRUE(UKorvikBPLibrary::WalkPixels(Pixels, 4, 4.f, Out, 0.f));
	EXPECT_EQ(Out.Verts, (TArray<FVector>{{-2, -2, 0}, {1, -2, 0}, {1, 1, 0}, {-2, 1, 0}}));
	// No count can be negative, so a sum of 0 proves that each of the four arrays is empty.
	EXPECT_EQ(Out.Tris.Num() + Out.Normals.Num() + Out.UVs.Num() + Out.Colors.Num(), 0);
}

TEST(WalkPixels, OutlineOfAShape)
{
	int32 Width = 0;
	TArray<FLinearColor> Pixels = Image(
		{
			"......",
			"..##..",
			".####.",
			".####.",
			"......",
		},
		Width);
	FMeshData Out;
	ASSERT_TRUE(UKorvikBPLibrary::WalkPixels(Pixels, Width, 6.f, Out, 0.f));
	// Starts at the first solid pixel (2, 1), shifted by half the world width.
	ASSERT_GE(Out.Verts.Num(), 4);
	// Y is shifted by half the world width too, not by half the height: row 1 gives 1 - 3 = -2
	// although the image has five rows.
	EXPECT_EQ(Out.Verts[0], FVector(-1, -2, 0));
	for (const FVector& Vert : Out.Verts)
	{
		EXPECT_GE(Vert.X, -3.f);
		EXPECT_LE(Vert.X, 3.f);
		EXPECT_EQ(Vert.Z, 0.f);
	}
}

TEST(WalkPixels, MinDistKeepsOnlyTheStartCorner)
{
	TArray<FLinearColor> Pixels;
	Pixels.Init(Solid, 16);
	FMeshData Out;
	// The farthest pixel is about 4.2 units from the start, far below the minimum distance of 100,
	// so no second corner is kept.
	ASSERT_TRUE(UKorvikBPLibrary::WalkPixels(Pixels, 4, 4.f, Out, 100.f));
	EXPECT_EQ(Out.Verts, (TArray<FVector>{{-2, -2, 0}}));
}

TEST(WalkPixels, LonePixelSucceedsWithoutAnyVertex)
{
	// No step is ever taken from a lone pixel, so not even the start corner is written; OutData is
	// still reset. A later shape is not walked.
	const struct
	{
		const char* Name;
		std::initializer_list<const char*> Rows;
	} Cases[] = {
		{"in the middle", {"...", ".#.", "..."}},
		{"at the first pixel", {"#..", "...", "..."}},
		{"at the last pixel", {"...", "...", "..#"}},
		{"before a larger shape", {"#....", "..###", "..###"}},
	};
	for (const auto& Case : Cases)
	{
		int32 Width = 0;
		TArray<FLinearColor> Pixels = Image(Case.Rows, Width);
		FMeshData Out;
		// Leftover content, so that an empty result proves the call cleared it.
		Out.Verts.Add(FVector(9, 9, 9));
		Out.Time = 3.f;
		ASSERT_TRUE(UKorvikBPLibrary::WalkPixels(Pixels, Width, 3.f, Out, 0.f)) << Case.Name;
		EXPECT_TRUE(Out.Verts.IsEmpty()) << Case.Name;
		EXPECT_EQ(Out.Time, 0.f) << Case.Name;
	}
	// A lone pixel in an incomplete last row, reached by name.
	TArray<FLinearColor> Short = {Empty, Empty, Empty, Empty, Solid};
	// Index 4 at width 4 is pixel (0, 1), the sole entry of its row.
	FParamBlock Block(FindLibraryFunction("KorvikBPLibrary", "WalkPixels"));
	Block.Param<TArray<FLinearColor>>("Pix") = Short;
	Block.Param<int32>("Width") = 4;
	Block.Param<float>("wWidth") = 4.f;
	Block.Param<FMeshData>("OutData").Verts.Add(FVector(9, 9, 9));
	Block.Call();
	EXPECT_TRUE(Block.Return<bool>());
	EXPECT_TRUE(Block.Param<FMeshData>("OutData").Verts.IsEmpty());
}

TEST(WalkPixels, FailuresAndTheirEffectOnOutData)
{
	const float NaN = std::numeric_limits<float>::quiet_NaN();
	TArray<FLinearColor> AllEmpty;
	AllEmpty.Init(Empty, 16);
	TArray<FLinearColor> AllSolid;
	AllSolid.Init(Solid, 16);
	TArray<FLinearColor> NaNAlpha;
	// Comparisons with NaN are false, so this alpha does not pass as a low one.
	NaNAlpha.Init(FLinearColor(0, 0, 0, NaN), 16);
	const struct
	{
		const char* Name;
		TArray<FLinearColor> Pixels;
		int32 Width;
		float WorldWidth;
		// Bad widths fail with OutData as it was, while an image without a solid pixel fails with
		// OutData already reset.
		bool bTouchesOutData;
	} Cases[] = {
		{"no solid pixel", AllEmpty, 4, 4.f, true},
		{"NaN alpha is not solid", NaNAlpha, 4, 4.f, true},
		{"empty image", {}, 4, 4.f, true},
		{"zero width", AllSolid, 0, 4.f, false},
		{"negative width", AllSolid, -4, 4.f, false},
		{"zero world width", AllSolid, 4, 0.f, false},
		{"NaN world width", AllSolid, 4, NaN, false},
	};
	for (const auto& Case : Cases)
	{
		FMeshData Out;
		Out.Verts.Add(FVector(9, 9, 9));
		Out.Time = 3.f;
		TArray<FLinearColor> Pixels = Case.Pixels;
		EXPECT_FALSE(UKorvikBPLibrary::WalkPixels(Pixels, Case.Width, Case.WorldWidth, Out, 0.f)) << Case.Name;
		EXPECT_EQ(Out.Verts.Num(), Case.bTouchesOutData ? 0 : 1) << Case.Name;
		EXPECT_EQ(Out.Time, Case.bTouchesOutData ? 0.f : 3.f) << Case.Name;
	}
}

TEST(WalkPixels, ShortLastRowAndLargeImagesStayInBounds)
{
	// Six pixels at width 4: the second row is incomplete, its missing pixels are empty. The walk runs
	// along the first row and finds no step out of its end.
	TArray<FLinearColor> Short;
	Short.Init(Solid, 6);
	FMeshData Out;
	EXPECT_TRUE(UKorvikBPLibrary::WalkPixels(Short, 4, 4.f, Out, 0.f));
	EXPECT_EQ(Out.Verts, (TArray<FVector>{{-2, -2, 0}}));

	// A checkerboard: every pixel is an edge pixel and the walk zigzags; it ends, bounded.
	const int32 Size = 128;
	TArray<FLinearColor> Board;
	for (int32 Index = 0; Index < Size * Size; ++Index)
	{
		// Column plus row is even on solid squares, so pixel 0 is solid and solid pixels touch one
		// another only diagonally.
		Board.Add(((Index % Size) + (Index / Size)) % 2 == 0 ? Solid : Empty);
	}
	EXPECT_TRUE(UKorvikBPLibrary::WalkPixels(Board, Size, 1.f, Out, 0.f));
	EXPECT_GE(Out.Verts.Num(), 1);
}

TEST(PixelsReadBack, NullTargetAndTargetWithoutResource)
{
	EnsureEngineStarted();
	TArray<FLinearColor> Pixels = {FLinearColor::Red};
	UKorvikBPLibrary::GetPixelsAsLinearColor(nullptr, Pixels);
	EXPECT_EQ(Pixels.Num(), 1);

	UTextureRenderTarget2D* Target = NewObject<UTextureRenderTarget2D>();
	// The sizes are set by hand without InitAutoFormat, so the target has dimensions but no
	// resource to read from.
	Target->SizeX = 8;
	Target->SizeY = 8;
	UKorvikBPLibrary::GetPixelsAsLinearColor(Target, Pixels);
	EXPECT_EQ(Pixels, (TArray<FLinearColor>{FLinearColor::Red})) << "no resource: the content stays";
	EXPECT_GE(Pixels.Max(), 64) << "room is made for the surface";
	DestroyObject(Target);
}

TEST(PixelsReadBack, DrawnTargetIsReadRowAfterRowAndWalked)
{
	EnsureEngineStarted();
	UTextureRenderTarget2D* Target = NewObject<UTextureRenderTarget2D>();
	Target->InitAutoFormat(8, 4);
	// Alpha grows along U: the left half is solid (alpha <= 0.1).
	UMaterial* Gradient = UMaterial::CreateGradient(FLinearColor(0, 0, 0, 0), FLinearColor(0, 0, 0, 1), FVector2D(1, 0));
	UMaterialInstanceDynamic* Instance = UMaterialInstanceDynamic::Create(Gradient);
	// With this alpha of 0.4 the columns get 0.025, 0.075, 0.125 and so on, so the first two stay
	// under the limit of 0.1.
	Instance->SetVectorParameterValue(FName("ColorB"), FLinearColor(0, 0, 0, 0.4f));
	UKismetRenderingLibrary::DrawMaterialToRenderTarget(nullptr, Target, Instance);
	TArray<FLinearColor> Pixels;
	UKorvikBPLibrary::GetPixelsAsLinearColor(Target, Pixels);
	ASSERT_EQ(Pixels.Num(), 32);
	for (int32 Index = 0; Index < 32; ++Index)
	{
		// Pixels are sampled at their centres: column 0 has U = 0.5 / 8 = 0.0625. The row plays no
		// part.
		const float U = (static_cast<float>(Index % 8) + 0.5f) / 8.f;
		EXPECT_NEAR(Pixels[Index].A, 0.4f * U, 1e-3f) << Index;
	}
	FMeshData Out;
	ASSERT_TRUE(UKorvikBPLibrary::WalkPixels(Pixels, 8, 8.f, Out, 0.f));
	EXPECT_EQ(Out.Verts, (TArray<FVector>{{-4, -4, 0}, {-3, -4, 0}, {-3, -1, 0}, {-4, -1, 0}})) << "the solid left 2 columns";
	DestroyObject(Instance);
	DestroyObject(Gradient);
	DestroyObject(Target);
}

TEST(PixelsReadBack, HostMakersDrawAnImageThatWalksIntoAnOutline)
{
	UFunction* NewTarget = FindLibraryFunction("KorvikHostLibrary", "NewRenderTarget");
	UFunction* LoadImage = FindLibraryFunction("KorvikHostLibrary", "LoadImageMaterial");
	ASSERT_NE(NewTarget, nullptr);
	ASSERT_NE(LoadImage, nullptr);
	FParamBlock TargetCall(NewTarget);
	TargetCall.Param<int32>("Width") = 24;
	TargetCall.Param<int32>("Height") = 24;
	TargetCall.Call();
	UTextureRenderTarget2D* Target = TargetCall.Return<UTextureRenderTarget2D*>();
	ASSERT_NE(Target, nullptr);
	FParamBlock ImageCall(LoadImage);
	// The example image, found from this file's place in the source tree.
	std::string Root = __FILE__;
	// Cutting at the last /Tests/ turns /src/Tests/Korvik/PixelsTests.cpp into /src. The path
	// needs forward slashes and that folder, or nothing is cut off.
	Root = Root.substr(0, Root.rfind("/Tests/"));
	ImageCall.Param<FString>("Path") = FString(Root + "/examples/pixels_house.png");
	ImageCall.Call();
	UMaterialInstanceDynamic* House = ImageCall.Return<UMaterialInstanceDynamic*>();
	ASSERT_NE(House, nullptr);
	UKismetRenderingLibrary::DrawMaterialToRenderTarget(nullptr, Target, House);
	TArray<FLinearColor> Pixels;
	UKorvikBPLibrary::GetPixelsAsLinearColor(Target, Pixels);
	ASSERT_EQ(Pixels.Num(), 24 * 24);
	FMeshData Outline;
	ASSERT_TRUE(UKorvikBPLibrary::WalkPixels(Pixels, 24, 240.f, Outline, 0.f));
	EXPECT_EQ(Outline.Verts.Num(), 14);
	// A pixel is 240 / 24 = 10 units and the shift is 120, so (-10, -90) stands for pixel (11, 3).
	EXPECT_EQ(Outline.Verts[0], FVector(-10, -90, 0)) << "the roof's tip";

	FParamBlock Bad(NewTarget);
	Bad.Param<int32>("Width") = -3;
	Bad.Param<int32>("Height") = 24;
	Bad.Call();
	EXPECT_EQ(Bad.Return<UTextureRenderTarget2D*>(), nullptr);
}
