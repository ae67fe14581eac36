// Wavefront OBJ text: a fixed layout of our own on writing; on reading, the position, texture,
// normal and face lines of any OBJ text. The file goes through WriteToFile and ReadFromFile.
#include "KorvikBPLibrary.h"
#include "HAL/PlatformFile.h"
#include "Misc/FileHelper.h"
#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <locale.h>
#include <memory>
#include <string>
#include <system_error>
#include <type_traits>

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
// The writer builds bytes when the whole text is ASCII (everything but a group name always is) and
// text of wide characters otherwise; both give the file the same encoding would.
template <typename StringType>
void AppendAscii(StringType& Out, const char* Begin, const char* End)
{
	if constexpr (std::is_same_v<typename StringType::value_type, char>)
	{
		Out.append(Begin, End);
	}
	else
	{
		// Widened by hand: appending a range of another character type builds a temporary string.
		const size_t Old = Out.size();
		Out.resize(Old + static_cast<size_t>(End - Begin));
		auto* Write = Out.data() + Old;
		for (const char* Read = Begin; Read < End; ++Read)
		{
			*Write++ = static_cast<unsigned char>(*Read);
		}
	}
}
template <typename StringType>
void AppendAscii(StringType& Out, const char* Text)
{
	AppendAscii(Out, Text, Text + std::strlen(Text));
}

// "%f" of the value widened to double, with trailing zeros after the point removed but one digit
// kept; both zeros read 0.0, and values that "%f" does not print as a number read as it prints them.
template <typename StringType>
void AppendCoordinate(StringType& Out, float Value)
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

template <typename StringType>
void AppendIndex(StringType& Out, int64 Number)
{
	char Buffer[24];
	const std::to_chars_result Result = std::to_chars(Buffer, Buffer + sizeof(Buffer), Number);
	AppendAscii(Out, Buffer, Result.ptr);
}

template <typename StringType>
void AppendLineEnd(StringType& Out)
{
	Out.push_back('\r');
	Out.push_back('\n');
}

// A position or normal line; with Y_Up the second and third coordinates swap places.
template <typename StringType>
void AppendVectorLine(StringType& Text, const char* Prefix, const FVector& V, bool Y_Up)
{
	AppendAscii(Text, Prefix);
	AppendCoordinate(Text, V.X);
	Text.push_back(' ');
	AppendCoordinate(Text, Y_Up ? V.Z : V.Y);
	Text.push_back(' ');
	AppendCoordinate(Text, Y_Up ? V.Y : V.Z);
	AppendLineEnd(Text);
}

// Everything before the group name of the faces: the default group and the vertex lines.
template <typename StringType>
void AppendVertexLines(StringType& Text, const FMeshData& Data, int32 NumTexLines, int32 NumNormalLines, bool Y_Up)
{
	AppendAscii(Text, "g default");
	AppendLineEnd(Text);
	for (int32 Index = 0, NumVerts = Data.Verts.Num(); Index < NumVerts; ++Index)
	{
		AppendVectorLine(Text, "v ", Data.Verts[Index], Y_Up);
	}
	for (int32 Index = 0; Index < NumTexLines; ++Index)
	{
		const FVector2D& UV = Data.UVs[Index];
		AppendAscii(Text, "vt ");
		AppendCoordinate(Text, UV.X);
		Text.push_back(' ');
		AppendCoordinate(Text, UV.Y);
		AppendLineEnd(Text);
	}
	for (int32 Index = 0; Index < NumNormalLines; ++Index)
	{
		AppendVectorLine(Text, "vn ", Data.Normals[Index], Y_Up);
	}
	AppendAscii(Text, "g ");
}

// The line end after the group name and the face lines. Each corner names its texture and normal
// lines by its own number, so a face refers to them only when all three of its corners have such
// lines; otherwise a reader would meet references to lines that do not exist.
template <typename StringType>
void AppendFaceLines(StringType& Text, const FMeshData& Data, int32 NumTexLines, int32 NumNormalLines)
{
	AppendLineEnd(Text);
	auto HasLine = [](int32 Corner, int32 NumLines) { return Corner >= 0 && Corner < NumLines; };
	for (int32 Face = 0, NumFaces = Data.Tris.Num() / 3; Face < NumFaces; ++Face)
	{
		const int32* Corners = &Data.Tris[Face * 3];
		const bool bTex = HasLine(Corners[0], NumTexLines) && HasLine(Corners[1], NumTexLines) && HasLine(Corners[2], NumTexLines);
		const bool bNormal = HasLine(Corners[0], NumNormalLines) && HasLine(Corners[1], NumNormalLines) && HasLine(Corners[2], NumNormalLines);
		Text.push_back('f');
		for (int32 Corner = 0; Corner < 3; ++Corner)
		{
			const int64 Number = static_cast<int64>(Corners[Corner]) + 1;
			Text.push_back(' ');
			AppendIndex(Text, Number);
			if (bTex || bNormal)
			{
				Text.push_back('/');
				if (bTex)
				{
					AppendIndex(Text, Number);
				}
				if (bNormal)
				{
					Text.push_back('/');
					AppendIndex(Text, Number);
				}
			}
		}
		AppendLineEnd(Text);
	}
}

