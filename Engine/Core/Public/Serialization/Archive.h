#pragma once
// FArchive: one interface for writing values into bytes and reading them back. The direction is a
// flag of the archive, so one serialise routine serves both. Readers never read beyond their bytes:
// a read that would pass the end zero-fills its destination and sets the error flag.
#include "CoreTypes.h"
#include "NameTypes.h"
#include <algorithm>
#include <bit>
#include <type_traits>

class FArchive
{
public:
	FArchive() = default;
	FArchive(const FArchive&) = delete;
	FArchive& operator=(const FArchive&) = delete;
	virtual ~FArchive() = default;

	// Moves Num bytes between Data and the archive, in the archive's direction.
	virtual void Serialize(void* Data, int64 Num) = 0;
	virtual int64 Tell() const { return 0; }
	virtual int64 TotalSize() const { return 0; }
	virtual void Seek(int64 Position) {}
	// Finishes the archive's work (a file writer flushes and closes); false when anything failed.
	virtual bool Close() { return !IsError(); }
	virtual FString GetArchiveName() const { return FString("FArchive"); }

	bool IsLoading() const { return bIsLoading; }
	bool IsSaving() const { return bIsSaving; }
	bool IsPersistent() const { return bIsPersistent; }
	bool IsError() const { return bIsError; }
	bool AtEnd() const { return Tell() >= TotalSize(); }
	// Bytes between the current position and the end (0 when positioned beyond it).
	int64 RemainingBytes() const
	{
		const int64 Remaining = TotalSize() - Tell();
		return Remaining > 0 ? Remaining : 0;
	}

	void SetIsLoading(bool bValue)
	{
		bIsLoading = bValue;
		bIsSaving = !bValue;
	}
	void SetIsSaving(bool bValue)
	{
		bIsSaving = bValue;
		bIsLoading = !bValue;
	}
	void SetIsPersistent(bool bValue) { bIsPersistent = bValue; }
	void SetError() { bIsError = true; }
	void ClearError() { bIsError = false; }

	// Fixed-width values travel little-endian.
	FArchive& operator<<(uint8& Value) { return SerializeScalar(Value); }
	FArchive& operator<<(int8& Value) { return SerializeScalar(Value); }
	FArchive& operator<<(uint16& Value) { return SerializeScalar(Value); }
	FArchive& operator<<(int16& Value) { return SerializeScalar(Value); }
	FArchive& operator<<(uint32& Value) { return SerializeScalar(Value); }
	FArchive& operator<<(int32& Value) { return SerializeScalar(Value); }
	FArchive& operator<<(uint64& Value) { return SerializeScalar(Value); }
	FArchive& operator<<(int64& Value) { return SerializeScalar(Value); }
	FArchive& operator<<(float& Value) { return SerializeScalar(Value); }
	FArchive& operator<<(double& Value) { return SerializeScalar(Value); }
	// A boolean is one byte; any non-zero byte reads as true.
	FArchive& operator<<(bool& Value);
	// A string is an int32 count and its characters: a count of N >= 0 is followed by N one-byte
	// characters (every character below 256), a count of -N by N UTF-16 code units. A count that
	// claims more characters than the remaining bytes hold sets the error flag and reads nothing.
	FArchive& operator<<(FString& Value);
	// A name travels as its text ("Mesh_2" keeps its number suffix).
	FArchive& operator<<(FName& Value);

private:
	template <typename T>
	FArchive& SerializeScalar(T& Value);

	bool bIsLoading = false;
	bool bIsSaving = false;
	bool bIsPersistent = false;
	bool bIsError = false;
};

template <typename T>
FArchive& FArchive::SerializeScalar(T& Value)
{
	static_assert(std::is_trivially_copyable_v<T>);
	if constexpr (sizeof(T) == 1 || std::endian::native == std::endian::little)
	{
		Serialize(&Value, sizeof(T));
	}
	else
	{
		uint8 Bytes[sizeof(T)];
		if (IsSaving())
		{
			__builtin_memcpy(Bytes, &Value, sizeof(T));
			std::reverse(Bytes, Bytes + sizeof(T));
		}
		Serialize(Bytes, sizeof(T));
		if (IsLoading())
		{
			std::reverse(Bytes, Bytes + sizeof(T));
			__builtin_memcpy(&Value, Bytes, sizeof(T));
		}
	}
	return *this;
}
