/*
 * Wraps std::vector in an interface with int32 sizes and indices, where a failed search returns
 * INDEX_NONE. Indexed access and the edits that take a position verify it with check before
 * touching Data, while the pointer constructor and the reserving calls treat a negative count as
 * zero. Growth may reallocate, which invalidates pointers, references and iterators obtained
 * earlier, such as those from GetData.
 */
#pragma once
// TArray: a contiguous array with int32 sizes. Every index is checked.
#include "CoreTypes.h"
#include <algorithm>
#include <initializer_list>
#include <type_traits>
#include <utility>
#include <vector>

template <typename T>
class TArray
{
	// std::vector<bool> packs its bits and offers no real bool pointer or reference, so GetData
	// and operator[] could not work.
	static_assert(!std::is_same_v<T, bool>, "TArray<bool> is not supported; use TArray<uint8>");

public:
	using ElementType = T;

	TArray() = default;
	TArray(std::initializer_list<T> List) : Data(List) {}
	TArray(const T* Ptr, int32 Count) : Data(Ptr, Ptr + (Count > 0 ? Count : 0)) {}
	TArray(const TArray&) = default;
	// Clearing Other guarantees that a moved-from array is empty and can be filled again.
	TArray(TArray&& Other) noexcept : Data(std::move(Other.Data)) { Other.Data.clear(); }
	TArray& operator=(const TArray&) = default;
	TArray& operator=(TArray&& Other) noexcept
	{
		// Without this test, self-assignment would reach the clear below and lose the elements.
		if (this != &Other)
		{
			Data = std::move(Other.Data);
			Other.Data.clear();
		}
		return *this;
	}
	// Assignment from a list releases the old contents first.
	TArray& operator=(std::initializer_list<T> List)
	{
		Data.clear();
		Data.shrink_to_fit();
		Data.assign(List);
		return *this;
	}

	// The size is narrowed to int32, so an array has to stay within 0x7fffffff elements.
	int32 Num() const { return static_cast<int32>(Data.size()); }
	int32 Max() const { return static_cast<int32>(Data.capacity()); }
	bool IsEmpty() const { return Data.empty(); }
	bool IsValidIndex(int32 Index) const { return Index >= 0 && Index < Num(); }
	// Based on capacity, not on Num, and leaves out memory that the elements own themselves.
	SIZE_T GetAllocatedSize() const { return Data.capacity() * sizeof(T); }

	T* GetData() { return Data.data(); }
	const T* GetData() const { return Data.data(); }

	T& operator[](int32 Index)
	{
		check(IsValidIndex(Index));
		return Data[static_cast<size_t>(Index)];
	}
	const T& operator[](int32 Index) const
	{
		check(IsValidIndex(Index));
		return Data[static_cast<size_t>(Index)];
	}
	// On an empty array the default argument asks for index -1, which fails the check in
	// operator[].
	T& Last(int32 IndexFromEnd = 0) { return (*this)[Num() - 1 - IndexFromEnd]; }
	const T& Last(int32 IndexFromEnd = 0) const { return (*this)[Num() - 1 - IndexFromEnd]; }
	T& Top() { return Last(); }

	int32 Add(const T& Item)
	{
		Data.push_back(Item);
		return Num() - 1;
	}
	int32 Add(T&& Item)
	{
		Data.push_back(std::move(Item));
		return Num() - 1;
	}
	template <typename... ArgsType>
	int32 Emplace(ArgsType&&... Args)
	{
		Data.emplace_back(std::forward<ArgsType>(Args)...);
		return Num() - 1;
	}
	template <typename... ArgsType>
	T& Emplace_GetRef(ArgsType&&... Args)
	{
		// The reference holds only until a later call reallocates or removes the element.
		return Data.emplace_back(std::forward<ArgsType>(Args)...);
	}
	T& Add_GetRef(const T& Item) { return Data.emplace_back(Item); }
	void Push(const T& Item) { Add(Item); }
	T Pop()
	{
		// back() on an empty vector is undefined, so the check has to come first.
		check(Num() > 0);
		T Result = std::move(Data.back());
		Data.pop_back();
		return Result;
	}
	// Appends value-initialised elements and returns the index of the first.
	int32 AddDefaulted(int32 Count = 1)
	{
		check(Count >= 0);
		const int32 First = Num();
		Data.resize(Data.size() + static_cast<size_t>(Count));
		return First;
	}
	// Value-initialisation means zero for plain numbers, but a class with its own default
	// constructor gets whatever that sets.
	int32 AddZeroed(int32 Count = 1) { return AddDefaulted(Count); }
	int32 AddUninitialized(int32 Count = 1) { return AddDefaulted(Count); }

	// Linear search by equality: the index of the match, or append and return the new index.
	int32 AddUnique(const T& Item)
	{
		// The search makes each call linear, so building a large set this way takes quadratic
		// time.
		const int32 Found = Find(Item);
		return Found != INDEX_NONE ? Found : Add(Item);
	}

