// Pixel grids: reading a render target back, flat index <-> grid coordinate, and walking the outline
// of the first solid shape of an image. A pixel is solid when its alpha is at most 0.1.
#include "KorvikBPLibrary.h"
#include "KorvikLog.h"
#include "Engine/TextureRenderTarget2D.h"

// Neighbour offsets, built before the engine starts. The eight turn by an eighth of a turn each.
const TArray<FCoord> FourNeighbourOffsets = {FCoord(1, 0, 0, 0), FCoord(0, 1, 0, 0), FCoord(-1, 0, 0, 0), FCoord(0, -1, 0, 0)};
const TArray<FCoord> EightNeighbourOffsets = {FCoord(1, 0, 0, 0), FCoord(1, 1, 0, 0), FCoord(0, 1, 0, 0), FCoord(-1, 1, 0, 0), FCoord(-1, 0, 0, 0),
	FCoord(-1, -1, 0, 0), FCoord(0, -1, 0, 0), FCoord(1, -1, 0, 0)};

namespace
{
constexpr int64 MaxWalkSteps = 10000010;

struct FPixelGrid
{
	const TArray<FLinearColor>& Pixels;
	int32 Width;

	// Outside the grid, beyond the array or with alpha above 0.1 (or NaN) is empty.
	bool IsSolid(const FCoord& Pixel) const
	{
		if (Pixel.X < 0 || Pixel.X >= Width || Pixel.Y < 0)
		{
			return false;
		}
		const int64 Index = static_cast<int64>(Pixel.X) + static_cast<int64>(Width) * Pixel.Y;
		return Index < Pixels.Num() && Pixels[static_cast<int32>(Index)].A <= 0.1f;
	}
	bool IsEdge(const FCoord& Pixel) const
	{
		for (const FCoord& Offset : FourNeighbourOffsets)
		{
			if (!IsSolid(FCoord(Pixel.X + Offset.X, Pixel.Y + Offset.Y, 0, 0)))
			{
				return true;
			}
		}
		return false;
	}
};
} // namespace

void UKorvikBPLibrary::GetPixelsAsLinearColor(UTextureRenderTarget2D* Target, TArray<FLinearColor>& out)
{
	if (!Target)
	{
		UE_LOG(LogKorvik, Warning, "GetPixelsAsLinearColor: no render target; the pixels are not read");
		return;
	}
	out.Reserve(static_cast<int32>(FMath::Min<int64>(static_cast<int64>(Target->SizeX) * Target->SizeY, 2147483647)));
	FTextureRenderTargetResource* Resource = Target->GameThread_GetRenderTargetResource();
	if (!Resource)
	{
		UE_LOG(LogKorvik, Warning, "GetPixelsAsLinearColor: the render target has no render resource; the pixel array keeps its contents");
		return;
	}
	FReadSurfaceDataFlags Flags(RCM_MinMax, CubeFace_MAX);
	Flags.SetLinearToGamma(false);
	Flags.SetMaxDepthRange(16000.f);
	Flags.SetMip(0);
	Flags.SetArrayIndex(0);
	Resource->ReadLinearColorPixels(out, Flags, FIntRect());
}

FCoord UKorvikBPLibrary::Index2_XY(int32 Index, int32 Width)
{
	if (Width == 0)
	{
		return FCoord(0, 0, 0, 0); // no grid without a width
	}
	// In 64 bits, so that the one overflowing case (the lowest index over -1) wraps as the target does.
	const int64 Wide = Index;
	return FCoord(static_cast<int32>(Wide % Width), static_cast<int32>(Wide / Width), 0, 0);
}

int32 UKorvikBPLibrary::XY_2Index(FCoord XY, int32 Width)
{
	if (XY.X < 0 || XY.X >= Width || XY.Y < 0)
	{
		return -1;
	}
	return static_cast<int32>(static_cast<int64>(XY.X) + static_cast<int64>(Width) * XY.Y);
}

