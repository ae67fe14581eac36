/*
 * Turns reflected values and types into text for printing and messages, builds property
 * descriptors, and looks up similar names for misspelt ones. FormatValue is the centre: it
 * switches on the property's kind and calls itself for struct fields, array elements and map
 * entries, while FormatFloat writes the floats. DescribeType does the matching job for types,
 * showing how a value of one is written in a script. NearestNames ranks candidates and DidYouMean
 * turns such a list into the tail of a message. The output stream is one shared pointer, read by
 * HostOutput and replaced by SetHostOutput without locking.
 */
#include "ScriptValues.h"
#include "ScriptCompiler.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace KorvikScript
{
namespace
{
// Null stands for std::cout. The stream is not owned here, so it has to outlive its use as the
// output.
std::ostream* CurrentOutput = nullptr;

// These structs print as bare tuples, (1, 2, 3), without struct or field names.
bool IsValueTuple(const UScriptStruct* Struct)
{
	const FString& Name = Struct->CppName;
	return Name == FString("FVector") || Name == FString("FVector2D") || Name == FString("FLinearColor") || Name == FString("FRotator");
}

std::string FormatTuple(const UScriptStruct* Struct, const void* Value)
{
	std::string Text = "(";
	bool bFirst = true;
	for (const FProperty* Field : Struct->ChildProperties)
	{
		if (!bFirst)
		{
			Text += ", ";
		}
		bFirst = false;
		Text += FormatValue(Field, Field->ContainerPtrToValuePtr<void>(Value));
	}
	return Text + ")";
}

// Changes only A to Z, so bytes of multi-byte characters pass through and the locale has no
// influence.
std::string ToLowerAscii(const std::string& Text)
{
	std::string Out = Text;
	for (char& Char : Out)
	{
		if (Char >= 'A' && Char <= 'Z')
		{
			Char = static_cast<char>(Char - 'A' + 'a');
		}
	}
	return Out;
}

size_t EditDistance(const std::string& A, const std::string& B)
{
	std::vector<size_t> Row(B.size() + 1);
	for (size_t J = 0; J <= B.size(); ++J)
	{
		Row[J] = J;
	}
	for (size_t I = 1; I <= A.size(); ++I)
	{
		// Row[0] is about to be overwritten, yet the first column still needs the previous round's
		// value as its diagonal.
		size_t Diagonal = Row[0];
		Row[0] = I;
		for (size_t J = 1; J <= B.size(); ++J)
		{
			// Saved before the overwrite, because it is the diagonal of the next column.
			const size_t Above = Row[J];
			Row[J] = std::min({Row[J] + 1, Row[J - 1] + 1, Diagonal + (A[I - 1] == B[J - 1] ? 0 : 1)});
			Diagonal = Above;
		}
	}
	return Row[B.size()];
}
} // namespace

// Finds the shortest digits that read back as the same float, then places the point by hand. For
// 0.25 one digit gives 2e-01, which differs; two give 2.5e-01, which matches, so Digits is "25"
// and Exponent is -1.
std::string FormatFloat(float Value)
{
	// NaN is unequal to itself, so the search for a matching precision below would not find one.
	if (FMath::IsNaN(Value))
	{
		return "nan";
	}
	if (!FMath::IsFinite(Value))
	{
		return Value < 0.f ? "-inf" : "inf";
	}
	// The fewest significant digits that read back to the same float...
	char Buffer[64];
	int Precision = 1;
	// Nine significant digits are enough to restore any float, so a finite value matches by the
	// last round. %e counts the digits after the point, hence Precision - 1.
	for (; Precision <= 9; ++Precision)
	{
		std::snprintf(Buffer, sizeof(Buffer), "%.*e", Precision - 1, static_cast<double>(Value));
		if (std::strtof(Buffer, nullptr) == Value)
		{
			break;
		}
	}
	// ...written out in place ("200", "0.25") unless the exponent is far from zero.
	const std::string Scientific = Buffer;
	const size_t ExponentAt = Scientific.find('e');
	const int Exponent = std::atoi(Scientific.c_str() + ExponentAt + 1);
	const bool bNegative = Scientific[0] == '-';
	std::string Digits;
	for (size_t Index = bNegative ? 1 : 0; Index < ExponentAt; ++Index)
	{
		if (Scientific[Index] != '.')
		{
			Digits += Scientific[Index];
		}
	}
	// The size test keeps the single 0 that stands for zero.
	while (Digits.size() > 1 && Digits.back() == '0')
	{
		Digits.pop_back();
	}
	// 0.00001 has exponent -5 and is still written out; 0.000001 has -6 and becomes 1e-6. At the
	// other end 1e16 is the first to keep its exponent.
	if (Exponent < -5 || Exponent >= 16)
	{
		std::string Mantissa = Digits.substr(0, 1) + (Digits.size() > 1 ? "." + Digits.substr(1) : std::string());
		return (bNegative ? "-" : "") + Mantissa + "e" + std::to_string(Exponent);
	}
	std::string Text;
	if (Exponent >= 0)
	{
		// An exponent of 2 means three digits before the point. 200 has Digits "2" and gets two
		// zeros added; 12.5 has "125" with two integer digits and is split into 12 and 5.
		const size_t IntegerDigits = static_cast<size_t>(Exponent) + 1;
		if (Digits.size() <= IntegerDigits)
		{
			Text = Digits + std::string(IntegerDigits - Digits.size(), '0');
		}
		else
		{
			Text = Digits.substr(0, IntegerDigits) + "." + Digits.substr(IntegerDigits);
		}
	}
	else
	{
		// For 0.025 the exponent is -2, so one zero goes between the point and "25".
		Text = "0." + std::string(static_cast<size_t>(-Exponent - 1), '0') + Digits;
	}
	return (bNegative ? "-" : "") + Text;
}

// Gives array sizes and not their contents, which keeps a mesh of any size on one short line.
std::string FormatMeshData(const FMeshData& Mesh)
{
	return "MeshData(Verts=" + std::to_string(Mesh.Verts.Num()) + ", Tris=" + std::to_string(Mesh.Tris.Num()) +
		", Normals=" + std::to_string(Mesh.Normals.Num()) + ", UVs=" + std::to_string(Mesh.UVs.Num()) + ", Colors=" + std::to_string(Mesh.Colors.Num()) +
		", Time=" + FormatFloat(Mesh.Time) + ", Updated=" + (Mesh.Updated ? "true" : "false") + ")";
}

// Value points at the value itself, not at the struct or block that contains it, and must really
// be of the type that Type describes, since each case casts without a check.
std::string FormatValue(const FProperty* Type, const void* Value)
{
	switch (Type->Kind)
	{
	case EPropertyKind::Int:
		return std::to_string(*static_cast<const int32*>(Value));
	case EPropertyKind::Float:
		return FormatFloat(*static_cast<const float*>(Value));
	case EPropertyKind::Bool:
		return *static_cast<const uint8*>(Value) != 0 ? "true" : "false";
	case EPropertyKind::Byte:
		return std::to_string(*static_cast<const uint8*>(Value));
	case EPropertyKind::Enum:
	{
		const uint8 Raw = *static_cast<const uint8*>(Value);
		const FString Name = Type->Enum ? Type->Enum->GetNameStringByValue(Raw) : FString();
		const std::string EnumName = Type->Enum ? Type->Enum->GetName().ToUtf8() : std::string("Enum");
		// A number without an enumerator, or a property without an Enum, is shown in the form
		// EnumName(7).
		return Name.IsEmpty() ? EnumName + "(" + std::to_string(Raw) + ")" : EnumName + "::" + Name.ToUtf8();
	}
	case EPropertyKind::Name:
		return static_cast<const FName*>(Value)->ToString().ToUtf8();
	case EPropertyKind::Str:
		return static_cast<const FString*>(Value)->ToUtf8();
	case EPropertyKind::Struct:
	{
		const UScriptStruct* Struct = Type->Struct;
		// The order runs from special to general: mesh summary, bare tuple, a literal form with
		// its own formatter, and last Name(Field=value, ...), which works for any struct through
		// its fields.
		if (Struct->CppName == FString("FMeshData"))
		{
			return FormatMeshData(*static_cast<const FMeshData*>(Value));
		}
		if (IsValueTuple(Struct))
		{
			return FormatTuple(Struct, Value);
		}
		if (const FLiteralForm* Form = FindLiteralForm(Struct); Form && Form->Format)
		{
			return Form->Format(Value);
		}
		std::string Text = Struct->GetName().ToUtf8() + "(";
		bool bFirst = true;
		for (const FProperty* Field : Struct->ChildProperties)
		{
			if (!bFirst)
			{
				Text += ", ";
			}
			bFirst = false;
			Text += Field->GetName().ToUtf8() + "=" + FormatValue(Field, Field->ContainerPtrToValuePtr<void>(Value));
		}
		return Text + ")";
	}
	case EPropertyKind::Array:
	{
		// The array is only counted and read through this pointer; nothing here changes it.
		void* Array = const_cast<void*>(Value);
		const int32 Count = Type->ArrayOps->Num(Array);
		std::string Text = "[";
		for (int32 Index = 0; Index < Count; ++Index)
		{
			if (Index > 0)
			{
				Text += ", ";
			}
			Text += FormatValue(Type->Inner, Type->ArrayOps->GetElement(Array, Index));
		}
		return Text + "]";
	}
	case EPropertyKind::Map:
	{
		std::string Text = "{";
		bool bFirst = true;
		Type->MapOps->ForEach(Value, [&](const void* Key, const void* MapValue) {
			if (!bFirst)
			{
				Text += ", ";
			}
			bFirst = false;
			Text += FormatValue(Type->KeyProp, Key) + ": " + FormatValue(Type->ValueProp, MapValue);
		});
		return Text + "}";
	}
	case EPropertyKind::Object:
	{
		const UObject* Object = *static_cast<UObject* const*>(Value);
		return Object ? Object->GetName().ToUtf8() : "null";
	}
	case EPropertyKind::Delegate:
	{
		const FScriptDelegate& Delegate = *static_cast<const FScriptDelegate*>(Value);
		const UObject* Object = Delegate.GetUObject();
		// The object alone decides: without one the delegate prints as unbound, whatever function
		// name it holds.
		if (!Object)
		{
			return "unbound";
		}
		return "Bind(" + Object->GetName().ToUtf8() + ", \"" + Delegate.GetFunctionName().ToString().ToUtf8() + "\")";
	}
	}
	return "?";
}

// Element, key and value properties are cloned in depth, while Enum, Struct, Ops and the other
// descriptors are shared with the source. Offset_Internal is not copied; for program variables
// BuildLocals assigns it. The caller receives a newly allocated property.
FProperty* CloneProperty(const FProperty* Source, FName Name)
{
	FProperty* Copy = new FProperty();
	Copy->Name = Name;
	Copy->Kind = Source->Kind;
	// A copy made from a function parameter should describe a plain value, so the flags that mark
	// it as a parameter, output, reference, const or return value are dropped.
	Copy->PropertyFlags = Source->PropertyFlags & ~(CPF_Parm | CPF_OutParm | CPF_ReferenceParm | CPF_ConstParm | CPF_ReturnParm);
	Copy->Ops = Source->Ops;
	Copy->CppType = Source->CppType;
	Copy->Enum = Source->Enum;
	Copy->Struct = Source->Struct;
	Copy->PropertyClass = Source->PropertyClass;
	Copy->SignatureFunction = Source->SignatureFunction;
	Copy->ArrayOps = Source->ArrayOps;
	Copy->MapOps = Source->MapOps;
	Copy->Inner = Source->Inner ? CloneProperty(Source->Inner, Source->Inner->Name) : nullptr;
	Copy->KeyProp = Source->KeyProp ? CloneProperty(Source->KeyProp, Source->KeyProp->Name) : nullptr;
	Copy->ValueProp = Source->ValueProp ? CloneProperty(Source->ValueProp, Source->ValueProp->Name) : nullptr;
	return Copy;
}

// The struct must have its CppStructOps.Ops set, because the pointer is dereferenced here.
FProperty* MakeStructProperty(UScriptStruct* Struct, FName Name)
{
	FProperty* Property = KorvikReflection::NewProperty(Name, EPropertyKind::Struct, *Struct->CppStructOps.Ops, Struct->CppName, Struct->ComputedPropertyFlags);
	Property->Struct = Struct;
	return Property;
}

FProperty* MakeEnumProperty(UEnum* Enum, FName Name)
{
	// Every reflected enumeration is stored as its 8-bit value.
	FProperty* Property = KorvikReflection::NewProperty(Name, EPropertyKind::Enum, GetValueOps<uint8>(), Enum->CppType, 0);
	Property->Enum = Enum;
	return Property;
}

std::string TypeName(const FProperty* Type) { return Type ? Type->CppType.ToUtf8() : std::string("nothing"); }

// Adds to the type name the way such a value is written in a script, as in "FVector (x, y, z)".
// Type must not be null, although TypeName accepts that. Kinds without a written form, such as
// maps, give the bare name.
std::string DescribeType(const FProperty* Type)
{
	const std::string Name = TypeName(Type);
	switch (Type->Kind)
	{
	case EPropertyKind::Int:
	case EPropertyKind::Byte:
		return Name + " (an integer)";
	case EPropertyKind::Float:
		return Name + " (a number)";
	case EPropertyKind::Bool:
		return Name + " (true or false)";
	case EPropertyKind::Name:
	case EPropertyKind::Str:
		return Name + " (a \"string\")";
	case EPropertyKind::Enum:
		return Name + " (" + Name + "::E_...)";
	case EPropertyKind::Array:
		return Name + " [a, b, ...]";
	case EPropertyKind::Object:
		return Name + " (an object or null)";
	case EPropertyKind::Delegate:
		return Name + " (Bind(object, \"Function\"))";
	case EPropertyKind::Struct:
	{
		const FString& Cpp = Type->Struct->CppName;
		if (Cpp == FString("FVector"))
		{
			return Name + " (x, y, z)";
		}
		if (Cpp == FString("FVector2D"))
		{
			return Name + " (x, y)";
		}
		if (Cpp == FString("FRotator"))
		{
			return Name + " (pitch, yaw, roll)";
		}
		if (Cpp == FString("FLinearColor"))
		{
			return Name + " (r, g, b, a)";
		}
		if (const FLiteralForm* Form = FindLiteralForm(Type->Struct))
		{
			return Name + " " + Form->Shape;
		}
		return Name;
	}
	default:
		return Name;
	}
}

std::string FormatVector(const FVector& V) { return "(" + FormatFloat(V.X) + ", " + FormatFloat(V.Y) + ", " + FormatFloat(V.Z) + ")"; }

std::ostream& HostOutput() { return CurrentOutput ? *CurrentOutput : std::cout; }

// Returns the earlier stream, null if it was std::cout, so a caller can restore the old state by
// passing the result back.
std::ostream* SetHostOutput(std::ostream* Stream)
{
	std::ostream* Previous = CurrentOutput;
	CurrentOutput = Stream;
	return Previous;
}

// Collects candidates within a few edits of Wanted or containing it, ignoring case, and returns at
// most MaxCount of them, closest first.
std::vector<std::string> NearestNames(const std::string& Wanted, const std::vector<std::string>& Candidates, size_t MaxCount)
{
	const std::string Lower = ToLowerAscii(Wanted);
	struct FScored
	{
		size_t Score;
		std::string Name;
	};
	std::vector<FScored> Scored;
	// Longer names may differ more: 4 letters allow 2 edits, 12 letters allow 4.
	const size_t Allowed = std::max<size_t>(2, Wanted.size() / 3);
	for (const std::string& Candidate : Candidates)
	{
		const std::string CandidateLower = ToLowerAscii(Candidate);
		if (CandidateLower == Lower)
		{
			continue;
		}
		const size_t Distance = EditDistance(Lower, CandidateLower);
		// A name typed in part ("GetBound") also finds the names that contain it.
		const bool bContains = Lower.size() >= 3 && CandidateLower.find(Lower) != std::string::npos;
		if (Distance <= Allowed || bContains)
		{
			// "GetBound" is 6 edits from "GetBoundingBox", over its limit of 2, but is contained
			// in it; dividing by 4 gives score 1, so it ranks beside close misspellings.
			Scored.push_back({bContains ? Distance / 4 : Distance, Candidate});
		}
	}
	// Equal scores are ordered by name, so the result does not depend on the order of the
	// candidates.
	std::stable_sort(Scored.begin(), Scored.end(), [](const FScored& A, const FScored& B) { return A.Score != B.Score ? A.Score < B.Score : A.Name < B.Name; });
	std::vector<std::string> Result;
	for (const FScored& Item : Scored)
	{
		// Only the closest names, and those nearly as close.
		if (Result.size() >= MaxCount || Item.Score > Scored[0].Score + 1)
		{
			break;
		}
		// The same name may occur more than once among the candidates; it is listed once.
		if (std::find(Result.begin(), Result.end(), Item.Name) == Result.end())
		{
			Result.push_back(Item.Name);
		}
	}
	return Result;
}

// An empty list gives an empty string, so the result can be appended to a message without a test.
// Three names give "; did you mean A, B or C?".
std::string DidYouMean(const std::vector<std::string>& Names)
{
	if (Names.empty())
	{
		return std::string();
	}
	std::string Text = "; did you mean ";
	for (size_t Index = 0; Index < Names.size(); ++Index)
	{
		if (Index > 0)
		{
			Text += Index + 1 == Names.size() ? " or " : ", ";
		}
		Text += Names[Index];
	}
	return Text + "?";
}
} // namespace KorvikScript
