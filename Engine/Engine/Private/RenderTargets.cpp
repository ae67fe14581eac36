// Render targets, their resources and drawing materials into them.
#include "Engine/TextureRenderTarget2D.h"
#include "Kismet/KismetRenderingLibrary.h"
#include "Materials/MaterialInterface.h"
#include "RenderingThread.h"
#include <cstring>

// Keeps render target surfaces as arrays of linear colours, and fills, clears and reads them
// through commands on the rendering thread. A target object owns one raw resource pointer.
// Changing its size or format drops that resource and builds a new one, so earlier pixels are
// lost. Drawing and clearing only queue work and return, while reading waits for the queue to
// drain. Queued commands hold the bare resource pointer, which stays valid because deletion is
// itself a command queued behind them. Values written to a surface first pass through
// Quantize_RenderThread, so the floats hold only what the pixel format could store.
KORVIK_IMPLEMENT_CLASS(UTexture, "/Script/Engine", nullptr)
KORVIK_IMPLEMENT_CLASS(UTexture2D, "/Script/Engine", nullptr)
KORVIK_IMPLEMENT_CLASS(UTextureRenderTarget, "/Script/Engine", nullptr)
KORVIK_IMPLEMENT_CLASS(UTextureRenderTarget2D, "/Script/Engine", nullptr)
KORVIK_IMPLEMENT_CLASS(UKismetRenderingLibrary, "/Script/Engine", nullptr)

namespace
{
// Rounds to the nearest 16-bit float (ties to even), as a half-float surface stores it.
float RoundToHalf(float Value)
{
	if (!FMath::IsFinite(Value))
	{
		// Infinity and NaN exist in half precision too, and the bit arithmetic below would damage
		// them.
		return Value;
	}
	const float Magnitude = std::fabs(Value);
	if (Magnitude < 6.103515625e-05f) // below the smallest normal half: steps of 2^-24
	{
		// Scaling by 2^24 turns one subnormal step into 1, so rounding to an integer rounds to a
		// step. The tie rule comes from the default floating-point rounding mode. For example 3e-8
		// scales to about 0.503, rounds to 1 and comes back as 2^-24.
		return std::nearbyint(Value * 16777216.f) / 16777216.f;
	}
	uint32 Bits;
	std::memcpy(&Bits, &Value, sizeof(Bits));
	// A half keeps 10 mantissa bits, so 13 of the float's 23 go. Adding 0x0FFF carries into the
	// kept bits only above the halfway point; adding one more when the last kept bit is odd makes
	// an exact tie carry as well. So 1 + 2^-11 (0x3F801000) falls back to 1, while 1 + 3 * 2^-11
	// (0x3F803000) rises to 1 + 2^-9.
	Bits += 0x0FFFu + ((Bits >> 13) & 1u);
	Bits &= ~0x1FFFu;
	float Rounded;
	std::memcpy(&Rounded, &Bits, sizeof(Rounded));
	// 65504 is the largest finite half. 65519 still rounds down to it, but 65520 is a tie that
	// carries to 65536 and so becomes infinity with the sign of the input.
	if (std::fabs(Rounded) > 65504.f)
	{
		return std::copysign(std::numeric_limits<float>::infinity(), Value);
	}
	return Rounded;
}

EPixelFormat FormatOf(ETextureRenderTargetFormat Format)
{
	switch (Format)
	{
	case RTF_RGBA8:
		return PF_B8G8R8A8;
	case RTF_RGBA32f:
		return PF_A32B32G32R32F;
	default:
		// Every format other than the two above is stored as half floats.
		return PF_FloatRGBA;
	}
}
} // namespace

// ---- resources ----

FTextureRenderTargetResource::FTextureRenderTargetResource(
	int32 InSizeX, int32 InSizeY, EPixelFormat InFormat, bool bInLinearGamma, const FLinearColor& InClearColor)
	: SizeX(InSizeX), SizeY(InSizeY), Format(InFormat), bLinearGamma(bInLinearGamma)
{
	// Quantize_RenderThread reads Format and bLinearGamma, which the initialiser list has already
	// set. Calling it here is independent of the thread, as no command can know this object yet.
	Surface.Init(Quantize_RenderThread(InClearColor), SizeX * SizeY);
}

FLinearColor FTextureRenderTargetResource::Quantize_RenderThread(const FLinearColor& Value) const
{
	switch (Format)
	{
	case PF_B8G8R8A8:
		// With linear gamma the 8-bit steps are spaced evenly in linear space; otherwise the value
		// is encoded to sRGB, cut to 8 bits and decoded again, which leaves finer steps in the
		// dark range. Both results are linear colours.
		return bLinearGamma ? Value.ToFColor(false).ReinterpretAsLinear() : FLinearColor(Value.ToFColor(true));
	case PF_FloatRGBA:
		return FLinearColor(RoundToHalf(Value.R), RoundToHalf(Value.G), RoundToHalf(Value.B), RoundToHalf(Value.A));
	default:
		// 32-bit float surfaces, and any override format without a case here, keep the value
		// unchanged.
		return Value;
	}
}

