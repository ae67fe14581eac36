// Textures read from image files: every format and depth the loader reads gives the picture its
// fixture holds, and files that are not images, declare more pixels than the limit or are too
// short for what they declare are refused with a warning before anything is decoded. The fixtures
// are the image fuzz target's seeds (scripts/make-image-seeds.py writes them from the same picture).
#include "Engine/Texture2D.h"
#include "KorvikTestHelpers.h"
#include "TempFolder.h"
#include <array>
#include <cstdio>
#include <fstream>

namespace
{
using FRgba = std::array<uint8, 4>;

std::string FixturePath(const std::string& Name)
{
	std::string Root = __FILE__;
	Root = Root.substr(0, Root.rfind("/Tests/"));
	return Root + "/Tests/Fuzz/corpus/FuzzImage/" + Name;
}

// The fixtures' picture: 5 x 3, rows from the top.
constexpr int32 PictureWidth = 5;
constexpr int32 PictureHeight = 3;
const FRgba Picture[PictureWidth * PictureHeight] = {
	{255, 0, 0, 255}, {255, 0, 0, 255}, {255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 0}, //
	{0, 0, 255, 0}, {255, 255, 255, 255}, {255, 255, 255, 255}, {10, 20, 30, 200}, {128, 64, 32, 255}, //
	{200, 100, 50, 64}, {1, 2, 3, 4}, {250, 240, 230, 255}, {250, 240, 230, 255}, {17, 34, 51, 255}, //
};

// How a format stores the picture, as the pixel it gives back.
enum class EStored
{
	Colour, // red, green, blue and alpha
	Opaque, // no alpha: 255
	Grey, // one grey channel
	GreyAlpha, // grey and alpha
	BlackOrWhite, // one bit
	FiveBitsRepeated, // five bits a channel, widened by repeating the bits
	FiveSixFiveRepeated, // five, six and five bits, widened by repeating the bits
	FiveBitsScaled, // five bits a channel, widened by 255 / 31
};

FRgba Expected(const FRgba& Pixel, EStored Stored)
{
	const uint8 Grey = static_cast<uint8>((Pixel[0] * 77 + Pixel[1] * 150 + Pixel[2] * 29) >> 8);
	auto Repeat = [](uint8 Value, int32 Bits) {
		const uint32 Top = Value >> (8 - Bits);
		return static_cast<uint8>((Top << (8 - Bits)) | (Top >> (2 * Bits - 8)));
	};
	switch (Stored)
	{
	case EStored::Colour:
		return Pixel;
	case EStored::Opaque:
		return {Pixel[0], Pixel[1], Pixel[2], 255};
	case EStored::Grey:
		return {Grey, Grey, Grey, 255};
	case EStored::GreyAlpha:
		return {Grey, Grey, Grey, Pixel[3]};
	case EStored::BlackOrWhite:
	{
		const uint8 Mono = Pixel[0] + Pixel[1] + Pixel[2] >= 384 ? 255 : 0;
		return {Mono, Mono, Mono, 255};
	}
	case EStored::FiveBitsRepeated:
		return {Repeat(Pixel[0], 5), Repeat(Pixel[1], 5), Repeat(Pixel[2], 5), 255};
	case EStored::FiveSixFiveRepeated:
		return {Repeat(Pixel[0], 5), Repeat(Pixel[1], 6), Repeat(Pixel[2], 5), 255};
	case EStored::FiveBitsScaled:
		return {static_cast<uint8>((Pixel[0] >> 3) * 255 / 31), static_cast<uint8>((Pixel[1] >> 3) * 255 / 31), static_cast<uint8>((Pixel[2] >> 3) * 255 / 31),
			255};
	}
	return Pixel;
}

FRgba ToRgba(const FLinearColor& Color)
{
	const FColor Bytes = Color.ToFColor(true);
	return {Bytes.R, Bytes.G, Bytes.B, Bytes.A};
}
} // namespace

