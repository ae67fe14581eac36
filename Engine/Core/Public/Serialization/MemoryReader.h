#pragma once
// FMemoryReader: reads from a caller's byte array. A read that would pass the end (or the size
// limit, when one is set) copies nothing, zero-fills its destination and sets the error flag.
#include "Array.h"
#include "Serialization/Archive.h"

class FMemoryReader : public FArchive
{
public:
	explicit FMemoryReader(const TArray<uint8>& InBytes, bool bIsPersistent = false);

	void Serialize(void* Data, int64 Num) override;
	int64 Tell() const override { return Offset; }
	int64 TotalSize() const override;
	// Positions beyond the end are clamped to it.
	void Seek(int64 Position) override;
	FString GetArchiveName() const override { return FString("FMemoryReader"); }
	// Reads stop at this many bytes; a negative limit (the default) means the whole array.
	void SetLimitSize(int64 NewLimit) { LimitSize = NewLimit; }

private:
	const TArray<uint8>& Bytes;
	int64 Offset = 0;
	int64 LimitSize = -1;
};
