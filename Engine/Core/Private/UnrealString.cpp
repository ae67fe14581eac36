/*
 * Implements text operations on UTF-16 units, plus number parsing for raw character pointers.
 * Indices and lengths count units, so a character beyond U+FFFF takes two. Case handling covers
 * ASCII letters only, which keeps lengths unchanged when text is folded. The const methods leave
 * the string as it is and hand back new ones. Printf and Atod run under the C locale, so the
 * host's decimal separator has no effect on them.
 */
#include "UnrealString.h"
#include <cctype>
#include <charconv>
#include <cstdarg>
#include <cstring>
#include <locale.h>

namespace
{
TCHAR FoldCase(TCHAR Char) { return (Char >= u'A' && Char <= u'Z') ? static_cast<TCHAR>(Char - u'A' + u'a') : Char; }

// Null gives an empty string. A character from 128 on becomes "?", which stops the number parsers
// at that point.
std::string ToNarrowAscii(const TCHAR* Text)
{
	std::string Out;
	for (; Text && *Text; ++Text)
	{
		Out += *Text < 128 ? static_cast<char>(*Text) : '?';
	}
	return Out;
}

locale_t CLocale()
{
	static locale_t Locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
	return Locale;
}
} // namespace

FString FString::FromUtf8(std::string_view Utf8)
{
	std::u16string Out;
	Out.reserve(Utf8.size());
	size_t Index = 0;
	while (Index < Utf8.size())
	{
		const uint8 Lead = static_cast<uint8>(Utf8[Index]);
		uint32 CodePoint = 0xFFFD;
		size_t Extra = 0;
		if (Lead < 0x80)
		{
			CodePoint = Lead;
		}
		else if ((Lead & 0xE0) == 0xC0)
		{
			CodePoint = Lead & 0x1F;
			Extra = 1;
		}
		else if ((Lead & 0xF0) == 0xE0)
		{
			CodePoint = Lead & 0x0F;
			Extra = 2;
		}
		else if ((Lead & 0xF8) == 0xF0)
		{
			CodePoint = Lead & 0x07;
			Extra = 3;
		}
		++Index;
		// A stray continuation byte or a lead from 0xF8 on matches no branch above, so Extra stays
		// 0 and the byte is invalid.
		bool bValid = Lead < 0x80 || Extra > 0;
		for (size_t Step = 0; Step < Extra; ++Step, ++Index)
		{
			// Index stays on the offending byte, which is then decoded afresh: C3 41 gives U+FFFD
			// followed by "A".
			if (Index >= Utf8.size() || (static_cast<uint8>(Utf8[Index]) & 0xC0) != 0x80)
			{
				bValid = false;
				break;
			}
			CodePoint = (CodePoint << 6) | (static_cast<uint8>(Utf8[Index]) & 0x3F);
		}
		if (!bValid)
		{
			CodePoint = 0xFFFD;
		}
		if (CodePoint >= 0x10000)
		{
			// U+1F600 leaves 0xF600, whose high ten bits give 0xD83D and low ten bits 0xDE00.
			CodePoint -= 0x10000;
			Out += static_cast<char16_t>(0xD800 + (CodePoint >> 10));
			Out += static_cast<char16_t>(0xDC00 + (CodePoint & 0x3FF));
		}
		else
		{
			Out += static_cast<char16_t>(CodePoint);
		}
	}
	return FString(std::move(Out));
}