bool UKorvikBPLibrary::WalkPixels(TArray<FLinearColor>& Pix, int32 Width, float wWidth, FMeshData& OutData, float MinDist)
{
	// A negative width holds no pixel at all, as a zero width.
	if (Width <= 0 || wWidth == 0.f || FMath::IsNaN(wWidth))
	{
		return false;
	}
	ClearMeshData(OutData);
	const float Scale = wWidth / static_cast<float>(Width);
	const float Half = wWidth * -0.5f;
	const FPixelGrid Grid{Pix, Width};

	int32 StartIndex = INDEX_NONE;
	for (int32 Index = 0; Index < Pix.Num(); ++Index)
	{
		if (Pix[Index].A <= 0.1f)
		{
			StartIndex = Index;
			break;
		}
	}
	if (StartIndex == INDEX_NONE)
	{
		return false;
	}

	const FCoord Start = Index2_XY(StartIndex, Width);
	auto AddCorner = [&](const FCoord& Pixel) {
		const FVector2D Corner(static_cast<float>(Pixel.X) * Scale, static_cast<float>(Pixel.Y) * Scale);
		OutData.Verts.Add(FVector(Corner.X + Half, Corner.Y + Half, 0.f));
		return Corner;
	};

	TMap<FCoord, uint8> Visited;
	Visited.Add(Start, 1);
	FCoord Current = Start;
	int32 Direction = 0;
	FCoord PreviousStep(0, 0, 0, 0);
	int64 Steps = 0;
	FVector2D LastKept(0.f, 0.f);
	const float MinDistSquared = MinDist * MinDist;
	for (;;)
	{
		int32 StepDirection = INDEX_NONE;
		FCoord Candidate;
		bool bClosed = false;
		for (int32 Turn = 0; Turn < 8; ++Turn)
		{
			const int32 Try = (Direction + Turn) % 8;
			const FCoord& Offset = EightNeighbourOffsets[Try];
			Candidate = FCoord(Current.X + Offset.X, Current.Y + Offset.Y, 0, 0);
			if (!Grid.IsSolid(Candidate))
			{
				continue;
			}
			if (Steps >= 3 && Candidate == Start)
			{
				bClosed = true;
				break;
			}
			if (Visited.Contains(Candidate))
			{
				continue;
			}
			Visited.Add(Candidate, 1);
			if (Grid.IsEdge(Candidate))
			{
				StepDirection = Try;
				break;
			}
		}
		if (bClosed || StepDirection == INDEX_NONE)
		{
			break;
		}
		const FCoord& Step = EightNeighbourOffsets[StepDirection];
		if (Step != PreviousStep)
		{
			const FVector2D Corner(static_cast<float>(Current.X) * Scale, static_cast<float>(Current.Y) * Scale);
			if (Steps == 0 || FVector2D::DistSquared(LastKept, Corner) >= MinDistSquared)
			{
				LastKept = AddCorner(Current);
			}
		}
		Current = Candidate;
		PreviousStep = Step;
		Direction = StepDirection;
		++Steps;
		if (Steps >= MaxWalkSteps)
		{
			break;
		}
	}
	// A lone pixel takes no step, so it succeeds without writing even its start corner.
	return true;
}

KORVIK_FUNCTION(UKorvikBPLibrary, GetPixelsAsLinearColor, 0, "UTextureRenderTarget2D* Target, TArray<FLinearColor>& out [out]")
KORVIK_FUNCTION(UKorvikBPLibrary, Index2_XY, FUNC_BlueprintPure, "int32 Index, int32 Width")
KORVIK_FUNCTION(UKorvikBPLibrary, XY_2Index, FUNC_BlueprintPure, "FCoord XY, int32 Width")
KORVIK_FUNCTION(UKorvikBPLibrary, WalkPixels, 0, "TArray<FLinearColor>& Pix, int32 Width, float wWidth, FMeshData& OutData, float MinDist")
