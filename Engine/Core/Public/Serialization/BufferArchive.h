#pragma once
// FBufferArchive: a memory writer over a byte array of its own. The bytes are the archive's base
// array, so a caller can move them out when done.
#include "Serialization/MemoryWriter.h"

class FBufferArchive : private TArray<uint8>, public FMemoryWriter
{
public:
	explicit FBufferArchive(bool bIsPersistent = false) : TArray<uint8>(), FMemoryWriter(static_cast<TArray<uint8>&>(*this), bIsPersistent) {}

	TArray<uint8>& GetBuffer() { return *this; }
	const TArray<uint8>& GetBuffer() const { return *this; }
	// Hands the bytes over and leaves the archive empty at offset 0.
	TArray<uint8> TakeBuffer()
	{
		TArray<uint8> Out(std::move(GetBuffer()));
		Offset = 0;
		return Out;
	}
	int32 Num() const { return TArray<uint8>::Num(); }
	const uint8* GetData() const { return TArray<uint8>::GetData(); }
	FString GetArchiveName() const override { return FString("FBufferArchive"); }
};
