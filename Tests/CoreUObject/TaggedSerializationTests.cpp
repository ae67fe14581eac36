// Tagged serialisation of reflected records: round trips, records that changed shape, and bytes that
// lie about their lengths.
#include "KorvikTestHelpers.h"
#include "KorvikTypes.h"
#include "Serialization/BufferArchive.h"
#include "Serialization/MemoryReader.h"
#include "UObject/TaggedSerialization.h"
#include <functional>
#include <random>

// Records of every field kind, registered like any other record.
struct FTagPoint
{
	float X = 0.f;
	int32 Id = 0;
	uint8 Level = 0;
	bool bOn = false;
	// TArray compares element by element with this, which is what the check of the Tagged field
	// rests on.
	bool operator==(const FTagPoint& O) const { return X == O.X && Id == O.Id && Level == O.Level && bOn == O.bOn; }
};

// Holds a string and an array, so its stored length varies from value to value. It appears
// directly, in an array and as a map value in FTagRecord.
struct FTagInner
{
	FString Note;
	TArray<float> Values;
	bool operator==(const FTagInner& O) const { return Note == O.Note && Values == O.Values; }
};

struct FTagRecord
{
	// The initial values are part of the tests: a field that is skipped or cut off has to come
	// back with exactly these.
	int32 Count = 0;
	float Scale = 0.f;
	bool Flag = false;
	uint8 Byte = 0;
	AxisEnum Axis = AxisEnum::E_X;
	FName Label;
	FString Text;
	TArray<int32> Ints;
	TArray<FVector> Points;
	TArray<FTagPoint> Tagged;
	TArray<FString> Words;
	TArray<FTagInner> Inners;
	TMap<FName, FTagInner> ByName;
	TMap<int32, TArray<FString>> Lists;
	FTagInner Nested;
	UObject* Owner = nullptr; // never serialised
};

// The same record after its fields changed: Scale became an integer, Text is gone, Added is new.
struct FTagRecordChanged
{
	int32 Count = 0;
	// Neither this -5 nor the 77 of Added is zero, so a field left alone can be told from one that
	// was overwritten with zero.
	int32 Scale = -5;
	bool Flag = false;
	int32 Added = 77;
	TArray<FVector> Points;
	FTagInner Nested;
};

KORVIK_STRUCT(FTagPoint, "TagPoint", "/Script/Tests",
	[](auto& B) { B.Field("X", &FTagPoint::X).Field("Id", &FTagPoint::Id).Field("Level", &FTagPoint::Level).Field("bOn", &FTagPoint::bOn); })
KORVIK_STRUCT(FTagInner, "TagInner", "/Script/Tests", [](auto& B) { B.Field("Note", &FTagInner::Note).Field("Values", &FTagInner::Values); })
KORVIK_STRUCT(FTagRecord, "TagRecord", "/Script/Tests", [](auto& B) {
	// Owner is registered like the others, so it is the serialiser that has to leave it out, not a
	// gap in the registration.
	B.Field("Count", &FTagRecord::Count)
		.Field("Scale", &FTagRecord::Scale)
		.Field("Flag", &FTagRecord::Flag)
		.Field("Byte", &FTagRecord::Byte)
		.Field("Axis", &FTagRecord::Axis)
		.Field("Label", &FTagRecord::Label)
		.Field("Text", &FTagRecord::Text)
		.Field("Ints", &FTagRecord::Ints)
		.Field("Points", &FTagRecord::Points)
		.Field("Tagged", &FTagRecord::Tagged)
		.Field("Words", &FTagRecord::Words)
		.Field("Inners", &FTagRecord::Inners)
		.Field("ByName", &FTagRecord::ByName)
		.Field("Lists", &FTagRecord::Lists)
		.Field("Nested", &FTagRecord::Nested)
		.Field("Owner", &FTagRecord::Owner);
})
KORVIK_STRUCT(FTagRecordChanged, "TagRecordChanged", "/Script/Tests", [](auto& B) {
	B.Field("count", &FTagRecordChanged::Count) // names compare without regard to case
		.Field("Scale", &FTagRecordChanged::Scale)
		.Field("Flag", &FTagRecordChanged::Flag)
		.Field("Added", &FTagRecordChanged::Added)
		.Field("Points", &FTagRecordChanged::Points)
		.Field("Nested", &FTagRecordChanged::Nested);
})