std::string FString::ToUtf8() const
{
	std::string Out;
	Out.reserve(Data.size());
	for (size_t Index = 0; Index < Data.size(); ++Index)
	{
		uint32 CodePoint = Data[Index];
		if (CodePoint >= 0xD800 && CodePoint < 0xDC00 && Index + 1 < Data.size() && Data[Index + 1] >= 0xDC00 && Data[Index + 1] < 0xE000)
		{
			CodePoint = 0x10000 + ((CodePoint - 0xD800) << 10) + (Data[Index + 1] - 0xDC00);
			++Index;
		}
		if (CodePoint < 0x80)
		{
			Out += static_cast<char>(CodePoint);
		}
		else if (CodePoint < 0x800)
		{
			// U+00E9 becomes C3 A9.
			Out += static_cast<char>(0xC0 | (CodePoint >> 6));
			Out += static_cast<char>(0x80 | (CodePoint & 0x3F));
		}
		else if (CodePoint < 0x10000)
		{
			Out += static_cast<char>(0xE0 | (CodePoint >> 12));
			Out += static_cast<char>(0x80 | ((CodePoint >> 6) & 0x3F));
			Out += static_cast<char>(0x80 | (CodePoint & 0x3F));
		}
		else
		{
			Out += static_cast<char>(0xF0 | (CodePoint >> 18));
			Out += static_cast<char>(0x80 | ((CodePoint >> 12) & 0x3F));
			Out += static_cast<char>(0x80 | ((CodePoint >> 6) & 0x3F));
			Out += static_cast<char>(0x80 | (CodePoint & 0x3F));
		}
	}
	return Out;
}

bool FString::Equals(const FString& Other, bool bIgnoreCase) const
{
	if (!bIgnoreCase)
	{
		return Data == Other.Data;
	}
	if (Data.size() != Other.Data.size())
	{
		return false;
	}
	for (size_t Index = 0; Index < Data.size(); ++Index)
	{
		if (FoldCase(Data[Index]) != FoldCase(Other.Data[Index]))
		{
			return false;
		}
	}
	return true;
}

FString FString::Left(int32 Count) const { return Mid(0, Count); }
FString FString::Right(int32 Count) const
{
	const int32 Keep = Count < 0 ? 0 : (Count > Len() ? Len() : Count);
	return Mid(Len() - Keep, Keep);
}
FString FString::Mid(int32 Start, int32 Count) const
{
	if (Start < 0)
	{
		// The part before the start uses up Count: Mid(-2, 5) becomes Start 0 and Count 3.
		Count += Start;
		Start = 0;
	}
	if (Start >= Len() || Count <= 0)
	{
		return FString();
	}
	// 64-bit, because a very large Count, passed to mean the rest of the string, would overflow
	// int32 once Start is added.
	const int64 End = static_cast<int64>(Start) + Count;
	return FString(Data.substr(static_cast<size_t>(Start), static_cast<size_t>((End > Len() ? Len() : End) - Start)));
}

int32 FString::Find(const FString& Sub, bool bIgnoreCase, int32 StartPosition) const
{
	if (StartPosition < 0)
	{
		StartPosition = 0;
	}
	if (!bIgnoreCase)
	{
		const size_t Pos = Data.find(Sub.Data, static_cast<size_t>(StartPosition));
		return Pos == std::u16string::npos ? INDEX_NONE : static_cast<int32>(Pos);
	}
	// Folding changes no lengths, so an index found in the lowered copy holds for the original.
	// Both strings are copied on each such call.
	return ToLower().Find(Sub.ToLower(), false, StartPosition);
}

bool FString::StartsWith(const FString& Prefix, bool bIgnoreCase) const { return Prefix.Len() <= Len() && Left(Prefix.Len()).Equals(Prefix, bIgnoreCase); }
bool FString::EndsWith(const FString& Suffix, bool bIgnoreCase) const { return Suffix.Len() <= Len() && Right(Suffix.Len()).Equals(Suffix, bIgnoreCase); }

FString FString::ToLower() const
{
	std::u16string Out = Data;
	for (TCHAR& Char : Out)
	{
		Char = FoldCase(Char);
	}
	return FString(std::move(Out));
}
FString FString::ToUpper() const
{
	std::u16string Out = Data;
	for (TCHAR& Char : Out)
	{
		if (Char >= u'a' && Char <= u'z')
		{
			Char = static_cast<TCHAR>(Char - u'a' + u'A');
		}
	}
	return FString(std::move(Out));
}

FString FString::TrimStartAndEnd() const
{
	auto IsSpace = [](TCHAR Char) { return Char == u' ' || Char == u'\t' || Char == u'\r' || Char == u'\n' || Char == u'\v' || Char == u'\f'; };
	size_t First = 0;
	size_t Last = Data.size();
	while (First < Last && IsSpace(Data[First]))
	{
		++First;
	}
	while (Last > First && IsSpace(Data[Last - 1]))
	{
		--Last;
	}
	return FString(Data.substr(First, Last - First));
}

