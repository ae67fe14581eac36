#pragma once
// Base64 of the standard alphabet (A-Z, a-z, 0-9, "+", "/") with "=" padding: 4 characters for
// every started group of 3 bytes, no line breaks. Decoding is strict: the text must be what the
// encoder writes, so every accepted text encodes back to itself.
#include "Array.h"
#include "UnrealString.h"

struct FBase64
{
	static FString Encode(const TArray<uint8>& Source);
	static FString Encode(const uint8* Source, int32 Length);
	// False for a length that is not a multiple of 4, a character outside the alphabet, "=" anywhere
	// but in the last two places, or padding bits that are not zero; Dest is then left empty.
	static bool Decode(const FString& Source, TArray<uint8>& Dest);
	// The byte count that Length characters with the given number of trailing "=" decode to.
	static int32 GetDecodedDataSize(int32 Length, int32 NumPadding);
	static int32 GetEncodedDataSize(int32 NumBytes) { return ((NumBytes + 2) / 3) * 4; }
};
