// Disks of rings and billboards of one quad per pixel.
#include "Engine/TextureRenderTarget2D.h"
#include "Kismet/KismetRenderingLibrary.h"
#include "KorvikBPLibrary.h"
#include "KorvikTestHelpers.h"
#include "Materials/MaterialInterface.h"

using KorvikTestCompare::ExpectPoints;
using KorvikTestCompare::IsWellFormed;

namespace
{
void ExpectFacesUp(const FMeshData& Mesh)
{
	for (int32 Tri = 0; Tri + 2 < Mesh.Tris.Num(); Tri += 3)
	{
		FVector A = Mesh.Verts[Mesh.Tris[Tri]], B = Mesh.Verts[Mesh.Tris[Tri + 1]], C = Mesh.Verts[Mesh.Tris[Tri + 2]];
		const FVector Normal = UKorvikBPLibrary::TriNormal(A, B, C);
		// The closing column's triangles have no area but for rounding, and no direction.
		if (((C - A) ^ (B - A)).Size() > 1e-2f)
		{
			EXPECT_NEAR(Normal.Z, 1.f, 1e-4f) << "triangle at " << Tri;
		}
	}
}
} // namespace

TEST(GenerateDisk, OneRingOfFourPoints)
{
	TArray<FVector> Outer = {FVector(9.f, 9.f, 9.f)};
	const FMeshData Disk = UKorvikBPLibrary::GenerateDisk(4, 100.f, 1, Outer);
	ExpectPoints(Disk.Verts, {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}, {-100, 0, 0}, {0, -100, 0}, {100, 0, 0}}, "vertices", 1e-3f);
	const FVector2D UVs[] = {{0.5f, 0.5f}, {1.f, 0.5f}, {0.5f, 1.f}, {0.f, 0.5f}, {0.5f, 0.f}, {1.f, 0.5f}};
	ASSERT_EQ(Disk.UVs.Num(), 6);
	for (int32 Index = 0; Index < 6; ++Index)
	{
		EXPECT_NEAR(Disk.UVs[Index].X, UVs[Index].X, 1e-6f);
		EXPECT_NEAR(Disk.UVs[Index].Y, UVs[Index].Y, 1e-6f);
	}
	EXPECT_EQ(Disk.Tris, TArray<int32>({0, 2, 1, 0, 3, 2, 0, 4, 3, 0, 1, 4}));
	for (const FVector& Normal : Disk.Normals)
	{
		EXPECT_EQ(Normal, FVector(0.f, 0.f, 1.f));
	}
	EXPECT_EQ(Disk.Normals.Num(), 6);
	EXPECT_TRUE(Disk.Colors.IsEmpty());
	ExpectPoints(Outer, {{100, 0, 0}, {0, 100, 0}, {-100, 0, 0}, {0, -100, 0}, {100, 0, 0}}, "outer loop replaced by the rim", 1e-3f);
	ExpectFacesUp(Disk);
}

TEST(GenerateDisk, TwoRingsJoinColumnByColumn)
{
	TArray<FVector> Outer;
	const FMeshData Disk = UKorvikBPLibrary::GenerateDisk(4, 100.f, 2, Outer);
	ASSERT_EQ(Disk.Verts.Num(), 11);
	EXPECT_NEAR(Disk.Verts[1].X, 50.f, 1e-4f);
	EXPECT_NEAR(Disk.Verts[6].X, 100.f, 1e-4f);
	EXPECT_NEAR(Disk.UVs[6].X, 1.f, 1e-6f);
	const TArray<int32> Expected = {
		0, 2, 1, 0, 3, 2, 0, 4, 3, 0, 1, 4, 1, 2, 6, 7, 6, 2, 2, 3, 7, 8, 7, 3, 3, 4, 8, 9, 8, 4, 4, 5, 9, 10, 9, 5, 5, 1, 10, 6, 10, 1};
	EXPECT_EQ(Disk.Tris, Expected);
	ExpectPoints(Outer, {Disk.Verts[6], Disk.Verts[7], Disk.Verts[8], Disk.Verts[9], Disk.Verts[10]}, "outer loop is ring 2");
	ExpectFacesUp(Disk);
}

