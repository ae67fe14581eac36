#pragma once
// FName: an index into a process-wide, thread-safe name table. Comparison ignores case; a trailing
// "_N" (N without leading zeros) is kept apart as a number suffix, so "Mesh_2" and "mesh_2" are one
// name and "Mesh" another.
#include "UnrealString.h"

enum EName
{
	NAME_None = 0
};

class FName
{
public:
	FName() = default;
	FName(EName) {}
	FName(const TCHAR* Text);
	FName(const char* Text) : FName(FString(Text)) {}
	FName(const FString& Text) : FName(*Text) {}
	FName(const FName& Base, int32 InNumber) : ComparisonIndex(Base.ComparisonIndex), DisplayIndex(Base.DisplayIndex), Number(InNumber) {}

	bool IsNone() const { return ComparisonIndex == 0 && Number == 0; }
	bool operator==(const FName& Other) const { return ComparisonIndex == Other.ComparisonIndex && Number == Other.Number; }
	bool operator!=(const FName& Other) const { return !(*this == Other); }
	bool operator==(EName) const { return IsNone(); }
	// Orders by text without regard to case, then number.
	bool LexicalLess(const FName& Other) const;

	FString ToString() const;
	FString GetPlainNameString() const;
	// Stored as the suffix plus one; 0 means no suffix.
	int32 GetNumber() const { return Number; }
	uint32 GetComparisonIndex() const { return ComparisonIndex; }

private:
	uint32 ComparisonIndex = 0;
	uint32 DisplayIndex = 0;
	int32 Number = 0;
};

inline uint32 GetTypeHash(const FName& Name) { return Name.GetComparisonIndex() * 23u + static_cast<uint32>(Name.GetNumber()); }