namespace
{
using namespace KorvikTaggedSerialization;

// Every field except Owner differs from its initial value. The truncation test relies on that to
// tell a field that was read from one that was not, so a new field needs a non-default value here
// too.
FTagRecord MakeFullRecord()
{
	FTagRecord R;
	R.Count = -42;
	R.Scale = 2.5f;
	R.Flag = true;
	R.Byte = 250;
	R.Axis = AxisEnum::E_Z;
	R.Label = FName("Label_3");
	// Characters outside ASCII make the string take the wide form; the empty strings, arrays and
	// record below cover elements of zero length.
	R.Text = FString(u"t\u00e9xt \u4e2d");
	R.Ints = {1, -2, 2147483647};
	R.Points = {FVector(1, 2, 3), FVector(-4, 5.5f, 6)};
	R.Tagged = {{1.f, 2, 3, true}, {4.f, 5, 6, false}};
	R.Words = {FString("a"), FString(""), FString(u"\u00fc")};
	R.Inners = {{FString("one"), {1.f}}, {FString(), {}}};
	R.ByName.Add(FName("k1"), {FString("v1"), {0.5f, 0.25f}});
	R.ByName.Add(FName("k2"), {FString("v2"), {}});
	R.Lists.Add(7, {FString("x"), FString("y")});
	R.Lists.Add(-1, {});
	R.Nested = {FString("nested"), {9.f, 8.f}};
	return R;
}

// Value is a non-const reference because the same SerializeTaggedItem call both reads and writes,
// depending on the archive.
template <typename T>
TArray<uint8> Pack(T& Value)
{
	FBufferArchive Ar(true);
	EXPECT_TRUE(SerializeTaggedItem(Ar, Value));
	return Ar.TakeBuffer();
}

// Returns the record even when reading failed, so a test can look at what was filled in before the
// failure. Pass bOk to learn the outcome; null ignores it.
template <typename T>
T Unpack(const TArray<uint8>& Bytes, bool* bOk = nullptr)
{
	T Value;
	FMemoryReader Ar(Bytes);
	const bool bResult = SerializeTaggedItem(Ar, Value);
	if (bOk)
	{
		*bOk = bResult;
	}
	return Value;
}

// One comparison per field, in declaration order.
const std::vector<std::pair<const char*, std::function<bool(const FTagRecord&, const FTagRecord&)>>>& FieldComparisons()
{
	// Built once and shared. The order has to follow the stream, because the truncation test takes
	// it as the order of reading. The maps are compared without regard to order; the round trip
	// test checks their order separately.
	static const std::vector<std::pair<const char*, std::function<bool(const FTagRecord&, const FTagRecord&)>>> List = {
		{"Count", [](auto& A, auto& B) { return A.Count == B.Count; }},
		{"Scale", [](auto& A, auto& B) { return A.Scale == B.Scale; }},
		{"Flag", [](auto& A, auto& B) { return A.Flag == B.Flag; }},
		{"Byte", [](auto& A, auto& B) { return A.Byte == B.Byte; }},
		{"Axis", [](auto& A, auto& B) { return A.Axis == B.Axis; }},
		{"Label", [](auto& A, auto& B) { return A.Label == B.Label; }},
		{"Text", [](auto& A, auto& B) { return A.Text == B.Text; }},
		{"Ints", [](auto& A, auto& B) { return A.Ints == B.Ints; }},
		{"Points", [](auto& A, auto& B) { return A.Points == B.Points; }},
		{"Tagged", [](auto& A, auto& B) { return A.Tagged == B.Tagged; }},
		{"Words", [](auto& A, auto& B) { return A.Words == B.Words; }},
		{"Inners", [](auto& A, auto& B) { return A.Inners == B.Inners; }},
		{"ByName", [](auto& A, auto& B) { return A.ByName.OrderIndependentCompareEqual(B.ByName); }},
		{"Lists", [](auto& A, auto& B) { return A.Lists.OrderIndependentCompareEqual(B.Lists); }},
		{"Nested", [](auto& A, auto& B) { return A.Nested == B.Nested; }},
	};
	return List;
}

// Bytes written by hand, for streams that no record would produce.
class FTagStream
{
public:
	// Ar writes into Bytes. Members are constructed in the order of declaration, so Bytes has to
	// stay declared before Ar.
	FTagStream() : Ar(Bytes) {}
	// Writes name, signature, length and value, the layout the reader expects. INT32_MIN as
	// SizeOverride means the true length; another number is written as a false claim while the
	// value bytes stay the same. An int32 value has 4 bytes, yet with an override of 1000000 the
	// stream claims a million.
	FTagStream& Tag(const char* Name, const FString& Signature, const std::function<void(FArchive&)>& Value, int32 SizeOverride = INT32_MIN)
	{
		FString NameText(Name);
		FString SignatureText = Signature;
		Ar << NameText << SignatureText;
		// The length stands before the value, so the value goes to a buffer of its own first and
		// is measured there.
		TArray<uint8> ValueBytes;
		FMemoryWriter ValueAr(ValueBytes);
		Value(ValueAr);
		int32 Size = SizeOverride == INT32_MIN ? ValueBytes.Num() : SizeOverride;
		Ar << Size;
		Ar.Serialize(ValueBytes.GetData(), ValueBytes.Num());
		return *this;
	}
	// The marker is a string in the place where the next tag's name would stand. A stream without
	// it counts as incomplete.
	FTagStream& End()
	{
		FString EndText(EndMarker());
		Ar << EndText;
		return *this;
	}
	// Appends bytes with no framing at all, for strings whose own length is false, which Tag could
	// not produce.
	FTagStream& Raw(std::initializer_list<uint8> Values)
	{
		for (uint8 Value : Values)
		{
			Ar << Value;
		}
		return *this;
	}
	// Read at the end of a chain on a temporary stream; the initialisation copies the array before
	// the temporary goes away.
	TArray<uint8> Bytes;

private:
	FMemoryWriter Ar;
};

// Takes the signature from the registered record, so a tag built with it matches the field's type
// and the reader goes on to the value. Both names have to be registered, as the struct pointer is
// used directly.
FString SignatureOf(const char* StructName, const char* FieldName)
{
	const UScriptStruct* Struct = FindScriptStruct(FString(StructName));
	return GetTypeSignature(Struct->FindPropertyByName(FName(FieldName)));
}

// The heap a record holds, to show that no claim in the bytes makes a large allocation.
SIZE_T HeapBytes(const FTagRecord& R)
{
	// An estimate. Strings count two bytes per character of capacity, and a short string may
	// report capacity that lies inside the string object, so even an empty record can give more
	// than 0. The limits in the tests therefore add a constant.
	SIZE_T Total = R.Ints.GetAllocatedSize() + R.Points.GetAllocatedSize() + R.Tagged.GetAllocatedSize() + R.Words.GetAllocatedSize() +
		R.Inners.GetAllocatedSize() + R.Nested.Values.GetAllocatedSize() + R.Text.GetStd().capacity() * 2;
	for (const FString& Word : R.Words)
	{
		Total += Word.GetStd().capacity() * 2;
	}
	for (const FTagInner& Inner : R.Inners)
	{
		Total += Inner.Values.GetAllocatedSize() + Inner.Note.GetStd().capacity() * 2;
	}
	// Map entries count as a flat 96 bytes each without looking inside them: two maps of two
	// entries add 384.
	Total += static_cast<SIZE_T>(R.ByName.Num() + R.Lists.Num()) * 96;
	return Total;
}
} // namespace