// ---- reading ----
// The reader runs over the file's bytes when they are ASCII (after an optional UTF-8 mark) and over
// the decoded text otherwise; both read the same characters.
template <typename CharType>
bool IsBlank(CharType Char)
{
	return Char == ' ' || Char == '\t';
}
template <typename CharType>
CharType Lower(CharType Char)
{
	return (Char >= 'A' && Char <= 'Z') ? static_cast<CharType>(Char - 'A' + 'a') : Char;
}

// The C library's wide-string to double conversion (C locale): leading white space skipped, the
// longest valid prefix used, 0 when there is none. Plain decimal text takes the fast exact path.
template <typename CharType>
double ParseReal(const CharType* Begin, const CharType* End)
{
	// The conversion stops at the first character it cannot take.
	size_t Count = 0;
	const size_t Length = static_cast<size_t>(End - Begin);
	bool bHex = false;
	for (; Count < Length; ++Count)
	{
		const auto Char = static_cast<uint32>(Begin[Count]);
		if (Char == 0 || Char >= 128)
		{
			break;
		}
		bHex = bHex || Char == 'x' || Char == 'X';
	}
	char Small[64];
	std::string Large;
	const char* First = nullptr;
	char* Copy = nullptr;
	if constexpr (std::is_same_v<CharType, char>)
	{
		First = Begin;
	}
	else
	{
		Copy = Small;
		if (Count >= sizeof(Small))
		{
			Large.resize(Count + 1);
			Copy = Large.data();
		}
		for (size_t Index = 0; Index < Count; ++Index)
		{
			Copy[Index] = static_cast<char>(Begin[Index]);
		}
		Copy[Count] = '\0';
		First = Copy;
	}
	const char* Digits = (Count > 0 && *First == '-') ? First + 1 : First;
	const bool bDigitFirst = Digits < First + Count && ((*Digits >= '0' && *Digits <= '9') || *Digits == '.');
	if (!bHex && bDigitFirst)
	{
		double Value = 0.0;
		const std::from_chars_result Result = std::from_chars(First, First + Count, Value, std::chars_format::general);
		if (Result.ec == std::errc())
		{
			return Value;
		}
		if (Result.ec == std::errc::invalid_argument)
		{
			return 0.0;
		}
	}
	if (Count == 0)
	{
		return 0.0;
	}
	if (!Copy)
	{
		Large.assign(First, Count);
		Copy = Large.data();
	}
	return strtod_l(Copy, nullptr, CLocale());
}

// The C library's wide-string to integer conversion with the target platform's 32-bit result:
// white space skipped, an optional sign, decimal digits; out-of-range values saturate; 0 without
// digits.
template <typename CharType>
int32 ParseInteger(const CharType* Begin, const CharType* End)
{
	while (Begin < End && (*Begin == ' ' || (*Begin >= '\t' && *Begin <= '\r')))
	{
		++Begin;
	}
	bool bNegative = false;
	if (Begin < End && (*Begin == '+' || *Begin == '-'))
	{
		bNegative = *Begin == '-';
		++Begin;
	}
	int64 Value = 0;
	for (; Begin < End && *Begin >= '0' && *Begin <= '9'; ++Begin)
	{
		if (Value <= 0x80000000ll)
		{
			Value = Value * 10 + (*Begin - '0');
		}
	}
	Value = bNegative ? -Value : Value;
	return static_cast<int32>(FMath::Clamp<int64>(Value, INT32_MIN, INT32_MAX));
}

enum class ELineKind
{
	Other,
	Position,
	TexCoord,
	Normal,
	Face
};

