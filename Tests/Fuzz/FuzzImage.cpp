// Image files on any bytes, through the loader textures use (UTexture2D::LoadFromFile): a file is
// either refused or gives a texture whose size is within the pixel limit and whose pixels fill
// it. Inputs that start like a PNG are loaded twice, the second time with every chunk checksum
// repaired, so mutations reach past the first chunk instead of stopping at its checksum.
#include "Engine/Texture2D.h"
#include "FuzzSupport.h"
#include <fstream>

namespace
{
uint32_t Crc32(const uint8_t* Data, size_t Size)
{
	static const std::vector<uint32_t> Table = [] {
		std::vector<uint32_t> Entries(256);
		for (uint32_t Index = 0; Index < 256; ++Index)
		{
			uint32_t Value = Index;
			for (int Bit = 0; Bit < 8; ++Bit)
			{
				Value = (Value & 1) ? 0xEDB88320u ^ (Value >> 1) : Value >> 1;
			}
			Entries[Index] = Value;
		}
		return Entries;
	}();
	uint32_t Crc = 0xFFFFFFFFu;
	for (size_t Index = 0; Index < Size; ++Index)
	{
		Crc = Table[(Crc ^ Data[Index]) & 0xFF] ^ (Crc >> 8);
	}
	return Crc ^ 0xFFFFFFFFu;
}

// Rewrites the checksum of every whole chunk; false when nothing changed.
bool RepairPngChecksums(std::vector<uint8_t>& Bytes)
{
	static const uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
	if (Bytes.size() < 8 || std::memcmp(Bytes.data(), Signature, 8) != 0)
	{
		return false;
	}
	bool bChanged = false;
	size_t At = 8;
	while (Bytes.size() - At >= 12)
	{
		const uint32_t Length = (uint32_t(Bytes[At]) << 24) | (uint32_t(Bytes[At + 1]) << 16) | (uint32_t(Bytes[At + 2]) << 8) | Bytes[At + 3];
		if (Length > Bytes.size() - At - 12)
		{
			break;
		}
		const uint32_t Crc = Crc32(Bytes.data() + At + 4, Length + 4);
		uint8_t* Stored = Bytes.data() + At + 8 + Length;
		const uint8_t Wanted[4] = {uint8_t(Crc >> 24), uint8_t(Crc >> 16), uint8_t(Crc >> 8), uint8_t(Crc)};
		bChanged |= std::memcmp(Stored, Wanted, 4) != 0;
		std::memcpy(Stored, Wanted, 4);
		At += 12 + Length;
	}
	return bChanged;
}

void LoadAndCheck(const uint8_t* Data, size_t Size)
{
	const std::string Path = KorvikFuzz::Folder().File("in.img").string();
	{
		std::ofstream Stream(Path, std::ios::binary | std::ios::trunc);
		Stream.write(reinterpret_cast<const char*>(Data), static_cast<std::streamsize>(Size));
	}
	UTexture2D* Texture = UTexture2D::LoadFromFile(FString(Path));
	if (!Texture)
	{
		return;
	}
	const std::shared_ptr<const FTexturePlatformData> Pixels = Texture->GetPlatformData();
	if (!Pixels || Pixels->SizeX < 1 || Pixels->SizeY < 1 || int64_t(Pixels->SizeX) * Pixels->SizeY > (int64_t(1) << 26) ||
		Pixels->Pixels.Num() != Pixels->SizeX * Pixels->SizeY)
	{
		KorvikFuzz::Fail("a loaded texture's size is outside the pixel limit or its pixels do not fill it");
	}
	DestroyObject(Texture);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	KorvikFuzz::Start();
	KorvikFuzz::FBudget Budget(2.0);
	Budget.Stage("LoadFromFile");
	LoadAndCheck(Data, Size);
	std::vector<uint8_t> Repaired(Data, Data + Size);
	if (RepairPngChecksums(Repaired))
	{
		Budget.Stage("LoadFromFile, PNG checksums repaired");
		LoadAndCheck(Repaired.data(), Repaired.size());
	}
	return 0;
}