class TaggedSerialization : public ::testing::Test
{
protected:
	// Runs before each TEST_F, so the tests below can use the registered records without starting
	// the engine themselves.
	void SetUp() override { EnsureEngineStarted(); }
};

TEST_F(TaggedSerialization, SignaturesSpellOutTheTypes)
{
	EXPECT_EQ(SignatureOf("TagRecord", "Count"), FString("Int"));
	EXPECT_EQ(SignatureOf("TagRecord", "Axis"), FString("Enum(AxisEnum)"));
	// In these cases a record of plain numbers and bools spells out its layout, while TagInner and
	// MeshData, which hold strings or arrays, appear by name only. A changed layout thus changes
	// the signature of the first kind.
	EXPECT_EQ(SignatureOf("TagRecord", "Points"), FString("Array<Struct(Vector){X:Float,Y:Float,Z:Float}>"));
	EXPECT_EQ(SignatureOf("TagRecord", "Tagged"), FString("Array<Struct(TagPoint){X:Float,Id:Int,Level:Byte,bOn:Bool}>"));
	EXPECT_EQ(SignatureOf("TagRecord", "ByName"), FString("Map<Name,Struct(TagInner)>"));
	EXPECT_EQ(SignatureOf("TagRecord", "Lists"), FString("Map<Int,Array<Str>>"));
	EXPECT_EQ(SignatureOf("TagRecord", "Owner"), FString());
	EXPECT_EQ(SignatureOf("MeshData", "Colors"), FString("Array<Struct(LinearColor){R:Float,G:Float,B:Float,A:Float}>"));
	EXPECT_EQ(SignatureOf("MeshDataStorage", "Map"), FString("Map<Name,Struct(MeshData)>"));
}

