// Meshes and collections as packed bytes and Base64 text, and what unpacking makes of bytes that are
// short, foreign or false.
#include "KorvikBPLibrary.h"
#include "KorvikTestHelpers.h"
#include <cmath>
#include <cstring>
#include <random>

namespace
{
using KorvikTestCompare::SameReflectedFields;
using Lib = UKorvikBPLibrary;

// Builds a filled record in which every reflected field differs from a default record, so a lost
// field shows up. Seed shifts the values so that records can be told apart: with Seed 1 the first
// vertex is (1, -0.5, 0.25) and Time is 13.5, with Seed 2 they are (2, -1, 0.5) and 14.5.
FMeshData MakeMesh(int32 Seed = 1)
{
	FMeshData Mesh;
	for (int32 Index = 0; Index < 5; ++Index)
	{
		const float F = static_cast<float>(Index + Seed);
		Mesh.Verts.Add(FVector(F, -F * 0.5f, F * 0.25f));
		Mesh.Normals.Add(FVector(0.f, 0.f, 1.f));
		Mesh.UVs.Add(FVector2D(F * 0.1f, 1.f - F * 0.1f));
		Mesh.Colors.Add(FLinearColor(F / 5.f, 0.5f, 0.25f, 1.f));
	}
	Mesh.Tris = {0, 1, 2, 2, 3, 4, 4, 3, 0};
	Mesh.Time = 12.5f + static_cast<float>(Seed);
	Mesh.Updated = true;
	// The bounds are set to non-zero values on purpose. Packing leaves them out, and zeros after
	// unpacking prove that only if the source held something else.
	Mesh.BoundsMin = FVector(-1, -1, -1);
	Mesh.BoundsMax = FVector(9, 9, 9);
	Mesh.BoundsSize = FVector(10, 10, 10);
	Mesh.BoundsCenter = FVector(4, 4, 4);
	Mesh.BoundsRadius = 8.66f;
	return Mesh;
}

// Puts an empty mesh beside a filled one and uses a map key with a numeric suffix, because FName
// keeps such a suffix as a separate number and both parts have to survive packing.
FMeshDataStorage MakeStorage()
{
	FMeshDataStorage Storage;
	Storage.Array.Add(MakeMesh(1));
	Storage.Array.Add(FMeshData());
	Storage.Map.Add(FName("First"), MakeMesh(2));
	Storage.Map.Add(FName("Second_4"), MakeMesh(3));
	Storage.Name = FName("Collection");
	Storage.Time = 3.25f;
	Storage.Updated = true;
	Storage.BoundsRadius = 5.f;
	return Storage;
}

// Exact comparison with zero is right here: unpacked bounds are left at their defaults, not
// recomputed from the vertices.
void ExpectStaleBounds(const FMeshData& Mesh)
{
	EXPECT_EQ(Mesh.BoundsRadius, 0.f);
	EXPECT_EQ(Mesh.BoundsMin, FVector::ZeroVector);
	EXPECT_EQ(Mesh.BoundsMax, FVector::ZeroVector);
	EXPECT_EQ(Mesh.BoundsSize, FVector::ZeroVector);
	EXPECT_EQ(Mesh.BoundsCenter, FVector::ZeroVector);
}

// The seven reflected fields, each compared on its own.
const std::vector<std::pair<const char*, std::function<bool(const FMeshData&, const FMeshData&)>>>& MeshFields()
{
	// The order of this list matters. MeshCutAtEveryLength walks it as the order in which the
	// fields lie in the packed bytes, so a reordered entry would break that test.
	static const std::vector<std::pair<const char*, std::function<bool(const FMeshData&, const FMeshData&)>>> List = {
		{"Verts", [](auto& A, auto& B) { return A.Verts == B.Verts; }},
		{"Tris", [](auto& A, auto& B) { return A.Tris == B.Tris; }},
		{"Normals", [](auto& A, auto& B) { return A.Normals == B.Normals; }},
		{"UVs", [](auto& A, auto& B) { return A.UVs == B.UVs; }},
		{"Colors", [](auto& A, auto& B) { return A.Colors == B.Colors; }},
		{"Time", [](auto& A, auto& B) { return A.Time == B.Time; }},
		{"Updated", [](auto& A, auto& B) { return A.Updated == B.Updated; }},
	};
	return List;
}

// Sums allocated capacity, not element counts, so memory reserved for elements that were never
// read is counted as well.
SIZE_T MeshHeapBytes(const FMeshData& Mesh)
{
	return Mesh.Verts.GetAllocatedSize() + Mesh.Tris.GetAllocatedSize() + Mesh.Normals.GetAllocatedSize() + Mesh.UVs.GetAllocatedSize() +
		Mesh.Colors.GetAllocatedSize();
}

// Offset of the element count of an array field in packed bytes: name, signature, length, count.
int32 CountOffsetOf(const TArray<uint8>& Bytes, const char* Field)
{
	// The string is built from a byte range, so zero bytes inside the data do not end the search
	// early.
	const std::string Raw(Bytes.begin(), Bytes.end());
	const size_t NameAt = Raw.find(Field);
	if (NameAt == std::string::npos)
	{
		return INDEX_NONE;
	}
	// Steps over the name, then the four-byte signature length, the signature itself and the
	// four-byte value length. For a name of five letters found at offset 4 and a signature of N
	// bytes, the count lies at 4 + 5 + 4 + N + 4 = 17 + N. The bytes must come from a pack call,
	// since the signature length is used as read.
	size_t At = NameAt + std::strlen(Field);
	int32 SignatureLength = 0;
	std::memcpy(&SignatureLength, Bytes.GetData() + At, 4);
	At += 4 + static_cast<size_t>(SignatureLength) + 4;
	return static_cast<int32>(At);
}
} // namespace

