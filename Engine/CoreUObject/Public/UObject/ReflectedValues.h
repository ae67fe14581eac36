#pragma once
// Storage that owns values of reflected types: one value, or a block of properties each at its own
// offset (a function's parameter block, a script's variables). The storage is zeroed and every value
// constructed when the owner is made; the values are destroyed and the storage freed with the owner.
#include "UObjectBase.h"
#include <vector>

class FReflectedValues
{
public:
	FReflectedValues() = default;
	// One value of Type at the start of the storage.
	explicit FReflectedValues(const FProperty* Type);
	// Every property of Layout at its offset: a record's fields, or a function's parameters and result.
	explicit FReflectedValues(const UStruct* Layout);
	// Properties at their offsets in a block of Size bytes aligned to Alignment.
	FReflectedValues(const TArray<FProperty*>& Properties, int32 Size, int32 Alignment);
	~FReflectedValues();

	FReflectedValues(FReflectedValues&& Other) noexcept;
	FReflectedValues& operator=(FReflectedValues&& Other) noexcept;
	FReflectedValues(const FReflectedValues&) = delete;
	FReflectedValues& operator=(const FReflectedValues&) = delete;

	uint8* GetData() const { return Memory; }
	// The value of Property inside a block.
	template <typename T>
	T& Get(const FProperty* Property) const
	{
		return *Property->ContainerPtrToValuePtr<T>(Memory);
	}

private:
	struct FValue
	{
		const FProperty* Type;
		int32 Offset;
	};
	std::vector<FValue> Values;
	uint8* Memory = nullptr;

	void Allocate(int32 Size, int32 Alignment);
	void Construct();
	void Release();
};
