#pragma once
// Whole-file text and byte helpers.
#include "Array.h"
#include "HAL/FileManager.h"
#include "UnrealString.h"

struct FFileHelper
{
	enum class EHashOptions : uint32
	{
		None = 0,
	};

	enum class EEncodingOptions
	{
		// One byte per character when every character is below 128, otherwise UTF-16
		// little-endian after the byte-order mark FF FE.
		AutoDetect,
		ForceAnsi,
		ForceUnicode,
		ForceUTF8,
		ForceUTF8WithoutBOM,
	};

	// The whole file; false (Result untouched) when it cannot be opened or read.
	static bool LoadFileToArray(TArray<uint8>& Result, const TCHAR* Filename, uint32 ReadFlags = FILEREAD_None);
	// The whole file as text, decoded by its byte-order mark: EF BB BF UTF-8, FF FE UTF-16
	// little-endian, FE FF UTF-16 big-endian; without a mark the bytes are read as UTF-8 (so plain
	// ASCII reads as itself). False, with Result untouched, when the file cannot be opened or read.
	static bool LoadFileToString(FString& Result, const TCHAR* Filename, EHashOptions VerifyFlags = EHashOptions::None, uint32 ReadFlags = FILEREAD_None);
	// Decodes bytes as LoadFileToString does.
	static void BufferToString(FString& Result, const uint8* Buffer, int32 Size);

	// Writes the whole string and nothing else (no terminator, no added line end); an empty string
	// gives an empty file. False when the file cannot be created, written or closed.
	static bool SaveStringToFile(const FString& String, const TCHAR* Filename, EEncodingOptions EncodingOptions = EEncodingOptions::AutoDetect,
		IFileManager* FileManager = &IFileManager::Get(), uint32 WriteFlags = FILEWRITE_None);
	static bool SaveArrayToFile(
		const TArray<uint8>& Array, const TCHAR* Filename, IFileManager* FileManager = &IFileManager::Get(), uint32 WriteFlags = FILEWRITE_None);
	// The bytes SaveStringToFile writes for String.
	static TArray<uint8> EncodeString(const FString& String, EEncodingOptions EncodingOptions);
};
