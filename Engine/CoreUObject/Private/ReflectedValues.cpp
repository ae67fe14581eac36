/*
 * Owns one zeroed, aligned block of memory and constructs in it values described at run time by
 * properties, either a single one or a whole struct layout. The constructors allocate and then
 * initialise; Release destroys the values before freeing the block. The property descriptions are
 * borrowed and must outlive the object.
 */
#include "UObject/ReflectedValues.h"
#include <cstdlib>
#include <cstring>

FReflectedValues::FReflectedValues(const FProperty* Type)
{
	Values.push_back({Type, 0});
	Allocate(Type->GetSize(), Type->GetMinAlignment());
	Construct();
}

FReflectedValues::FReflectedValues(const UStruct* Layout) : FReflectedValues(Layout->ChildProperties, Layout->PropertiesSize, Layout->MinAlignment) {}

FReflectedValues::FReflectedValues(const TArray<FProperty*>& Properties, int32 Size, int32 Alignment)
{
	for (const FProperty* Property : Properties)
	{
		Values.push_back({Property, Property->Offset_Internal});
	}
	Allocate(Size, Alignment);
	Construct();
}

FReflectedValues::~FReflectedValues() { Release(); }

FReflectedValues::FReflectedValues(FReflectedValues&& Other) noexcept : Values(std::move(Other.Values)), Memory(Other.Memory)
{
	Other.Values.clear();
	// With a null Memory, the moved-from object's destructor frees nothing.
	Other.Memory = nullptr;
}

FReflectedValues& FReflectedValues::operator=(FReflectedValues&& Other) noexcept
{
	if (this != &Other)
	{
		Release();
		Values = std::move(Other.Values);
		Memory = Other.Memory;
		Other.Values.clear();
		Other.Memory = nullptr;
	}
	return *this;
}

void FReflectedValues::Allocate(int32 Size, int32 Alignment)
{
	// aligned_alloc wants a size that is a multiple of the alignment; an empty block still gets storage.
	const size_t Align = static_cast<size_t>(FMath::Max(Alignment, static_cast<int32>(alignof(std::max_align_t))));
	// Rounds up: with alignment 16, 20 bytes become (20 + 15) / 16 * 16 = 32, and size 0 becomes
	// 16.
	const size_t Bytes = (static_cast<size_t>(FMath::Max(Size, 1)) + Align - 1) / Align * Align;
	Memory = static_cast<uint8*>(std::aligned_alloc(Align, Bytes));
	check(Memory != nullptr);
	std::memset(Memory, 0, Bytes);
}

void FReflectedValues::Construct()
{
	for (const FValue& Value : Values)
	{
		Value.Type->InitializeValue(Memory + Value.Offset);
	}
}

void FReflectedValues::Release()
{
	if (Memory)
	{
		for (const FValue& Value : Values)
		{
			Value.Type->DestroyValue(Memory + Value.Offset);
		}
		std::free(Memory);
	}
	Values.clear();
	// Cleared so that a second Release does nothing.
	Memory = nullptr;
}