class Packing : public ::testing::Test
{
protected:
	void SetUp() override { EnsureEngineStarted(); }
};

TEST_F(Packing, MeshRoundTripsAndComesBackWithStaleBounds)
{
	FMeshData Mesh = MakeMesh();
	// NaN and both zeros keep their bits.
	Mesh.Verts.Add(FVector(std::nanf(""), -0.f, std::numeric_limits<float>::infinity()));
	TArray<uint8> Bytes = Lib::PackMeshDataIntoBytes(Mesh);
	const FMeshData Back = Lib::UnpackMeshDataFromBytes(Bytes);
	// Compared by memory because NaN is unequal to itself, while -0 equals 0 and would hide a lost
	// sign.
	EXPECT_EQ(std::memcmp(Back.Verts.GetData(), Mesh.Verts.GetData(), sizeof(FVector) * Mesh.Verts.Num()), 0);
	// The special vertex has been checked by its bits, so it is dropped from both sides before the
	// comparison by fields. The text half of the test then uses the plain five-vertex mesh.
	Mesh.Verts.Pop();
	FMeshData Trimmed = Back;
	Trimmed.Verts.Pop();
	EXPECT_TRUE(SameReflectedFields(Trimmed, Mesh));
	ExpectStaleBounds(Back);

	FString Text = Lib::PackMeshDataIntoString(Mesh);
	TArray<uint8> PlainBytes = Lib::PackMeshDataIntoBytes(Mesh);
	EXPECT_EQ(Text, Lib::ByteArrayToString(PlainBytes));
	// Base64 writes four characters for each started group of three bytes: 10 bytes give 4 * (12 /
	// 3) = 16 characters.
	EXPECT_EQ(Text.Len(), 4 * ((PlainBytes.Num() + 2) / 3));
	const FMeshData FromText = Lib::UnpackMeshDataFromString(Text);
	EXPECT_TRUE(SameReflectedFields(FromText, Lib::UnpackMeshDataFromBytes(PlainBytes)));
	EXPECT_TRUE(SameReflectedFields(FromText, Mesh));
	ExpectStaleBounds(FromText);
}

