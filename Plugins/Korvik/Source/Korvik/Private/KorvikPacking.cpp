// Meshes and mesh collections as bytes (the tagged serialisation of the reflected record) and as
// Base64 text. Unpacking never fails loudly: what the bytes hold is read, the rest keeps its
// initial value, and the cached bounds always come back stale.
#include "KorvikBPLibrary.h"
#include "Misc/Base64.h"
#include "Serialization/BufferArchive.h"
#include "Serialization/CountingArchive.h"
#include "Serialization/MemoryReader.h"
#include "UObject/TaggedSerialization.h"

namespace
{
template <typename T>
TArray<uint8> PackRecord(T& Data)
{
	// A measuring pass first, so the buffer is allocated once at its final size.
	FCountingArchive Counter;
	SerializeTaggedItem(Counter, Data);
	FBufferArchive Buffer(/*bIsPersistent=*/true);
	if (Counter.TotalSize() <= 0x7fffffff)
	{
		Buffer.GetBuffer().Reserve(static_cast<int32>(Counter.TotalSize()));
	}
	SerializeTaggedItem(Buffer, Data);
	return Buffer.TakeBuffer();
}

template <typename T>
T UnpackRecord(const TArray<uint8>& In)
{
	T Result;
	FMemoryReader Reader(In, /*bIsPersistent=*/false);
	// The reader's error state is not looked at: a short or foreign stream leaves a partial record.
	SerializeTaggedItem(Reader, Result);
	return Result;
}
} // namespace

TArray<uint8> UKorvikBPLibrary::PackMeshDataIntoBytes(FMeshData& Data) { return PackRecord(Data); }

FString UKorvikBPLibrary::PackMeshDataIntoString(FMeshData& Data) { return ByteArrayToString(PackMeshDataIntoBytes(Data)); }

TArray<uint8> UKorvikBPLibrary::PackMeshDataStorageIntoBytes(FMeshDataStorage& Data) { return PackRecord(Data); }

FMeshData UKorvikBPLibrary::UnpackMeshDataFromBytes(TArray<uint8>& In) { return UnpackRecord<FMeshData>(In); }

FMeshData UKorvikBPLibrary::UnpackMeshDataFromString(FString& Str)
{
	TArray<uint8> Bytes = StringToByteArray(Str);
	return UnpackMeshDataFromBytes(Bytes);
}

FMeshDataStorage UKorvikBPLibrary::UnpackMeshDataStorageFromBytes(TArray<uint8>& In) { return UnpackRecord<FMeshDataStorage>(In); }

FString UKorvikBPLibrary::ByteArrayToString(const TArray<uint8>& Bytes) { return FBase64::Encode(Bytes); }

TArray<uint8> UKorvikBPLibrary::StringToByteArray(FString& String)
{
	// Text that is not valid Base64 gives no bytes; the decoder's flag is not passed on.
	TArray<uint8> Bytes;
	FBase64::Decode(String, Bytes);
	return Bytes;
}

KORVIK_FUNCTION(UKorvikBPLibrary, PackMeshDataIntoBytes, 0, "FMeshData& Data")
KORVIK_FUNCTION(UKorvikBPLibrary, PackMeshDataIntoString, 0, "FMeshData& Data")
KORVIK_FUNCTION(UKorvikBPLibrary, PackMeshDataStorageIntoBytes, 0, "FMeshDataStorage& Data")
KORVIK_FUNCTION(UKorvikBPLibrary, UnpackMeshDataFromBytes, 0, "TArray<uint8>& In")
KORVIK_FUNCTION(UKorvikBPLibrary, UnpackMeshDataFromString, 0, "FString& Str")
KORVIK_FUNCTION(UKorvikBPLibrary, UnpackMeshDataStorageFromBytes, 0, "TArray<uint8>& In")
KORVIK_FUNCTION(UKorvikBPLibrary, ByteArrayToString, FUNC_BlueprintPure, "const TArray<uint8>& Bytes")
KORVIK_FUNCTION(UKorvikBPLibrary, StringToByteArray, FUNC_BlueprintPure, "FString& String")