template <typename CharType>
ELineKind KindOf(const CharType* Begin, const CharType* End)
{
	const int64 Length = End - Begin;
	if (Length >= 2 && Lower(Begin[0]) == 'v' && Begin[1] == ' ')
	{
		return ELineKind::Position;
	}
	if (Length >= 3 && Lower(Begin[0]) == 'v' && Begin[2] == ' ')
	{
		if (Lower(Begin[1]) == 't')
		{
			return ELineKind::TexCoord;
		}
		if (Lower(Begin[1]) == 'n')
		{
			return ELineKind::Normal;
		}
	}
	if (Length >= 2 && Lower(Begin[0]) == 'f' && Begin[1] == ' ')
	{
		return ELineKind::Face;
	}
	return ELineKind::Other;
}

// The vertex of a face corner ("7", "7/3", "7//2", "7/3/2", "-1/-1/-1") from the text before the
// first "/". A positive number counts from 1; a negative one counts back from the latest position
// line read so far (NumPositions), so -1 is that line. Numbers that name no position line (0, past
// the end, or counting back past the first) are kept as read; only the step to zero-based
// saturates.
template <typename CharType>
int32 CornerIndex(const CharType* Begin, const CharType* End, int32 NumPositions)
{
	const CharType* Slash = Begin;
	while (Slash < End && *Slash != '/')
	{
		++Slash;
	}
	const int32 Number = ParseInteger(Begin, Slash);
	if (Number < 0 && NumPositions + Number >= 0)
	{
		return NumPositions + Number;
	}
	return Number == INT32_MIN ? INT32_MIN : Number - 1;
}

// Calls Visit(Index, Begin, End) for each token of a line split at spaces and tabs, the keyword
// being token 0.
template <typename CharType, typename FVisitor>
void ForEachToken(const CharType* Cursor, const CharType* End, FVisitor&& Visit)
{
	int32 Index = 0;
	while (Cursor < End)
	{
		while (Cursor < End && IsBlank(*Cursor))
		{
			++Cursor;
		}
		const CharType* TokenBegin = Cursor;
		while (Cursor < End && !IsBlank(*Cursor))
		{
			++Cursor;
		}
		if (Cursor > TokenBegin)
		{
			Visit(Index++, TokenBegin, Cursor);
		}
	}
}

// The position, texture, normal and face lines of the text, in one pass. A value missing from a
// line keeps the value of the line of its kind before.
template <typename CharType>
void ReadObjText(const CharType* Cursor, const CharType* const TextEnd, FMeshData& Data, bool Y_Up)
{
	FVector Position(0.f, 0.f, 0.f);
	FVector2D TexCoord(0.f, 0.f);
	FVector Normal(0.f, 0.f, 0.f);
	const auto ReadVector = [Y_Up](const CharType* Begin, const CharType* End, FVector& Target) {
		ForEachToken(Begin, End, [&](int32 Index, const CharType* TokenBegin, const CharType* TokenEnd) {
			if (Index >= 1 && Index <= 3)
			{
				float& Coordinate = Index == 1 ? Target.X : ((Index == 2) != Y_Up ? Target.Y : Target.Z);
				Coordinate = static_cast<float>(ParseReal(TokenBegin, TokenEnd));
			}
		});
	};
	while (Cursor < TextEnd)
	{
		// CR, LF and CR LF all end a line; the empty lines between CR and LF are skipped.
		const CharType* LineBegin = Cursor;
		while (Cursor < TextEnd && *Cursor != '\r' && *Cursor != '\n')
		{
			++Cursor;
		}
		const CharType* LineEnd = Cursor;
		if (Cursor < TextEnd)
		{
			++Cursor;
		}
		switch (KindOf(LineBegin, LineEnd))
		{
		case ELineKind::Position:
			ReadVector(LineBegin, LineEnd, Position);
			Data.Verts.Add(Position);
			break;
		case ELineKind::TexCoord:
			ForEachToken(LineBegin, LineEnd, [&](int32 Index, const CharType* TokenBegin, const CharType* TokenEnd) {
				if (Index == 1 || Index == 2)
				{
					(Index == 1 ? TexCoord.X : TexCoord.Y) = static_cast<float>(ParseReal(TokenBegin, TokenEnd));
				}
			});
			Data.UVs.Add(TexCoord);
			break;
		case ELineKind::Normal:
			ReadVector(LineBegin, LineEnd, Normal);
			Data.Normals.Add(Normal);
			break;
		case ELineKind::Face:
		{
			// A polygon becomes a fan from its first corner; fewer than three corners make nothing.
			int32 First = 0, Previous = 0;
			ForEachToken(LineBegin, LineEnd, [&](int32 Index, const CharType* TokenBegin, const CharType* TokenEnd) {
				if (Index == 0)
				{
					return;
				}
				const int32 Corner = CornerIndex(TokenBegin, TokenEnd, Data.Verts.Num());
				if (Index >= 3)
				{
					Data.Tris.Add(First);
					Data.Tris.Add(Previous);
					Data.Tris.Add(Corner);
				}
				(Index == 1 ? First : Previous) = Corner;
				Previous = Corner;
			});
			break;
		}
		case ELineKind::Other:
			break;
		}
	}
}