TEST(ImageFiles, EveryFormatAndDepthGivesItsPicture)
{
	EnsureEngineStarted();
	const struct
	{
		const char* File;
		EStored Stored;
	} Cases[] = {
		{"png_gray8.png", EStored::Grey},
		{"png_gray16.png", EStored::Grey}, // 16-bit samples keep their high byte
		{"png_gray1.png", EStored::BlackOrWhite},
		{"png_gray_alpha8.png", EStored::GreyAlpha},
		{"png_gray_alpha16.png", EStored::GreyAlpha},
		{"png_rgb8.png", EStored::Opaque},
		{"png_rgb16.png", EStored::Opaque},
		{"png_rgba8.png", EStored::Colour},
		{"png_rgba16.png", EStored::Colour},
		{"png_palette4.png", EStored::Colour}, // alpha from the transparency chunk
		{"png_palette8.png", EStored::Colour},
		{"png_rgba8_interlaced.png", EStored::Colour},
		{"png_rgba8_empty_first_idat.png", EStored::Colour}, // and text and gamma chunks, ignored
		{"png_rgba8_trailing_data.png", EStored::Colour}, // image data going on past the last row
		{"bmp_1bit.bmp", EStored::BlackOrWhite},
		{"bmp_4bit.bmp", EStored::Opaque},
		{"bmp_8bit.bmp", EStored::Opaque},
		{"bmp_16bit_555.bmp", EStored::FiveBitsRepeated},
		{"bmp_16bit_565.bmp", EStored::FiveSixFiveRepeated},
		{"bmp_24bit.bmp", EStored::Opaque},
		{"bmp_24bit_top_down.bmp", EStored::Opaque},
		{"bmp_32bit_alpha.bmp", EStored::Colour},
		{"bmp_32bit_zero_alpha.bmp", EStored::Opaque}, // an alpha byte no pixel uses means opaque
		{"bmp_32bit_v5_masks.bmp", EStored::Colour},
		{"bmp_os2_8bit.bmp", EStored::Opaque},
		{"bmp_os2_24bit.bmp", EStored::Opaque},
		{"tga_32bit_top_left.tga", EStored::Colour},
		{"tga_32bit_right_to_left.tga", EStored::Colour},
		{"tga_24bit.tga", EStored::Opaque},
		{"tga_16bit.tga", EStored::FiveBitsScaled},
		{"tga_grey8.tga", EStored::Grey},
		{"tga_grey_alpha16.tga", EStored::GreyAlpha},
		{"tga_colour_mapped.tga", EStored::Opaque},
		{"tga_32bit_rle.tga", EStored::Colour},
		{"tga_24bit_rle.tga", EStored::Opaque},
		{"tga_grey8_rle.tga", EStored::Grey},
		{"tga_colour_mapped_rle.tga", EStored::Opaque},
	};
	for (const auto& Case : Cases)
	{
		FLogCapture Log;
		UTexture2D* Texture = UTexture2D::LoadFromFile(FString(FixturePath(Case.File)));
		ASSERT_NE(Texture, nullptr) << Case.File << ": " << (Log.Lines.empty() ? "" : Log.Lines.back());
		EXPECT_TRUE(Log.Lines.empty()) << Case.File;
		ASSERT_EQ(Texture->GetSizeX(), PictureWidth) << Case.File;
		ASSERT_EQ(Texture->GetSizeY(), PictureHeight) << Case.File;
		const TArray<FLinearColor>& Pixels = Texture->GetPlatformData()->Pixels;
		for (int32 Index = 0; Index < PictureWidth * PictureHeight; ++Index)
		{
			const FRgba Want = Expected(Picture[Index], Case.Stored);
			EXPECT_EQ(Pixels[Index], FLinearColor(FColor(Want[0], Want[1], Want[2], Want[3])))
				<< Case.File << " pixel " << Index % PictureWidth << ", " << Index / PictureWidth;
		}
		DestroyObject(Texture);
	}
}

TEST(ImageFiles, JpegFilesGiveTheirFlatQuadrants)
{
	EnsureEngineStarted();
	// 16 x 16 of four flat 8 x 8 quadrants, coded at quality 95: each quadrant's inner pixels come
	// back within a few levels, whatever the sampling or the order of scans.
	const FRgba Quadrants[4] = {{200, 30, 40, 255}, {30, 180, 60, 255}, {40, 60, 200, 255}, {230, 230, 230, 255}};
	const struct
	{
		const char* File;
		bool bGrey;
	} Cases[] = {
		{"jpeg_gray.jpg", true},
		{"jpeg_gray_progressive.jpg", true},
		{"jpeg_colour_420.jpg", false},
		{"jpeg_colour_444.jpg", false},
		{"jpeg_colour_progressive.jpg", false},
		{"jpeg_colour_restarts.jpg", false},
		{"jpeg_cmyk.jpg", false}, // Adobe's inverted CMYK: each channel times black
		{"jpeg_ycck.jpg", false},
	};
	for (const auto& Case : Cases)
	{
		UTexture2D* Texture = UTexture2D::LoadFromFile(FString(FixturePath(Case.File)));
		ASSERT_NE(Texture, nullptr) << Case.File;
		ASSERT_EQ(Texture->GetSizeX(), 16) << Case.File;
		ASSERT_EQ(Texture->GetSizeY(), 16) << Case.File;
		const TArray<FLinearColor>& Pixels = Texture->GetPlatformData()->Pixels;
		for (int32 Quadrant = 0; Quadrant < 4; ++Quadrant)
		{
			const FRgba Want = Expected(Quadrants[Quadrant], Case.bGrey ? EStored::Grey : EStored::Opaque);
			for (const int32 Inner : {2, 5})
			{
				const int32 X = (Quadrant % 2) * 8 + Inner;
				const int32 Y = (Quadrant / 2) * 8 + Inner;
				const FRgba Got = ToRgba(Pixels[X + 16 * Y]);
				for (int32 Channel = 0; Channel < 4; ++Channel)
				{
					EXPECT_NEAR(Got[Channel], Want[Channel], 4) << Case.File << " pixel " << X << ", " << Y << " channel " << Channel;
				}
			}
		}
		DestroyObject(Texture);
	}
}

