// Wavefront OBJ text: a fixed layout of our own on writing; on reading, the position, texture,
// normal and face lines of any OBJ text. The file goes through WriteToFile and ReadFromFile.
#include "KorvikBPLibrary.h"
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <locale.h>
#include <string>
#include <system_error>

namespace
{
// ---- names ----
FString WithoutObjExtension(const FString& FileName)
{
	return FileName.EndsWith(FString(".obj"), /*bIgnoreCase=*/true) ? FileName.Left(FileName.Len() - 4) : FileName;
}

locale_t CLocale()
{
	static locale_t Locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
	return Locale;
}

// ---- writing ----
void AppendAscii(std::u16string& Out, const char* Begin, const char* End)
{
	// Widened by hand: appending a range of another character type builds a temporary string.
	const size_t Old = Out.size();
	Out.resize(Old + static_cast<size_t>(End - Begin));
	char16_t* Write = Out.data() + Old;
	for (const char* Read = Begin; Read < End; ++Read)
	{
		*Write++ = static_cast<unsigned char>(*Read);
	}
}
void AppendAscii(std::u16string& Out, const char* Text) { AppendAscii(Out, Text, Text + std::strlen(Text)); }

// "%f" of the value widened to double, with trailing zeros after the point removed but one digit
// kept; both zeros read 0.0, and values that "%f" does not print as a number read as it prints them.
void AppendCoordinate(std::u16string& Out, float Value)
{
	const double Wide = static_cast<double>(Value);
	if (Wide == 0.0)
	{
		AppendAscii(Out, "0.0");
		return;
	}
	char Buffer[128];
	if (!std::isfinite(Wide))
	{
		const locale_t Previous = uselocale(CLocale());
		std::snprintf(Buffer, sizeof(Buffer), "%f", Wide);
		uselocale(Previous);
		AppendAscii(Out, Buffer);
		return;
	}
	// Exact fixed-point conversion, rounded to nearest as "%f" rounds.
	const std::to_chars_result Result = std::to_chars(Buffer, Buffer + sizeof(Buffer), Wide, std::chars_format::fixed, 6);
	const char* End = Result.ptr;
	while (End[-1] == '0' && End[-2] != '.')
	{
		--End;
	}
	AppendAscii(Out, Buffer, End);
}

void AppendIndex(std::u16string& Out, int64 Number)
{
	char Buffer[24];
	const std::to_chars_result Result = std::to_chars(Buffer, Buffer + sizeof(Buffer), Number);
	AppendAscii(Out, Buffer, Result.ptr);
}

void AppendLineEnd(std::u16string& Out) { Out.append(u"\r\n"); }

// A position or normal line; with Y_Up the second and third coordinates swap places.
void AppendVectorLine(std::u16string& Text, const char16_t* Prefix, const FVector& V, bool Y_Up)
{
	Text.append(Prefix);
	AppendCoordinate(Text, V.X);
	Text.push_back(u' ');
	AppendCoordinate(Text, Y_Up ? V.Z : V.Y);
	Text.push_back(u' ');
	AppendCoordinate(Text, Y_Up ? V.Y : V.Z);
	AppendLineEnd(Text);
}

// ---- reading ----
bool IsSeparator(char16_t Char) { return Char == u' ' || Char == u'\t' || Char == u'\r' || Char == u'\n'; }
char16_t Lower(char16_t Char) { return (Char >= u'A' && Char <= u'Z') ? static_cast<char16_t>(Char - u'A' + u'a') : Char; }

struct FToken
{
	const char16_t* Begin;
	const char16_t* End;
};

// The C library's wide-string to double conversion (C locale): leading white space skipped, the
// longest valid prefix used, 0 when there is none. Plain decimal text takes the fast exact path.
double ParseReal(FToken Token)
{
	char Small[64];
	std::string Large;
	const size_t Length = static_cast<size_t>(Token.End - Token.Begin);
	char* Text = Small;
	if (Length >= sizeof(Small))
	{
		Large.resize(Length + 1);
		Text = Large.data();
	}
	size_t Count = 0;
	bool bHex = false;
	for (; Count < Length; ++Count)
	{
		const char16_t Char = Token.Begin[Count];
		if (Char == 0 || Char >= 128)
		{
			break; // the conversion stops at the first character it cannot take
		}
		Text[Count] = static_cast<char>(Char);
		bHex = bHex || Char == u'x' || Char == u'X';
	}
	Text[Count] = '\0';
	const char* First = Text;
	const char* Digits = (*First == '-') ? First + 1 : First;
	if (!bHex && ((*Digits >= '0' && *Digits <= '9') || *Digits == '.'))
	{
		double Value = 0.0;
		const std::from_chars_result Result = std::from_chars(First, Text + Count, Value, std::chars_format::general);
		if (Result.ec == std::errc())
		{
			return Value;
		}
		if (Result.ec == std::errc::invalid_argument)
		{
			return 0.0;
		}
	}
	return strtod_l(Text, nullptr, CLocale());
}

// The C library's wide-string to integer conversion with the target platform's 32-bit result:
// white space skipped, an optional sign, decimal digits; out-of-range values saturate; 0 without
// digits.
int32 ParseInteger(const char16_t* Begin, const char16_t* End)
{
	while (Begin < End && (*Begin == u' ' || (*Begin >= u'\t' && *Begin <= u'\r')))
	{
		++Begin;
	}
	bool bNegative = false;
	if (Begin < End && (*Begin == u'+' || *Begin == u'-'))
	{
		bNegative = *Begin == u'-';
		++Begin;
	}
	int64 Value = 0;
	for (; Begin < End && *Begin >= u'0' && *Begin <= u'9'; ++Begin)
	{
		if (Value <= 0x80000000ll)
		{
			Value = Value * 10 + (*Begin - u'0');
		}
	}
	Value = bNegative ? -Value : Value;
	return static_cast<int32>(FMath::Clamp<int64>(Value, INT32_MIN, INT32_MAX));
}

// Splits one line into tokens at spaces and tabs; Tokens[0] is the keyword.
int32 Tokenize(const char16_t* Begin, const char16_t* End, TArray<FToken>& Tokens)
{
	Tokens.Reset();
	const char16_t* Cursor = Begin;
	while (Cursor < End)
	{
		while (Cursor < End && IsSeparator(*Cursor))
		{
			++Cursor;
		}
		const char16_t* TokenBegin = Cursor;
		while (Cursor < End && !IsSeparator(*Cursor))
		{
			++Cursor;
		}
		if (Cursor > TokenBegin)
		{
			Tokens.Add({TokenBegin, Cursor});
		}
	}
	return Tokens.Num();
}

enum class ELineKind
{
	Other,
	Position,
	TexCoord,
	Normal,
	Face
};

ELineKind KindOf(const char16_t* Begin, const char16_t* End)
{
	const int64 Length = End - Begin;
	if (Length >= 2 && Lower(Begin[0]) == u'v' && Begin[1] == u' ')
	{
		return ELineKind::Position;
	}
	if (Length >= 3 && Lower(Begin[0]) == u'v' && Begin[2] == u' ')
	{
		if (Lower(Begin[1]) == u't')
		{
			return ELineKind::TexCoord;
		}
		if (Lower(Begin[1]) == u'n')
		{
			return ELineKind::Normal;
		}
	}
	if (Length >= 2 && Lower(Begin[0]) == u'f' && Begin[1] == u' ')
	{
		return ELineKind::Face;
	}
	return ELineKind::Other;
}

// The vertex number of a face corner ("7", "7/3", "7//2", "7/3/2"): the text before the first "/".
int32 CornerIndex(FToken Token)
{
	const char16_t* Slash = Token.Begin;
	while (Slash < Token.End && *Slash != u'/')
	{
		++Slash;
	}
	const int32 Number = ParseInteger(Token.Begin, Slash);
	// Numbers are kept as read, whatever they name; only the step to zero-based saturates.
	return Number == INT32_MIN ? INT32_MIN : Number - 1;
}
} // namespace

