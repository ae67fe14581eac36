#pragma once
// Tagged serialisation of reflected records, driven by the reflection tables (UScriptStruct and
// FProperty), never by code per record.
//
// A record item is a list of tags closed by an end marker. Each tag is the field's name (a string),
// its type signature (a string, see GetTaggedTypeSignature) and the int32 byte length of the value
// that follows. The end marker is the name "None", which no field can have. Reading looks each tag's
// name up among the record's fields (ignoring case, as names compare) and reads the value only when
// the signatures agree; a tag of an unknown field, or of a field whose type differs, is skipped by
// its length. Fields without a tag keep the values they had.
//
// Values: int32 and float as 4 little-endian bytes, bool and 8-bit values (enumerations too) as one
// byte, strings and names as the archive writes strings, arrays as an int32 count and the elements,
// maps as an int32 count and the key and value of each pair in walk order. A record whose fields are
// all numbers or booleans ("Vector", "LinearColor") travels as its fields' values in order, without
// tags, and its signature spells out its fields; any other record travels as a nested tag list.
//
// Reading trusts nothing: every length and count is compared with the bytes that remain in the
// enclosing value before anything is read or allocated, so malformed bytes stop the reading and
// leave what was read so far; they never read outside the bytes or make an allocation larger than
// the bytes could fill.
#include "Serialization/Archive.h"
#include "UObject/Registration.h"
#include "UObject/UObjectBase.h"

namespace KorvikTaggedSerialization
{
// The tag that ends a record's field list.
inline const char* EndMarker() { return "None"; }

// "Int", "Float", "Bool", "Byte", "Enum(AxisEnum)", "Name", "Str", "Struct(MeshData)",
// "Struct(Vector){X:Float,Y:Float,Z:Float}", "Array<Int>", "Map<Name,Struct(MeshData)>";
// empty for kinds that are never serialised (object pointers, delegates).
FString GetTypeSignature(const FProperty* Property);

// The fewest bytes one value of the property's type can take in the stream.
int64 GetMinSerializedSize(const FProperty* Property);
} // namespace KorvikTaggedSerialization

// Writes (saving archive) or reads (loading archive) one item of Struct at Value. A saving archive
// must be able to seek back, as the memory writers can, to fill in each tag's length. A loading
// archive reads no further than its TotalSize(); on malformed bytes it stops, sets the archive's
// error flag and returns false, keeping every field read so far.
bool SerializeTaggedStructItem(FArchive& Ar, const UScriptStruct* Struct, void* Value);

template <typename T>
bool SerializeTaggedItem(FArchive& Ar, T& Value)
{
	const UScriptStruct* Struct = KorvikReflection::FindStructByType(typeid(T));
	check(Struct != nullptr);
	return SerializeTaggedStructItem(Ar, Struct, &Value);
}