TEST_F(TaggedSerialization, EveryFieldKindRoundTrips)
{
	FTagRecord Full = MakeFullRecord();
	UObject Dummy;
	// A non-null pointer in the source makes the null expected after reading meaningful.
	Full.Owner = &Dummy;
	const TArray<uint8> Bytes = Pack(Full);
	bool bOk = false;
	const FTagRecord Back = Unpack<FTagRecord>(Bytes, &bOk);
	EXPECT_TRUE(bOk);
	for (const auto& [Name, Equal] : FieldComparisons())
	{
		EXPECT_TRUE(Equal(Back, Full)) << Name;
	}
	// Map walk order survives.
	TArray<FName> Keys;
	Back.ByName.GetKeys(Keys);
	ASSERT_EQ(Keys.Num(), 2);
	EXPECT_EQ(Keys[0], FName("k1"));
	EXPECT_EQ(Back.Owner, nullptr);
	// The stream names its fields.
	const std::string Raw(Bytes.begin(), Bytes.end());
	// Finding "Nested" shows that names are stored one byte per character. Only then does the
	// failed search for "Owner" prove that the field is absent.
	EXPECT_NE(Raw.find("Nested"), std::string::npos);
	EXPECT_EQ(Raw.find("Owner"), std::string::npos);
}

TEST_F(TaggedSerialization, FieldsAreMatchedByNameAndTypeOthersKeepTheirValues)
{
	FTagRecord Full = MakeFullRecord();
	const FTagRecordChanged Changed = Unpack<FTagRecordChanged>(Pack(Full));
	EXPECT_EQ(Changed.Count, -42); // same name (other case), same type
	EXPECT_EQ(Changed.Scale, -5); // the type changed: skipped
	EXPECT_TRUE(Changed.Flag);
	EXPECT_EQ(Changed.Added, 77); // not in the stream
	EXPECT_EQ(Changed.Points, Full.Points);
	EXPECT_EQ(Changed.Nested, Full.Nested);

	// And back: fields unknown to the older record are skipped by their length.
	FTagRecordChanged Newer;
	Newer.Count = 5;
	Newer.Scale = 6;
	Newer.Added = 8;
	FTagRecord Older;
	// Scale is in the stream as an Int and Text is not in it at all; the values set here have to
	// survive both cases.
	Older.Scale = 1.5f;
	Older.Text = FString("kept");
	const TArray<uint8> NewerBytes = Pack(Newer);
	FMemoryReader Reader(NewerBytes);
	// Skipping a field is not an error: the result is true as long as the stream itself is whole.
	EXPECT_TRUE(SerializeTaggedItem(Reader, Older));
	EXPECT_EQ(Older.Count, 5);
	EXPECT_EQ(Older.Scale, 1.5f);
	EXPECT_EQ(Older.Text, FString("kept"));
}