TEST_F(Packing, StorageRoundTripsWithItsRecordsNamesAndOrder)
{
	FMeshDataStorage Storage = MakeStorage();
	TArray<uint8> Bytes = Lib::PackMeshDataStorageIntoBytes(Storage);
	const FMeshDataStorage Back = Lib::UnpackMeshDataStorageFromBytes(Bytes);
	// An assertion, not an expectation, because the lines below index the array.
	ASSERT_EQ(Back.Array.Num(), 2);
	EXPECT_TRUE(SameReflectedFields(Back.Array[0], Storage.Array[0]));
	EXPECT_TRUE(SameReflectedFields(Back.Array[1], FMeshData()));
	ExpectStaleBounds(Back.Array[0]);
	// The keys are fetched as a list because lookups by key could not reveal a changed order.
	TArray<FName> Keys;
	Back.Map.GetKeys(Keys);
	ASSERT_EQ(Keys.Num(), 2);
	EXPECT_EQ(Keys[0].ToString(), FString("First"));
	EXPECT_EQ(Keys[1].ToString(), FString("Second_4"));
	EXPECT_TRUE(SameReflectedFields(Back.Map.FindChecked(FName("First")), Storage.Map.FindChecked(FName("First"))));
	EXPECT_TRUE(SameReflectedFields(Back.Map.FindChecked(FName("Second_4")), Storage.Map.FindChecked(FName("Second_4"))));
	ExpectStaleBounds(Back.Map.FindChecked(FName("First")));
	EXPECT_EQ(Back.Name, FName("Collection"));
	EXPECT_EQ(Back.Time, 3.25f);
	EXPECT_TRUE(Back.Updated);
	EXPECT_EQ(Back.BoundsRadius, 0.f);

	FMeshDataStorage Default;
	TArray<uint8> DefaultBytes = Lib::PackMeshDataStorageIntoBytes(Default);
	EXPECT_TRUE(Lib::UnpackMeshDataStorageFromBytes(DefaultBytes).Name.IsNone());
}

TEST_F(Packing, AnEmptyRecordStillWritesEveryFieldAndTheEndMarker)
{
	FMeshData Empty;
	const TArray<uint8> Bytes = Lib::PackMeshDataIntoBytes(Empty);
	EXPECT_FALSE(Bytes.IsEmpty());
	const std::string Raw(Bytes.begin(), Bytes.end());
	// The names are stored as plain one-byte characters, so a text search finds them even when the
	// arrays hold nothing.
	for (const char* Field : {"Verts", "Tris", "Normals", "UVs", "Colors", "Time", "Updated", "None"})
	{
		EXPECT_NE(Raw.find(Field), std::string::npos) << Field;
	}
	EXPECT_EQ(Raw.find("Bounds"), std::string::npos);
	// The marker ends in its last letter with no terminator after it. With its four-byte length it
	// takes 8 bytes, the figure used by the tests that cut the input.
	EXPECT_EQ(Raw.substr(Raw.size() - 4), "None");
}

TEST_F(Packing, Base64OfShortByteArrays)
{
	// The lengths cover both kinds of padding and none. For 0x4d the bits 010011 01 become 19 (T)
	// and, filled up with zeros, 16 (Q), then two padding signs. The last case brings in the
	// characters / and + and a zero byte in the middle.
	const struct
	{
		TArray<uint8> Bytes;
		const char16_t* Text;
	} Cases[] = {
		{{}, u""},
		{{0x4d}, u"TQ=="},
		{{0x4d, 0x61}, u"TWE="},
		{{0x4d, 0x61, 0x6e}, u"TWFu"},
		{{0xFF, 0x00, 0xFE, 0x01}, u"/wD+AQ=="},
	};
	for (const auto& Case : Cases)
	{
		FString Text = Lib::ByteArrayToString(Case.Bytes);
		EXPECT_EQ(Text, FString(Case.Text));
		EXPECT_EQ(Lib::StringToByteArray(Text), Case.Bytes);
	}
}