void UKorvikBPLibrary::SaveMeshDataAsObj(FString SaveDir, FString FileName, FMeshData& Data, bool Y_Up)
{
	if (SaveDir.IsEmpty() || FileName.IsEmpty())
	{
		return;
	}
	const FString BaseName = WithoutObjExtension(FileName);
	const FString GroupName = BaseName.Replace(FString(" "), FString(""));

	const int32 NumVerts = Data.Verts.Num();
	// A vertex has a texture line (a normal line) when its index is below both counts.
	const int32 NumTexLines = FMath::Min(NumVerts, Data.UVs.Num());
	const int32 NumNormalLines = FMath::Min(NumVerts, Data.Normals.Num());
	const int32 NumFaces = Data.Tris.Num() / 3;

	std::u16string Text;
	Text.reserve(static_cast<size_t>(NumVerts) * 30 + static_cast<size_t>(NumTexLines) * 20 + static_cast<size_t>(NumNormalLines) * 30 +
		static_cast<size_t>(NumFaces) * 40 + static_cast<size_t>(GroupName.Len()) + 32);
	Text.append(u"g default");
	AppendLineEnd(Text);
	for (int32 Index = 0; Index < NumVerts; ++Index)
	{
		AppendVectorLine(Text, u"v ", Data.Verts[Index], Y_Up);
	}
	for (int32 Index = 0; Index < NumTexLines; ++Index)
	{
		const FVector2D& UV = Data.UVs[Index];
		Text.append(u"vt ");
		AppendCoordinate(Text, UV.X);
		Text.push_back(u' ');
		AppendCoordinate(Text, UV.Y);
		AppendLineEnd(Text);
	}
	for (int32 Index = 0; Index < NumNormalLines; ++Index)
	{
		AppendVectorLine(Text, u"vn ", Data.Normals[Index], Y_Up);
	}
	Text.append(u"g ");
	Text.append(GroupName.GetStd());
	AppendLineEnd(Text);

	// Each corner names its texture and normal lines by its own number, so a face refers to them
	// only when all three of its corners have such lines; otherwise a reader would meet references
	// to lines that do not exist.
	auto HasLine = [](int32 Corner, int32 NumLines) { return Corner >= 0 && Corner < NumLines; };
	for (int32 Face = 0; Face < NumFaces; ++Face)
	{
		const int32* Corners = &Data.Tris[Face * 3];
		const bool bTex = HasLine(Corners[0], NumTexLines) && HasLine(Corners[1], NumTexLines) && HasLine(Corners[2], NumTexLines);
		const bool bNormal = HasLine(Corners[0], NumNormalLines) && HasLine(Corners[1], NumNormalLines) && HasLine(Corners[2], NumNormalLines);
		Text.push_back(u'f');
		for (int32 Corner = 0; Corner < 3; ++Corner)
		{
			const int64 Number = static_cast<int64>(Corners[Corner]) + 1;
			Text.push_back(u' ');
			AppendIndex(Text, Number);
			if (bTex || bNormal)
			{
				Text.push_back(u'/');
				if (bTex)
				{
					AppendIndex(Text, Number);
				}
				if (bNormal)
				{
					Text.push_back(u'/');
					AppendIndex(Text, Number);
				}
			}
		}
		AppendLineEnd(Text);
	}
	// Saving always replaces; the outcome is not reported.
	WriteToFile(SaveDir, BaseName + FString(".obj"), FString(std::move(Text)), /*AllowOverWriting=*/true);
}

