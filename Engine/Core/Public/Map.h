#pragma once
// TMap: elements live in numbered slots that are walked in ascending order. A removal frees its slot,
// and the next insertion reuses the most recently freed slot first; replacing a present key keeps its
// slot; copying reproduces the slot layout, free slots and their reuse order included. Lookup hashes
// into a power-of-two number of buckets with a chain per bucket. The bucket takes every bit of the
// hash, the high ones folded onto the low ones, so that hashes which differ only in their high bits
// (keys made of raw float bits) still spread, while hashes that count up keep neighbouring keys in
// neighbouring buckets; the walk never depends on the buckets.
#include "Array.h"
#include <atomic>
#include <cstring>
#include <optional>
#include <type_traits>

inline uint32 GetTypeHash(int32 Value) { return static_cast<uint32>(Value); }
inline uint32 GetTypeHash(uint32 Value) { return Value; }
inline uint32 GetTypeHash(int64 Value) { return static_cast<uint32>(Value) + (static_cast<uint32>(static_cast<uint64>(Value) >> 32) * 23); }
inline uint32 GetTypeHash(uint8 Value) { return Value; }
inline uint32 GetTypeHash(const void* Ptr)
{
	const uint64 Bits = reinterpret_cast<uint64>(Ptr) >> 4;
	return static_cast<uint32>(Bits) ^ static_cast<uint32>(Bits >> 32);
}

// The hash the map files a key by: its GetTypeHash unless the key type gives the map one of its
// own (a registered hash can be weak for the map's use while other code relies on its values).
template <typename KeyType>
struct TMapKeyHash
{
	static uint32 Hash(const KeyType& Key) { return GetTypeHash(Key); }
};

template <typename KeyType, typename ValueType>
struct TPair
{
	KeyType Key;
	ValueType Value;

	bool operator==(const TPair& Other) const { return Key == Other.Key && Value == Other.Value; }
};

template <typename KeyType, typename ValueType>
class TMap
{
public:
	using ElementType = TPair<KeyType, ValueType>;

	TMap() = default;
	// A copy is another map: it has an identity of its own.
	TMap(const TMap& Other)
		: Slots(Other.Slots), Buckets(Other.Buckets), BucketBits(Other.BucketBits), FirstFree(Other.FirstFree), NumElements(Other.NumElements)
	{}
	TMap& operator=(const TMap& Other)
	{
		if (this != &Other)
		{
			Slots = Other.Slots;
			Buckets = Other.Buckets;
			BucketBits = Other.BucketBits;
			FirstFree = Other.FirstFree;
			NumElements = Other.NumElements;
			Touch();
		}
		return *this;
	}
	TMap(TMap&& Other) noexcept { MoveFrom(Other); }
	TMap& operator=(TMap&& Other) noexcept
	{
		if (this != &Other)
		{
			MoveFrom(Other);
		}
		return *this;
	}

	int32 Num() const { return NumElements; }

	// Together they name the map's contents: the identity is never shared by two maps of a run, and
	// the revision moves on with every call that changes the map or hands out a way to change it
	// (a mutable value or iterator). Code that keeps results derived from a map checks both.
	uint64 GetIdentity() const { return Identity; }
	uint64 GetRevision() const { return Revision; }
	bool IsEmpty() const { return NumElements == 0; }

	// Adds or replaces; a present key keeps its slot and takes the new key and value.
	ValueType& Add(const KeyType& Key, const ValueType& Value) { return Emplace(KeyType(Key), ValueType(Value)); }
	ValueType& Add(const KeyType& Key, ValueType&& Value) { return Emplace(KeyType(Key), std::move(Value)); }
	ValueType& Add(const KeyType& Key) { return Emplace(KeyType(Key), ValueType()); }
	ValueType& Emplace(KeyType&& Key, ValueType&& Value)
	{
		const uint32 Hash = TMapKeyHash<KeyType>::Hash(Key);
		const int32 Existing = FindSlot(Key, Hash);
		if (Existing != INDEX_NONE)
		{
			Touch();
			ElementType& Element = *Slots[static_cast<size_t>(Existing)].Element;
			Element.Key = std::move(Key);
			Element.Value = std::move(Value);
			return Element.Value;
		}
		return AddNew(std::move(Key), std::move(Value), Hash);
	}

