#pragma once
// FMemoryWriter: writes into a caller's byte array at a moving offset, growing it as needed.
#include "Array.h"
#include "Serialization/Archive.h"

class FMemoryWriter : public FArchive
{
public:
	// With bSetOffset the writer starts at the end of what Bytes already holds, otherwise at 0.
	explicit FMemoryWriter(TArray<uint8>& InBytes, bool bIsPersistent = false, bool bSetOffset = false);

	void Serialize(void* Data, int64 Num) override;
	int64 Tell() const override { return Offset; }
	int64 TotalSize() const override { return Bytes.Num(); }
	void Seek(int64 Position) override;
	FString GetArchiveName() const override { return FString("FMemoryWriter"); }

protected:
	TArray<uint8>& Bytes;
	int64 Offset = 0;
};
