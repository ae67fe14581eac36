/*
 * Converts bytes to padded Base64 text and back. Both directions share Alphabet: Encode indexes it
 * directly, while Decode goes through DecodeTable, its inverse built at compile time. Decode
 * accepts just the padded form that Encode would produce, so whitespace, missing padding or stray
 * bits make it fail with Dest left empty.
 */
#include "Misc/Base64.h"
#include <array>

namespace
{
constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8, 128> MakeDecodeTable()
{
	std::array<int8, 128> Table{};
	for (int8& Entry : Table)
	{
		// -1 marks characters outside the alphabet; a zero would be read as "A".
		Entry = -1;
	}
	for (int8 Index = 0; Index < 64; ++Index)
	{
		Table[static_cast<size_t>(Alphabet[Index])] = Index;
	}
	return Table;
}
constexpr std::array<int8, 128> DecodeTable = MakeDecodeTable();

// The bound comes first because the table has 128 entries and a char16_t can go far beyond them.
int32 DecodeChar(char16_t Char) { return Char < 128 ? DecodeTable[Char] : -1; }
} // namespace

FString FBase64::Encode(const TArray<uint8>& Source) { return Encode(Source.GetData(), Source.Num()); }

FString FBase64::Encode(const uint8* Source, int32 Length)
{
	if (Length <= 0)
	{
		return FString();
	}
	// Prefilling with "=" supplies the padding, as the code below writes just the significant
	// characters: the single byte 0x41 writes "QQ" and leaves "==".
	std::u16string Out(static_cast<size_t>(GetEncodedDataSize(Length)), u'=');
	size_t Write = 0;
	int32 Index = 0;
	for (; Index + 3 <= Length; Index += 3)
	{
		const uint32 Group = (uint32(Source[Index]) << 16) | (uint32(Source[Index + 1]) << 8) | Source[Index + 2];
		Out[Write++] = Alphabet[(Group >> 18) & 63];
		Out[Write++] = Alphabet[(Group >> 12) & 63];
		Out[Write++] = Alphabet[(Group >> 6) & 63];
		Out[Write++] = Alphabet[Group & 63];
	}
	const int32 Left = Length - Index;
	if (Left > 0)
	{
		const uint32 Group = (uint32(Source[Index]) << 16) | (Left == 2 ? uint32(Source[Index + 1]) << 8 : 0u);
		Out[Write++] = Alphabet[(Group >> 18) & 63];
		Out[Write++] = Alphabet[(Group >> 12) & 63];
		if (Left == 2)
		{
			Out[Write++] = Alphabet[(Group >> 6) & 63];
		}
	}
	return FString(std::move(Out));
}

int32 FBase64::GetDecodedDataSize(int32 Length, int32 NumPadding)
{
	if (Length <= 0)
	{
		return 0;
	}
	// Eight characters with one padding sign give 2 * 3 - 1 = 5 bytes.
	return (Length / 4) * 3 - NumPadding;
}

bool FBase64::Decode(const FString& Source, TArray<uint8>& Dest)
{
	Dest.Reset();
	const std::u16string& Text = Source.GetStd();
	const size_t Length = Text.size();
	if (Length % 4 != 0)
	{
		return false;
	}
	if (Length == 0)
	{
		return true;
	}
	int32 NumPadding = 0;
	if (Text[Length - 1] == u'=')
	{
		NumPadding = Text[Length - 2] == u'=' ? 2 : 1;
	}
	// Decoding into a local keeps partial output away from Dest when a later group fails.
	TArray<uint8> Out;
	Out.SetNumUninitialized(GetDecodedDataSize(static_cast<int32>(Length), NumPadding));
	uint8* Write = Out.GetData();
	for (size_t Index = 0; Index < Length; Index += 4)
	{
		const bool bLast = Index + 4 == Length;
		const int32 Significant = bLast ? 4 - NumPadding : 4;
		uint32 Group = 0;
		for (int32 Offset = 0; Offset < 4; ++Offset)
		{
			int32 Value = 0;
			if (Offset < Significant)
			{
				Value = DecodeChar(Text[Index + static_cast<size_t>(Offset)]);
				if (Value < 0)
				{
					return false; // outside the alphabet, or "=" before the final padding
				}
			}
			Group = (Group << 6) | static_cast<uint32>(Value);
		}
		// Padding bits must be zero, or two texts would decode to the same bytes.
		if ((NumPadding == 1 && bLast && (Group & 0xFF) != 0) || (NumPadding == 2 && bLast && (Group & 0xFFFF) != 0))
		{
			// "QQ==" gives Group 0x410000 and passes; "QR==" gives 0x411000 and is refused.
			return false;
		}
		*Write++ = static_cast<uint8>(Group >> 16);
		if (Significant > 2)
		{
			*Write++ = static_cast<uint8>(Group >> 8);
		}
		if (Significant > 3)
		{
			*Write++ = static_cast<uint8>(Group);
		}
	}
	Dest = std::move(Out);
	return true;
}