TEST_F(TaggedSerialization, FieldsFoundReplaceTheInitialValues)
{
	FTagRecord Source;
	// Only Ints is set, yet the other fields are written too, with their initial values. That is
	// why the target's words and map end up empty and its Count goes from -42 to 0.
	Source.Ints = {4};
	const TArray<uint8> Bytes = Pack(Source);
	FTagRecord Target = MakeFullRecord();
	FMemoryReader Reader(Bytes);
	SerializeTaggedItem(Reader, Target);
	EXPECT_EQ(Target.Ints, TArray<int32>({4}));
	EXPECT_TRUE(Target.Words.IsEmpty());
	EXPECT_EQ(Target.ByName.Num(), 0);
	EXPECT_EQ(Target.Count, 0);
}

// Cut at every length: each field is either read whole or left at its initial value, and the fields
// read are the leading ones.
TEST_F(TaggedSerialization, TruncatedAtEveryLengthReadsWholeLeadingFields)
{
	FTagRecord Full = MakeFullRecord();
	const TArray<uint8> Bytes = Pack(Full);
	const FTagRecord Initial;
	// Includes the full length, the single case that may succeed. One byte less cuts into the end
	// marker, and reading has to report failure even though the fields may be complete.
	for (int32 Length = 0; Length <= Bytes.Num(); ++Length)
	{
		const TArray<uint8> Cut(Bytes.GetData(), Length);
		bool bOk = true;
		const FTagRecord Back = Unpack<FTagRecord>(Cut, &bOk);
		EXPECT_EQ(bOk, Length == Bytes.Num()) << Length;
		bool bStillReading = true;
		for (const auto& [Name, Equal] : FieldComparisons())
		{
			const bool bRead = Equal(Back, Full);
			const bool bInitial = Equal(Back, Initial);
			ASSERT_TRUE(bRead || bInitial) << Name << " at length " << Length;
			// Once a field is found unread, each later one must still be initial. With a cut
			// inside Text, Count to Label may be read, but Ints with its full contents would fail.
			if (!bRead)
			{
				bStillReading = false;
			}
			else if (!bInitial)
			{
				EXPECT_TRUE(bStillReading) << Name << " read after a field that was not, at length " << Length;
			}
		}
	}
}

