// Memory archives: both directions through one routine, and readers that never pass their bytes.
#include "Serialization/BufferArchive.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>

namespace
{
struct FSample
{
	uint8 Byte = 0;
	int32 Int = 0;
	uint64 Wide = 0;
	float Real = 0.f;
	double Double = 0.0;
	bool Flag = false;
	FString Narrow;
	FString Unicode;
	FName Name;
	void Serialize(FArchive& Ar) { Ar << Byte << Int << Wide << Real << Double << Flag << Narrow << Unicode << Name; }
};
} // namespace

TEST(MemoryArchive, OneRoutineWritesAndReadsBack)
{
	FSample Out;
	Out.Byte = 200;
	Out.Int = -123456789;
	Out.Wide = 0x0123456789abcdefull;
	Out.Real = -1.5f;
	Out.Double = 1.0 / 3.0;
	Out.Flag = true;
	Out.Narrow = FString("plain text \xc3\xa9"); // e-acute is below 256: one byte per character
	Out.Unicode = FString(u"\u4e2d\u6587 \U0001F600");
	Out.Name = FName("Mesh_7");

	FBufferArchive Writer(true);
	EXPECT_TRUE(Writer.IsSaving());
	EXPECT_FALSE(Writer.IsLoading());
	EXPECT_TRUE(Writer.IsPersistent());
	Out.Serialize(Writer);
	EXPECT_FALSE(Writer.IsError());
	EXPECT_EQ(Writer.Tell(), Writer.Num());
	// Little-endian fixed-width values.
	EXPECT_EQ(Writer.GetBuffer()[0], 200);
	EXPECT_EQ(Writer.GetBuffer()[1], static_cast<uint8>(-123456789 & 0xFF));

	TArray<uint8> Bytes = Writer.TakeBuffer();
	EXPECT_EQ(Writer.Num(), 0);
	FMemoryReader Reader(Bytes);
	EXPECT_TRUE(Reader.IsLoading());
	EXPECT_FALSE(Reader.IsPersistent());
	FSample In;
	In.Serialize(Reader);
	EXPECT_FALSE(Reader.IsError());
	EXPECT_TRUE(Reader.AtEnd());
	EXPECT_EQ(In.Byte, Out.Byte);
	EXPECT_EQ(In.Int, Out.Int);
	EXPECT_EQ(In.Wide, Out.Wide);
	EXPECT_EQ(In.Real, Out.Real);
	EXPECT_EQ(In.Double, Out.Double);
	EXPECT_TRUE(In.Flag);
	EXPECT_EQ(In.Narrow, Out.Narrow);
	EXPECT_EQ(In.Unicode, Out.Unicode);
	EXPECT_EQ(In.Name, Out.Name);
	EXPECT_EQ(In.Name.ToString(), FString("Mesh_7"));
}

TEST(MemoryArchive, WriterSeeksAndOverwritesInPlace)
{
	TArray<uint8> Bytes = {9, 9};
	FMemoryWriter Appending(Bytes, false, /*bSetOffset=*/true);
	EXPECT_EQ(Appending.Tell(), 2);
	int32 Value = 0x01020304;
	Appending << Value;
	ASSERT_EQ(Bytes.Num(), 6);
	EXPECT_EQ(Bytes[2], 4);
	Appending.Seek(0);
	uint8 First = 7;
	Appending << First;
	EXPECT_EQ(Bytes[0], 7);
	EXPECT_EQ(Bytes.Num(), 6);
	// Seeking beyond the end clamps.
	Appending.Seek(100);
	EXPECT_EQ(Appending.Tell(), 6);
}

TEST(MemoryArchive, ReadingPastTheEndZeroFillsAndSetsError)
{
	const TArray<uint8> Bytes = {1, 2, 3};
	FMemoryReader Reader(Bytes);
	int32 Value = -1;
	Reader << Value;
	EXPECT_TRUE(Reader.IsError());
	EXPECT_EQ(Value, 0);
	EXPECT_EQ(Reader.Tell(), 0);

	FMemoryReader Limited(Bytes);
	Limited.SetLimitSize(2);
	uint8 A = 0, B = 0, C = 5;
	Limited << A << B << C;
	EXPECT_EQ(A, 1);
	EXPECT_EQ(B, 2);
	EXPECT_EQ(C, 0);
	EXPECT_TRUE(Limited.IsError());

	const TArray<uint8> Empty;
	FMemoryReader EmptyReader(Empty);
	bool Flag = true;
	EmptyReader << Flag;
	EXPECT_FALSE(Flag);
	EXPECT_TRUE(EmptyReader.IsError());
}

TEST(MemoryArchive, BooleanAcceptsAnyNonZeroByte)
{
	const TArray<uint8> Bytes = {0, 1, 0x80, 0xFF};
	FMemoryReader Reader(Bytes);
	bool Values[4];
	for (bool& Value : Values)
	{
		Reader << Value;
	}
	EXPECT_FALSE(Values[0]);
	EXPECT_TRUE(Values[1]);
	EXPECT_TRUE(Values[2]);
	EXPECT_TRUE(Values[3]);
}

// A string count is compared with the remaining bytes before anything is allocated.
TEST(MemoryArchive, StringCountBeyondTheBytesReadsNothing)
{
	const int32 Counts[] = {0x7fffffff, 5, -3, INT32_MIN, -0x7fffffff};
	for (int32 Count : Counts)
	{
		TArray<uint8> Bytes;
		FMemoryWriter Writer(Bytes);
		Writer << Count;
		uint8 Tail[4] = {'a', 'b', 'c', 'd'};
		Writer.Serialize(Tail, 4);
		FMemoryReader Reader(Bytes);
		FString Text(u"keep");
		Reader << Text;
		EXPECT_TRUE(Reader.IsError()) << Count;
		EXPECT_TRUE(Text.IsEmpty()) << Count;
		EXPECT_EQ(Reader.Tell(), 4) << Count;
	}
	// Exactly enough bytes: read.
	TArray<uint8> Bytes;
	FMemoryWriter Writer(Bytes);
	int32 Wide = -2;
	uint16 Units[2] = {0x4e2d, 0x6587};
	Writer << Wide << Units[0] << Units[1];
	FMemoryReader Reader(Bytes);
	FString Text;
	Reader << Text;
	EXPECT_FALSE(Reader.IsError());
	EXPECT_EQ(Text, FString(u"\u4e2d\u6587"));
}

TEST(MemoryArchive, FloatsKeepTheirBitPatterns)
{
	const float Values[] = {0.f, -0.f, 1e-45f, 3.4028235e38f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
	FBufferArchive Writer;
	for (float Value : Values)
	{
		Writer << Value;
	}
	TArray<uint8> Bytes = Writer.TakeBuffer();
	FMemoryReader Reader(Bytes);
	for (float Value : Values)
	{
		float Read = 0.f;
		Reader << Read;
		EXPECT_EQ(std::memcmp(&Read, &Value, sizeof(float)), 0);
	}
}