// Copies a rectangle row by row into OutImageData, replacing its contents. An empty InRect means
// the whole surface. A rectangle wholly outside the surface gives an empty array and still returns
// true.
bool FRenderTarget::ReadLinearColorPixels(TArray<FLinearColor>& OutImageData, FReadSurfaceDataFlags InFlags, FIntRect InRect)
{
	const FIntPoint Size = GetSizeXY();
	if (InRect.IsEmpty())
	{
		InRect = FIntRect(0, 0, Size.X, Size.Y);
	}
	InRect.Min.X = FMath::Clamp(InRect.Min.X, 0, Size.X);
	InRect.Min.Y = FMath::Clamp(InRect.Min.Y, 0, Size.Y);
	// Max is clamped against the already clamped Min, so width and height cannot go negative. On a
	// 64-wide target, X from 100 to 120 becomes 64 to 64, a width of 0.
	InRect.Max.X = FMath::Clamp(InRect.Max.X, InRect.Min.X, Size.X);
	InRect.Max.Y = FMath::Clamp(InRect.Max.Y, InRect.Min.Y, Size.Y);
	TArray<FLinearColor>* Destination = &OutImageData;
	EnqueueRenderCommand([this, Destination, InFlags, InRect] {
		const TArray<FLinearColor>& Surface = GetSurface_RenderThread();
		const FIntPoint SurfaceSize = GetSizeXY();
		Destination->Reset(InRect.Width() * InRect.Height());
		for (int32 Y = InRect.Min.Y; Y < InRect.Max.Y; ++Y)
		{
			for (int32 X = InRect.Min.X; X < InRect.Max.X; ++X)
			{
				FLinearColor Color = Surface[X + SurfaceSize.X * Y];
				// The range clamp comes before the gamma step, so that step sees the clamped
				// colour.
				if (InFlags.CompressionMode == RCM_UNorm)
				{
					Color = FLinearColor(
						FMath::Clamp(Color.R, 0.f, 1.f), FMath::Clamp(Color.G, 0.f, 1.f), FMath::Clamp(Color.B, 0.f, 1.f), FMath::Clamp(Color.A, 0.f, 1.f));
				}
				else if (InFlags.CompressionMode == RCM_SNorm)
				{
					Color = FLinearColor(
						FMath::Clamp(Color.R, -1.f, 1.f), FMath::Clamp(Color.G, -1.f, 1.f), FMath::Clamp(Color.B, -1.f, 1.f), FMath::Clamp(Color.A, -1.f, 1.f));
				}
				if (InFlags.bLinearToGamma)
				{
					Color = FLinearColor(Color.ToFColor(true));
				}
				Destination->Add(Color);
			}
		}
	});
	// The command writes through a pointer to the caller's array and uses this object, so the call
	// must not return before it has run.
	FlushRenderingCommands();
	return true;
}

// ---- targets ----

UTextureRenderTarget2D::~UTextureRenderTarget2D() { ReleaseResource(); }

// An explicit override wins over RenderTargetFormat; PF_Unknown means that there is none.
EPixelFormat UTextureRenderTarget2D::GetFormat() const { return OverrideFormat != PF_Unknown ? OverrideFormat : FormatOf(RenderTargetFormat); }

void UTextureRenderTarget2D::InitAutoFormat(uint32 InSizeX, uint32 InSizeY)
{
	// The limit is applied while the value is still unsigned, so a huge size cannot turn negative
	// in the cast. It also keeps SizeX * SizeY at no more than 67,108,864, well inside int32.
	SizeX = static_cast<int32>(FMath::Min<uint32>(InSizeX, 8192u));
	SizeY = static_cast<int32>(FMath::Min<uint32>(InSizeY, 8192u));
	// Without this reset, a format left by an earlier InitCustomFormat would still override
	// RenderTargetFormat. bForceLinearGamma is left as it was.
	OverrideFormat = PF_Unknown;
	UpdateResource();
}

void UTextureRenderTarget2D::InitCustomFormat(uint32 InSizeX, uint32 InSizeY, EPixelFormat InOverrideFormat, bool bInForceLinearGamma)
{
	SizeX = static_cast<int32>(FMath::Min<uint32>(InSizeX, 8192u));
	SizeY = static_cast<int32>(FMath::Min<uint32>(InSizeY, 8192u));
	OverrideFormat = InOverrideFormat;
	bForceLinearGamma = bInForceLinearGamma;
	UpdateResource();
}