TEST_F(Packing, InvalidTextGivesNoBytesAndAFreshRecord)
{
	// The cases break different rules: wrong length, wrong padding, a space, a trailing line
	// break, characters outside the alphabet. TR== is subtler: R is 17, binary 010001, so the four
	// bits that padding discards are not zero, and the text is refused although its leading bits
	// spell the same byte as TQ==.
	const char16_t* Cases[] = {u"", u"T", u"TQ=", u"TQ===", u"T Q==", u"TQ==\r\n", u"!!!!", u"TWFu\u00e9AAA", u"TR=="};
	for (const char16_t* Case : Cases)
	{
		FString Text(Case);
		EXPECT_TRUE(Lib::StringToByteArray(Text).IsEmpty()) << FString(Case).ToUtf8();
		const FMeshData Mesh = Lib::UnpackMeshDataFromString(Text);
		EXPECT_TRUE(SameReflectedFields(Mesh, FMeshData())) << FString(Case).ToUtf8();
	}
	// Valid Base64 of bytes that are no record.
	FString NotARecord(u"AAAAAAAAAAAA");
	EXPECT_TRUE(SameReflectedFields(Lib::UnpackMeshDataFromString(NotARecord), FMeshData()));
}

TEST_F(Packing, TheOtherRecordKindSharesOnlyTimeAndUpdated)
{
	FMeshDataStorage Storage = MakeStorage();
	TArray<uint8> StorageBytes = Lib::PackMeshDataStorageIntoBytes(Storage);
	const FMeshData AsMesh = Lib::UnpackMeshDataFromBytes(StorageBytes);
	// The collection's bytes do contain meshes with these field names, but nested inside its array
	// and map values. They must be skipped with those values and not taken for fields of the outer
	// record.
	EXPECT_TRUE(AsMesh.Verts.IsEmpty() && AsMesh.Tris.IsEmpty() && AsMesh.Normals.IsEmpty() && AsMesh.UVs.IsEmpty() && AsMesh.Colors.IsEmpty());
	EXPECT_EQ(AsMesh.Time, Storage.Time); // same name and type in both records
	EXPECT_EQ(AsMesh.Updated, Storage.Updated);

	FMeshData Mesh = MakeMesh();
	TArray<uint8> MeshBytes = Lib::PackMeshDataIntoBytes(Mesh);
	const FMeshDataStorage AsStorage = Lib::UnpackMeshDataStorageFromBytes(MeshBytes);
	EXPECT_TRUE(AsStorage.Array.IsEmpty());
	EXPECT_EQ(AsStorage.Map.Num(), 0);
	EXPECT_TRUE(AsStorage.Name.IsNone());
	EXPECT_EQ(AsStorage.Time, Mesh.Time);
	EXPECT_TRUE(AsStorage.Updated);
}

// Bytes cut at every length of a real packed mesh: the fields before the cut are read whole, the
// others keep their zero values.
TEST_F(Packing, MeshCutAtEveryLength)
{
	FMeshData Mesh = MakeMesh();
	const TArray<uint8> Bytes = Lib::PackMeshDataIntoBytes(Mesh);
	const FMeshData Fresh;
	// The range includes the full length, so the last pass reads the uncut bytes.
	for (int32 Length = 0; Length <= Bytes.Num(); ++Length)
	{
		TArray<uint8> Cut(Bytes.GetData(), Length);
		const FMeshData Back = Lib::UnpackMeshDataFromBytes(Cut);
		bool bCutReached = false;
		for (const auto& [Field, Equal] : MeshFields())
		{
			const bool bRead = Equal(Back, Mesh);
			ASSERT_TRUE(bRead || Equal(Back, Fresh)) << Field << " at " << Length;
			// Once one field is missing, no later one may be present. This holds only because
			// MakeMesh gives each field a value unlike its default; otherwise an unread field
			// would count as read.
			ASSERT_FALSE(bRead && bCutReached) << Field << " at " << Length;
			bCutReached = bCutReached || !bRead;
		}
		// Only the end marker (a four-character string) may be missing for every field to be read.
		EXPECT_EQ(Length >= Bytes.Num() - 8, SameReflectedFields(Back, Mesh)) << Length;
		ExpectStaleBounds(Back);
	}
}