TEST(GenerateDisk, OutOfRangeCountsGiveTheCentreOrZeroAreaTriangles)
{
	struct FCase
	{
		int32 NPoints;
		int32 Segments;
		int32 NumVerts;
		int32 NumTris;
		bool bRefused;
	};
	const FCase Cases[] = {
		{0, 3, 1, 0, false}, // no angle step: the centre alone
		{-5, 3, 1, 0, false},
		{1, 1, 3, 3, false}, // one closing triangle, (0, 1, 1)
		{2, 0, 4, 6, false}, // Segments 0 acts as 1
		{2, 2, 7, 6 + 18, false},
		{2147483647, 1, 1, 0, true}, // past int32: refused
		{1 << 20, 1 << 20, 1, 0, true},
		{2147483647, 2147483647, 1, 0, true}, // an index count past int64 is refused, not wrapped
		// Past the size rule of about 4 GB, though within int32: 200M vertices and 1.2e9 indices,
		// and 340M vertices (which used to end the process where memory is tighter).
		{1, 100000000, 1, 0, true},
		{20000, 17000, 1, 0, true},
	};
	for (const FCase& Case : Cases)
	{
		FLogCapture Log;
		TArray<FVector> Outer = {FVector(1.f, 1.f, 1.f)};
		const FMeshData Disk = UKorvikBPLibrary::GenerateDisk(Case.NPoints, 10.f, Case.Segments, Outer);
		EXPECT_EQ(Disk.Verts.Num(), Case.NumVerts) << Case.NPoints << " x " << Case.Segments;
		EXPECT_EQ(Disk.Tris.Num(), Case.NumTris) << Case.NPoints << " x " << Case.Segments;
		EXPECT_TRUE(IsWellFormed(Disk));
		EXPECT_EQ(Disk.Normals.Num(), Disk.Verts.Num());
		EXPECT_EQ(Outer.Num(), Case.NumVerts == 1 ? 0 : Case.NPoints + 1);
		EXPECT_EQ(Log.Contains("GenerateDisk"), Case.bRefused) << "refused sizes say so";
	}
}

TEST(GenerateBillboard, TwoByOneTargetGivesTwoTouchingQuadsInThePixelColours)
{
	EnsureEngineStarted();
	UTextureRenderTarget2D* Target = NewObject<UTextureRenderTarget2D>();
	Target->InitCustomFormat(2, 1, PF_A32B32G32R32F, true);
	UMaterial* Gradient = UMaterial::CreateGradient(FLinearColor(0.f, 0.f, 0.f, 1.f), FLinearColor(1.f, 0.f, 0.f, 1.f), FVector2D(1.f, 0.f));
	UMaterialInstanceDynamic* Instance = UMaterialInstanceDynamic::Create(Gradient);
	const FMeshData Quads = UKorvikBPLibrary::GenerateBillboard(nullptr, Target, Instance, 1.f);

	ExpectPoints(Quads.Verts, {{-1, 1, 0}, {1, 1, 0}, {1, -1, 0}, {-1, -1, 0}, {1, 1, 0}, {3, 1, 0}, {3, -1, 0}, {1, -1, 0}});
	EXPECT_EQ(Quads.Tris, TArray<int32>({3, 0, 1, 3, 1, 2, 7, 4, 5, 7, 5, 6}));
	ASSERT_EQ(Quads.Colors.Num(), 8);
	ASSERT_EQ(Quads.UVs.Num(), 8);
	EXPECT_NEAR(Quads.Colors[0].R, 0.25f, 1e-5f);
	EXPECT_NEAR(Quads.Colors[7].R, 0.75f, 1e-5f);
	for (int32 Vertex = 0; Vertex < 8; ++Vertex)
	{
		EXPECT_EQ(Quads.Colors[Vertex], Quads.Colors[Vertex / 4 * 4]) << "one colour a quad";
		EXPECT_EQ(Quads.Normals[Vertex], FVector(0.f, 0.f, 1.f));
	}
	EXPECT_EQ(Quads.UVs[0], FVector2D(0.f, 1.f));
	EXPECT_EQ(Quads.UVs[2], FVector2D(1.f, 0.f));
	ExpectFacesUp(Quads);

	// Without a material the target is read as it holds the last drawing.
	const FMeshData Again = UKorvikBPLibrary::GenerateBillboard(nullptr, Target, nullptr, 1.f);
	EXPECT_EQ(Again.Colors, Quads.Colors);
	DestroyObject(Instance);
	DestroyObject(Gradient);
	DestroyObject(Target);
}

