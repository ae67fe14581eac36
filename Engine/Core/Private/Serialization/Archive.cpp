/*
 * Serializes bools, strings and names through operators that serve both saving and loading, and
 * supplies the in-memory archives that copy the bytes. Strings carry a signed length whose sign
 * tells the character width, and names travel as their text. Failures set the archive's error
 * state instead of throwing, so callers need to check IsError.
 */
#include "Serialization/Archive.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include <cstring>
#include <string>

FArchive& FArchive::operator<<(bool& Value)
{
	// Loading must not read the destination: it may hold any byte pattern.
	uint8 Byte = IsLoading() ? 0 : (Value ? 1 : 0);
	*this << Byte;
	if (IsLoading())
	{
		Value = Byte != 0;
	}
	return *this;
}

FArchive& FArchive::operator<<(FString& Value)
{
	if (IsSaving())
	{
		const std::u16string& Text = Value.GetStd();
		const bool bNarrow = std::all_of(Text.begin(), Text.end(), [](char16_t Char) { return Char < 256; });
		int32 Count = static_cast<int32>(Text.size());
		if (bNarrow)
		{
			*this << Count;
			std::string Narrow(Text.begin(), Text.end());
			Serialize(Narrow.data(), Count);
		}
		else
		{
			// A negative count marks 16-bit units: "A" is saved as 1 and one byte, a lone U+03A9
			// as -1 and two bytes.
			int32 Negative = -Count;
			*this << Negative;
			for (char16_t Char : Text)
			{
				uint16 Unit = Char;
				*this << Unit;
			}
		}
		return *this;
	}

	int32 Count = 0;
	*this << Count;
	if (IsError())
	{
		return *this;
	}
	// 64-bit arithmetic: the count may be any int32, the smallest included.
	const bool bWide = Count < 0;
	const int64 Units = bWide ? -static_cast<int64>(Count) : static_cast<int64>(Count);
	const int64 Needed = Units * (bWide ? 2 : 1);
	// Comparing with the bytes left before allocating keeps a corrupt count from requesting
	// gigabytes.
	if (Needed > RemainingBytes())
	{
		SetError();
		Value.Empty();
		return *this;
	}
	std::u16string Text(static_cast<size_t>(Units), u'\0');
	if (bWide)
	{
		for (char16_t& Char : Text)
		{
			uint16 Unit = 0;
			*this << Unit;
			Char = Unit;
		}
	}
	else
	{
		std::string Narrow(static_cast<size_t>(Units), '\0');
		Serialize(Narrow.data(), Units);
		for (size_t Index = 0; Index < Narrow.size(); ++Index)
		{
			// Goes through uint8 first, as a signed char holding 0xE9 would widen to 0xFFE9.
			Text[Index] = static_cast<uint8>(Narrow[Index]);
		}
	}
	Value = FString(std::move(Text));
	return *this;
}

FArchive& FArchive::operator<<(FName& Value)
{
	FString Text = IsSaving() ? Value.ToString() : FString();
	*this << Text;
	if (IsLoading())
	{
		// A failed read gives the default name, so its text never enters the name table.
		Value = IsError() ? FName() : FName(Text);
	}
	return *this;
}

FMemoryWriter::FMemoryWriter(TArray<uint8>& InBytes, bool bIsPersistent, bool bSetOffset) : Bytes(InBytes)
{
	SetIsSaving(true);
	SetIsPersistent(bIsPersistent);
	Offset = bSetOffset ? Bytes.Num() : 0;
}

void FMemoryWriter::Serialize(void* Data, int64 Num)
{
	if (Num <= 0)
	{
		return;
	}
	const int64 End = Offset + Num;
	if (End > 0x7fffffff)
	{
		// The byte array counts in int32.
		SetError();
		return;
	}
	if (End > Bytes.Num())
	{
		// Only the missing tail is added: with 10 bytes and Offset 8, writing 4 overwrites 2 and
		// adds 2.
		Bytes.AddUninitialized(static_cast<int32>(End - Bytes.Num()));
	}
	std::memcpy(Bytes.GetData() + Offset, Data, static_cast<size_t>(Num));
	Offset = End;
}

// Clamping to the current size means a later write cannot leave a gap.
void FMemoryWriter::Seek(int64 Position) { Offset = Position < 0 ? 0 : (Position > Bytes.Num() ? Bytes.Num() : Position); }

FMemoryReader::FMemoryReader(const TArray<uint8>& InBytes, bool bIsPersistent) : Bytes(InBytes)
{
	SetIsLoading(true);
	SetIsPersistent(bIsPersistent);
}

int64 FMemoryReader::TotalSize() const
{
	const int64 Size = Bytes.Num();
	// A negative LimitSize means no limit; a limit can shorten the readable range but not extend
	// it.
	return LimitSize >= 0 && LimitSize < Size ? LimitSize : Size;
}

void FMemoryReader::Serialize(void* Data, int64 Num)
{
	if (Num <= 0)
	{
		return;
	}
	if (Num > TotalSize() - Offset)
	{
		// Zeroing gives the caller defined values after a short read; Offset does not move.
		std::memset(Data, 0, static_cast<size_t>(Num));
		SetError();
		return;
	}
	std::memcpy(Data, Bytes.GetData() + Offset, static_cast<size_t>(Num));
	Offset += Num;
}

void FMemoryReader::Seek(int64 Position) { Offset = Position < 0 ? 0 : (Position > TotalSize() ? TotalSize() : Position); }
