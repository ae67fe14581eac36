// Base64: the standard alphabet with "=" padding, and a strict decoder.
#include "Misc/Base64.h"
#include <gtest/gtest.h>
#include <random>

namespace
{
TArray<uint8> BytesOf(const char* Text)
{
	TArray<uint8> Bytes;
	for (const char* Char = Text; *Char; ++Char)
	{
		Bytes.Add(static_cast<uint8>(*Char));
	}
	return Bytes;
}
} // namespace

TEST(Base64, KnownVectors)
{
	const struct
	{
		const char* Plain;
		const char16_t* Encoded;
	} Cases[] = {
		{"", u""},
		{"f", u"Zg=="},
		{"fo", u"Zm8="},
		{"foo", u"Zm9v"},
		{"foob", u"Zm9vYg=="},
		{"fooba", u"Zm9vYmE="},
		{"foobar", u"Zm9vYmFy"},
	};
	for (const auto& Case : Cases)
	{
		EXPECT_EQ(FBase64::Encode(BytesOf(Case.Plain)), FString(Case.Encoded)) << Case.Plain;
		TArray<uint8> Decoded = {42};
		EXPECT_TRUE(FBase64::Decode(FString(Case.Encoded), Decoded)) << Case.Plain;
		EXPECT_EQ(Decoded, BytesOf(Case.Plain)) << Case.Plain;
	}
	// The last two characters of the alphabet.
	const TArray<uint8> High = {0xFB, 0xFF, 0xBF};
	EXPECT_EQ(FBase64::Encode(High), FString(u"+/+/"));
}

TEST(Base64, EveryByteValueAndLengthRoundTrips)
{
	std::mt19937 Random(1234);
	for (int32 Length = 0; Length < 300; ++Length)
	{
		TArray<uint8> Bytes;
		for (int32 Index = 0; Index < Length; ++Index)
		{
			Bytes.Add(static_cast<uint8>(Length < 256 ? (Index + Length) & 0xFF : Random()));
		}
		const FString Text = FBase64::Encode(Bytes);
		EXPECT_EQ(Text.Len(), FBase64::GetEncodedDataSize(Length));
		EXPECT_EQ(Text.Len(), 4 * ((Length + 2) / 3));
		EXPECT_EQ(Text.Find(FString("\n")), INDEX_NONE);
		TArray<uint8> Back;
		ASSERT_TRUE(FBase64::Decode(Text, Back)) << Length;
		EXPECT_EQ(Back, Bytes) << Length;
	}
}

TEST(Base64, MalformedTextIsRefusedWithNoBytes)
{
	const char16_t* Cases[] = {
		u"Z", // length not a multiple of four
		u"Zg", // unpadded
		u"Zg=", // short padding
		u"Zm9vY", // odd length
		u"Z===", // three fill characters
		u"====", // nothing but fill
		u"=Zg=", // fill first
		u"Z=g=", // fill in the middle of a group
		u"Zg==Zg==", // fill before the end
		u"Zh==", // padding bits not zero
		u"Zm9=", // padding bits not zero
		u"Zm9v\n", // line break
		u"Zm 9v", // space
		u"Zm9-", // URL-safe alphabet
		u"Zm9_", // URL-safe alphabet
		u"Zm9\u00e9", // outside ASCII
		u"Zm9\u0100", // a character whose low byte is in the alphabet
		u"Zm9\0", // a zero character
	};
	for (const char16_t* Case : Cases)
	{
		const FString Text = (Case == Cases[17]) ? FString(Case, 4) : FString(Case);
		TArray<uint8> Decoded = {1, 2, 3};
		EXPECT_FALSE(FBase64::Decode(Text, Decoded)) << FString(Case).ToUtf8();
		EXPECT_TRUE(Decoded.IsEmpty()) << FString(Case).ToUtf8();
	}
}

// Strictness makes decoding one to one: what is accepted encodes back to itself.
TEST(Base64, AcceptedTextEncodesBackToItself)
{
	std::mt19937 Random(99);
	const char16_t Pool[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=-_ \n";
	int32 Accepted = 0;
	for (int32 Trial = 0; Trial < 20000; ++Trial)
	{
		std::u16string Text;
		const int32 Length = static_cast<int32>(Random() % 9);
		for (int32 Index = 0; Index < Length; ++Index)
		{
			Text += Pool[Random() % (sizeof(Pool) / sizeof(Pool[0]) - 1)];
		}
		TArray<uint8> Bytes;
		if (FBase64::Decode(FString(Text), Bytes))
		{
			++Accepted;
			EXPECT_EQ(FBase64::Encode(Bytes), FString(Text));
		}
		else
		{
			EXPECT_TRUE(Bytes.IsEmpty());
		}
	}
	EXPECT_GT(Accepted, 0);
}
