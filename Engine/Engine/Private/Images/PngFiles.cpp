// PNG files through libpng, from memory. libpng reports errors by a jump back to the frame that
// set it; that frame (DecodeWithinJump) and the callbacks libpng may jump out of hold no object
// with a destructor, and everything that needs one lives in the caller.
#include "Images/ImageFormats.h"
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <png.h>

namespace
{
using namespace KorvikImage;

// Deflate turns at most 1032 bytes into one byte (258-byte matches, two one-bit codes each), so a
// file holds at least its filtered rows divided by this.
constexpr uint64 MaxInflateRatio = 1032;

struct FPngRead
{
	const uint8* Data = nullptr;
	size_t Size = 0;
	size_t Position = 0;
	FImage* Out = nullptr;
	FReason Refusal; // a refusal of our own, before libpng fails
	char Message[256] = {}; // libpng's own error
	// Set once the rows are being read; then whether all of them are done.
	png_uint_32 Height = 0;
	bool bInterlaced = false;
	bool bRowsDone = false;
};

bool AllRowsRead(png_structp Png, const FPngRead& Read)
{
	return Read.Height != 0 && (Read.bInterlaced ? png_get_current_pass_number(Png) >= 7 : png_get_current_row_number(Png) >= Read.Height);
}

void ReadFromMemory(png_structp Png, png_bytep Into, png_size_t Count)
{
	FPngRead& Read = *static_cast<FPngRead*>(png_get_io_ptr(Png));
	// After the last row libpng inflates all image data left, to check that it ends; a few
	// megabytes of it can inflate for seconds, so the read stops there, with every row kept.
	if (AllRowsRead(Png, Read))
	{
		Read.bRowsDone = true;
		png_error(Png, "image data after the last row is not read");
	}
	if (Count > Read.Size - Read.Position)
	{
		png_error(Png, "the file ends inside a chunk");
	}
	std::memcpy(Into, Read.Data + Read.Position, Count);
	Read.Position += Count;
}

[[noreturn]] void OnPngError(png_structp Png, png_const_charp Message)
{
	FPngRead& Read = *static_cast<FPngRead*>(png_get_error_ptr(Png));
	std::snprintf(Read.Message, sizeof(Read.Message), "%s", Message ? Message : "unknown error");
	png_longjmp(Png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// True when every row was read (even if libpng stopped after the last); false when libpng failed
// (Message) or a check refused the file (Refusal).
bool DecodeWithinJump(png_structp Png, png_infop Info, FPngRead& Read)
{
	if (setjmp(png_jmpbuf(Png)))
	{
		return Read.bRowsDone;
	}
	png_set_read_fn(Png, &Read, ReadFromMemory);
	// libpng's own fences, in case a check of ours misses: sides no larger than the pixel limit,
	// few and small ancillary chunks, and none of the ones textures have no use for decoded at all.
	png_set_user_limits(Png, static_cast<png_uint_32>(MaxPixels), static_cast<png_uint_32>(MaxPixels));
	png_set_chunk_cache_max(Png, 128);
	png_set_chunk_malloc_max(Png, 1u << 22);
	static const png_byte Ignored[] = "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0sBIT\0sCAL\0sPLT\0sRGB\0sTER\0tEXt\0tIME\0zTXt";
	png_set_keep_unknown_chunks(Png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
	png_set_keep_unknown_chunks(Png, PNG_HANDLE_CHUNK_NEVER, Ignored, static_cast<int>(sizeof(Ignored) / 5));

	png_read_info(Png, Info);
	png_uint_32 Width = 0;
	png_uint_32 Height = 0;
	int BitDepth = 0;
	int ColorType = 0;
	int Interlace = 0;
	png_get_IHDR(Png, Info, &Width, &Height, &BitDepth, &ColorType, &Interlace, nullptr, nullptr);
	if (!CheckPixelLimit(Width, Height, Read.Refusal))
	{
		return false;
	}
	const int Channels = png_get_channels(Png, Info);
	const uint64 FilteredRows = static_cast<uint64>(Height) * (1 + (static_cast<uint64>(Width) * Channels * BitDepth + 7) / 8);
	if (!CheckLength(Read.Size, FilteredRows / MaxInflateRatio, Read.Refusal))
	{
		return false;
	}

	// Every colour type to 8-bit RGBA: palettes, low bit depths and transparency chunks expand,
	// 16-bit channels keep their high byte, grey spreads to red, green and blue, alpha fills 255.
	const bool bHasTransparency = png_get_valid(Png, Info, PNG_INFO_tRNS) != 0;
	if (ColorType == PNG_COLOR_TYPE_PALETTE || BitDepth < 8 || bHasTransparency)
	{
		png_set_expand(Png);
	}
	if (BitDepth == 16)
	{
		png_set_strip_16(Png);
	}
	if (ColorType == PNG_COLOR_TYPE_GRAY || ColorType == PNG_COLOR_TYPE_GRAY_ALPHA)
	{
		png_set_gray_to_rgb(Png);
	}
	if ((ColorType & PNG_COLOR_MASK_ALPHA) == 0 && !bHasTransparency)
	{
		png_set_add_alpha(Png, 0xFF, PNG_FILLER_AFTER);
	}
	const int Passes = png_set_interlace_handling(Png);
	png_read_update_info(Png, Info);
	if (png_get_rowbytes(Png, Info) != static_cast<size_t>(Width) * 4)
	{
		Read.Refusal = "its colour type and bit depth do not convert to 8-bit RGBA";
		return false;
	}

	// Row by row, each interlace pass adding its pixels to rows the earlier passes began.
	AllocatePixels(*Read.Out, Width, Height);
	Read.Height = Height;
	Read.bInterlaced = Interlace != PNG_INTERLACE_NONE;
	for (int Pass = 0; Pass < Passes; ++Pass)
	{
		for (png_uint_32 Row = 0; Row < Height; ++Row)
		{
			png_read_row(Png, Read.Out->Rgba.GetData() + static_cast<size_t>(Row) * Width * 4, nullptr);
		}
	}
	return true;
}

// Frees libpng's state however the read ends.
struct FPngState
{
	png_structp Png = nullptr;
	png_infop Info = nullptr;
	~FPngState() { png_destroy_read_struct(&Png, Info ? &Info : nullptr, nullptr); }
};
} // namespace

namespace KorvikImage
{
bool ReadPng(const uint8* Data, size_t Size, FImage& Out, FReason& OutReason)
{
	FPngRead Read;
	Read.Data = Data;
	Read.Size = Size;
	Read.Out = &Out;
	FPngState State;
	State.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &Read, OnPngError, OnPngWarning);
	State.Info = State.Png ? png_create_info_struct(State.Png) : nullptr;
	if (!State.Png || !State.Info)
	{
		OutReason = "the PNG reader could not start";
		return false;
	}
	if (!DecodeWithinJump(State.Png, State.Info, Read))
	{
		OutReason = !Read.Refusal.empty() ? Read.Refusal : "PNG: " + std::string(Read.Message);
		return false;
	}
	return true;
}
} // namespace KorvikImage
