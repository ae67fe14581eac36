#pragma once
// 2D render targets. A target's surface lives in its render resource, which only the rendering
// thread touches; the resource exists once the target has been initialised with a size.
#include "Engine/Texture2D.h"

struct FIntRect
{
	FIntPoint Min;
	FIntPoint Max;
	FIntRect() = default;
	FIntRect(int32 X0, int32 Y0, int32 X1, int32 Y1) : Min(X0, Y0), Max(X1, Y1) {}
	int32 Width() const { return Max.X - Min.X; }
	int32 Height() const { return Max.Y - Min.Y; }
	bool IsEmpty() const { return Width() <= 0 || Height() <= 0; }
};

enum EPixelFormat : uint8
{
	PF_Unknown = 0,
	PF_B8G8R8A8 = 2, // 8 bits per channel
	PF_FloatRGBA = 10, // 16-bit floats
	PF_A32B32G32R32F = 1 // 32-bit floats
};

enum ETextureRenderTargetFormat : uint8
{
	RTF_RGBA8,
	RTF_RGBA16f,
	RTF_RGBA32f
};

// How read-back values are brought into range.
enum ERangeCompressionMode : uint8
{
	RCM_UNorm, // clamped to [0, 1]
	RCM_SNorm, // clamped to [-1, 1]
	RCM_MinMaxNorm,
	RCM_MinMax // each channel keeps its own range: values pass unchanged
};

enum ECubeFace : uint8
{
	CubeFace_PosX = 0,
	CubeFace_NegX,
	CubeFace_PosY,
	CubeFace_NegY,
	CubeFace_PosZ,
	CubeFace_NegZ,
	CubeFace_MAX
};

struct FReadSurfaceDataFlags
{
	ERangeCompressionMode CompressionMode = RCM_UNorm;
	ECubeFace CubeFace = CubeFace_MAX;
	bool bLinearToGamma = false; // true: colours come back sRGB-encoded (through 8 bits)
	float MaxDepthRange = 16000.f;
	int32 MipLevel = 0;
	int32 ArrayIndex = 0;

	FReadSurfaceDataFlags() = default;
	FReadSurfaceDataFlags(ERangeCompressionMode InCompressionMode, ECubeFace InCubeFace = CubeFace_MAX)
		: CompressionMode(InCompressionMode), CubeFace(InCubeFace)
	{}
	void SetLinearToGamma(bool bValue) { bLinearToGamma = bValue; }
	void SetMaxDepthRange(float Value) { MaxDepthRange = Value; }
	void SetMip(int32 Value) { MipLevel = Value; }
	void SetArrayIndex(int32 Value) { ArrayIndex = Value; }
};

// Something that can be drawn to and read back.
class FRenderTarget
{
public:
	virtual ~FRenderTarget() = default;
	virtual FIntPoint GetSizeXY() const = 0;
	// Copies the rectangle (the whole surface when it is empty) into OutImageData as linear colours,
	// row after row. The copy runs on the rendering thread; the calling game thread waits for it.
	virtual bool ReadLinearColorPixels(
		TArray<FLinearColor>& OutImageData, FReadSurfaceDataFlags InFlags = FReadSurfaceDataFlags(RCM_MinMax, CubeFace_MAX), FIntRect InRect = FIntRect());
	// Rendering thread: the surface itself.
	virtual TArray<FLinearColor>& GetSurface_RenderThread() = 0;
	// Rendering thread: stores a value as the pixel format holds it (rounded to its precision).
	virtual FLinearColor Quantize_RenderThread(const FLinearColor& Value) const = 0;
};

class FTextureRenderTargetResource : public FRenderTarget
{
public:
	FTextureRenderTargetResource(int32 InSizeX, int32 InSizeY, EPixelFormat InFormat, bool bInLinearGamma, const FLinearColor& InClearColor);
	FIntPoint GetSizeXY() const override { return FIntPoint(SizeX, SizeY); }
	TArray<FLinearColor>& GetSurface_RenderThread() override { return Surface; }
	FLinearColor Quantize_RenderThread(const FLinearColor& Value) const override;
	EPixelFormat GetFormat() const { return Format; }

private:
	int32 SizeX;
	int32 SizeY;
	EPixelFormat Format;
	bool bLinearGamma;
	TArray<FLinearColor> Surface;
};

class UTextureRenderTarget : public UTexture
{
	KORVIK_DECLARE_CLASS(UTextureRenderTarget, UTexture)
};

class UTextureRenderTarget2D : public UTextureRenderTarget
{
	KORVIK_DECLARE_CLASS(UTextureRenderTarget2D, UTextureRenderTarget)
public:
	~UTextureRenderTarget2D() override;

	int32 SizeX = 0;
	int32 SizeY = 0;
	FLinearColor ClearColor = FLinearColor(0.f, 1.f, 0.f, 1.f);
	ETextureRenderTargetFormat RenderTargetFormat = RTF_RGBA16f;
	EPixelFormat OverrideFormat = PF_Unknown;
	bool bForceLinearGamma = true;

	// Size (and format) the target and build its resource, cleared to ClearColor.
	void InitAutoFormat(uint32 InSizeX, uint32 InSizeY);
	void InitCustomFormat(uint32 InSizeX, uint32 InSizeY, EPixelFormat InOverrideFormat, bool bInForceLinearGamma);
	// Rebuilds the resource from the current settings; a size of zero leaves the target without one.
	void UpdateResource();
	// Releases the resource on the rendering thread.
	void ReleaseResource();
	EPixelFormat GetFormat() const;

	// The resource for game-thread callers (null until the target is initialised).
	FTextureRenderTargetResource* GameThread_GetRenderTargetResource() const { return Resource; }

private:
	FTextureRenderTargetResource* Resource = nullptr;
};