TEST_F(Packing, StorageCutAtEveryLength)
{
	FMeshDataStorage Storage = MakeStorage();
	const TArray<uint8> Bytes = Lib::PackMeshDataStorageIntoBytes(Storage);
	for (int32 Length = 0; Length <= Bytes.Num(); ++Length)
	{
		TArray<uint8> Cut(Bytes.GetData(), Length);
		const FMeshDataStorage Back = Lib::UnpackMeshDataStorageFromBytes(Cut);
		// The collection's fields are whole or absent.
		EXPECT_TRUE(Back.Array.IsEmpty() || Back.Array.Num() == 2) << Length;
		EXPECT_TRUE(Back.Map.Num() == 0 || Back.Map.Num() == 2) << Length;
		EXPECT_TRUE(Back.Name.IsNone() || Back.Name == FName("Collection")) << Length;
		if (Back.Array.Num() == 2)
		{
			EXPECT_TRUE(SameReflectedFields(Back.Array[0], Storage.Array[0])) << Length;
		}
		// Updated is false by default and the last field written, so it turns true exactly when
		// everything before the end marker is there: with N bytes, a cut at N - 8 reads it and one
		// at N - 9 does not.
		EXPECT_EQ(Length >= Bytes.Num() - 8, Back.Updated) << Length;
	}
}

TEST_F(Packing, CountsThatTheBytesCannotHoldAreRefused)
{
	FMeshData Mesh = MakeMesh();
	const TArray<uint8> Bytes = Lib::PackMeshDataIntoBytes(Mesh);
	// Besides huge and negative counts, 6 is a near miss: one more than the five vertices or
	// colours, yet fewer than the nine triangle indices. A count has to match its data, not merely
	// fit into it.
	const int32 Claims[] = {2000000000, 0x7fffffff, -1, INT32_MIN, 6};
	for (const char* Field : {"Verts", "Tris", "Colors"})
	{
		const int32 Offset = CountOffsetOf(Bytes, Field);
		ASSERT_NE(Offset, INDEX_NONE) << Field;
		for (int32 Claim : Claims)
		{
			TArray<uint8> Forged = Bytes;
			std::memcpy(Forged.GetData() + Offset, &Claim, 4);
			const FMeshData Back = Lib::UnpackMeshDataFromBytes(Forged);
			// The limit grows with the input, so reserving memory from the claimed count alone
			// would exceed it at once.
			EXPECT_LE(MeshHeapBytes(Back), static_cast<SIZE_T>(Forged.Num()) * 4) << Field << " " << Claim;
			// The forged field is refused; the fields after it are still read by the tag lengths.
			EXPECT_EQ(Back.Time, Mesh.Time) << Field << " " << Claim;
			EXPECT_TRUE(Back.Updated);
			// Vertices come before the other two fields and must be intact when one of those is
			// forged. FString is used to compare the text instead of the pointers.
			if (FString(Field) != FString("Verts"))
			{
				EXPECT_EQ(Back.Verts, Mesh.Verts);
			}
		}
	}
	// A first tag whose name claims to be longer than the whole input.
	TArray<uint8> LongName = {0xFF, 0xFF, 0xFF, 0x7F, 'V', 'e', 'r', 't', 's'};
	// Read low byte first, the leading four bytes claim a name of 2147483647 characters where only
	// five follow.
	EXPECT_TRUE(SameReflectedFields(Lib::UnpackMeshDataFromBytes(LongName), FMeshData()));
	TArray<uint8> Empty;
	EXPECT_TRUE(SameReflectedFields(Lib::UnpackMeshDataFromBytes(Empty), FMeshData()));
	EXPECT_TRUE(Lib::UnpackMeshDataStorageFromBytes(Empty).Name.IsNone());
}

