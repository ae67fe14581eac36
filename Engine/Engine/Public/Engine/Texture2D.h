#pragma once
// Textures: pixels held as linear colours, read-only once built, so materials can sample a shared
// snapshot on the rendering thread while the game thread goes on.
#include "CoreUObject.h"
#include <memory>

// The pixels of a texture, row after row from the top, SizeX per row.
struct FTexturePlatformData
{
	int32 SizeX = 0;
	int32 SizeY = 0;
	TArray<FLinearColor> Pixels;
};

class UTexture : public UObject
{
	KORVIK_DECLARE_CLASS(UTexture, UObject)
public:
	// 8-bit sources hold sRGB-encoded red, green and blue.
	bool SRGB = true;
};

class UTexture2D : public UTexture
{
	KORVIK_DECLARE_CLASS(UTexture2D, UTexture)
public:
	int32 GetSizeX() const { return PlatformData ? PlatformData->SizeX : 0; }
	int32 GetSizeY() const { return PlatformData ? PlatformData->SizeY : 0; }
	std::shared_ptr<const FTexturePlatformData> GetPlatformData() const { return PlatformData; }
	// Takes the pixels (linear colours, SizeX * SizeY of them); a wrong count leaves the texture empty.
	bool SetPixels(int32 InSizeX, int32 InSizeY, TArray<FLinearColor> Pixels);

	// Reads a PNG, JPEG, BMP or TGA file (told apart by their first bytes) into a new texture;
	// 16-bit channels keep their high byte, 8-bit colour channels go through the sRGB curve, alpha
	// is divided by 255. Any other file, one past 2^26 pixels and one shorter than its header
	// declares give null at once, with a logged reason.
	static UTexture2D* LoadFromFile(const FString& Path, UObject* Outer = nullptr);

private:
	std::shared_ptr<const FTexturePlatformData> PlatformData;
};