TEST_F(TaggedSerialization, ClaimsBeyondTheBytesAllocateNothing)
{
	// Writes the claimed count and one more int32, so 4 bytes follow the claim. With a count of 1
	// the array is therefore sound, and the last case fails only for its missing end marker.
	auto Count = [](int32 Value) {
		return [=](FArchive& Ar) {
			int32 V = Value;
			Ar << V;
			int32 Pad = 5;
			Ar << Pad;
		};
	};
	// Negative string counts stand for wide text, and INT32_MIN has no positive counterpart in
	// int32, so negating it to get a length would overflow. The raw cases store lengths low byte
	// first: FF FF FF 7F claims 2147483647 characters where two follow.
	const struct
	{
		const char* What;
		TArray<uint8> Bytes;
	} Cases[] = {
		{"array of two billion ints", FTagStream().Tag("Ints", FString("Array<Int>"), Count(2000000000)).End().Bytes},
		{"negative array count", FTagStream().Tag("Ints", FString("Array<Int>"), Count(-1)).End().Bytes},
		{"array of two billion vectors", FTagStream().Tag("Points", SignatureOf("TagRecord", "Points"), Count(2000000000)).End().Bytes},
		{"array of two billion strings", FTagStream().Tag("Words", FString("Array<Str>"), Count(2000000000)).End().Bytes},
		{"array of two billion records", FTagStream().Tag("Inners", SignatureOf("TagRecord", "Inners"), Count(2000000000)).End().Bytes},
		{"map of two billion pairs", FTagStream().Tag("ByName", SignatureOf("TagRecord", "ByName"), Count(2000000000)).End().Bytes},
		{"string of two billion characters", FTagStream().Tag("Text", FString("Str"), Count(2000000000)).End().Bytes},
		{"wide string of two billion", FTagStream().Tag("Text", FString("Str"), Count(-2000000000)).End().Bytes},
		{"smallest string count", FTagStream().Tag("Text", FString("Str"), Count(INT32_MIN)).End().Bytes},
		{"name longer than the input", FTagStream().Raw({0xFF, 0xFF, 0xFF, 0x7F, 'C', 'o'}).Bytes},
		{"signature longer than the input", FTagStream().Raw({5, 0, 0, 0, 'C', 'o', 'u', 'n', 't', 0, 0, 0, 0x70, 'I'}).Bytes},
		{"tag length beyond the input",
			FTagStream()
				.Tag(
					"Count", FString("Int"),
					[](FArchive& Ar) {
						// The 9 is a good value behind a false length. Count has to stay 0, so the
						// length must be refused before the value reaches the field.
						int32 V = 9;
						Ar << V;
					},
					1000000)
				.End()
				.Bytes},
		{"negative tag length",
			FTagStream()
				.Tag(
					"Count", FString("Int"),
					[](FArchive& Ar) {
						int32 V = 9;
						Ar << V;
					},
					-4)
				.End()
				.Bytes},
		{"no end marker", FTagStream().Tag("Ints", FString("Array<Int>"), Count(1)).Bytes},
	};
	for (const auto& Case : Cases)
	{
		bool bOk = true;
		const FTagRecord Back = Unpack<FTagRecord>(Case.Bytes, &bOk);
		EXPECT_FALSE(bOk) << Case.What;
		// The limit grows with the input and not with the claim: 50 bytes of stream allow 50 * 16
		// + 64 = 864 bytes of heap.
		EXPECT_LE(HeapBytes(Back), static_cast<SIZE_T>(Case.Bytes.Num()) * 16 + 64) << Case.What;
		EXPECT_EQ(Back.Count, 0) << Case.What;
	}
}

