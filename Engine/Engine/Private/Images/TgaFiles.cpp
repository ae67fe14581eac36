// Truevision TGA: colour-mapped, true-colour and grey images, uncompressed or run-length encoded.
// The format has no signature, so a file counts as TGA only when every header field holds a value
// the format defines for its image type.
#include "Images/ImageFormats.h"

namespace
{
using namespace KorvikImage;

constexpr size_t HeaderBytes = 18;

enum ETgaImageType : uint8
{
	ColorMapped = 1,
	TrueColor = 2,
	Grey = 3,
	RunLength = 8, // added to one of the three
};

struct FTgaHeader
{
	uint32 IdBytes = 0;
	bool bHasColorMap = false;
	uint32 ImageType = 0; // without the run-length flag
	bool bRunLength = false;
	uint32 MapFirst = 0;
	uint32 MapLength = 0;
	uint32 MapEntryBits = 0;
	uint32 Width = 0;
	uint32 Height = 0;
	uint32 PixelBits = 0;
	bool bTopDown = false;
	bool bRightToLeft = false;

	uint32 PixelBytes() const { return (PixelBits + 7) / 8; }
	uint32 MapEntryBytes() const { return (MapEntryBits + 7) / 8; }
};

bool ParseHeader(const uint8* Data, size_t Size, FTgaHeader& Header)
{
	if (Size < HeaderBytes)
	{
		return false;
	}
	Header.IdBytes = Data[0];
	const uint32 ColorMapType = Data[1];
	const uint32 ImageType = Data[2];
	Header.MapFirst = ReadU16LE(Data + 3);
	Header.MapLength = ReadU16LE(Data + 5);
	Header.MapEntryBits = Data[7];
	Header.Width = ReadU16LE(Data + 12);
	Header.Height = ReadU16LE(Data + 14);
	Header.PixelBits = Data[16];
	const uint32 Descriptor = Data[17];
	if (ColorMapType > 1 || (Descriptor & 0xC0) != 0 || Header.Width == 0 || Header.Height == 0)
	{
		return false;
	}
	Header.bHasColorMap = ColorMapType == 1;
	Header.bRunLength = (ImageType & RunLength) != 0;
	Header.ImageType = ImageType & ~uint32(RunLength);
	Header.bTopDown = (Descriptor & 0x20) != 0;
	Header.bRightToLeft = (Descriptor & 0x10) != 0;
	const uint32 AlphaBits = Descriptor & 0x0F;
	auto IsColorDepth = [](uint32 Bits) { return Bits == 15 || Bits == 16 || Bits == 24 || Bits == 32; };
	if (Header.bHasColorMap && (!IsColorDepth(Header.MapEntryBits) || Header.MapLength == 0 || Header.MapFirst + Header.MapLength > 65536))
	{
		return false;
	}
	if (!Header.bHasColorMap && (Header.MapFirst != 0 || Header.MapLength != 0 || Header.MapEntryBits != 0))
	{
		return false;
	}
	switch (Header.ImageType)
	{
	case ColorMapped:
		return Header.bHasColorMap && (Header.PixelBits == 8 || Header.PixelBits == 16) && AlphaBits <= 8;
	case TrueColor:
		return IsColorDepth(Header.PixelBits) && AlphaBits <= (Header.PixelBits == 32 ? 8u : (Header.PixelBits == 24 ? 0u : 1u));
	case Grey:
		return (Header.PixelBits == 8 && AlphaBits == 0) || (Header.PixelBits == 16 && AlphaBits <= 8);
	default:
		return false;
	}
}

// One stored colour to RGBA: 15 and 16 bits are five bits a channel (the top bit ignored, as
// writers disagree on it), 24 and 32 bits are blue, green, red (and alpha); grey is one byte and
// an optional alpha byte.
void DecodeColor(const uint8* Stored, uint32 Bits, bool bGrey, uint8* Target)
{
	if (bGrey)
	{
		Target[0] = Target[1] = Target[2] = Stored[0];
		Target[3] = Bits == 16 ? Stored[1] : 255;
	}
	else if (Bits <= 16)
	{
		const uint32 Packed = ReadU16LE(Stored);
		Target[0] = static_cast<uint8>(((Packed >> 10) & 31) * 255 / 31);
		Target[1] = static_cast<uint8>(((Packed >> 5) & 31) * 255 / 31);
		Target[2] = static_cast<uint8>((Packed & 31) * 255 / 31);
		Target[3] = 255;
	}
	else
	{
		Target[0] = Stored[2];
		Target[1] = Stored[1];
		Target[2] = Stored[0];
		Target[3] = Bits == 32 ? Stored[3] : 255;
	}
}

} // namespace

