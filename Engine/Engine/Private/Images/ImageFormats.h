#pragma once
// Reading image files from bytes that anyone may have made. Every reader follows the same order:
// parse the header, refuse a size past the pixel limit and a file too short for the pixels its
// header declares, and only then allocate and decode. A reader never crashes, never reads outside
// the bytes it is given and never runs for longer than its input justifies; what it cannot read it
// refuses with a reason.
#include "CoreMinimal.h"
#include <cstddef>
#include <string>

namespace KorvikImage
{
// More pixels than this are refused before anything is decoded (a 8192 x 8192 image is the
// largest square that passes).
inline constexpr int64 MaxPixels = int64(1) << 26;
// Larger files are refused unread: no image within the pixel limit needs more (16-bit RGBA
// stored raw, and room for metadata).
inline constexpr int64 MaxFileBytes = MaxPixels * 8 + (int64(1) << 24);

// Decoded pixels: red, green, blue and alpha bytes, rows from the top, Width per row.
struct FImage
{
	int32 Width = 0;
	int32 Height = 0;
	TArray<uint8> Rgba;
};

// Why a file was refused, for the warning that names the file.
using FReason = std::string;

// Gives false with the reason, named after the format ("BMP: ...").
inline bool Refuse(FReason& OutReason, const char* Format, const char* Why)
{
	OutReason = std::string(Format) + ": " + Why;
	return false;
}
// True when Width x Height is a size the pixel limit allows (both at least 1).
bool CheckPixelLimit(int64 Width, int64 Height, FReason& OutReason);
// True when a file of FileSize bytes can hold what its header declares, at least FewestBytes.
bool CheckLength(uint64 FileSize, uint64 FewestBytes, FReason& OutReason);
// Allocates the pixels of an image whose size passed CheckPixelLimit; every byte is zero.
void AllocatePixels(FImage& Image, int64 Width, int64 Height);

enum class EImageFormat
{
	Png,
	Jpeg,
	Bmp,
	Tga,
	Unknown,
};

// The format by the file's signature bytes; TGA, which has none, by a header whose every field
// holds a value the format defines.
EImageFormat DetectFormat(const uint8* Data, size_t Size);
bool IsTgaHeader(const uint8* Data, size_t Size);

// One reader per format; each is given the whole file.
bool ReadPng(const uint8* Data, size_t Size, FImage& Out, FReason& OutReason);
bool ReadJpeg(const uint8* Data, size_t Size, FImage& Out, FReason& OutReason);
bool ReadBmp(const uint8* Data, size_t Size, FImage& Out, FReason& OutReason);
bool ReadTga(const uint8* Data, size_t Size, FImage& Out, FReason& OutReason);

// The reader for the file's format; an unknown format is refused.
bool ReadImage(const uint8* Data, size_t Size, FImage& Out, FReason& OutReason);

// Little-endian fields of a byte buffer, read only after the caller checked that they lie inside.
inline uint32 ReadU16LE(const uint8* At) { return static_cast<uint32>(At[0]) | (static_cast<uint32>(At[1]) << 8); }
inline uint32 ReadU32LE(const uint8* At) { return ReadU16LE(At) | (ReadU16LE(At + 2) << 16); }
} // namespace KorvikImage
