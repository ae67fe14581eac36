// The checks every image reader shares, and the choice of reader by the file's first bytes.
#include "Images/ImageFormats.h"
#include <cstring>

namespace KorvikImage
{
bool CheckPixelLimit(int64 Width, int64 Height, FReason& OutReason)
{
	// Later arithmetic relies on this: ReadBmp converts Height - 1 to unsigned, which would wrap
	// for a height of 0.
	if (Width < 1 || Height < 1)
	{
		OutReason = "its header declares no pixels (" + std::to_string(Width) + " x " + std::to_string(Height) + ")";
		return false;
	}
	// Each side alone is bounded first, so the product cannot overflow.
	if (Width > MaxPixels || Height > MaxPixels || Width * Height > MaxPixels)
	{
		OutReason = "its header declares " + std::to_string(Width) + " x " + std::to_string(Height) + " pixels, more than the " + std::to_string(MaxPixels) +
			" an image may have";
		return false;
	}
	return true;
}

// The caller works out FewestBytes. ReadBmp leaves out the last row's padding, so a 24-bit 3 x 2
// bitmap needs 12 + 9 = 21 bytes after its pixel offset.
bool CheckLength(uint64 FileSize, uint64 FewestBytes, FReason& OutReason)
{
	if (FileSize < FewestBytes)
	{
		OutReason =
			"the file has " + std::to_string(FileSize) + " bytes, too few for the pixels its header declares (at least " + std::to_string(FewestBytes) + ")";
		return false;
	}
	return true;
}

// The sides must have passed CheckPixelLimit, because the narrowing casts here are unchecked.
void AllocatePixels(FImage& Image, int64 Width, int64 Height)
{
	Image.Width = static_cast<int32>(Width);
	Image.Height = static_cast<int32>(Height);
	// Emptied first so that every byte is zeroed, not just those added to an earlier image.
	Image.Rgba.Empty();
	Image.Rgba.SetNumZeroed(static_cast<int32>(Width * Height * 4));
}

// Size is compared before any byte is read, so short input falls through to the next test. TGA has
// no signature at the start of the file, so it is tried last, once the clearer matches have
// failed.
EImageFormat DetectFormat(const uint8* Data, size_t Size)
{
	static constexpr uint8 PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
	if (Size >= sizeof(PngSignature) && std::memcmp(Data, PngSignature, sizeof(PngSignature)) == 0)
	{
		return EImageFormat::Png;
	}
	// Start of image, then the first marker.
	if (Size >= 3 && Data[0] == 0xFF && Data[1] == 0xD8 && Data[2] == 0xFF)
	{
		return EImageFormat::Jpeg;
	}
	if (Size >= 2 && Data[0] == 'B' && Data[1] == 'M')
	{
		return EImageFormat::Bmp;
	}
	return IsTgaHeader(Data, Size) ? EImageFormat::Tga : EImageFormat::Unknown;
}

// On failure OutReason holds the cause and Out is reset, so a caller's earlier image does not
// survive a failed read. An unknown format takes the same path because bRead starts false.
bool ReadImage(const uint8* Data, size_t Size, FImage& Out, FReason& OutReason)
{
	bool bRead = false;
	switch (DetectFormat(Data, Size))
	{
	case EImageFormat::Png:
		bRead = ReadPng(Data, Size, Out, OutReason);
		break;
	case EImageFormat::Jpeg:
		bRead = ReadJpeg(Data, Size, Out, OutReason);
		break;
	case EImageFormat::Bmp:
		bRead = ReadBmp(Data, Size, Out, OutReason);
		break;
	case EImageFormat::Tga:
		bRead = ReadTga(Data, Size, Out, OutReason);
		break;
	case EImageFormat::Unknown:
		OutReason = "it is not a PNG, JPEG, BMP or TGA file";
		break;
	}
	if (!bRead)
	{
		Out = FImage(); // nothing half-decoded is kept
	}
	return bRead;
}
} // namespace KorvikImage
