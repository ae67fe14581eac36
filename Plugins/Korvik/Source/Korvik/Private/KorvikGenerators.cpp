// Flat generators: a disk of concentric rings, and a picture of coloured quads, one per pixel of a
// render target.
#include "KorvikBPLibrary.h"
#include "KorvikBuildBudget.h"
#include "KorvikLog.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Kismet/KismetRenderingLibrary.h"
#include "Materials/MaterialInterface.h"

// One billboard quad, built before the engine starts: corners, their texture coordinates and its two
// triangles, both facing +Z.
const TArray<FVector> BillboardVerts = {FVector(-50.f, 50.f, 0.f), FVector(50.f, 50.f, 0.f), FVector(50.f, -50.f, 0.f), FVector(-50.f, -50.f, 0.f)};
const TArray<FVector2D> BillboardUVs = {FVector2D(0.f, 1.f), FVector2D(1.f, 1.f), FVector2D(1.f, 0.f), FVector2D(0.f, 0.f)};
const TArray<int32> BillboardTris = {3, 0, 1, 3, 1, 2};

namespace
{
FMeshData DiskCentreOnly()
{
	FMeshData Disk;
	Disk.Verts.Add(FVector::ZeroVector);
	Disk.Normals.Add(FVector(0.f, 0.f, 1.f));
	Disk.UVs.Add(FVector2D(0.5f, 0.5f));
	return Disk;
}
} // namespace

FMeshData UKorvikBPLibrary::GenerateDisk(int32 NPoints, float Radius, int32 Segments, TArray<FVector>& OuterLoop)
{
	OuterLoop.Reset();
	const int32 S = Segments > 0 ? Segments : 1;
	const int32 N = NPoints;
	if (N <= 0)
	{
		return DiskCentreOnly();
	}
	// The rings are a part like any other generator's: past the size rule only the centre is made.
	const int64 RingSize = static_cast<int64>(N) + 1;
	const int64 NumVerts = 1 + S * RingSize;
	const int64 NumIndices = 3 * static_cast<int64>(N) + KorvikBuildBudget::Times(6 * RingSize, S - 1);
	if (!KorvikBuildBudget::Fits("GenerateDisk", "rings", 1, 0, NumVerts - 1, NumIndices))
	{
		return DiskCentreOnly();
	}

	FMeshData Disk;
	Disk.Verts.SetNum(static_cast<int32>(NumVerts));
	Disk.UVs.SetNum(static_cast<int32>(NumVerts));
	Disk.Normals.Init(FVector(0.f, 0.f, 1.f), static_cast<int32>(NumVerts));
	Disk.UVs[0] = FVector2D(0.5f, 0.5f);
	const float Step = 360.f / static_cast<float>(N);
	const float RingRadius = Radius * (1.f / static_cast<float>(S));
	const float RingUVRadius = 0.5f * (1.f / static_cast<float>(S));
	// Each angle's rotation is built once for all rings; a block of angles at a time keeps the writes
	// of each ring together.
	constexpr int32 BlockSize = 64;
	FMatrix Rotations[BlockSize];
	for (int32 BlockStart = 0; BlockStart <= N; BlockStart += BlockSize)
	{
		const int32 BlockEnd = FMath::Min(BlockStart + BlockSize - 1, N);
		for (int32 J = BlockStart; J <= BlockEnd; ++J)
		{
			Rotations[J - BlockStart] = FRotationMatrix(FRotator(0.f, static_cast<float>(J) * Step, 0.f));
		}
		for (int32 K = 1; K <= S; ++K)
		{
			const FVector Arm(static_cast<float>(K) * RingRadius, 0.f, 0.f);
			const FVector UVArm(static_cast<float>(K) * RingUVRadius, 0.f, 0.f);
			const int32 RingStart = 1 + (K - 1) * (N + 1);
			for (int32 J = BlockStart; J <= BlockEnd; ++J)
			{
				const FMatrix& Rotation = Rotations[J - BlockStart];
				Disk.Verts[RingStart + J] = Rotation.TransformVector(Arm);
				const FVector UV = Rotation.TransformVector(UVArm);
				Disk.UVs[RingStart + J] = FVector2D(0.5f + UV.X, 0.5f + UV.Y);
			}
		}
	}

	Disk.Tris.SetNum(static_cast<int32>(NumIndices));
	int32* Out = Disk.Tris.GetData();
	auto AddTri = [&Out](int32 A, int32 B, int32 C) {
		*Out++ = A;
		*Out++ = B;
		*Out++ = C;
	};
	for (int32 J = 2; J <= N; ++J)
	{
		AddTri(0, J, J - 1);
	}
	AddTri(0, 1, N);
	for (int32 K = 2; K <= S; ++K)
	{
		const int32 Previous = 1 + (K - 2) * (N + 1);
		const int32 Current = Previous + N + 1;
		for (int32 J = 0; J < N; ++J)
		{
			AddTri(Previous + J, Previous + J + 1, Current + J);
			AddTri(Current + J + 1, Current + J, Previous + J + 1);
		}
		// The 360-degree column joins back to the 0-degree one; the two coincide, so these have no area.
		AddTri(Previous + N, Previous, Current + N);
		AddTri(Current, Current + N, Previous);
	}

	const int32 OuterStart = 1 + (S - 1) * (N + 1);
	OuterLoop.Append(Disk.Verts.GetData() + OuterStart, N + 1);
	return Disk;
}

