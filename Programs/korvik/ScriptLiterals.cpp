// Literal filling: each value written in a script is read as the type its receiver wants and written
// into storage the program owns. Records with a literal form of their own are listed in one table.
#include "ScriptCompiler.h"
#include <limits>

namespace KorvikScript
{
namespace
{
// Call is left out on purpose: whether a call is a value depends on the type wanted, so Fill puts
// that question to ClassifyCall instead.
bool IsLiteralForm(const FExpr& Expr)
{
	switch (Expr.Kind)
	{
	case EExprKind::Int:
	case EExprKind::Float:
	case EExprKind::Bool:
	case EExprKind::Null:
	case EExprKind::String:
	case EExprKind::Tuple:
	case EExprKind::Array:
	case EExprKind::Enumerator:
		return true;
	default:
		return false;
	}
}

// Gives messages such as "Min of Box wants ...". The null Param and the false flag keep an item
// from ever creating a variable.
FReceiver ItemOf(const FExpr& Call, const std::string& Item) { return {Item + " of " + Call.Text, nullptr, false}; }

// Items has one slot for each name in the table entry, so indexes 0 and 1 exist here even when the
// call gave fewer values; an omitted one is null.
FChecked FillBox(FLiteralFiller& Filler, const FExpr& Call, const std::vector<const FExpr*>& Items, void* Memory)
{
	if (!Items[0] || !Items[1])
	{
		return Filler.Context.Refuse(Call.Pos, "a box needs both corners: Box((min), (max))");
	}
	FBox& Box = *static_cast<FBox*>(Memory);
	// Filling the corners as ordinary FVector values lets a script write either a tuple or a
	// record call for them, with the same checks as anywhere else.
	const FProperty* Corner = Filler.Context.TypeOf<FVector>();
	if (FChecked Min = Filler.Fill(*Items[0], Corner, &Box.Min, ItemOf(Call, "Min")); !Min)
	{
		return Min;
	}
	if (FChecked Max = Filler.Fill(*Items[1], Corner, &Box.Max, ItemOf(Call, "Max")); !Max)
	{
		return Max;
	}
	// Set last, so a corner that fails returns before the box is marked valid.
	Box.IsValid = 1;
	return Passed();
}

// All three items are optional, and an omitted one keeps its identity value:
// Transform(Location=(1, 2, 3)) gets zero rotation and a scale of 1. The parts are filled in
// locals, so Memory is written only once every given item has passed.
FChecked FillTransform(FLiteralFiller& Filler, const FExpr& Call, const std::vector<const FExpr*>& Items, void* Memory)
{
	FVector Location = FVector::ZeroVector;
	FRotator Rotation = FRotator::ZeroRotator;
	FVector Scale(1.f, 1.f, 1.f);
	const FProperty* Vector = Filler.Context.TypeOf<FVector>();
	if (Items[0])
	{
		if (FChecked Filled = Filler.Fill(*Items[0], Vector, &Location, ItemOf(Call, "Location")); !Filled)
		{
			return Filled;
		}
	}
	if (Items[1])
	{
		if (FChecked Filled = Filler.Fill(*Items[1], Filler.Context.TypeOf<FRotator>(), &Rotation, ItemOf(Call, "Rotation")); !Filled)
		{
			return Filled;
		}
	}
	if (Items[2])
	{
		if (FChecked Filled = Filler.Fill(*Items[2], Vector, &Scale, ItemOf(Call, "Scale")); !Filled)
		{
			return Filled;
		}
	}
	*static_cast<FTransform*>(Memory) = FTransform(Rotation, Location, Scale);
	return Passed();
}

// Shown the way a script writes one.
std::string FormatTransform(const void* Value)
{
	const FTransform& Transform = *static_cast<const FTransform*>(Value);
	// FTransform keeps its rotation as a quaternion, so these angles are computed back from it and
	// can differ from the ones a script wrote for the same rotation.
	FRotator Rotation = Transform.Rotator();
	// The quaternion round trip can leave a negative zero, which reads as noise.
	Rotation.Pitch += 0.f;
	Rotation.Yaw += 0.f;
	Rotation.Roll += 0.f;
	return "Transform(Location=" + FormatVector(Transform.GetLocation()) + ", Rotation=(" + FormatFloat(Rotation.Pitch) + ", " + FormatFloat(Rotation.Yaw) +
		", " + FormatFloat(Rotation.Roll) + "), Scale=" + FormatVector(Transform.GetScale3D()) + ")";
}

// The order of the item names is a contract with the fill function, which reads Items by index.
// Swapping "Location" and "Rotation" here without changing FillTransform would fill each from the
// other's value.
const FLiteralForm LiteralForms[] = {
	{"FBox", "Box((min), (max))", {"Min", "Max"}, &FillBox, nullptr},
	{"FTransform", "Transform(Location=(..), Rotation=(..), Scale=(..))", {"Location", "Rotation", "Scale"}, &FillTransform, &FormatTransform},
};
} // namespace

// Accepts a null Struct and returns null for it, as it does for a record without an entry. The
// result points into the static table, so callers may keep it.
const FLiteralForm* FindLiteralForm(const UScriptStruct* Struct)
{
	for (const FLiteralForm& Form : LiteralForms)
	{
		if (Struct && Struct->CppName == FString(Form.CppName))
		{
			return &Form;
		}
	}
	return nullptr;
}

// Without a literal form the names follow ChildProperties one for one, and FillRecord relies on
// that to turn a slot back into a field. Struct must not be null once the fields are read.
std::vector<std::string> RecordItemNames(const UScriptStruct* Struct)
{
	if (const FLiteralForm* Form = FindLiteralForm(Struct))
	{
		return Form->Items;
	}
	std::vector<std::string> Names;
	for (const FProperty* Field : Struct->ChildProperties)
	{
		Names.push_back(Utf8(Field->GetName()));
	}
	return Names;
}

// Chooses a type only and writes nothing. Ranges and nested values are checked when Fill runs, so
// 3000000000 is typed int32 here and refused later by FillInteger.
FTypeChecked FLiteralFiller::InferType(const FExpr& Expr)
{
	switch (Expr.Kind)
	{
	case EExprKind::Int:
		return Context.TypeOf<int32>();
	case EExprKind::Float:
		return Context.TypeOf<float>();
	case EExprKind::Bool:
		return Context.TypeOf<bool>();
	case EExprKind::String:
		return Context.TypeOf<FString>();
	// The number of values alone decides the type; what the values are is not looked at until they
	// are filled.
	case EExprKind::Tuple:
		switch (Expr.Items.size())
		{
		case 2:
			return Context.TypeOf<FVector2D>();
		case 3:
			return Context.TypeOf<FVector>();
		case 4:
			return Context.TypeOf<FLinearColor>();
		default:
			return Context.Refuse(
				Expr.Pos, "a tuple of " + std::to_string(Expr.Items.size()) + " values has no type here; tuples are (x, y), (x, y, z) or (r, g, b, a)");
		}
	case EExprKind::Array:
	{
		if (Expr.Items.empty())
		{
			return Context.Refuse(Expr.Pos, "an empty array has no type here; pass [] where a parameter or variable gives its type");
		}
		bool bAnyFloat = false;
		// The whole array is scanned because the first element is not enough: [1, 2.5] starts with
		// an Int but must become an array of float, while [1, 2] stays int32.
		for (const auto& Item : Expr.Items)
		{
			bAnyFloat |= Item->Kind == EExprKind::Float;
		}
		const FExpr& First = *Expr.Items[0];
		// Apart from that float check, the first element speaks for the rest. ["a", 1] is typed as
		// an array of FString, and Fill then refuses element 1.
		switch (First.Kind)
		{
		case EExprKind::Int:
			return bAnyFloat ? Context.TypeOf<TArray<float>>() : Context.TypeOf<TArray<int32>>();
		case EExprKind::Float:
			return Context.TypeOf<TArray<float>>();
		case EExprKind::String:
			return Context.TypeOf<TArray<FString>>();
		case EExprKind::Tuple:
			if (First.Items.size() == 2)
			{
				return Context.TypeOf<TArray<FVector2D>>();
			}
			if (First.Items.size() == 3)
			{
				return Context.TypeOf<TArray<FVector>>();
			}
			if (First.Items.size() == 4)
			{
				return Context.TypeOf<TArray<FLinearColor>>();
			}
			break;
		default:
			break;
		}
		// Arrays that start with a bool, null, enumerator, call or nested array end here, as do
		// those whose first tuple does not have 2, 3 or 4 values.
		return Context.Refuse(Expr.Pos, "the element type of this array cannot be told here; pass it where a parameter or variable gives its type");
	}
	case EExprKind::Enumerator:
	{
		TChecked<UEnum*> Enum = Checker.FindEnumNamed(Expr);
		if (!Enum)
		{
			return Enum.Why();
		}
		// Makes a new property each time and hands it to the program, unlike TypeOf, which reuses
		// one object per type. That the enum really has this enumerator is checked in
		// FillEnumerator.
		return Context.Own(MakeEnumProperty(*Enum, FName("Literal")));
	}
	case EExprKind::Call:
	{
		// Only a record name gives a call a type here; the result type of an operation is not
		// worked out by this method.
		UScriptStruct* Struct = FindScriptStruct(FString(Expr.Text));
		if (!Struct)
		{
			return Checker.UnknownFunction(Expr);
		}
		return Context.Own(MakeStructProperty(Struct, FName("Literal")));
	}
	case EExprKind::Null:
		return Context.Refuse(Expr.Pos, "null has no type here; it fills object parameters");
	default:
		return Context.Refuse(Expr.Pos, "cannot tell the type of " + DescribeExpr(Expr));
	}
}

FDiagnostic FLiteralFiller::Mismatch(const FExpr& Expr, const FProperty* Type, const FReceiver& Receiver) const
{
	return Context.Refuse(Expr.Pos, Receiver.What + " wants " + DescribeType(Type) + ", but this is " + DescribeExpr(Expr));
}

// Arrays and records call back into this method for their parts, so every depth gets the same
// checks. The first failure stops the work and may leave Memory partly filled, so a caller must
// not use the value after a refusal.
FChecked FLiteralFiller::Fill(const FExpr& Expr, const FProperty* Type, void* Memory, const FReceiver& Receiver)
{
	// Type is passed along because one name can be both an operation and a record. Bind and
	// unknown calls get past this test and are refused below, by the kind of Type or by the record
	// name.
	const bool bCallOfOperation = Expr.Kind == EExprKind::Call && Checker.ClassifyCall(Expr, Type) == ECallForm::Operation;
	if ((!IsLiteralForm(Expr) && Expr.Kind != EExprKind::Call) || bCallOfOperation)
	{
		return Context.Refuse(Expr.Pos, "only literal values can stand inside a tuple, an array or a record; " + DescribeExpr(Expr) + " is not one");
	}
	switch (Type->Kind)
	{
	case EPropertyKind::Int:
	case EPropertyKind::Byte:
		return FillInteger(Expr, Type, Memory, Receiver);
	case EPropertyKind::Float:
		// An Int literal is accepted for a float and is read through FloatValue, so that member
		// has to be set for integers as well.
		if (Expr.Kind != EExprKind::Int && Expr.Kind != EExprKind::Float)
		{
			return Mismatch(Expr, Type, Receiver);
		}
		*static_cast<float*>(Memory) = static_cast<float>(Expr.FloatValue);
		return Passed();
	case EPropertyKind::Bool:
		if (Expr.Kind != EExprKind::Bool)
		{
			return Mismatch(Expr, Type, Receiver);
		}
		*static_cast<bool*>(Memory) = Expr.BoolValue;
		return Passed();
	case EPropertyKind::Name:
		if (Expr.Kind != EExprKind::String)
		{
			return Mismatch(Expr, Type, Receiver);
		}
		*static_cast<FName*>(Memory) = FName(FString(Expr.Text));
		return Passed();
	case EPropertyKind::Str:
		if (Expr.Kind != EExprKind::String)
		{
			return Mismatch(Expr, Type, Receiver);
		}
		*static_cast<FString*>(Memory) = FString(Expr.Text);
		return Passed();
	case EPropertyKind::Enum:
		return FillEnumerator(Expr, Type, Memory, Receiver);
	case EPropertyKind::Array:
	{
		if (Expr.Kind != EExprKind::Array)
		{
			return Mismatch(Expr, Type, Receiver);
		}
		// Resized once, before any element is filled, because growing an array can move its
		// elements and the addresses from GetElement must hold while Fill writes through them. An
		// empty literal leaves no elements.
		Type->ArrayOps->Resize(Memory, static_cast<int32>(Expr.Items.size()));
		for (size_t Index = 0; Index < Expr.Items.size(); ++Index)
		{
			// Nested arrays build up a path in the message, such as "element 2 of element 0 of
			// ...", counting from zero.
			const FReceiver Element{"element " + std::to_string(Index) + " of " + Receiver.What, nullptr, false};
			if (FChecked Filled = Fill(*Expr.Items[Index], Type->Inner, Type->ArrayOps->GetElement(Memory, static_cast<int32>(Index)), Element); !Filled)
			{
				return Filled;
			}
		}
		return Passed();
	}
	case EPropertyKind::Object:
		if (Expr.Kind != EExprKind::Null)
		{
			return Context.Refuse(Expr.Pos,
				Receiver.What + " wants " + DescribeType(Type) + "; objects come from functions that make them (or null), not from " + DescribeExpr(Expr));
		}
		*static_cast<UObject**>(Memory) = nullptr;
		return Passed();
	case EPropertyKind::Delegate:
		// Nothing is written for null, so this counts on Memory holding a freshly constructed
		// delegate.
		if (Expr.Kind != EExprKind::Null)
		{
			return Mismatch(Expr, Type, Receiver);
		}
		return Passed(); // unbound
	case EPropertyKind::Map:
		return Context.Refuse(Expr.Pos, Receiver.What + " wants " + TypeName(Type) + "; maps have no literal form, they come from operations that build them");
	case EPropertyKind::Struct:
		return FillRecord(Expr, Type, Memory, Receiver);
	}
	// Each case above returns, so only a property kind without a case of its own gets this far.
	return Mismatch(Expr, Type, Receiver);
}

// Only Int literals are taken; 1.0 is refused even though it is a whole number.
FChecked FLiteralFiller::FillInteger(const FExpr& Expr, const FProperty* Type, void* Memory, const FReceiver& Receiver)
{
	if (Expr.Kind != EExprKind::Int)
	{
		return Mismatch(Expr, Type, Receiver);
	}
	const bool bByte = Type->Kind == EPropertyKind::Byte;
	const long long Low = bByte ? 0 : std::numeric_limits<int32>::min();
	const long long High = bByte ? 255 : std::numeric_limits<int32>::max();
	// The range is tested before the narrowing casts, which would otherwise wrap silently: 256
	// cast to uint8 is 0. With this test a Byte refuses 256 and names the range 0 to 255.
	if (Expr.IntValue < Low || Expr.IntValue > High)
	{
		return Context.Refuse(
			Expr.Pos, "the integer " + Expr.Text + " does not fit " + TypeName(Type) + " (" + std::to_string(Low) + " to " + std::to_string(High) + ")");
	}
	if (bByte)
	{
		*static_cast<uint8*>(Memory) = static_cast<uint8>(Expr.IntValue);
	}
	else
	{
		*static_cast<int32*>(Memory) = static_cast<int32>(Expr.IntValue);
	}
	return Passed();
}

FChecked FLiteralFiller::FillEnumerator(const FExpr& Expr, const FProperty* Type, void* Memory, const FReceiver& Receiver)
{
	if (Expr.Kind != EExprKind::Enumerator)
	{
		return Mismatch(Expr, Type, Receiver);
	}
	TChecked<UEnum*> Found = Checker.FindEnumNamed(Expr);
	if (!Found)
	{
		return Found.Why();
	}
	UEnum* Enum = *Found;
	// Enums are compared by identity, so an enumerator of another enum is refused even if its name
	// or number would match.
	if (Enum != Type->Enum)
	{
		return Context.Refuse(Expr.Pos, Receiver.What + " wants " + DescribeType(Type) + ", but " + DescribeExpr(Expr) + " is " + Utf8(Enum->GetName()));
	}
	const int64 Value = Enum->GetValueByNameString(FString(Expr.Text));
	// Keeps scripts from using the closing max entry of an enum. Both tests are needed: the
	// highest value alone could be a real enumerator, and so could a name that merely contains
	// "_max".
	const bool bMaxEntry = Enum->NumEnums() > 0 && Value == Enum->GetMaxEnumValue() && Lower(Expr.Text).find("_max") != std::string::npos;
	if (Value == INDEX_NONE || bMaxEntry)
	{
		std::string Known;
		// Stops one short of NumEnums to leave the last entry, the place of the max entry, out of
		// the list: entries A, B and X_MAX are shown as "A, B".
		for (int32 Index = 0; Index + 1 < Enum->NumEnums(); ++Index)
		{
			Known += (Index > 0 ? ", " : "") + Utf8(Enum->GetNameStringByValue(Enum->GetValueByIndex(Index)));
		}
		return Context.Refuse(Expr.Pos, Utf8(Enum->GetName()) + " has no enumerator '" + Expr.Text + "'; it has " + Known);
	}
	*static_cast<uint8*>(Memory) = static_cast<uint8>(Value);
	return Passed();
}

// A tuple must give every field in order, while a call may name fields and leave some out. Both
// end in Fill for each part, so records can nest.
FChecked FLiteralFiller::FillRecord(const FExpr& Expr, const FProperty* Type, void* Memory, const FReceiver& Receiver)
{
	const UScriptStruct* Struct = Type->Struct;
	const FLiteralForm* Form = FindLiteralForm(Struct);
	if (Expr.Kind == EExprKind::Tuple)
	{
		// Records of plain fields read from a tuple of their fields; a literal form has its own call.
		const TArray<FProperty*>& Fields = Struct->ChildProperties;
		// The count must match exactly: two values for a record of three fields are a mismatch,
		// not a partial fill.
		if (Fields.Num() == 0 || Expr.Items.size() != static_cast<size_t>(Fields.Num()) || Form)
		{
			return Mismatch(Expr, Type, Receiver);
		}
		for (int32 Index = 0; Index < Fields.Num(); ++Index)
		{
			const FReceiver Part{Utf8(Fields[Index]->GetName()) + " of " + Receiver.What, nullptr, false};
			if (FChecked Filled = Fill(*Expr.Items[static_cast<size_t>(Index)], Fields[Index], Fields[Index]->ContainerPtrToValuePtr<void>(Memory), Part);
				!Filled)
			{
				return Filled;
			}
		}
		return Passed();
	}
	if (Expr.Kind != EExprKind::Call)
	{
		return Mismatch(Expr, Type, Receiver);
	}
	// Both the record's own name and its C++ name are accepted in any letter case, so Box and FBox
	// mean the same record.
	const bool bNamesThisRecord = Lower(Expr.Text) == Lower(Utf8(Struct->GetName())) || Lower(Expr.Text) == Lower(Utf8(Struct->CppName));
	if (!bNamesThisRecord)
	{
		return Context.Refuse(Expr.Pos, Receiver.What + " wants " + DescribeType(Type) + ", but this is a " + Expr.Text + " value");
	}
	// Named or positional items, in the order the record (or its literal form) lists them.
	const std::vector<std::string> Order = RecordItemNames(Struct);
	// One slot per item, null until an argument claims it. Transform((1, 2, 3), Scale=(2, 2, 2))
	// fills slots 0 and 2, and slot 1 stays null for the omitted rotation.
	std::vector<const FExpr*> Items(Order.size(), nullptr);
	for (size_t Arg = 0; Arg < Expr.Items.size(); ++Arg)
	{
		// A positional argument takes the slot of its own place in the call, also when named
		// arguments come before it.
		size_t Slot = Arg;
		if (!Expr.ArgNames[Arg].empty())
		{
			// One past the last slot stands for "not found", since no real item can have that
			// index.
			Slot = Order.size();
			for (size_t Index = 0; Index < Order.size(); ++Index)
			{
				if (Lower(Order[Index]) == Lower(Expr.ArgNames[Arg]))
				{
					Slot = Index;
				}
			}
			if (Slot == Order.size())
			{
				std::string Known;
				for (size_t Index = 0; Index < Order.size(); ++Index)
				{
					Known += (Index > 0 ? ", " : "") + Order[Index];
				}
				return Context.Refuse(Expr.ArgNamePos[Arg], Expr.Text + " has no field '" + Expr.ArgNames[Arg] + "'; it has " + Known);
			}
		}
		else if (Slot >= Order.size())
		{
			return Context.Refuse(Expr.Items[Arg]->Pos,
				Expr.Text + " takes at most " + std::to_string(Order.size()) + " values, but " + std::to_string(Expr.Items.size()) + " were given");
		}
		// Catches a name used twice as well as a name that repeats a positional value: in Box((0,
		// 0, 0), Min=(1, 1, 1)) both arguments claim slot 0.
		if (Items[Slot])
		{
			return Context.Refuse(Expr.Items[Arg]->Pos, Order[Slot] + " of " + Expr.Text + " is given twice");
		}
		// A borrowed pointer; the expression keeps ownership and must outlive the fill.
		Items[Slot] = Expr.Items[Arg].get();
	}
	// The form receives the null slots too and decides for itself which items are required:
	// FillBox refuses them, FillTransform uses its defaults.
	if (Form)
	{
		return Form->Fill(*this, Expr, Items, Memory);
	}
	for (size_t Index = 0; Index < Order.size(); ++Index)
	{
		// An omitted field is skipped and keeps whatever value the record was constructed with.
		if (Items[Index])
		{
			const FProperty* Field = Struct->ChildProperties[static_cast<int32>(Index)];
			if (FChecked Filled = Fill(*Items[Index], Field, Field->ContainerPtrToValuePtr<void>(Memory), ItemOf(Expr, Order[Index])); !Filled)
			{
				return Filled;
			}
		}
	}
	return Passed();
}

// Parses the text as a script expression and fills it like any other literal, so a default obeys
// the same rules as a value written in a script. Each call makes a new value.
TChecked<const void*> FLiteralFiller::FillDefault(FSourcePos At, const FProperty* Param, const FReceiver& Receiver)
{
	const std::string Text = Utf8(Param->DefaultValueText);
	std::unique_ptr<FExpr> Parsed;
	FDiagnostic ParseError;
	if (!ParseExpression(Text, Context.File, Parsed, ParseError))
	{
		return Context.Refuse(At, "the default value '" + Text + "' of " + Receiver.What + " cannot be read: " + ParseError.Message);
	}
	// Allocated only once the text has parsed. The program owns it from here on, so the failure
	// path below has nothing to free.
	void* Memory = Context.NewLiteral(Param);
	FChecked Filled = Fill(*Parsed, Param, Memory, {"the default value of " + Receiver.What, Param, false});
	if (!Filled)
	{
		// The position from Fill counts within the default's own text, which the script's author
		// never sees, so the diagnostic is moved to the place that asked for the default.
		Filled.Why().Pos = At;
		return Filled.Why();
	}
	return static_cast<const void*>(Memory);
}

// Tries every default value of every registered function and returns one message for each that
// fails; an empty result means all of them could be read.
std::vector<std::string> FindUnreadableDefaults()
{
	std::vector<std::string> Problems;
	// A scratch program that owns the literals made during the check. It is declared before the
	// context that refers to it, so it is destroyed after it.
	std::unique_ptr<FProgram> Program(new FProgram());
	FCompileContext Context(*Program, "default");
	FChecker Checker(Context);
	FLiteralFiller Literals(Context, Checker);
	for (UClass* Class : GetAllClasses())
	{
		for (UFunction* Function : Class->Functions)
		{
			for (const FProperty* Param : Function->ChildProperties)
			{
				if (Param->DefaultValueText.IsEmpty())
				{
					continue;
				}
				const std::string What = "parameter '" + Utf8(Param->GetName()) + "' of " + Utf8(Class->GetName()) + "." + Utf8(Function->GetName());
				// The position is a filler, as only the message is kept. A failure does not end
				// the loop, so one run reports all the problems.
				if (TChecked<const void*> Default = Literals.FillDefault({1, 1}, Param, {What, Param, false}); !Default)
				{
					Problems.push_back(Default.Why().Message);
				}
			}
		}
	}
	return Problems;
}
} // namespace KorvikScript