	// The value of a present key, or Default added for it, with one lookup; bOutAdded tells which.
	ValueType& FindOrAdd(const KeyType& Key, const ValueType& Default, bool& bOutAdded)
	{
		Touch();
		const uint32 Hash = TMapKeyHash<KeyType>::Hash(Key);
		const int32 Existing = FindSlot(Key, Hash);
		bOutAdded = Existing == INDEX_NONE;
		if (!bOutAdded)
		{
			return Slots[static_cast<size_t>(Existing)].Element->Value;
		}
		return AddNew(KeyType(Key), ValueType(Default), Hash);
	}

	ValueType& FindOrAdd(const KeyType& Key)
	{
		if (ValueType* Found = Find(Key))
		{
			return *Found;
		}
		return Add(Key, ValueType());
	}
	ValueType& FindOrAdd(const KeyType& Key, const ValueType& Default)
	{
		if (ValueType* Found = Find(Key))
		{
			return *Found;
		}
		return Add(Key, Default);
	}

	ValueType* Find(const KeyType& Key)
	{
		Touch();
		const int32 SlotIndex = FindSlot(Key, TMapKeyHash<KeyType>::Hash(Key));
		return SlotIndex == INDEX_NONE ? nullptr : &Slots[static_cast<size_t>(SlotIndex)].Element->Value;
	}
	const ValueType* Find(const KeyType& Key) const
	{
		const int32 SlotIndex = FindSlot(Key, TMapKeyHash<KeyType>::Hash(Key));
		return SlotIndex == INDEX_NONE ? nullptr : &Slots[static_cast<size_t>(SlotIndex)].Element->Value;
	}
	ValueType& FindChecked(const KeyType& Key)
	{
		ValueType* Found = Find(Key);
		check(Found != nullptr);
		return *Found;
	}
	const ValueType& FindChecked(const KeyType& Key) const
	{
		const ValueType* Found = Find(Key);
		check(Found != nullptr);
		return *Found;
	}
	ValueType FindRef(const KeyType& Key) const
	{
		const ValueType* Found = Find(Key);
		return Found ? *Found : ValueType();
	}
	bool Contains(const KeyType& Key) const { return FindSlot(Key, TMapKeyHash<KeyType>::Hash(Key)) != INDEX_NONE; }
	ValueType& operator[](const KeyType& Key) { return FindChecked(Key); }
	const ValueType& operator[](const KeyType& Key) const { return FindChecked(Key); }

	int32 Remove(const KeyType& Key)
	{
		const int32 SlotIndex = FindSlot(Key, TMapKeyHash<KeyType>::Hash(Key));
		if (SlotIndex == INDEX_NONE)
		{
			return 0;
		}
		RemoveSlot(SlotIndex);
		return 1;
	}
	bool RemoveAndCopyValue(const KeyType& Key, ValueType& OutValue)
	{
		const int32 SlotIndex = FindSlot(Key, TMapKeyHash<KeyType>::Hash(Key));
		if (SlotIndex == INDEX_NONE)
		{
			return false;
		}
		OutValue = std::move(Slots[static_cast<size_t>(SlotIndex)].Element->Value);
		RemoveSlot(SlotIndex);
		return true;
	}
	ValueType FindAndRemoveChecked(const KeyType& Key)
	{
		ValueType Result;
		const bool bFound = RemoveAndCopyValue(Key, Result);
		check(bFound);
		return Result;
	}

	// Releases every slot: the next insertion starts again at the first slot.
	void Empty(int32 ExpectedNum = 0)
	{
		Touch();
		std::vector<FSlot>().swap(Slots);
		std::vector<int32>().swap(Buckets);
		FirstFree = INDEX_NONE;
		NumElements = 0;
		if (ExpectedNum > 0)
		{
			Reserve(ExpectedNum);
		}
	}
	void Reset() { Empty(); }
	void Reserve(int32 Count)
	{
		if (Count > 0)
		{
			Slots.reserve(static_cast<size_t>(Count));
			int32 Wanted = Buckets.empty() ? 8 : static_cast<int32>(Buckets.size());
			while (Wanted < Count)
			{
				Wanted *= 2;
			}
			if (Wanted != static_cast<int32>(Buckets.size()))
			{
				Rehash(Wanted);
			}
		}
	}