namespace KorvikImage
{
bool IsTgaHeader(const uint8* Data, size_t Size)
{
	FTgaHeader Header;
	return ParseHeader(Data, Size, Header);
}

bool ReadTga(const uint8* Data, size_t Size, FImage& Out, FReason& OutReason)
{
	FTgaHeader Header;
	if (!ParseHeader(Data, Size, Header))
	{
		return Refuse(OutReason, "TGA", "its header holds values the format does not define");
	}
	if (!CheckPixelLimit(Header.Width, Header.Height, OutReason))
	{
		return false;
	}
	const uint64 MapOffset = HeaderBytes + Header.IdBytes;
	const uint64 MapBytes = Header.bHasColorMap ? uint64(Header.MapLength) * Header.MapEntryBytes() : 0;
	const uint64 PixelOffset = MapOffset + MapBytes;
	const uint64 Pixels = uint64(Header.Width) * Header.Height;
	const uint32 PixelBytes = Header.PixelBytes();
	// Run-length packets hold at most 128 pixels, each packet a count byte and at least one pixel.
	const uint64 PixelDataBytes = Header.bRunLength ? (Pixels + 127) / 128 * (1 + PixelBytes) : Pixels * PixelBytes;
	if (!CheckLength(Size, PixelOffset + PixelDataBytes, OutReason))
	{
		return false;
	}

	// Colour map entries in RGBA; indices name entries from MapFirst on, others give opaque black.
	TArray<uint8> Map;
	if (Header.ImageType == ColorMapped)
	{
		Map.SetNumZeroed(65536 * 4);
		for (uint32 Entry = 0; Entry < 65536; ++Entry)
		{
			Map[static_cast<int32>(Entry * 4 + 3)] = 255;
		}
		for (uint32 Entry = 0; Entry < Header.MapLength; ++Entry)
		{
			DecodeColor(Data + MapOffset + Entry * Header.MapEntryBytes(), Header.MapEntryBits, false, Map.GetData() + (Header.MapFirst + Entry) * 4);
		}
	}
	const bool bGrey = Header.ImageType == Grey;
	auto DecodePixel = [&](const uint8* Stored, uint8* Target) {
		if (Header.ImageType == ColorMapped)
		{
			const uint32 Index = PixelBytes == 1 ? Stored[0] : ReadU16LE(Stored);
			const uint8* Color = Map.GetData() + Index * 4;
			Target[0] = Color[0];
			Target[1] = Color[1];
			Target[2] = Color[2];
			Target[3] = Color[3];
		}
		else
		{
			DecodeColor(Stored, Header.PixelBits, bGrey, Target);
		}
	};

	// Pixels in stored order, then placed: rows from the bottom unless the descriptor says top,
	// columns from the left unless it says right.
	AllocatePixels(Out, Header.Width, Header.Height);
	const uint8* Read = Data + PixelOffset;
	const uint8* End = Data + Size;
	uint64 Done = 0;
	// Where the next stored pixel goes: walked along its row, and to the next row at the row's end.
	const int64 Step = Header.bRightToLeft ? -4 : 4;
	const int64 RowStep = Header.bTopDown ? int64(Header.Width) * 4 : -int64(Header.Width) * 4;
	uint8* RowStart =
		Out.Rgba.GetData() + (Header.bTopDown ? 0 : int64(Header.Height - 1) * Header.Width * 4) + (Header.bRightToLeft ? int64(Header.Width - 1) * 4 : 0);
	uint8* Target = RowStart;
	uint32 Column = 0;
	auto Advance = [&] {
		if (++Column < Header.Width)
		{
			Target += Step;
		}
		else if (Done + 1 < Pixels) // the last pixel has no next row to step to
		{
			Column = 0;
			RowStart += RowStep;
			Target = RowStart;
		}
		++Done;
	};
	while (Done < Pixels)
	{
		uint64 Count = Pixels - Done;
		bool bRepeat = false;
		if (Header.bRunLength)
		{
			if (Read >= End)
			{
				return Refuse(OutReason, "TGA", "its run-length data ends before its pixels do");
			}
			const uint8 Packet = *Read++;
			Count = std::min<uint64>(1 + (Packet & 127), Pixels - Done);
			bRepeat = (Packet & 128) != 0;
		}
		const uint64 StoredBytes = (bRepeat ? 1 : Count) * PixelBytes;
		if (static_cast<uint64>(End - Read) < StoredBytes)
		{
			return Refuse(OutReason, "TGA", "its pixel data ends before its pixels do");
		}
		for (uint64 Index = 0; Index < Count; ++Index)
		{
			DecodePixel(bRepeat ? Read : Read + Index * PixelBytes, Target);
			Advance();
		}
		Read += StoredBytes;
	}
	return true;
}
} // namespace KorvikImage