	void Insert(const T& Item, int32 Index)
	{
		// Index may equal Num(), which appends.
		check(Index >= 0 && Index <= Num());
		Data.insert(Data.begin() + Index, Item);
	}
	void Insert(T&& Item, int32 Index)
	{
		check(Index >= 0 && Index <= Num());
		Data.insert(Data.begin() + Index, std::move(Item));
	}
	void RemoveAt(int32 Index, int32 Count = 1)
	{
		check(Count >= 0 && Index >= 0 && Index + Count <= Num());
		Data.erase(Data.begin() + Index, Data.begin() + Index + Count);
	}
	void RemoveAtSwap(int32 Index)
	{
		check(IsValidIndex(Index));
		// The last element fills the hole, so no other element shifts but the order changes:
		// removing index 1 from A, B, C, D leaves A, D, C. The test avoids moving the last element
		// onto itself.
		if (Index != Num() - 1)
		{
			Data[static_cast<size_t>(Index)] = std::move(Data.back());
		}
		Data.pop_back();
	}
	int32 Remove(const T& Item)
	{
		// A copy: Item may be an element of this array, which the removal overwrites.
		const T Value = Item;
		// std::remove shifts the kept elements forward in order; the erase then drops the leftover
		// tail, whose length is the returned count.
		const auto NewEnd = std::remove(Data.begin(), Data.end(), Value);
		const int32 Removed = static_cast<int32>(Data.end() - NewEnd);
		Data.erase(NewEnd, Data.end());
		return Removed;
	}
	template <typename Predicate>
	int32 RemoveAll(Predicate Pred)
	{
		const auto NewEnd = std::remove_if(Data.begin(), Data.end(), Pred);
		const int32 Removed = static_cast<int32>(Data.end() - NewEnd);
		Data.erase(NewEnd, Data.end());
		return Removed;
	}

	// Empty releases the storage (keeping Slack elements of room); Reset keeps the capacity.
	void Empty(int32 Slack = 0)
	{
		// clear() would keep the capacity; swapping hands the old storage to a temporary, which
		// frees it at the end of the statement.
		std::vector<T>().swap(Data);
		if (Slack > 0)
		{
			Data.reserve(static_cast<size_t>(Slack));
		}
	}
	void Reset(int32 NewSize = 0)
	{
		Data.clear();
		if (NewSize > 0)
		{
			Data.reserve(static_cast<size_t>(NewSize));
		}
	}
	void Reserve(int32 Count)
	{
		if (Count > 0)
		{
			Data.reserve(static_cast<size_t>(Count));
		}
	}
	void SetNum(int32 Count)
	{
		check(Count >= 0);
		// Shrinking destroys the tail but keeps the capacity; growing value-initialises the new
		// elements, so T needs a default constructor.
		Data.resize(static_cast<size_t>(Count));
	}
	void SetNumZeroed(int32 Count) { SetNum(Count); }
	void SetNumUninitialized(int32 Count) { SetNum(Count); }
	void Init(const T& Value, int32 Count)
	{
		check(Count >= 0);
		Data.assign(static_cast<size_t>(Count), Value);
	}
	void Shrink() { Data.shrink_to_fit(); }

	void Append(const TArray& Other) { Data.insert(Data.end(), Other.Data.begin(), Other.Data.end()); }
	void Append(TArray&& Other)
	{
		// Moves element by element, so Other still holds moved-from elements until the clear
		// below.
		Data.insert(Data.end(), std::make_move_iterator(Other.Data.begin()), std::make_move_iterator(Other.Data.end()));
		Other.Data.clear();
	}
	void Append(const T* Ptr, int32 Count)
	{
		if (Count > 0)
		{
			Data.insert(Data.end(), Ptr, Ptr + Count);
		}
	}
	TArray& operator+=(const TArray& Other)
	{
		Append(Other);
		return *this;
	}

	int32 Find(const T& Item) const
	{
		for (int32 Index = 0; Index < Num(); ++Index)
		{
			if (Data[static_cast<size_t>(Index)] == Item)
			{
				return Index;
			}
		}
		return INDEX_NONE;
	}
	bool Find(const T& Item, int32& OutIndex) const
	{
		// OutIndex is written on failure too, as INDEX_NONE.
		OutIndex = Find(Item);
		return OutIndex != INDEX_NONE;
	}
	int32 FindLast(const T& Item) const
	{
		// Runs from the back, so among duplicates the highest index wins.
		for (int32 Index = Num() - 1; Index >= 0; --Index)
		{
			if (Data[static_cast<size_t>(Index)] == Item)
			{
				return Index;
			}
		}
		return INDEX_NONE;
	}
	template <typename KeyType>
	int32 IndexOfByKey(const KeyType& Key) const
	{
		for (int32 Index = 0; Index < Num(); ++Index)
		{
			// Key can be of any type that T compares with, which saves building a whole T for the
			// search.
			if (Data[static_cast<size_t>(Index)] == Key)
			{
				return Index;
			}
		}
		return INDEX_NONE;
	}
	bool Contains(const T& Item) const { return Find(Item) != INDEX_NONE; }

	void Swap(int32 A, int32 B)
	{
		check(IsValidIndex(A) && IsValidIndex(B));
		std::swap(Data[static_cast<size_t>(A)], Data[static_cast<size_t>(B)]);
	}
	void Reverse() { std::reverse(Data.begin(), Data.end()); }
	// Stable, so elements that compare equal keep their relative order.
	void Sort() { std::stable_sort(Data.begin(), Data.end()); }
	template <typename Predicate>
	void Sort(Predicate Pred)
	{
		std::stable_sort(Data.begin(), Data.end(), Pred);
	}

	bool operator==(const TArray& Other) const { return Data == Other.Data; }
	bool operator!=(const TArray& Other) const { return Data != Other.Data; }

	auto begin() { return Data.begin(); }
	auto end() { return Data.end(); }
	auto begin() const { return Data.begin(); }
	auto end() const { return Data.end(); }

	// For code that needs the standard container (peers in benchmarks, third-party calls).
	std::vector<T>& GetStdVector() { return Data; }
	const std::vector<T>& GetStdVector() const { return Data; }

private:
	std::vector<T> Data;
};

// Detects TArray types at compile time. The match is exact, so const TArray<T> or a reference to
// one gives false unless the caller strips the qualifiers first.
template <typename T>
struct TIsTArray : std::false_type
{};
template <typename T>
struct TIsTArray<TArray<T>> : std::true_type
{};