	// The keys (or values) in walk order.
	int32 GetKeys(TArray<KeyType>& OutKeys) const
	{
		OutKeys.Reset(NumElements);
		for (const ElementType& Element : *this)
		{
			OutKeys.Add(Element.Key);
		}
		return OutKeys.Num();
	}
	void GenerateKeyArray(TArray<KeyType>& OutKeys) const { GetKeys(OutKeys); }
	void GenerateValueArray(TArray<ValueType>& OutValues) const
	{
		OutValues.Reset(NumElements);
		for (const ElementType& Element : *this)
		{
			OutValues.Add(Element.Value);
		}
	}

	// Slot-level view, for tests and for code that must reproduce the walk.
	int32 GetMaxIndex() const { return static_cast<int32>(Slots.size()); }
	bool IsValidSlot(int32 Index) const { return Index >= 0 && Index < GetMaxIndex() && Slots[static_cast<size_t>(Index)].Element.has_value(); }
	// The most elements that share one bucket, for tests of how keys spread.
	int32 GetLongestChain() const
	{
		int32 Longest = 0;
		for (const int32 Head : Buckets)
		{
			int32 Length = 0;
			for (int32 Index = Head; Index != INDEX_NONE; Index = Slots[static_cast<size_t>(Index)].Next)
			{
				++Length;
			}
			Longest = std::max(Longest, Length);
		}
		return Longest;
	}

	template <bool bConst>
	class TBaseIterator
	{
		using MapType = std::conditional_t<bConst, const TMap, TMap>;
		using RefType = std::conditional_t<bConst, const ElementType&, ElementType&>;

	public:
		TBaseIterator(MapType& InMap, int32 InIndex) : Map(&InMap), Index(InIndex) { SkipFree(); }
		RefType operator*() const { return *Map->Slots[static_cast<size_t>(Index)].Element; }
		auto* operator->() const { return &**this; }
		TBaseIterator& operator++()
		{
			++Index;
			SkipFree();
			return *this;
		}
		explicit operator bool() const { return Index < Map->GetMaxIndex(); }
		bool operator!=(const TBaseIterator& Other) const { return Index != Other.Index; }
		bool operator==(const TBaseIterator& Other) const { return Index == Other.Index; }
		auto& Key() const { return (**this).Key; }
		auto& Value() const { return (**this).Value; }
		int32 GetIndex() const { return Index; }
		void RemoveCurrent() requires(!bConst) { Map->RemoveSlot(Index); }

	private:
		void SkipFree()
		{
			while (Index < Map->GetMaxIndex() && !Map->Slots[static_cast<size_t>(Index)].Element.has_value())
			{
				++Index;
			}
		}
		MapType* Map;
		int32 Index;
	};
	using TIterator = TBaseIterator<false>;
	using TConstIterator = TBaseIterator<true>;

	TIterator CreateIterator()
	{
		Touch();
		return TIterator(*this, 0);
	}
	TConstIterator CreateConstIterator() const { return TConstIterator(*this, 0); }
	TIterator begin()
	{
		Touch();
		return TIterator(*this, 0);
	}
	TIterator end() { return TIterator(*this, GetMaxIndex()); }
	TConstIterator begin() const { return TConstIterator(*this, 0); }
	TConstIterator end() const { return TConstIterator(*this, GetMaxIndex()); }

	// Equal when both hold the same pairs, whatever their slots.
	bool OrderIndependentCompareEqual(const TMap& Other) const
	{
		if (Num() != Other.Num())
		{
			return false;
		}
		for (const ElementType& Element : *this)
		{
			const ValueType* OtherValue = Other.Find(Element.Key);
			if (!OtherValue || !(*OtherValue == Element.Value))
			{
				return false;
			}
		}
		return true;
	}

private:
	ValueType& AddNew(KeyType&& Key, ValueType&& Value, uint32 Hash)
	{
		Touch();
		const int32 SlotIndex = AllocateSlot();
		FSlot& Slot = Slots[static_cast<size_t>(SlotIndex)];
		Slot.Element.emplace(ElementType{std::move(Key), std::move(Value)});
		Slot.HashValue = Hash;
		++NumElements;
		if (NumElements > static_cast<int32>(Buckets.size()))
		{
			Rehash(Buckets.empty() ? 8 : static_cast<int32>(Buckets.size()) * 2);
		}
		else
		{
			LinkSlot(SlotIndex);
		}
		return Slot.Element->Value;
	}