TEST_F(Packing, RandomBytesNeverCrashOrAllocateBeyondThem)
{
	// The fixed seed repeats the same trials on every run, so a failure can be reproduced.
	std::mt19937 Random(777);
	FMeshDataStorage Storage = MakeStorage();
	const TArray<uint8> Valid = Lib::PackMeshDataStorageIntoBytes(Storage);
	for (int32 Trial = 0; Trial < 2000; ++Trial)
	{
		TArray<uint8> Bytes;
		// Odd trials use 0 to 299 random bytes, which seldom get past the first tag. Even trials
		// overwrite up to three bytes of a valid collection, so the damage also reaches deeper
		// parts of the reader.
		if (Trial % 2)
		{
			const int32 Length = static_cast<int32>(Random() % 300);
			for (int32 Index = 0; Index < Length; ++Index)
			{
				Bytes.Add(static_cast<uint8>(Random()));
			}
		}
		else
		{
			Bytes = Valid;
			for (int32 Change = 0; Change < 3; ++Change)
			{
				Bytes[static_cast<int32>(Random() % static_cast<uint32>(Bytes.Num()))] = static_cast<uint8>(Random());
			}
		}
		const FMeshData Mesh = Lib::UnpackMeshDataFromBytes(Bytes);
		// The constant leaves room for small allocations when the input is very short or empty.
		EXPECT_LE(MeshHeapBytes(Mesh), static_cast<SIZE_T>(Bytes.Num()) * 4 + 64);
		const FMeshDataStorage Back = Lib::UnpackMeshDataStorageFromBytes(Bytes);
		// Counts only the array's own block, not the memory held by the meshes in it.
		EXPECT_LE(Back.Array.GetAllocatedSize(), static_cast<SIZE_T>(Bytes.Num()) * 64 + 1024);
	}
}

TEST_F(Packing, RegisteredWithTheirFlags)
{
	const struct
	{
		const char* Name;
		bool bPure;
	} Cases[] = {
		{"PackMeshDataIntoBytes", false},
		{"PackMeshDataIntoString", false},
		{"PackMeshDataStorageIntoBytes", false},
		{"UnpackMeshDataFromBytes", false},
		{"UnpackMeshDataFromString", false},
		{"UnpackMeshDataStorageFromBytes", false},
		{"ByteArrayToString", true},
		{"StringToByteArray", true},
	};
	for (const auto& Case : Cases)
	{
		UFunction* Function = FindLibraryFunction("KorvikBPLibrary", Case.Name);
		ASSERT_NE(Function, nullptr) << Case.Name;
		EXPECT_EQ(Function->HasAnyFunctionFlags(FUNC_BlueprintPure), Case.bPure) << Case.Name;
		// Unlike the check for purity, this one needs every listed flag to be set at once.
		EXPECT_TRUE(Function->HasAllFunctionFlags(FUNC_Static | FUNC_Native | FUNC_Final | FUNC_Public | FUNC_BlueprintCallable | FUNC_HasOutParms))
			<< Case.Name;
		EXPECT_FALSE(Function->HasAnyFunctionFlags(FUNC_HasDefaults)) << Case.Name;
	}
	// Called by name: the packed text of a mesh, then the mesh back from it.
	FParamBlock Pack(FindLibraryFunction("KorvikBPLibrary", "PackMeshDataIntoString"));
	// Parameters are looked up by their reflected names, so renaming one in the library breaks
	// this call even where direct C++ calls still compile.
	Pack.Param<FMeshData>("Data") = MakeMesh();
	Pack.Call();
	FParamBlock Unpack(FindLibraryFunction("KorvikBPLibrary", "UnpackMeshDataFromString"));
	// The return value is read only after Pack.Call has filled it.
	Unpack.Param<FString>("Str") = Pack.Return<FString>();
	Unpack.Call();
	EXPECT_TRUE(SameReflectedFields(Unpack.Return<FMeshData>(), MakeMesh()));
}
