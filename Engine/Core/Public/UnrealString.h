#pragma once
// FString: a UTF-16 string of TCHAR. Number conversions use the C library in the C locale.
#include "Array.h"
#include <string>
#include <string_view>

class FString
{
public:
	FString() = default;
	FString(const TCHAR* Text) : Data(Text ? Text : u"") {}
	FString(const TCHAR* Text, int32 Count) : Data(Text, Text + (Count > 0 ? Count : 0)) {}
	FString(std::u16string Text) : Data(std::move(Text)) {}
	// Narrow text is read as UTF-8.
	FString(const char* Text) : FString(FromUtf8(Text ? std::string_view(Text) : std::string_view())) {}
	FString(const std::string& Text) : FString(FromUtf8(Text)) {}

	static FString FromUtf8(std::string_view Utf8);
	std::string ToUtf8() const;

	int32 Len() const { return static_cast<int32>(Data.size()); }
	bool IsEmpty() const { return Data.empty(); }
	void Empty() { Data.clear(); }
	void Reset() { Data.clear(); }
	const TCHAR* operator*() const { return Data.c_str(); }
	TCHAR& operator[](int32 Index)
	{
		check(Index >= 0 && Index < Len());
		return Data[static_cast<size_t>(Index)];
	}
	const TCHAR& operator[](int32 Index) const
	{
		check(Index >= 0 && Index < Len());
		return Data[static_cast<size_t>(Index)];
	}
	const std::u16string& GetStd() const { return Data; }
	std::u16string& GetStd() { return Data; }

	FString& operator+=(const FString& Other)
	{
		Data += Other.Data;
		return *this;
	}
	FString& operator+=(const TCHAR* Other)
	{
		Data += Other;
		return *this;
	}
	FString& operator+=(TCHAR Char)
	{
		Data += Char;
		return *this;
	}
	FString& AppendChar(TCHAR Char)
	{
		Data += Char;
		return *this;
	}
	friend FString operator+(const FString& A, const FString& B) { return FString(A.Data + B.Data); }
	friend FString operator+(const FString& A, const TCHAR* B) { return FString(A.Data + B); }
	friend FString operator+(const TCHAR* A, const FString& B) { return FString(A + B.Data); }

	bool operator==(const FString& Other) const { return Data == Other.Data; }
	bool operator!=(const FString& Other) const { return Data != Other.Data; }
	bool operator<(const FString& Other) const { return Data < Other.Data; }
	bool Equals(const FString& Other, bool bIgnoreCase = false) const;

	FString Left(int32 Count) const;
	FString Right(int32 Count) const;
	FString Mid(int32 Start, int32 Count = 0x7fffffff) const;
	int32 Find(const FString& Sub, bool bIgnoreCase = false, int32 StartPosition = 0) const;
	bool Contains(const FString& Sub, bool bIgnoreCase = false) const { return Find(Sub, bIgnoreCase) != INDEX_NONE; }
	bool StartsWith(const FString& Prefix, bool bIgnoreCase = false) const;
	bool EndsWith(const FString& Suffix, bool bIgnoreCase = false) const;
	FString ToLower() const;
	FString ToUpper() const;
	FString TrimStartAndEnd() const;
	FString Replace(const FString& From, const FString& To) const;
	// Splits at every occurrence of Delimiter; empty pieces are dropped when bCullEmpty is set.
	int32 ParseIntoArray(TArray<FString>& Out, const TCHAR* Delimiter, bool bCullEmpty = true) const;

	static FString FromInt(int32 Value);
	// "%f"-style text through the C library.
	static FString Printf(const char* Format, ...);
	// The shortest decimal text that reads back to the same float.
	static FString SanitizeFloat(double Value);

private:
	std::u16string Data;
};

inline uint32 GetTypeHash(const FString& Text)
{
	uint32 Hash = 2166136261u;
	for (TCHAR Char : Text.GetStd())
	{
		Hash = (Hash ^ static_cast<uint32>(Char)) * 16777619u;
	}
	return Hash;
}

// Wide-string to number conversions of the C library (C locale), as the engine's FCString offers them.
struct FCString
{
	static int32 Atoi(const TCHAR* Text);
	static float Atof(const TCHAR* Text);
	static double Atod(const TCHAR* Text);
	static int32 Strlen(const TCHAR* Text);
};
