/*
 * Interns names in one process-wide table, so that an FName refers to its text by index. The
 * constructor splits off a numeric suffix, folds the rest to ASCII lower case and looks it up
 * under Lock, adding an entry when the spelling is new. Spellings that differ only in ASCII case
 * share a ComparisonIndex, while DisplayIndex keeps the exact spelling for output.
 */
#include "NameTypes.h"
#include <deque>
#include <mutex>
#include <unordered_map>

namespace
{
struct FNameTable
{
	std::mutex Lock;
	std::deque<std::u16string> DisplayStrings;
	std::unordered_map<std::u16string, uint32> ByFolded; // lower-cased text -> comparison index
	std::unordered_map<std::u16string, uint32> ByExact; // exact text -> display index
	std::deque<uint32> ComparisonOfDisplay;

	FNameTable()
	{
		// None takes index 0 before any lookup can run, so text such as "NONE" finds comparison
		// index 0.
		DisplayStrings.push_back(u"None");
		ComparisonOfDisplay.push_back(0);
		ByFolded[u"none"] = 0;
		ByExact[u"None"] = 0;
	}

	static FNameTable& Get()
	{
		static FNameTable Table;
		return Table;
	}
};

std::u16string Fold(const std::u16string& Text)
{
	std::u16string Out = Text;
	for (TCHAR& Char : Out)
	{
		if (Char >= u'A' && Char <= u'Z')
		{
			Char = static_cast<TCHAR>(Char - u'A' + u'a');
		}
	}
	return Out;
}

// Splits "Base_12" into "Base" and 13 (suffix plus one); names whose digits start with 0 (other than
// "_0" itself) or overflow keep their whole text.
void SplitNumber(const std::u16string& Text, std::u16string& OutBase, int32& OutNumber)
{
	OutBase = Text;
	OutNumber = 0;
	size_t Digits = 0;
	while (Digits < Text.size() && Text[Text.size() - 1 - Digits] >= u'0' && Text[Text.size() - 1 - Digits] <= u'9')
	{
		++Digits;
	}
	// At most nine digits keep Value within int32. The size test must precede the underscore
	// lookup, which for "12" would index before the start of the text.
	if (Digits == 0 || Digits >= Text.size() || Digits > 9 || Text[Text.size() - 1 - Digits] != u'_')
	{
		return;
	}
	const size_t First = Text.size() - Digits;
	if (Digits > 1 && Text[First] == u'0')
	{
		return;
	}
	int64 Value = 0;
	for (size_t Index = First; Index < Text.size(); ++Index)
	{
		Value = Value * 10 + (Text[Index] - u'0');
	}
	if (Value >= 0x7ffffffe)
	{
		return;
	}
	// For "Base_12", First is 5, so substr(0, 4) gives "Base" and the number becomes 13; 0 stays
	// free to mean no suffix.
	OutBase = Text.substr(0, First - 1);
	OutNumber = static_cast<int32>(Value) + 1;
}
} // namespace

FName::FName(const TCHAR* Text)
{
	if (!Text || !*Text)
	{
		return;
	}
	std::u16string Base;
	SplitNumber(Text, Base, Number);
	if (Base.empty())
	{
		// "_5" would leave an empty base, so the whole text becomes the name.
		Base = Text;
		Number = 0;
	}
	FNameTable& Table = FNameTable::Get();
	std::lock_guard<std::mutex> Guard(Table.Lock);
	const std::u16string Folded = Fold(Base);
	auto Found = Table.ByFolded.find(Folded);
	if (Found == Table.ByFolded.end())
	{
		const uint32 Index = static_cast<uint32>(Table.DisplayStrings.size());
		Table.DisplayStrings.push_back(Base);
		Table.ComparisonOfDisplay.push_back(Index);
		Table.ByFolded.emplace(Folded, Index);
		Table.ByExact.emplace(Base, Index);
		ComparisonIndex = DisplayIndex = Index;
		return;
	}
	ComparisonIndex = Found->second;
	auto Exact = Table.ByExact.find(Base);
	if (Exact == Table.ByExact.end())
	{
		const uint32 Index = static_cast<uint32>(Table.DisplayStrings.size());
		Table.DisplayStrings.push_back(Base);
		// If "Foo" was just added at index 1, "foo" gets display index 2 but keeps comparison
		// index 1.
		Table.ComparisonOfDisplay.push_back(ComparisonIndex);
		Table.ByExact.emplace(Base, Index);
		DisplayIndex = Index;
	}
	else
	{
		DisplayIndex = Exact->second;
	}
}

FString FName::GetPlainNameString() const
{
	FNameTable& Table = FNameTable::Get();
	std::lock_guard<std::mutex> Guard(Table.Lock);
	return FString(Table.DisplayStrings[DisplayIndex]);
}

FString FName::ToString() const
{
	FString Plain = GetPlainNameString();
	if (Number == 0)
	{
		return Plain;
	}
	return Plain + FString(u"_") + FString::FromInt(Number - 1);
}

bool FName::LexicalLess(const FName& Other) const
{
	// Each call takes and releases the non-recursive Lock, so this must not run with Lock held.
	const FString A = GetPlainNameString().ToLower();
	const FString B = Other.GetPlainNameString().ToLower();
	if (A != B)
	{
		return A < B;
	}
	return Number < Other.Number;
}