	struct FSlot
	{
		std::optional<ElementType> Element;
		uint32 HashValue = 0;
		int32 Next = INDEX_NONE; // next slot in the bucket chain, or next free slot
	};

	void MoveFrom(TMap& Other)
	{
		Touch();
		Other.Touch();
		Slots = std::move(Other.Slots);
		Buckets = std::move(Other.Buckets);
		BucketBits = Other.BucketBits;
		FirstFree = Other.FirstFree;
		NumElements = Other.NumElements;
		Other.Slots.clear();
		Other.Buckets.clear();
		Other.FirstFree = INDEX_NONE;
		Other.NumElements = 0;
	}

	int32 FindSlot(const KeyType& Key, uint32 Hash) const
	{
		if (Buckets.empty())
		{
			return INDEX_NONE;
		}
		for (int32 Index = Buckets[BucketOf(Hash)]; Index != INDEX_NONE; Index = Slots[static_cast<size_t>(Index)].Next)
		{
			const FSlot& Slot = Slots[static_cast<size_t>(Index)];
			if (Slot.HashValue == Hash && Slot.Element->Key == Key)
			{
				return Index;
			}
		}
		return INDEX_NONE;
	}

	int32 AllocateSlot()
	{
		if (FirstFree != INDEX_NONE)
		{
			const int32 Index = FirstFree;
			FirstFree = Slots[static_cast<size_t>(Index)].Next;
			Slots[static_cast<size_t>(Index)].Next = INDEX_NONE;
			return Index;
		}
		Slots.emplace_back();
		return static_cast<int32>(Slots.size()) - 1;
	}

	void LinkSlot(int32 Index)
	{
		FSlot& Slot = Slots[static_cast<size_t>(Index)];
		int32& Head = Buckets[BucketOf(Slot.HashValue)];
		Slot.Next = Head;
		Head = Index;
	}

	void RemoveSlot(int32 Index)
	{
		Touch();
		FSlot& Slot = Slots[static_cast<size_t>(Index)];
		int32* Link = &Buckets[BucketOf(Slot.HashValue)];
		while (*Link != Index)
		{
			Link = &Slots[static_cast<size_t>(*Link)].Next;
		}
		*Link = Slot.Next;
		Slot.Element.reset();
		Slot.Next = FirstFree;
		FirstFree = Index;
		--NumElements;
	}

	// The hash folded in steps of the bucket bits, so every bit of it picks the bucket.
	size_t BucketOf(uint32 Hash) const
	{
		uint32 Folded = Hash;
		for (uint32 Shift = BucketBits; Shift < 32; Shift += BucketBits)
		{
			Folded ^= Hash >> Shift;
		}
		return Folded & (Buckets.size() - 1);
	}

	void Rehash(int32 NumBuckets)
	{
		Buckets.assign(static_cast<size_t>(NumBuckets), INDEX_NONE);
		BucketBits = 0;
		while ((size_t(1) << BucketBits) < Buckets.size())
		{
			++BucketBits;
		}
		for (int32 Index = 0; Index < GetMaxIndex(); ++Index)
		{
			if (Slots[static_cast<size_t>(Index)].Element.has_value())
			{
				LinkSlot(Index);
			}
		}
	}

	void Touch() { ++Revision; }
	static uint64 NewIdentity()
	{
		static std::atomic<uint64> Source{0};
		return Source.fetch_add(1, std::memory_order_relaxed) + 1;
	}

	std::vector<FSlot> Slots;
	std::vector<int32> Buckets;
	uint32 BucketBits = 3; // log2 of the bucket count
	int32 FirstFree = INDEX_NONE;
	int32 NumElements = 0;
	uint64 Identity = NewIdentity();
	uint64 Revision = 0;
};

template <typename T>
struct TIsTMap : std::false_type
{};
template <typename K, typename V>
struct TIsTMap<TMap<K, V>> : std::true_type
{};