// A value that does not hold together inside its tag is left as far as it was read, and the tags
// after it are still found by the tag's length.
TEST_F(TaggedSerialization, TagsAfterABrokenValueAreStillRead)
{
	const TArray<uint8> Bytes = FTagStream()
									.Tag("Unknown", FString("Array<Int>"),
										[](FArchive& Ar) {
											// A well-formed array of two elements under a name the
											// record does not have; its 12 bytes are passed over.
											int32 V[3] = {2, 1, 2};
											Ar << V[0] << V[1] << V[2];
										})
									.Tag("Points", FString("Array<Struct(Vector){X:Float,Y:Float}>"),
										[](FArchive& Ar) {
											// A count of 0 would empty Points if this tag were
											// accepted. The signature lacks Z, so the point set
											// beforehand has to remain.
											int32 V = 0;
											Ar << V;
										})
									.Tag("Ints", FString("Array<Int>"),
										[](FArchive& Ar) {
											int32 V[2] = {3, 1};
											Ar << V[0] << V[1];
										})
									.Tag("Words", FString("Array<Str>"),
										[](FArchive& Ar) {
											int32 Num = 2;
											FString First("ok");
											// Announces a string of 100 characters with nothing
											// behind it, so the second word breaks off inside the
											// tag.
											int32 Broken = 100;
											Ar << Num << First << Broken;
										})
									.Tag("Flag", FString("Int"),
										[](FArchive& Ar) {
											// Converted to bool this would be true, so a Flag that
											// is still false shows that the value was not
											// converted.
											int32 V = 1;
											Ar << V;
										})
									.Tag("Count", FString("Int"),
										[](FArchive& Ar) {
											int32 V = 11;
											Ar << V;
										})
									.Tag("Nested", FString("Struct(TagInner)"),
										[](FArchive& Ar) {
											FString Name("Note"), Sig("Str");
											Ar << Name << Sig;
											// The inner tag claims 99 bytes and the outer value
											// ends right there. Scale can still be found because
											// the outer tag's length is correct.
											int32 Size = 99;
											Ar << Size;
										})
									.Tag("Scale", FString("Float"),
										[](FArchive& Ar) {
											float V = 0.5f;
											Ar << V;
										})
									.End()
									.Bytes;
	FTagRecord Back;
	Back.Flag = false;
	Back.Points = {FVector(1, 1, 1)};
	FMemoryReader Reader(Bytes);
	// Reading carries on after a broken value, but the result still reports that something was
	// wrong.
	EXPECT_FALSE(SerializeTaggedItem(Reader, Back));
	EXPECT_EQ(Back.Points, TArray<FVector>({FVector(1, 1, 1)})); // other layout: skipped
	EXPECT_EQ(Back.Ints.Num(), 0); // a count of 3 with one element left: refused
	// The array already has the announced size when its second element fails, so the unread word
	// stays as an empty element.
	ASSERT_EQ(Back.Words.Num(), 2); // the first element was read, the second could not be
	EXPECT_EQ(Back.Words[0], FString("ok"));
	EXPECT_FALSE(Back.Flag); // stored as Int: skipped
	EXPECT_EQ(Back.Count, 11);
	EXPECT_EQ(Back.Scale, 0.5f);
}

TEST_F(TaggedSerialization, GarbageNeverReadsOutsideItsBytes)
{
	// A fixed seed makes every run use the same streams, so a failing trial number can be
	// reproduced.
	std::mt19937 Random(20240601);
	FTagRecord Full = MakeFullRecord();
	const TArray<uint8> Valid = Pack(Full);
	for (int32 Trial = 0; Trial < 3000; ++Trial)
	{
		TArray<uint8> Bytes;
		if (Trial % 2 == 0)
		{
			// Random bytes, sometimes starting like a real tag.
			const int32 Length = static_cast<int32>(Random() % 200);
			for (int32 Index = 0; Index < Length; ++Index)
			{
				Bytes.Add(static_cast<uint8>(Random()));
			}
			// Half of the random trials get the opening of a real stream, which takes the reader
			// further than noise would. The length check keeps the ten indices inside the array.
			if (Trial % 4 == 0 && Length > 12)
			{
				for (int32 Index = 0; Index < 10; ++Index)
				{
					Bytes[Index] = Valid[Index];
				}
			}
		}
		else
		{
			// A real stream with a few bytes changed.
			Bytes = Valid;
			// One to four changes. Positions may repeat and a byte may be replaced by itself, so
			// some streams can stay valid; the outcome of reading is therefore not checked.
			const int32 Changes = 1 + static_cast<int32>(Random() % 4);
			for (int32 Change = 0; Change < Changes; ++Change)
			{
				Bytes[static_cast<int32>(Random() % static_cast<uint32>(Bytes.Num()))] = static_cast<uint8>(Random());
			}
		}
		const FTagRecord Back = Unpack<FTagRecord>(Bytes);
		// Looser than the limit for the handwritten claims, because changed streams still carry
		// real strings, arrays and maps: 100 bytes allow 100 * 64 + 4096 = 10496.
		EXPECT_LE(HeapBytes(Back), static_cast<SIZE_T>(Bytes.Num()) * 64 + 4096) << Trial;
	}
}