// True when the bytes after an optional UTF-8 mark are all ASCII: they then read as themselves.
bool IsAsciiText(const uint8* Bytes, int32 Size, int32& OutStart)
{
	OutStart = (Size >= 3 && Bytes[0] == 0xEF && Bytes[1] == 0xBB && Bytes[2] == 0xBF) ? 3 : 0;
	uint8 Seen = 0;
	for (int32 Index = OutStart; Index < Size; ++Index)
	{
		Seen |= Bytes[Index];
	}
	return Seen < 0x80;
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
	const size_t Expected = static_cast<size_t>(NumVerts) * 30 + static_cast<size_t>(NumTexLines) * 20 + static_cast<size_t>(NumNormalLines) * 30 +
		static_cast<size_t>(Data.Tris.Num() / 3) * 40 + static_cast<size_t>(GroupName.Len()) + 32;

	const std::u16string& Group = GroupName.GetStd();
	const bool bAsciiGroup = std::all_of(Group.begin(), Group.end(), [](char16_t Char) { return Char < 128; });
	if (bAsciiGroup)
	{
		// The bytes the text would be written as, built directly; saved as WriteToFile saves.
		std::string Bytes;
		Bytes.reserve(Expected);
		AppendVertexLines(Bytes, Data, NumTexLines, NumNormalLines, Y_Up);
		for (const char16_t Char : Group)
		{
			Bytes.push_back(static_cast<char>(Char));
		}
		AppendFaceLines(Bytes, Data, NumTexLines, NumNormalLines);
		IPlatformFile& PlatformFile = FPlatformFileManager::Get().GetPlatformFile();
		if (PlatformFile.DirectoryExists(*SaveDir) && Bytes.size() <= static_cast<size_t>(INT32_MAX))
		{
			const std::unique_ptr<FArchive> Writer(IFileManager::Get().CreateFileWriter(*(SaveDir + BaseName + FString(".obj")), FILEWRITE_None));
			if (Writer)
			{
				Writer->Serialize(Bytes.data(), static_cast<int64>(Bytes.size()));
				Writer->Close();
			}
		}
		return;
	}
	std::u16string Text;
	Text.reserve(Expected);
	AppendVertexLines(Text, Data, NumTexLines, NumNormalLines, Y_Up);
	Text.append(Group);
	AppendFaceLines(Text, Data, NumTexLines, NumNormalLines);
	// Saving always replaces; the outcome is not reported.
	WriteToFile(SaveDir, BaseName + FString(".obj"), FString(std::move(Text)), /*AllowOverWriting=*/true);
}

bool UKorvikBPLibrary::LoadMeshDataFromObj(FString SaveDir, FString FileName, FMeshData& Data, bool Y_Up)
{
	if (SaveDir.IsEmpty() || FileName.IsEmpty())
	{
		return false;
	}
	// Read as ReadFromFile reads, keeping the bytes.
	const FString Path = SaveDir + WithoutObjExtension(FileName) + FString(".obj");
	TArray<uint8> Bytes;
	if (!FPlatformFileManager::Get().GetPlatformFile().FileExists(*Path) || !FFileHelper::LoadFileToArray(Bytes, *Path))
	{
		return false;
	}
	ClearMeshData(Data);
	int32 Start = 0;
	if (IsAsciiText(Bytes.GetData(), Bytes.Num(), Start))
	{
		const char* Text = reinterpret_cast<const char*>(Bytes.GetData());
		ReadObjText(Text + Start, Text + Bytes.Num(), Data, Y_Up);
		return true;
	}
	FString Text;
	FFileHelper::BufferToString(Text, Bytes.GetData(), Bytes.Num());
	const char16_t* Begin = Text.GetStd().data();
	ReadObjText(Begin, Begin + Text.GetStd().size(), Data, Y_Up);
	return true;
}

KORVIK_FUNCTION(UKorvikBPLibrary, SaveMeshDataAsObj, 0, "FString SaveDir, FString FileName, FMeshData& Data, bool Y_Up")
KORVIK_FUNCTION(UKorvikBPLibrary, LoadMeshDataFromObj, 0, "FString SaveDir, FString FileName, FMeshData& Data, bool Y_Up")
