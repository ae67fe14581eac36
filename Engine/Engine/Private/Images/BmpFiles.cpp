// Windows and OS/2 bitmaps: 1, 4 and 8 bits through a palette, 16 and 32 bits through channel
// masks, 24 bits as blue, green, red; rows from the bottom unless the height is negative. The
// header must be one of the known sizes and every field one the format defines; compressed
// bitmaps (run lengths, embedded JPEG or PNG) are refused.
#include "Images/ImageFormats.h"
#include <bit>

namespace
{
using namespace KorvikImage;

constexpr size_t FileHeaderBytes = 14;

// One channel of a 16- or 32-bit pixel: the bits under a contiguous mask, widened to 8 bits by
// repeating them (5 bits 10110 give 10110101), or cut to their top 8 bits when wider.
struct FChannelMask
{
	uint32 Mask = 0;
	int32 Shift = 0;
	int32 Bits = 0;

	bool Set(uint32 InMask)
	{
		Mask = InMask;
		Shift = InMask ? std::countr_zero(InMask) : 0;
		Bits = std::popcount(InMask);
		// Contiguous: the mask shifted down is all ones.
		return !InMask || ((InMask >> Shift) & ((InMask >> Shift) + 1)) == 0;
	}
	uint8 Extract(uint32 Pixel, uint8 Missing) const
	{
		if (!Mask)
		{
			return Missing;
		}
		uint32 Value = (Pixel & Mask) >> Shift;
		if (Bits >= 8)
		{
			return static_cast<uint8>(Value >> (Bits - 8));
		}
		uint32 Widened = 0;
		for (int32 Filled = 0; Filled < 8; Filled += Bits)
		{
			Widened = (Widened << Bits) | Value;
		}
		return static_cast<uint8>(Widened >> ((8 + Bits - 1) / Bits * Bits - 8));
	}
};

} // namespace

