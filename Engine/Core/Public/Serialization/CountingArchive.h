#pragma once
// FCountingArchive: a saving archive that keeps nothing and only measures what would be written,
// so a writer can size its buffer once before the real pass.
#include "Serialization/Archive.h"

class FCountingArchive : public FArchive
{
public:
	FCountingArchive() { SetIsSaving(true); }
	void Serialize(void* Data, int64 Num) override
	{
		if (Num > 0)
		{
			Offset += Num;
			Size = Offset > Size ? Offset : Size;
		}
	}
	int64 Tell() const override { return Offset; }
	int64 TotalSize() const override { return Size; }
	void Seek(int64 Position) override { Offset = Position < 0 ? 0 : (Position > Size ? Size : Position); }
	FString GetArchiveName() const override { return FString("FCountingArchive"); }

private:
	int64 Offset = 0;
	int64 Size = 0;
};