TEST(GenerateBillboard, RowsFollowTheWidthAndMissingTargetsGiveNothing)
{
	EnsureEngineStarted();
	UTextureRenderTarget2D* Target = NewObject<UTextureRenderTarget2D>();
	Target->InitAutoFormat(3, 2);
	const FMeshData Quads = UKorvikBPLibrary::GenerateBillboard(nullptr, Target, nullptr, 0.5f);
	ASSERT_EQ(Quads.Verts.Num(), 24);
	// Pixel 4 is column 1 of row 1: its quad is centred at (1, 1).
	EXPECT_TRUE(((Quads.Verts[16] + Quads.Verts[18]) * 0.5f).Equals(FVector(1.f, 1.f, 0.f)));
	EXPECT_TRUE(IsWellFormed(Quads));

	// Both say why the result is empty.
	UTextureRenderTarget2D* Unsized = NewObject<UTextureRenderTarget2D>();
	{
		FLogCapture Log;
		EXPECT_TRUE(KorvikTestCompare::IsEmptyRecord(UKorvikBPLibrary::GenerateBillboard(nullptr, Unsized, nullptr, 1.f)));
		EXPECT_TRUE(Log.Contains("no render resource"));
	}
	{
		FLogCapture Log;
		EXPECT_TRUE(KorvikTestCompare::IsEmptyRecord(UKorvikBPLibrary::GenerateBillboard(nullptr, nullptr, nullptr, 1.f)));
		EXPECT_TRUE(Log.Contains("GenerateBillboard: no render target"));
	}
	DestroyObject(Unsized);
	DestroyObject(Target);
}

// Past the index range, past int64 in the index count, and past the size rule of about 4 GB (8192 x
// 8192 pixels would be 268M vertices; 4096 x 4096 is the largest square target that fits).
TEST(GenerateBillboard, TargetsPastTheSizeLimitAreRefusedBeforeReading)
{
	EnsureEngineStarted();
	const FIntPoint Sizes[] = {{20000, 20000}, {2147483647, 2147483647}, {8192, 8192}, {4097, 4096}};
	for (const FIntPoint& Size : Sizes)
	{
		// Sized without a resource, so nothing of this size is ever allocated.
		UTextureRenderTarget2D* Huge = NewObject<UTextureRenderTarget2D>();
		Huge->SizeX = Size.X;
		Huge->SizeY = Size.Y;
		FLogCapture Log;
		EXPECT_TRUE(KorvikTestCompare::IsEmptyRecord(UKorvikBPLibrary::GenerateBillboard(nullptr, Huge, nullptr, 1.f)));
		EXPECT_TRUE(Log.Contains("GenerateBillboard: quads not built")) << Size.X << " x " << Size.Y;
		EXPECT_FALSE(Log.Contains("no render resource")) << "refused before reading";
		DestroyObject(Huge);
	}
}

TEST(GenerateDisk, ThroughTheScriptInterface)
{
	UFunction* Function = FindLibraryFunction("KorvikBPLibrary", "GenerateDisk");
	ASSERT_NE(Function, nullptr);
	FParamBlock Block(Function);
	Block.Param<int32>("NPoints") = 6;
	Block.Param<float>("Radius") = 2.f;
	Block.Param<int32>("Segments") = 3;
	Block.Call();
	EXPECT_EQ(Block.Return<FMeshData>().Verts.Num(), 1 + 3 * 7);
	EXPECT_EQ(Block.Param<TArray<FVector>>("OuterLoop").Num(), 7);
}