// Size, format, gamma and clear colour are read only here, so changing those fields has no effect
// on the surface until this runs. A zero size leaves the target without a resource.
void UTextureRenderTarget2D::UpdateResource()
{
	ReleaseResource();
	if (SizeX > 0 && SizeY > 0)
	{
		Resource = new FTextureRenderTargetResource(SizeX, SizeY, GetFormat(), bForceLinearGamma, ClearColor);
	}
}

void UTextureRenderTarget2D::ReleaseResource()
{
	if (FTextureRenderTargetResource* Old = Resource)
	{
		Resource = nullptr;
		// Commands already queued may still use it: it goes after them.
		EnqueueRenderCommand([Old] { delete Old; });
	}
}

// ---- drawing ----

void UKismetRenderingLibrary::DrawMaterialToRenderTarget(UObject* WorldContextObject, UTextureRenderTarget2D* TextureRenderTarget, UMaterialInterface* Material)
{
	if (!TextureRenderTarget || !Material)
	{
		UE_LOG(LogTemp, Warning, "DrawMaterialToRenderTarget: %s must be non-null", TextureRenderTarget ? "Material" : "TextureRenderTarget");
		return;
	}
	FTextureRenderTargetResource* Resource = TextureRenderTarget->GameThread_GetRenderTargetResource();
	if (!Resource)
	{
		UE_LOG(LogTemp, Warning, "DrawMaterialToRenderTarget: the render target has no resource");
		return;
	}
	// The evaluator is built on the calling thread and moved into the command, which therefore
	// captures it instead of the Material pointer.
	FMaterialEvaluator Evaluate = Material->CreateEvaluator();
	EnqueueRenderCommand([Resource, Evaluate = std::move(Evaluate)] {
		TArray<FLinearColor>& Surface = Resource->GetSurface_RenderThread();
		const FIntPoint Size = Resource->GetSizeXY();
		for (int32 Y = 0; Y < Size.Y; ++Y)
		{
			for (int32 X = 0; X < Size.X; ++X)
			{
				// The half-pixel offset samples at pixel centres: a width of 4 gives U = 0.125,
				// 0.375, 0.625 and 0.875, never 0 or 1.
				const FVector2D UV((static_cast<float>(X) + 0.5f) / static_cast<float>(Size.X), (static_cast<float>(Y) + 0.5f) / static_cast<float>(Size.Y));
				Surface[X + Size.X * Y] = Resource->Quantize_RenderThread(Evaluate(UV));
			}
		}
	});
}

// Fills the present surface only. The target's own ClearColor stays as it is, and the next
// UpdateResource fills with that one again. A missing target or resource is ignored without a log
// message.
void UKismetRenderingLibrary::ClearRenderTarget2D(UObject* WorldContextObject, UTextureRenderTarget2D* TextureRenderTarget, FLinearColor ClearColor)
{
	FTextureRenderTargetResource* Resource = TextureRenderTarget ? TextureRenderTarget->GameThread_GetRenderTargetResource() : nullptr;
	if (!Resource)
	{
		return;
	}
	EnqueueRenderCommand([Resource, ClearColor] {
		TArray<FLinearColor>& Surface = Resource->GetSurface_RenderThread();
		const FLinearColor Stored = Resource->Quantize_RenderThread(ClearColor);
		for (FLinearColor& Pixel : Surface)
		{
			Pixel = Stored;
		}
	});
}

UTextureRenderTarget2D* UKismetRenderingLibrary::CreateRenderTarget2D(
	UObject* WorldContextObject, int32 Width, int32 Height, ETextureRenderTargetFormat Format, FLinearColor ClearColor)
{
	if (Width <= 0 || Height <= 0)
	{
		return nullptr;
	}
	UTextureRenderTarget2D* Target = NewObject<UTextureRenderTarget2D>(WorldContextObject);
	// Format and clear colour must be set before InitAutoFormat, which builds the resource from
	// them.
	Target->RenderTargetFormat = Format;
	Target->ClearColor = ClearColor;
	Target->InitAutoFormat(static_cast<uint32>(Width), static_cast<uint32>(Height));
	return Target;
}

KORVIK_FUNCTION(UKismetRenderingLibrary, DrawMaterialToRenderTarget, 0,
	"UObject* WorldContextObject, UTextureRenderTarget2D* TextureRenderTarget, UMaterialInterface* Material")
KORVIK_FUNCTION(
	UKismetRenderingLibrary, ClearRenderTarget2D, 0, "UObject* WorldContextObject, UTextureRenderTarget2D* TextureRenderTarget, FLinearColor ClearColor")
