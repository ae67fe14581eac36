/*
 * Saves and loads reflected structs as a list of tagged fields, so that stored data outlives
 * changes to the struct. Each field is stored as name, type signature, byte size and value, and an
 * end marker closes the list. SerializeTaggedStructItem picks the direction: WriteTaggedFields and
 * WriteValue recurse through nested types on saving, ReadTaggedFields and ReadValue mirror them on
 * loading. Both sides choose the layout with the same helpers, so a change to one side needs the
 * same change on the other. Readers carry End, the limit of the enclosing value, and a failure
 * reaches the caller as false with the archive's error set.
 */
#include "UObject/TaggedSerialization.h"
#include <bit>
#include <cstring>
#include <new>

namespace KorvikTaggedSerialization
{
namespace
{
bool IsScalarKind(EPropertyKind Kind)
{
	return Kind == EPropertyKind::Int || Kind == EPropertyKind::Float || Kind == EPropertyKind::Bool || Kind == EPropertyKind::Byte ||
		Kind == EPropertyKind::Enum;
}

int64 ScalarSize(EPropertyKind Kind) { return (Kind == EPropertyKind::Int || Kind == EPropertyKind::Float) ? 4 : 1; }

// A record of number and boolean fields only travels as its fields' values, without tags.
bool IsPackedStruct(const UScriptStruct* Struct)
{
	// A record without fields does not count as packed: its packed size would be 0, and the count
	// check in ReadArray divides by the minimum size.
	if (!Struct || Struct->ChildProperties.IsEmpty())
	{
		return false;
	}
	for (const FProperty* Field : Struct->ChildProperties)
	{
		if (!IsScalarKind(Field->Kind))
		{
			return false;
		}
	}
	return true;
}

int64 PackedSize(const UScriptStruct* Struct)
{
	int64 Size = 0;
	for (const FProperty* Field : Struct->ChildProperties)
	{
		Size += ScalarSize(Field->Kind);
	}
	return Size;
}

// True when the value's memory is exactly its stream bytes, so arrays of it move with one copy.
// Booleans are excluded: a stored byte other than 0 or 1 must not become a bool's memory.
bool IsMemoryImage(const FProperty* Property)
{
	if constexpr (std::endian::native != std::endian::little)
	{
		return false;
	}
	if (IsScalarKind(Property->Kind))
	{
		return Property->Kind != EPropertyKind::Bool && Property->GetSize() == ScalarSize(Property->Kind);
	}
	if (Property->Kind != EPropertyKind::Struct || !IsPackedStruct(Property->Struct))
	{
		return false;
	}
	// Offset runs over the packed layout, and each field must sit exactly there. A Byte followed
	// by an Int at offset 4 fails, as the running offset is 1; an Int and a Byte in an 8-byte
	// struct fail the last test, 5 against 8.
	int64 Offset = 0;
	for (const FProperty* Field : Property->Struct->ChildProperties)
	{
		if (Field->Kind == EPropertyKind::Bool || Field->Offset_Internal != Offset || Field->GetSize() != ScalarSize(Field->Kind))
		{
			return false;
		}
		Offset += ScalarSize(Field->Kind);
	}
	return Offset == Property->GetSize();
}

bool IsFixedSize(const FProperty* Property)
{
	return IsScalarKind(Property->Kind) || (Property->Kind == EPropertyKind::Struct && IsPackedStruct(Property->Struct));
}

FString StructName(const UScriptStruct* Struct) { return Struct ? Struct->GetName() : FString("?"); }
} // namespace

// Builds the type text stored beside each field, recursing into containers. Loading compares it
// with the current field's text, so a change to this format makes stored values of the affected
// types be skipped. An empty result means that the type cannot be stored, and an array or map of
// such a type is empty too.
FString GetTypeSignature(const FProperty* Property)
{
	switch (Property->Kind)
	{
	case EPropertyKind::Int:
		return FString("Int");
	case EPropertyKind::Float:
		return FString("Float");
	case EPropertyKind::Bool:
		return FString("Bool");
	case EPropertyKind::Byte:
		return FString("Byte");
	case EPropertyKind::Enum:
		return FString("Enum(") + (Property->Enum ? Property->Enum->GetName() : FString("?")) + FString(")");
	case EPropertyKind::Name:
		return FString("Name");
	case EPropertyKind::Str:
		return FString("Str");
	case EPropertyKind::Struct:
	{
		FString Signature = FString("Struct(") + StructName(Property->Struct) + FString(")");
		// Packed records carry no tags inside, so their field names, order and types go into the
		// signature, for example Struct(Point){X:Float,Y:Float}. Reordering or renaming a field
		// then gives a mismatch instead of misread bytes.
		if (IsPackedStruct(Property->Struct))
		{
			Signature += FString("{");
			bool bFirst = true;
			for (const FProperty* Field : Property->Struct->ChildProperties)
			{
				Signature += FString(bFirst ? "" : ",") + Field->GetName() + FString(":") + GetTypeSignature(Field);
				bFirst = false;
			}
			Signature += FString("}");
		}
		return Signature;
	}
	case EPropertyKind::Array:
	{
		const FString Inner = GetTypeSignature(Property->Inner);
		return Inner.IsEmpty() ? FString() : FString("Array<") + Inner + FString(">");
	}
	case EPropertyKind::Map:
	{
		const FString Key = GetTypeSignature(Property->KeyProp);
		const FString Value = GetTypeSignature(Property->ValueProp);
		return Key.IsEmpty() || Value.IsEmpty() ? FString() : FString("Map<") + Key + FString(",") + Value + FString(">");
	}
	case EPropertyKind::Object:
	case EPropertyKind::Delegate:
		break;
	}
	return FString();
}

// Gives the fewest bytes that one value can take, used to reject impossible counts before memory
// is reserved. It must stay above zero, because callers divide by it.
int64 GetMinSerializedSize(const FProperty* Property)
{
	if (IsScalarKind(Property->Kind))
	{
		return ScalarSize(Property->Kind);
	}
	if (Property->Kind == EPropertyKind::Struct)
	{
		// A nested tag list is at least its end marker: a string of four characters.
		return IsPackedStruct(Property->Struct) ? PackedSize(Property->Struct) : 8;
	}
	// A string's, array's or map's count.
	return 4;
}
} // namespace KorvikTaggedSerialization