FString FString::Replace(const FString& From, const FString& To) const
{
	if (From.IsEmpty())
	{
		// An empty From would match at Pos without moving it, so the loop below would never end.
		return *this;
	}
	std::u16string Out;
	size_t Pos = 0;
	while (true)
	{
		const size_t Next = Data.find(From.Data, Pos);
		if (Next == std::u16string::npos)
		{
			Out += Data.substr(Pos);
			break;
		}
		Out += Data.substr(Pos, Next - Pos);
		Out += To.Data;
		// Resumes after the match in the source, so inserted text is not searched again: replacing
		// "aa" by "b" in "aaa" gives "ba".
		Pos = Next + From.Data.size();
	}
	return FString(std::move(Out));
}

int32 FString::ParseIntoArray(TArray<FString>& Out, const TCHAR* Delimiter, bool bCullEmpty) const
{
	Out.Reset();
	const std::u16string Delim = Delimiter ? Delimiter : u"";
	if (Delim.empty())
	{
		if (!(bCullEmpty && Data.empty()))
		{
			Out.Add(*this);
		}
		return Out.Num();
	}
	size_t Pos = 0;
	while (true)
	{
		const size_t Next = Data.find(Delim, Pos);
		// "a,,b" split at "," gives "a", "" and "b", or just two pieces when culling. A trailing
		// delimiter yields a last empty piece, as substr at the very end is valid.
		const std::u16string Piece = Data.substr(Pos, Next == std::u16string::npos ? std::u16string::npos : Next - Pos);
		if (!(bCullEmpty && Piece.empty()))
		{
			Out.Add(FString(Piece));
		}
		if (Next == std::u16string::npos)
		{
			break;
		}
		Pos = Next + Delim.size();
	}
	return Out.Num();
}

FString FString::FromInt(int32 Value) { return FString(std::to_string(Value)); }

FString FString::Printf(const char* Format, ...)
{
	va_list Args;
	va_start(Args, Format);
	va_list Copy;
	// The measuring pass consumes its argument list, so the formatting pass needs one of its own.
	va_copy(Copy, Args);
	// uselocale affects this thread alone; the previous locale has to be put back before
	// returning.
	const locale_t Previous = uselocale(CLocale());
	const int Needed = std::vsnprintf(nullptr, 0, Format, Copy);
	va_end(Copy);
	std::string Buffer(Needed > 0 ? static_cast<size_t>(Needed) : 0, '\0');
	if (Needed > 0)
	{
		// The extra byte is for the terminator, which lands on the null that std::string keeps
		// after its characters.
		std::vsnprintf(Buffer.data(), Buffer.size() + 1, Format, Args);
	}
	uselocale(Previous);
	va_end(Args);
	return FString(Buffer);
}

FString FString::SanitizeFloat(double Value)
{
	// The shortest text that reads back to the same float.
	char Buffer[64];
	// Thanks to the cast, a float 0.1 widened to double prints as "0.1" and not as
	// 0.10000000149011612. to_chars writes no terminator, so Result.ptr marks the end.
	const auto Result = std::to_chars(Buffer, Buffer + sizeof(Buffer), static_cast<float>(Value));
	return FString(std::string(Buffer, Result.ptr));
}

int32 FCString::Atoi(const TCHAR* Text)
{
	const std::string Narrow = ToNarrowAscii(Text);
	// Parsing stops at the first character that cannot belong to the number: "12abc" gives 12, and
	// text with no number gives 0.
	return static_cast<int32>(std::strtol(Narrow.c_str(), nullptr, 10));
}
float FCString::Atof(const TCHAR* Text) { return static_cast<float>(Atod(Text)); }
double FCString::Atod(const TCHAR* Text)
{
	const std::string Narrow = ToNarrowAscii(Text);
	return strtod_l(Narrow.c_str(), nullptr, CLocale());
}
int32 FCString::Strlen(const TCHAR* Text)
{
	int32 Count = 0;
	// Null counts as length 0.
	while (Text && Text[Count])
	{
		++Count;
	}
	return Count;
}