namespace KorvikImage
{
bool ReadBmp(const uint8* Data, size_t Size, FImage& Out, FReason& OutReason)
{
	if (Size < FileHeaderBytes + 4)
	{
		return Refuse(OutReason, "BMP", "the file is shorter than its header");
	}
	const uint32 PixelOffset = ReadU32LE(Data + 10);
	const uint32 InfoBytes = ReadU32LE(Data + 14);
	// OS/2 1.x (12), Windows 3 (40), its form with masks (52, 56), Windows 95 (108) and 98 (124).
	if (InfoBytes != 12 && InfoBytes != 40 && InfoBytes != 52 && InfoBytes != 56 && InfoBytes != 108 && InfoBytes != 124)
	{
		return Refuse(OutReason, "BMP", "its header is not one of the known sizes");
	}
	if (Size < FileHeaderBytes + InfoBytes)
	{
		return Refuse(OutReason, "BMP", "the file is shorter than its header");
	}
	const uint8* Info = Data + FileHeaderBytes;
	int64 Width = 0;
	int64 Height = 0;
	uint32 Planes = 0;
	uint32 BitsPerPixel = 0;
	uint32 Compression = 0;
	uint32 ColorsUsed = 0;
	if (InfoBytes == 12)
	{
		Width = ReadU16LE(Info + 4);
		Height = ReadU16LE(Info + 6);
		Planes = ReadU16LE(Info + 8);
		BitsPerPixel = ReadU16LE(Info + 10);
	}
	else
	{
		Width = static_cast<int32>(ReadU32LE(Info + 4));
		Height = static_cast<int32>(ReadU32LE(Info + 8));
		Planes = ReadU16LE(Info + 12);
		BitsPerPixel = ReadU16LE(Info + 14);
		Compression = ReadU32LE(Info + 16);
		ColorsUsed = ReadU32LE(Info + 32);
	}
	const bool bTopDown = Height < 0;
	Height = bTopDown ? -Height : Height;
	if (Planes != 1)
	{
		return Refuse(OutReason, "BMP", "its plane count is not 1");
	}
	if (BitsPerPixel != 1 && BitsPerPixel != 4 && BitsPerPixel != 8 && BitsPerPixel != 16 && BitsPerPixel != 24 && BitsPerPixel != 32)
	{
		return Refuse(OutReason, "BMP", "its bits per pixel are not 1, 4, 8, 16, 24 or 32");
	}
	constexpr uint32 Uncompressed = 0;
	constexpr uint32 BitFields = 3;
	if (Compression != Uncompressed && Compression != BitFields)
	{
		return Refuse(OutReason, "BMP", "compressed bitmaps are not read");
	}
	if (Compression == BitFields && BitsPerPixel != 16 && BitsPerPixel != 32)
	{
		return Refuse(OutReason, "BMP", "channel masks need 16 or 32 bits per pixel");
	}
	if (InfoBytes == 12 && BitsPerPixel != 1 && BitsPerPixel != 4 && BitsPerPixel != 8 && BitsPerPixel != 24)
	{
		return Refuse(OutReason, "BMP", "its bits per pixel are not 1, 4, 8 or 24");
	}
	if (!CheckPixelLimit(Width, Height, OutReason))
	{
		return false;
	}

	// Channel masks: after a 40-byte header when it asks for them, inside the longer headers.
	size_t HeadersEnd = FileHeaderBytes + InfoBytes;
	FChannelMask Red, Green, Blue, Alpha;
	bool bOpaqueWhenAlphaIsZero = false;
	if (BitsPerPixel == 16 || BitsPerPixel == 32)
	{
		uint32 Masks[4] = {0, 0, 0, 0};
		if (Compression == BitFields)
		{
			if (InfoBytes == 40)
			{
				if (Size < HeadersEnd + 12)
				{
					return Refuse(OutReason, "BMP", "the file is shorter than its channel masks");
				}
				for (int32 Channel = 0; Channel < 3; ++Channel)
				{
					Masks[Channel] = ReadU32LE(Data + HeadersEnd + 4 * Channel);
				}
				HeadersEnd += 12;
			}
			else
			{
				for (int32 Channel = 0; Channel < (InfoBytes == 52 ? 3 : 4); ++Channel)
				{
					Masks[Channel] = ReadU32LE(Info + 40 + 4 * Channel);
				}
			}
		}
		else if (BitsPerPixel == 16)
		{
			Masks[0] = 0x7C00;
			Masks[1] = 0x03E0;
			Masks[2] = 0x001F;
		}
		else
		{
			// The fourth byte is alpha, unless no pixel uses it: writers leave it zero.
			Masks[0] = 0x00FF0000;
			Masks[1] = 0x0000FF00;
			Masks[2] = 0x000000FF;
			Masks[3] = 0xFF000000;
			bOpaqueWhenAlphaIsZero = true;
		}
		if (!Red.Set(Masks[0]) || !Green.Set(Masks[1]) || !Blue.Set(Masks[2]) || !Alpha.Set(Masks[3]) || !Red.Mask || !Green.Mask || !Blue.Mask)
		{
			return Refuse(OutReason, "BMP", "its channel masks are empty or not contiguous");
		}
	}

	// The palette lies between the headers and the pixels: three bytes an entry for OS/2 1.x,
	// four otherwise, blue first.
	uint8 Palette[256][4] = {};
	if (BitsPerPixel <= 8)
	{
		const size_t EntryBytes = InfoBytes == 12 ? 3 : 4;
		if (PixelOffset < HeadersEnd || PixelOffset > Size)
		{
			return Refuse(OutReason, "BMP", "its pixels do not start after its headers");
		}
		size_t Entries = (PixelOffset - HeadersEnd) / EntryBytes;
		Entries = std::min<size_t>(Entries, size_t(1) << BitsPerPixel);
		if (ColorsUsed != 0 && ColorsUsed < Entries)
		{
			Entries = ColorsUsed;
		}
		if (Entries == 0)
		{
			return Refuse(OutReason, "BMP", "it has no palette");
		}
		// Indices past the palette give opaque black.
		for (size_t Entry = 0; Entry < 256; ++Entry)
		{
			Palette[Entry][3] = 255;
		}
		for (size_t Entry = 0; Entry < Entries; ++Entry)
		{
			const uint8* Source = Data + HeadersEnd + Entry * EntryBytes;
			Palette[Entry][0] = Source[2];
			Palette[Entry][1] = Source[1];
			Palette[Entry][2] = Source[0];
		}
	}
	else if (PixelOffset < HeadersEnd)
	{
		return Refuse(OutReason, "BMP", "its pixels do not start after its headers");
	}

	// Rows are padded to four bytes; the last row's padding may be missing.
	const uint64 RowBytes = (static_cast<uint64>(Width) * BitsPerPixel + 7) / 8;
	const uint64 Stride = (RowBytes + 3) / 4 * 4;
	if (!CheckLength(Size, PixelOffset + Stride * static_cast<uint64>(Height - 1) + RowBytes, OutReason))
	{
		return false;
	}

	AllocatePixels(Out, Width, Height);
	bool bAnyAlpha = false;
	for (int64 FileRow = 0; FileRow < Height; ++FileRow)
	{
		const uint8* Source = Data + PixelOffset + FileRow * Stride;
		uint8* Target = Out.Rgba.GetData() + (bTopDown ? FileRow : Height - 1 - FileRow) * Width * 4;
		if (BitsPerPixel <= 8)
		{
			const uint32 IndexMask = (1u << BitsPerPixel) - 1;
			for (uint64 Bit = 0; Bit < static_cast<uint64>(Width) * BitsPerPixel; Bit += BitsPerPixel, Target += 4)
			{
				const uint8* Color = Palette[(Source[Bit / 8] >> (8 - BitsPerPixel - Bit % 8)) & IndexMask];
				Target[0] = Color[0];
				Target[1] = Color[1];
				Target[2] = Color[2];
				Target[3] = Color[3];
			}
		}
		else if (BitsPerPixel == 24)
		{
			for (const uint8* Pixel = Source; Pixel < Source + Width * 3; Pixel += 3, Target += 4)
			{
				Target[0] = Pixel[2];
				Target[1] = Pixel[1];
				Target[2] = Pixel[0];
				Target[3] = 255;
			}
		}
		else
		{
			const int64 PixelBytes = BitsPerPixel / 8;
			for (const uint8* Stored = Source; Stored < Source + Width * PixelBytes; Stored += PixelBytes, Target += 4)
			{
				const uint32 Pixel = PixelBytes == 2 ? ReadU16LE(Stored) : ReadU32LE(Stored);
				Target[0] = Red.Extract(Pixel, 0);
				Target[1] = Green.Extract(Pixel, 0);
				Target[2] = Blue.Extract(Pixel, 0);
				Target[3] = Alpha.Extract(Pixel, 255);
				bAnyAlpha |= Target[3] != 0;
			}
		}
	}
	if (bOpaqueWhenAlphaIsZero && !bAnyAlpha)
	{
		for (int32 Index = 3; Index < Out.Rgba.Num(); Index += 4)
		{
			Out.Rgba[Index] = 255;
		}
	}
	return true;
}
} // namespace KorvikImage
