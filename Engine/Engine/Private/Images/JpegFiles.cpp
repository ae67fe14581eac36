// JPEG files through libjpeg-turbo, from memory. Its errors end in a jump back to the frame that
// set it (DecodeWithinJump); that frame and the callbacks hold no object with a destructor, and
// everything that needs one lives in the caller.
#include "Images/ImageFormats.h"
#include <csetjmp>
#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

namespace
{
using namespace KorvikImage;

// Real files have about ten scans; a file with hundreds spends its time rereading the same
// coefficients.
constexpr int MaxScans = 100;
// Warnings about corrupt data that a file may raise before it counts as unreadable.
constexpr int MaxWarnings = 100;
// The decoder's own memory, mostly the coefficients a progressive file keeps for the whole image:
// enough for the largest image the pixel limit allows, in four full-resolution components.
constexpr long MaxDecoderMemory = 640l << 20;

// Plain data, with libjpeg's record first: callbacks are handed that record's address.
struct FJpegErrors
{
	jpeg_error_mgr Manager;
	jmp_buf Jump;
	int Warnings;
	char Message[JMSG_LENGTH_MAX];
};

struct FJpegRead
{
	FJpegErrors Errors{};
	jpeg_progress_mgr Progress{};
	FImage* Out = nullptr;
	FReason Refusal;
};

FJpegErrors& ErrorsOf(j_common_ptr Decoder) { return *reinterpret_cast<FJpegErrors*>(Decoder->err); }

[[noreturn]] void OnJpegError(j_common_ptr Decoder)
{
	FJpegErrors& Errors = ErrorsOf(Decoder);
	(*Decoder->err->format_message)(Decoder, Errors.Message);
	std::longjmp(Errors.Jump, 1);
}

[[noreturn]] void RefuseWith(j_common_ptr Decoder, const char* Message)
{
	FJpegErrors& Errors = ErrorsOf(Decoder);
	std::snprintf(Errors.Message, sizeof(Errors.Message), "%s", Message);
	std::longjmp(Errors.Jump, 1);
}

// Entropy data that runs out before the pixels do is a file too short for its header: the
// decoder would fill the rest with grey, as long as the header asks.
void OnJpegMessage(j_common_ptr Decoder, int Level)
{
	if (Level >= 0)
	{
		return; // traces
	}
	if (Decoder->err->msg_code == JWRN_HIT_MARKER)
	{
		RefuseWith(Decoder, "its compressed data ends before its pixels do");
	}
	if (++ErrorsOf(Decoder).Warnings > MaxWarnings)
	{
		RefuseWith(Decoder, "too much corrupt data");
	}
}

void OnJpegProgress(j_common_ptr Decoder)
{
	if (reinterpret_cast<j_decompress_ptr>(Decoder)->input_scan_number > MaxScans)
	{
		RefuseWith(Decoder, "more scans than a file needs");
	}
}

// The fewest bytes the header's image can be coded in: with Huffman coding every 8 x 8 block of
// every component costs at least one bit (its DC difference).
uint64 FewestBytes(const jpeg_decompress_struct& Decoder)
{
	uint64 Blocks = 0;
	for (int Index = 0; Index < Decoder.num_components; ++Index)
	{
		Blocks += static_cast<uint64>(Decoder.comp_info[Index].width_in_blocks) * Decoder.comp_info[Index].height_in_blocks;
	}
	return (Blocks + 7) / 8;
}

// Adobe's inverted CMYK to RGB: each channel times black, over 255, rounded.
uint8 TimesBlack(uint32 Channel, uint32 Black)
{
	const uint32 Product = Channel * Black + 128;
	return static_cast<uint8>((Product + (Product >> 8)) >> 8);
}

bool DecodeWithinJump(jpeg_decompress_struct& Decoder, const uint8* Data, size_t Size, FJpegRead& Read)
{
	if (setjmp(Read.Errors.Jump))
	{
		return false;
	}
	jpeg_create_decompress(&Decoder);
	Decoder.mem->max_memory_to_use = MaxDecoderMemory;
	Decoder.progress = &Read.Progress;
	jpeg_mem_src(&Decoder, Data, static_cast<unsigned long>(Size));
	if (jpeg_read_header(&Decoder, TRUE) != JPEG_HEADER_OK)
	{
		Read.Refusal = "JPEG: the file holds tables but no image";
		return false;
	}
	if (!CheckPixelLimit(Decoder.image_width, Decoder.image_height, Read.Refusal))
	{
		return false;
	}
	// Arithmetic coding can code a block in less than a bit, so no length check could bound the
	// work; the files games meet use Huffman coding.
	if (Decoder.arith_code)
	{
		Read.Refusal = "JPEG: arithmetic coding is not read";
		return false;
	}
	if (!CheckLength(Size, FewestBytes(Decoder), Read.Refusal))
	{
		return false;
	}
	const bool bCmyk = Decoder.jpeg_color_space == JCS_CMYK || Decoder.jpeg_color_space == JCS_YCCK;
	Decoder.out_color_space = bCmyk ? JCS_CMYK : JCS_EXT_RGBA;
	jpeg_start_decompress(&Decoder);
	if (Decoder.output_width != Decoder.image_width || Decoder.output_height != Decoder.image_height || Decoder.output_components != 4)
	{
		Read.Refusal = "JPEG: its colour space does not convert to RGB";
		return false;
	}

	AllocatePixels(*Read.Out, Decoder.output_width, Decoder.output_height);
	const size_t RowBytes = static_cast<size_t>(Decoder.output_width) * 4;
	while (Decoder.output_scanline < Decoder.output_height)
	{
		JSAMPROW Row = Read.Out->Rgba.GetData() + static_cast<size_t>(Decoder.output_scanline) * RowBytes;
		if (jpeg_read_scanlines(&Decoder, &Row, 1) != 1)
		{
			Read.Refusal = "JPEG: the decoder stopped before the last row";
			return false;
		}
		if (bCmyk)
		{
			for (size_t Offset = 0; Offset < RowBytes; Offset += 4)
			{
				uint8* Pixel = Row + Offset;
				const uint32 Black = Pixel[3];
				Pixel[0] = TimesBlack(Pixel[0], Black);
				Pixel[1] = TimesBlack(Pixel[1], Black);
				Pixel[2] = TimesBlack(Pixel[2], Black);
				Pixel[3] = 255;
			}
		}
	}
	// Every pixel is read; whatever follows the last scan (or a missing end marker) changes none.
	return true;
}

// Frees the decoder's state however the read ends.
struct FJpegState
{
	jpeg_decompress_struct Decoder{};
	~FJpegState()
	{
		if (Decoder.mem)
		{
			jpeg_destroy_decompress(&Decoder);
		}
	}
};
} // namespace

namespace KorvikImage
{
bool ReadJpeg(const uint8* Data, size_t Size, FImage& Out, FReason& OutReason)
{
	FJpegRead Read;
	Read.Out = &Out;
	FJpegState State;
	State.Decoder.err = jpeg_std_error(&Read.Errors.Manager);
	Read.Errors.Manager.error_exit = OnJpegError;
	Read.Errors.Manager.emit_message = OnJpegMessage;
	Read.Progress.progress_monitor = OnJpegProgress;
	if (!DecodeWithinJump(State.Decoder, Data, Size, Read))
	{
		OutReason = !Read.Refusal.empty() ? Read.Refusal : "JPEG: " + std::string(Read.Errors.Message);
		return false;
	}
	return true;
}
} // namespace KorvikImage