FMeshData UKorvikBPLibrary::GenerateBillboard(UObject* WorldContextObject, UTextureRenderTarget2D* RT, UMaterialInstanceDynamic* DMI, float PixelSize)
{
	// A null target draws nothing, so drawing before the test is harmless.
	UKismetRenderingLibrary::DrawMaterialToRenderTarget(WorldContextObject, RT, DMI);
	FMeshData Quads;
	if (!RT)
	{
		UE_LOG(LogKorvik, Warning, "GenerateBillboard: no render target; nothing is made");
		return Quads;
	}
	// Four vertices and six indices a pixel, refused by the size rule before any pixel is read.
	const int64 NumPixels = static_cast<int64>(FMath::Max(RT->SizeX, 0)) * FMath::Max(RT->SizeY, 0);
	if (!KorvikBuildBudget::Fits("GenerateBillboard", "quads", 0, 0, KorvikBuildBudget::Times(NumPixels, 4), KorvikBuildBudget::Times(NumPixels, 6)))
	{
		return Quads;
	}
	TArray<FLinearColor> Pixels;
	GetPixelsAsLinearColor(RT, Pixels);
	const int32 Width = RT->SizeX;
	// The read-back holds at most the target's pixels, so the counts below stay in range.
	const int32 Num = Width > 0 ? FMath::Min<int32>(Pixels.Num(), static_cast<int32>(NumPixels)) : 0;
	Quads.Verts.Reserve(Num * 4);
	Quads.Normals.Reserve(Num * 4);
	Quads.UVs.Reserve(Num * 4);
	Quads.Colors.Reserve(Num * 4);
	Quads.Tris.Reserve(Num * 6);
	const float Scale = PixelSize * 0.02f;
	const float Spacing = 2.f * PixelSize;
	for (int32 Pixel = 0; Pixel < Num; ++Pixel)
	{
		// Rows in integers: a float quotient puts quads in the wrong row on large targets.
		const int32 Column = Pixel % Width;
		const int32 Row = Pixel / Width;
		const FVector Centre(static_cast<float>(Column) * Spacing, static_cast<float>(Row) * Spacing, 0.f);
		const FLinearColor& Color = Pixels[Pixel];
		for (int32 Corner = 0; Corner < 4; ++Corner)
		{
			Quads.Verts.Add(BillboardVerts[Corner] * Scale + Centre);
			Quads.Normals.Add(FVector(0.f, 0.f, 1.f));
			Quads.UVs.Add(BillboardUVs[Corner]);
			Quads.Colors.Add(Color);
		}
		for (const int32 Corner : BillboardTris)
		{
			Quads.Tris.Add(Corner + 4 * Pixel);
		}
	}
	return Quads;
}

KORVIK_FUNCTION(UKorvikBPLibrary, GenerateDisk, 0, "int32 NPoints, float Radius, int32 Segments, TArray<FVector>& OuterLoop [out]")
KORVIK_FUNCTION(
	UKorvikBPLibrary, GenerateBillboard, 0, "UObject* WorldContextObject, UTextureRenderTarget2D* RT, UMaterialInstanceDynamic* DMI, float PixelSize")