TEST(ImageFiles, HostileFilesAreRefusedBeforeDecoding)
{
	EnsureEngineStarted();
	// Each gave a crash, a stall of seconds or wrong pixels; now a warning that says why, and null.
	const struct
	{
		const char* File;
		const char* Reason;
	} Cases[] = {
		{"hostile_pgm16_header_only.pgm", "not a PNG, JPEG, BMP or TGA file"}, // was an overread
		{"hostile_pgm16_2x2.pgm", "not a PNG, JPEG, BMP or TGA file"}, // was wrong pixels
		{"hostile_pgm_huge_size.pgm", "not a PNG, JPEG, BMP or TGA file"}, // was a signed overflow
		{"hostile_bmp_1bit_16777216_rows.bmp", "too few for the pixels its header declares"}, // was 31 s and 1.3 GB
		{"hostile_bmp_top_down_16x16777200.bmp", "16 x 16777200 pixels, more than the 67108864"}, // was 1 GB decoded
		{"hostile_bmp_rle8.bmp", "compressed bitmaps are not read"},
		{"hostile_jpeg_huffman_300_codes.jpg", "Bogus Huffman table"}, // was writes past the decoder's arrays
		{"hostile_jpeg_8192_square_short.jpg", "too few for the pixels its header declares"},
		{"hostile_png_empty_idat.png", "Not enough image data"}, // was a null pointer given to memcpy
		{"hostile_png_65535_square.png", "65535 x 65535 pixels, more than the 67108864"},
		{"hostile_png_8192_square_short.png", "too few for the pixels its header declares"},
		{"hostile_tga_rle_short.tga", "too few for the pixels its header declares"},
	};
	for (const auto& Case : Cases)
	{
		FLogCapture Log;
		EXPECT_EQ(UTexture2D::LoadFromFile(FString(FixturePath(Case.File))), nullptr) << Case.File;
		ASSERT_EQ(Log.Lines.size(), 1u) << Case.File;
		EXPECT_NE(Log.Lines[0].find(Case.File), std::string::npos) << Log.Lines[0];
		EXPECT_NE(Log.Lines[0].find(Case.Reason), std::string::npos) << Log.Lines[0];
	}
}

TEST(ImageFiles, TruncatedAndBrokenFilesOfEveryFormatAreRefused)
{
	EnsureEngineStarted();
	// Fixtures cut short by one byte, inside their last 40 bytes (a JPEG's last scan), to their first
	// half or to 12 bytes: refused with a warning,
	// unless the cut only loses what follows the pixels (a PNG's end chunk, a JPEG's end marker, a
	// bitmap's last row padding).
	const FTempFolder Temp;
	for (const char* Name : {"png_rgba8.png", "png_palette8.png", "png_rgba8_interlaced.png", "jpeg_colour_420.jpg", "jpeg_colour_progressive.jpg",
			 "bmp_8bit.bmp", "bmp_24bit.bmp", "bmp_32bit_v5_masks.bmp", "tga_32bit_top_left.tga", "tga_24bit_rle.tga", "tga_colour_mapped_rle.tga"})
	{
		const std::vector<uint8> Whole = FTempFolder::ReadBytesAt(FixturePath(Name));
		ASSERT_GT(Whole.size(), 50u) << Name;
		for (const size_t Keep : {Whole.size() - 1, Whole.size() - 40, Whole.size() / 2, size_t(12)})
		{
			const std::filesystem::path Cut = Temp.File(std::string("cut_") + Name);
			std::ofstream(Cut, std::ios::binary).write(reinterpret_cast<const char*>(Whole.data()), static_cast<std::streamsize>(Keep));
			FLogCapture Log;
			UTexture2D* Texture = UTexture2D::LoadFromFile(FString(Cut.string()));
			if (Texture)
			{
				EXPECT_EQ(Keep, Whole.size() - 1) << Name << " kept " << Keep << " bytes and still loaded";
				EXPECT_GT(Texture->GetSizeX() * Texture->GetSizeY(), 0);
				DestroyObject(Texture);
			}
			else
			{
				EXPECT_EQ(Log.Lines.size(), 1u) << Name << " cut to " << Keep;
			}
		}
	}
}
