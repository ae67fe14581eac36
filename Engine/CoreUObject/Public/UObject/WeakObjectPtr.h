#pragma once
#include "UObjectBase.h"

// Refers to an object without keeping it: resolves to null once the object is destroyed.
struct FWeakObjectPtr
{
	int32 ObjectIndex = INDEX_NONE;
	int32 ObjectSerialNumber = 0;

	FWeakObjectPtr() = default;
	FWeakObjectPtr(const UObject* Object) { *this = Object; }
	FWeakObjectPtr& operator=(const UObject* Object);
	// Null for a destroyed object, and for one pending kill unless asked for.
	UObject* Get(bool bEvenIfPendingKill = false) const;
	bool IsValid() const { return Get() != nullptr; }
	bool IsStale() const { return ObjectIndex != INDEX_NONE && Get(true) == nullptr; }
	void Reset() { *this = FWeakObjectPtr(); }
	bool operator==(const FWeakObjectPtr& Other) const { return ObjectIndex == Other.ObjectIndex && ObjectSerialNumber == Other.ObjectSerialNumber; }
};

template <typename T>
struct TWeakObjectPtr : FWeakObjectPtr
{
	TWeakObjectPtr() = default;
	TWeakObjectPtr(const T* Object) : FWeakObjectPtr(Object) {}
	T* Get(bool bEvenIfPendingKill = false) const { return static_cast<T*>(FWeakObjectPtr::Get(bEvenIfPendingKill)); }
	T* operator->() const { return Get(); }
};
