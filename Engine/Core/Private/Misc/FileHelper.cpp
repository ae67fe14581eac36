/*
 * Moves whole files between disk and memory, as raw bytes or as text. Loading text runs
 * LoadFileToArray and then BufferToString, which looks at the leading bytes to pick the encoding;
 * saving text runs EncodeString and then SaveArrayToFile. File access goes through FArchive
 * objects made by an IFileManager, and success is reported only when the archive's Close returns
 * true.
 */
#include "Misc/FileHelper.h"
#include <memory>

bool FFileHelper::LoadFileToArray(TArray<uint8>& Result, const TCHAR* Filename, uint32 ReadFlags)
{
	std::unique_ptr<FArchive> Reader(IFileManager::Get().CreateFileReader(Filename, ReadFlags));
	if (!Reader)
	{
		return false;
	}
	const int64 Size = Reader->TotalSize();
	// TArray counts in int32, so larger files are refused here, before the cast below could
	// truncate Size.
	if (Size < 0 || Size > 0x7fffffff)
	{
		return false;
	}
	TArray<uint8> Bytes;
	Bytes.SetNumUninitialized(static_cast<int32>(Size));
	Reader->Serialize(Bytes.GetData(), Size);
	// Close gives the final verdict on the read, so Result is replaced only after it succeeds and
	// keeps its old contents on failure.
	if (!Reader->Close())
	{
		return false;
	}
	Result = std::move(Bytes);
	return true;
}

void FFileHelper::BufferToString(FString& Result, const uint8* Buffer, int32 Size)
{
	std::u16string Text;
	if (Size >= 2 && ((Buffer[0] == 0xFF && Buffer[1] == 0xFE) || (Buffer[0] == 0xFE && Buffer[1] == 0xFF)))
	{
		// UTF-16: a last odd byte cannot form a code unit and is dropped.
		const bool bLittleEndian = Buffer[0] == 0xFF;
		// Five bytes FF FE 41 00 42 give (5 - 2) / 2 = 1 unit, the text "A".
		const int32 Units = (Size - 2) / 2;
		Text.resize(static_cast<size_t>(Units));
		const uint8* Read = Buffer + 2;
		for (int32 Index = 0; Index < Units; ++Index, Read += 2)
		{
			Text[static_cast<size_t>(Index)] =
				bLittleEndian ? static_cast<char16_t>(Read[0] | (Read[1] << 8)) : static_cast<char16_t>((Read[0] << 8) | Read[1]);
		}
		Result = FString(std::move(Text));
		return;
	}
	if (Size >= 3 && Buffer[0] == 0xEF && Buffer[1] == 0xBB && Buffer[2] == 0xBF)
	{
		// The mark is not part of the text; a buffer holding nothing else becomes an empty string
		// below.
		Buffer += 3;
		Size -= 3;
	}
	if (Size <= 0)
	{
		Result = FString();
		return;
	}
	// Pure ASCII can be widened byte by byte, which gives the same text as decoding it as UTF-8.
	bool bAscii = true;
	for (int32 Index = 0; Index < Size && bAscii; ++Index)
	{
		bAscii = Buffer[Index] < 0x80;
	}
	if (bAscii)
	{
		Text.assign(Buffer, Buffer + Size);
		Result = FString(std::move(Text));
		return;
	}
	Result = FString::FromUtf8(std::string_view(reinterpret_cast<const char*>(Buffer), static_cast<size_t>(Size)));
}

bool FFileHelper::LoadFileToString(FString& Result, const TCHAR* Filename, EHashOptions VerifyFlags, uint32 ReadFlags)
{
	TArray<uint8> Bytes;
	if (!LoadFileToArray(Bytes, Filename, ReadFlags))
	{
		return false;
	}
	BufferToString(Result, Bytes.GetData(), Bytes.Num());
	return true;
}

TArray<uint8> FFileHelper::EncodeString(const FString& String, EEncodingOptions EncodingOptions)
{
	const std::u16string& Text = String.GetStd();
	TArray<uint8> Bytes;
	auto AppendUtf16 = [&] {
		// Sets the size outright instead of appending, so the narrow bytes that AutoDetect has
		// already written are overwritten. The 2 extra bytes hold the little-endian mark.
		Bytes.SetNumUninitialized(static_cast<int32>(2 + Text.size() * 2));
		uint8* Write = Bytes.GetData();
		*Write++ = 0xFF;
		*Write++ = 0xFE;
		for (char16_t Unit : Text)
		{
			*Write++ = static_cast<uint8>(Unit & 0xFF);
			*Write++ = static_cast<uint8>(Unit >> 8);
		}
	};
	auto AppendUtf8 = [&](bool bWithMark) {
		const std::string Utf8 = String.ToUtf8();
		if (bWithMark)
		{
			const uint8 Mark[] = {0xEF, 0xBB, 0xBF};
			Bytes.Append(Mark, 3);
		}
		Bytes.Append(reinterpret_cast<const uint8*>(Utf8.data()), static_cast<int32>(Utf8.size()));
	};
	switch (EncodingOptions)
	{
	case EEncodingOptions::AutoDetect:
	{
		// Narrowed in one pass; the first character from 128 on switches to UTF-16.
		Bytes.SetNumUninitialized(static_cast<int32>(Text.size()));
		uint8* Write = Bytes.GetData();
		char16_t Seen = 0;
		for (char16_t Unit : Text)
		{
			// OR-ing the units leaves Seen at 128 or more exactly when some unit is, so one test
			// after the loop is enough.
			Seen |= Unit;
			*Write++ = static_cast<uint8>(Unit);
		}
		if (Seen >= 128)
		{
			AppendUtf16();
		}
		break;
	}
	case EEncodingOptions::ForceAnsi:
		Bytes.SetNumUninitialized(static_cast<int32>(Text.size()));
		for (size_t Index = 0; Index < Text.size(); ++Index)
		{
			// The test is per UTF-16 unit, so a surrogate pair becomes two question marks.
			Bytes.GetData()[Index] = Text[Index] < 256 ? static_cast<uint8>(Text[Index]) : static_cast<uint8>('?');
		}
		break;
	case EEncodingOptions::ForceUnicode:
		AppendUtf16();
		break;
	case EEncodingOptions::ForceUTF8:
		AppendUtf8(true);
		break;
	case EEncodingOptions::ForceUTF8WithoutBOM:
		AppendUtf8(false);
		break;
	}
	return Bytes;
}

bool FFileHelper::SaveArrayToFile(const TArray<uint8>& Array, const TCHAR* Filename, IFileManager* FileManager, uint32 WriteFlags)
{
	if (!FileManager)
	{
		return false;
	}
	std::unique_ptr<FArchive> Writer(FileManager->CreateFileWriter(Filename, WriteFlags));
	if (!Writer)
	{
		return false;
	}
	Writer->Serialize(const_cast<uint8*>(Array.GetData()), Array.Num());
	return Writer->Close();
}

bool FFileHelper::SaveStringToFile(const FString& String, const TCHAR* Filename, EEncodingOptions EncodingOptions, IFileManager* FileManager, uint32 WriteFlags)
{
	return SaveArrayToFile(EncodeString(String, EncodingOptions), Filename, FileManager, WriteFlags);
}