namespace
{
using namespace KorvikTaggedSerialization;

// ---- writing ----
void WriteValue(FArchive& Ar, const FProperty* Property, void* Value);

void WriteScalar(FArchive& Ar, const FProperty* Property, void* Value)
{
	switch (Property->Kind)
	{
	case EPropertyKind::Int:
		Ar << *static_cast<int32*>(Value);
		break;
	case EPropertyKind::Float:
		Ar << *static_cast<float*>(Value);
		break;
	case EPropertyKind::Bool:
	{
		uint8 Byte = *static_cast<bool*>(Value) ? 1 : 0;
		Ar << Byte;
		break;
	}
	default: // 8-bit values and enumerations
		Ar << *static_cast<uint8*>(Value);
		break;
	}
}

void WriteTaggedFields(FArchive& Ar, const UStruct* Struct, void* Value)
{
	for (const FProperty* Field : Struct->ChildProperties)
	{
		FString Signature = GetTypeSignature(Field);
		// Object and Delegate fields, and containers of them, have no signature and are left out
		// of the stream.
		if (Signature.IsEmpty())
		{
			continue;
		}
		FString Name = Field->GetName();
		Ar << Name << Signature;
		const int64 SizePosition = Ar.Tell();
		// A placeholder keeps room for the size, which is known only after the value is written. A
		// value running from 40 to 52 has its size at 36, where 12 is written before seeking back
		// to 52.
		int32 Size = 0;
		Ar << Size;
		const int64 Start = Ar.Tell();
		WriteValue(Ar, Field, Field->ContainerPtrToValuePtr(Value));
		const int64 End = Ar.Tell();
		if (End - Start > 0x7fffffff)
		{
			Ar.SetError();
			return;
		}
		Size = static_cast<int32>(End - Start);
		Ar.Seek(SizePosition);
		checkf(Ar.Tell() == SizePosition, "tagged serialisation needs an archive that can seek back");
		Ar << Size;
		Ar.Seek(End);
	}
	FString End(EndMarker());
	Ar << End;
}

void WriteValue(FArchive& Ar, const FProperty* Property, void* Value)
{
	switch (Property->Kind)
	{
	case EPropertyKind::Name:
		Ar << *static_cast<FName*>(Value);
		return;
	case EPropertyKind::Str:
		Ar << *static_cast<FString*>(Value);
		return;
	case EPropertyKind::Struct:
		// The block copy and the field loop have to yield the same bytes: the choice depends on
		// the host's memory layout, and the host that reads may choose differently.
		if (IsMemoryImage(Property))
		{
			Ar.Serialize(Value, Property->GetSize());
		}
		else if (IsPackedStruct(Property->Struct))
		{
			for (const FProperty* Field : Property->Struct->ChildProperties)
			{
				WriteScalar(Ar, Field, Field->ContainerPtrToValuePtr(Value));
			}
		}
		else
		{
			WriteTaggedFields(Ar, Property->Struct, Value);
		}
		return;
	case EPropertyKind::Array:
	{
		int32 Count = Property->ArrayOps->Num(Value);
		Ar << Count;
		if (Count > 0 && IsMemoryImage(Property->Inner))
		{
			Ar.Serialize(Property->ArrayOps->GetElement(Value, 0), static_cast<int64>(Count) * Property->Inner->GetSize());
			return;
		}
		for (int32 Index = 0; Index < Count; ++Index)
		{
			WriteValue(Ar, Property->Inner, Property->ArrayOps->GetElement(Value, Index));
		}
		return;
	}
	case EPropertyKind::Map:
	{
		int32 Count = Property->MapOps->Num(Value);
		Ar << Count;
		Property->MapOps->ForEach(Value, [&](const void* Key, const void* Item) {
			WriteValue(Ar, Property->KeyProp, const_cast<void*>(Key));
			WriteValue(Ar, Property->ValueProp, const_cast<void*>(Item));
		});
		return;
	}
	default:
		WriteScalar(Ar, Property, Value);
		return;
	}
}

// ---- reading: End is the first byte that the value being read may not touch ----
bool ReadValue(FArchive& Ar, const FProperty* Property, void* Value, int64 End);

// Moves Num bytes if they lie before End. Success means that the position advanced by exactly Num
// and no new error arose; an error already set is tolerated, so the fields after a damaged one can
// still be read.
bool ReadBytes(FArchive& Ar, void* Data, int64 Num, int64 End)
{
	if (Num < 0 || Num > End - Ar.Tell())
	{
		Ar.SetError();
		return false;
	}
	const int64 Before = Ar.Tell();
	const bool bWasError = Ar.IsError();
	Ar.Serialize(Data, Num);
	return Ar.Tell() == Before + Num && (bWasError || !Ar.IsError());
}

bool ReadInt32(FArchive& Ar, int32& Value, int64 End)
{
	uint8 Bytes[4];
	if (!ReadBytes(Ar, Bytes, 4, End))
	{
		return false;
	}
	// Puts the bytes together lowest first on any host: 44, 1, 0, 0 gives 44 + 256 = 300.
	Value = static_cast<int32>(uint32(Bytes[0]) | (uint32(Bytes[1]) << 8) | (uint32(Bytes[2]) << 16) | (uint32(Bytes[3]) << 24));
	return true;
}

bool ReadString(FArchive& Ar, FString& Value, int64 End)
{
	int32 Count = 0;
	if (!ReadInt32(Ar, Count, End))
	{
		return false;
	}
	// The sign of the count selects the character width: 5 means five one-byte characters, -3
	// means three 16-bit units in 6 bytes. Widening to int64 before negating keeps the lowest
	// int32 value from overflowing.
	const bool bWide = Count < 0;
	const int64 Units = bWide ? -static_cast<int64>(Count) : static_cast<int64>(Count);
	const int64 Bytes = Units * (bWide ? 2 : 1);
	// Tested before the strings are created, so a count larger than the remaining bytes cannot
	// cause a huge allocation.
	if (Bytes > End - Ar.Tell())
	{
		Ar.SetError();
		return false;
	}
	std::u16string Text(static_cast<size_t>(Units), u'\0');
	std::string Raw(static_cast<size_t>(Bytes), '\0');
	if (!ReadBytes(Ar, Raw.data(), Bytes, End))
	{
		return false;
	}
	for (size_t Index = 0; Index < Text.size(); ++Index)
	{
		Text[Index] = bWide ? static_cast<char16_t>(uint8(Raw[2 * Index]) | (uint8(Raw[2 * Index + 1]) << 8)) : static_cast<char16_t>(uint8(Raw[Index]));
	}
	Value = FString(std::move(Text));
	return true;
}

bool ReadScalar(FArchive& Ar, const FProperty* Property, void* Value, int64 End)
{
	const int64 Size = ScalarSize(Property->Kind);
	uint8 Bytes[4] = {0, 0, 0, 0};
	if (!ReadBytes(Ar, Bytes, Size, End))
	{
		return false;
	}
	switch (Property->Kind)
	{
	case EPropertyKind::Int:
	case EPropertyKind::Float:
	{
		const uint32 Bits = uint32(Bytes[0]) | (uint32(Bytes[1]) << 8) | (uint32(Bytes[2]) << 16) | (uint32(Bytes[3]) << 24);
		std::memcpy(Value, &Bits, 4);
		break;
	}
	// Any nonzero byte becomes true, so only a valid bool reaches memory.
	case EPropertyKind::Bool:
		*static_cast<bool*>(Value) = Bytes[0] != 0;
		break;
	default:
		*static_cast<uint8*>(Value) = Bytes[0];
		break;
	}
	return true;
}

// A default-constructed value of a property's type, for map keys and values read one by one.
class FScratchValue
{
public:
	explicit FScratchValue(const FProperty* InProperty) : Property(InProperty)
	{
		Memory = ::operator new(static_cast<size_t>(Property->GetSize()), std::align_val_t(static_cast<size_t>(Property->GetMinAlignment())));
		Property->InitializeValue(Memory);
	}
	~FScratchValue()
	{
		// The value's destructor must run before its memory goes, and the delete must name the
		// same alignment as the new.
		Property->DestroyValue(Memory);
		::operator delete(Memory, std::align_val_t(static_cast<size_t>(Property->GetMinAlignment())));
	}
	FScratchValue(const FScratchValue&) = delete;
	FScratchValue& operator=(const FScratchValue&) = delete;
	void Reset()
	{
		Property->DestroyValue(Memory);
		Property->InitializeValue(Memory);
	}
	void* Get() const { return Memory; }

private:
	const FProperty* Property;
	void* Memory;
};

const FProperty* FindFieldIgnoringCase(const UStruct* Struct, const FString& Name)
{
	for (const FProperty* Field : Struct->ChildProperties)
	{
		if (Field->GetName().Equals(Name, true))
		{
			return Field;
		}
	}
	return nullptr;
}

// Reads tags until the end marker. Fields missing from the stream keep the value they had. It
// returns false at once when a tag is broken, since the next tag cannot be found then, but carries
// on after a failed value and reports that at the end.
bool ReadTaggedFields(FArchive& Ar, const UStruct* Struct, void* Value, int64 End)
{
	const FString EndName(EndMarker());
	bool bAllRead = true;
	while (true)
	{
		FString Name;
		if (!ReadString(Ar, Name, End))
		{
			return false;
		}
		if (Name == EndName)
		{
			return bAllRead;
		}
		FString Signature;
		int32 Size = 0;
		if (!ReadString(Ar, Signature, End) || !ReadInt32(Ar, Size, End))
		{
			return false;
		}
		if (Size < 0 || Size > End - Ar.Tell())
		{
			Ar.SetError();
			return false;
		}
		const int64 ValueEnd = Ar.Tell() + Size;
		const FProperty* Field = FindFieldIgnoringCase(Struct, Name);
		// An unknown name or a changed type is skipped without counting as a failure. A field
		// stored as Int that is now Float keeps its current value.
		if (Field && GetTypeSignature(Field) == Signature)
		{
			// A value that does not hold together inside its own length stays as far as it was read;
			// the next tag is still found by the length.
			bAllRead = ReadValue(Ar, Field, Field->ContainerPtrToValuePtr(Value), ValueEnd) && bAllRead;
		}
		// Also steps over bytes that the value left unread, so the loop resumes at the next tag
		// whatever happened above.
		Ar.Seek(ValueEnd);
	}
}

bool ReadArray(FArchive& Ar, const FProperty* Property, void* Value, int64 End)
{
	int32 Count = 0;
	if (!ReadInt32(Ar, Count, End))
	{
		return false;
	}
	const FProperty* Inner = Property->Inner;
	const int64 MinElementSize = GetMinSerializedSize(Inner);
	// Each element needs at least MinElementSize bytes: with 40 bytes left, Int elements allow a
	// count of 10, and 11 is refused before anything is resized.
	if (Count < 0 || static_cast<int64>(Count) > (End - Ar.Tell()) / MinElementSize)
	{
		Ar.SetError();
		return false;
	}
	const FArrayOps& Ops = *Property->ArrayOps;
	if (IsFixedSize(Inner))
	{
		// The count is known to fit in the bytes, so the array is sized once.
		Ops.Resize(Value, Count);
		if (Count > 0 && IsMemoryImage(Inner))
		{
			return ReadBytes(Ar, Ops.GetElement(Value, 0), static_cast<int64>(Count) * Inner->GetSize(), End);
		}
		for (int32 Index = 0; Index < Count; ++Index)
		{
			if (!ReadValue(Ar, Inner, Ops.GetElement(Value, Index), End))
			{
				return false;
			}
		}
		return true;
	}
	// Elements of varying size grow the array one by one, so it never holds more than was read.
	Ops.Resize(Value, 0);
	for (int32 Index = 0; Index < Count; ++Index)
	{
		Ops.Resize(Value, Index + 1);
		if (!ReadValue(Ar, Inner, Ops.GetElement(Value, Index), End))
		{
			return false;
		}
	}
	return true;
}

bool ReadMap(FArchive& Ar, const FProperty* Property, void* Value, int64 End)
{
	int32 Count = 0;
	if (!ReadInt32(Ar, Count, End))
	{
		return false;
	}
	const int64 MinPairSize = GetMinSerializedSize(Property->KeyProp) + GetMinSerializedSize(Property->ValueProp);
	if (Count < 0 || static_cast<int64>(Count) > (End - Ar.Tell()) / MinPairSize)
	{
		Ar.SetError();
		return false;
	}
	const FMapOps& Ops = *Property->MapOps;
	Ops.Empty(Value);
	FScratchValue Key(Property->KeyProp);
	FScratchValue Item(Property->ValueProp);
	for (int32 Index = 0; Index < Count; ++Index)
	{
		// Both are rebuilt for each pair, because a tagged struct keeps fields absent from the
		// stream and would otherwise inherit them from the pair before.
		Key.Reset();
		Item.Reset();
		if (!ReadValue(Ar, Property->KeyProp, Key.Get(), End) || !ReadValue(Ar, Property->ValueProp, Item.Get(), End))
		{
			return false;
		}
		Ops.Add(Value, Key.Get(), Item.Get());
	}
	return true;
}

bool ReadValue(FArchive& Ar, const FProperty* Property, void* Value, int64 End)
{
	switch (Property->Kind)
	{
	case EPropertyKind::Name:
	{
		FString Text;
		if (!ReadString(Ar, Text, End))
		{
			return false;
		}
		*static_cast<FName*>(Value) = FName(Text);
		return true;
	}
	case EPropertyKind::Str:
		return ReadString(Ar, *static_cast<FString*>(Value), End);
	case EPropertyKind::Struct:
		if (IsMemoryImage(Property))
		{
			return ReadBytes(Ar, Value, Property->GetSize(), End);
		}
		if (IsPackedStruct(Property->Struct))
		{
			for (const FProperty* Field : Property->Struct->ChildProperties)
			{
				if (!ReadScalar(Ar, Field, Field->ContainerPtrToValuePtr(Value), End))
				{
					return false;
				}
			}
			return true;
		}
		return ReadTaggedFields(Ar, Property->Struct, Value, End);
	case EPropertyKind::Array:
		return ReadArray(Ar, Property, Value, End);
	case EPropertyKind::Map:
		return ReadMap(Ar, Property, Value, End);
	// These kinds have an empty signature, which a stream tag can match with an empty string; the
	// read then fails and leaves the value untouched.
	case EPropertyKind::Object:
	case EPropertyKind::Delegate:
		return false;
	default:
		return ReadScalar(Ar, Property, Value, End);
	}
}
} // namespace

// Entry point for both directions. Loading is bounded by the archive's total size, and one failed
// value is enough for false and an archive error, though the fields that did load stay in Value.
bool SerializeTaggedStructItem(FArchive& Ar, const UScriptStruct* Struct, void* Value)
{
	check(Struct != nullptr && Value != nullptr);
	if (Ar.IsSaving())
	{
		WriteTaggedFields(Ar, Struct, Value);
		return !Ar.IsError();
	}
	if (!ReadTaggedFields(Ar, Struct, Value, Ar.TotalSize()))
	{
		Ar.SetError();
		return false;
	}
	return true;
}