bool UKorvikBPLibrary::LoadMeshDataFromObj(FString SaveDir, FString FileName, FMeshData& Data, bool Y_Up)
{
	if (SaveDir.IsEmpty() || FileName.IsEmpty())
	{
		return false;
	}
	FString Text;
	if (!ReadFromFile(SaveDir, WithoutObjExtension(FileName) + FString(".obj"), Text))
	{
		return false;
	}
	ClearMeshData(Data);

	FVector Position(0.f, 0.f, 0.f);
	FVector2D TexCoord(0.f, 0.f);
	FVector Normal(0.f, 0.f, 0.f);
	TArray<FToken> Tokens;
	TArray<int32> Corners;
	auto Real = [&](int32 TokenIndex, float& Target) {
		if (TokenIndex < Tokens.Num())
		{
			Target = static_cast<float>(ParseReal(Tokens[TokenIndex]));
		}
	};

	const char16_t* Cursor = Text.GetStd().data();
	const char16_t* const TextEnd = Cursor + Text.GetStd().size();
	while (Cursor < TextEnd)
	{
		// CR, LF and CR LF all end a line; the empty lines between CR and LF are skipped.
		const char16_t* LineBegin = Cursor;
		while (Cursor < TextEnd && *Cursor != u'\r' && *Cursor != u'\n')
		{
			++Cursor;
		}
		const char16_t* LineEnd = Cursor;
		if (Cursor < TextEnd)
		{
			++Cursor;
		}
		const ELineKind Kind = KindOf(LineBegin, LineEnd);
		if (Kind == ELineKind::Other)
		{
			continue;
		}
		Tokenize(LineBegin, LineEnd, Tokens);
		switch (Kind)
		{
		case ELineKind::Position:
			Real(1, Position.X);
			Real(2, Y_Up ? Position.Z : Position.Y);
			Real(3, Y_Up ? Position.Y : Position.Z);
			Data.Verts.Add(Position);
			break;
		case ELineKind::TexCoord:
			Real(1, TexCoord.X);
			Real(2, TexCoord.Y);
			Data.UVs.Add(TexCoord);
			break;
		case ELineKind::Normal:
			Real(1, Normal.X);
			Real(2, Y_Up ? Normal.Z : Normal.Y);
			Real(3, Y_Up ? Normal.Y : Normal.Z);
			Data.Normals.Add(Normal);
			break;
		case ELineKind::Face:
		{
			// A polygon becomes a fan from its first corner; fewer than three corners make nothing.
			Corners.Reset();
			for (int32 TokenIndex = 1; TokenIndex < Tokens.Num(); ++TokenIndex)
			{
				Corners.Add(CornerIndex(Tokens[TokenIndex]));
			}
			for (int32 Corner = 1; Corner + 1 < Corners.Num(); ++Corner)
			{
				Data.Tris.Add(Corners[0]);
				Data.Tris.Add(Corners[Corner]);
				Data.Tris.Add(Corners[Corner + 1]);
			}
			break;
		}
		case ELineKind::Other:
			break;
		}
	}
	return true;
}

KORVIK_FUNCTION(UKorvikBPLibrary, SaveMeshDataAsObj, 0, "FString SaveDir, FString FileName, FMeshData& Data, bool Y_Up")
KORVIK_FUNCTION(UKorvikBPLibrary, LoadMeshDataFromObj, 0, "FString SaveDir, FString FileName, FMeshData& Data, bool Y_Up")
