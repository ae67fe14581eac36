// The checker: what each name in a script means and whether each value may go where it is wanted.
#include "ScriptCompiler.h"

namespace KorvikScript
{
namespace
{
// Finishes the message of MatchArguments when no parameter name is close enough to suggest, as in
// "F has no parameter 'x'; it takes none". Both forms therefore have to read on after a semicolon.
std::string ParameterNames(const TArray<FProperty*>& Params)
{
	if (Params.Num() == 0)
	{
		return "it takes none";
	}
	std::string Text = "its parameters are ";
	for (int32 Index = 0; Index < Params.Num(); ++Index)
	{
		Text += (Index > 0 ? ", " : "") + Utf8(Params[Index]->GetName());
	}
	return Text;
}

std::vector<std::string> FunctionNamesOf(const UClass* Class)
{
	std::vector<std::string> Names;
	for (UFunction* Each : Class->Functions)
	{
		Names.push_back(Utf8(Each->GetName()));
	}
	return Names;
}

std::vector<std::string> AllFunctionNames()
{
	std::vector<std::string> Names;
	for (UClass* Class : GetAllClasses())
	{
		for (UFunction* Function : Class->Functions)
		{
			Names.push_back(Utf8(Function->GetName()));
		}
	}
	return Names;
}

// Tells whether a function can stand behind a delegate signature: the same number of parameters,
// the same types in the same order, and either both return something or neither does. A null on
// either side counts as different, so a delegate type without a signature matches no function.
bool SameParameters(const UFunction* A, const UFunction* B)
{
	if (!A || !B)
	{
		return false;
	}
	const TArray<FProperty*> ParamsA = ParametersOf(A);
	const TArray<FProperty*> ParamsB = ParametersOf(B);
	if (ParamsA.Num() != ParamsB.Num() || (A->GetReturnProperty() != nullptr) != (B->GetReturnProperty() != nullptr))
	{
		return false;
	}
	for (int32 Index = 0; Index < ParamsA.Num(); ++Index)
	{
		if (!ParamsA[Index]->SameType(ParamsB[Index]))
		{
			return false;
		}
	}
	return true;
}

// Every argument is named, and every name is an item of the record.
bool NamesOnlyItemsOf(const FExpr& Call, const UScriptStruct* Struct)
{
	// An empty call names no items and so cannot be told from a function call without arguments.
	// Answering false lets ClassifyCall treat it as the function.
	if (Call.Items.empty())
	{
		return false;
	}
	const std::vector<std::string> Items = RecordItemNames(Struct);
	for (const std::string& ArgName : Call.ArgNames)
	{
		bool bFound = false;
		for (const std::string& Item : Items)
		{
			// A positional argument has an empty name and never matches, so one unnamed argument
			// among named ones is enough to make the whole call fail this test.
			bFound |= !ArgName.empty() && Lower(Item) == Lower(ArgName);
		}
		if (!bFound)
		{
			return false;
		}
	}
	return true;
}
} // namespace

std::string Utf8(const FString& Text) { return Text.ToUtf8(); }

// Changes only the ASCII letters. Bytes of multi-byte UTF-8 characters lie outside A to Z and pass
// through unchanged, so the text stays valid UTF-8.
std::string Lower(std::string Text)
{
	for (char& Char : Text)
	{
		if (Char >= 'A' && Char <= 'Z')
		{
			Char = static_cast<char>(Char - 'A' + 'a');
		}
	}
	return Text;
}

// Const references and return values can carry CPF_OutParm too, so the flag alone is not enough.
// What remains is a parameter through which the function writes to the caller's variable, and this
// is what allows a call to create a variable and what forbids passing a derived object pointer.
bool IsOutput(const FProperty* Param)
{
	return Param && Param->HasAnyPropertyFlags(CPF_OutParm) && !Param->HasAnyPropertyFlags(CPF_ConstParm | CPF_ReturnParm);
}

// Keeps declaration order and includes output parameters. Argument positions in MatchArguments and
// the order in which CompileArguments writes code are both indices into this list, so they agree
// only as long as both take it from here.
TArray<FProperty*> ParametersOf(const UFunction* Function)
{
	TArray<FProperty*> Params;
	for (FProperty* Property : Function->ChildProperties)
	{
		if (!Property->HasAnyPropertyFlags(CPF_ReturnParm))
		{
			Params.Add(Property);
		}
	}
	return Params;
}

// True when the place that receives the value wants a struct of the very name that is being
// called. A qualified call never counts, since a class name in front asks for a function.
bool FChecker::IsRecordLiteralFor(const FExpr& Call, const FProperty* Type)
{
	return Call.Kind == EExprKind::Call && Call.Qualifier.empty() && Type && Type->Kind == EPropertyKind::Struct && Type->Struct &&
		Type->Struct->GetName().Equals(FString(Call.Text), true);
}

// Decides how name(...) is read, and the order of the tests is the precedence. A qualifier means a
// function; a receiver wanting a struct of that name means a record; then come reflected
// functions, the built-in Bind, and last a struct that shares its name with no function. A
// reflected function called Bind would therefore hide the built-in one.
ECallForm FChecker::ClassifyCall(const FExpr& Call, const FProperty* Expected) const
{
	if (!Call.Qualifier.empty())
	{
		return ECallForm::Operation;
	}
	if (IsRecordLiteralFor(Call, Expected))
	{
		return ECallForm::Record;
	}
	const UScriptStruct* Record = FindScriptStruct(FString(Call.Text));
	if (!FunctionsNamed(Call.Text).empty())
	{
		// The name belongs to both a function and a struct, and the receiver has not settled it.
		// Only arguments that all name items of the struct make it a record: with an item X,
		// Name(X=1) is a record, while Name(1) and Name() call the function.
		return Record && NamesOnlyItemsOf(Call, Record) ? ECallForm::Record : ECallForm::Operation;
	}
	if (Call.Text == "Bind")
	{
		return ECallForm::Bind;
	}
	return Record ? ECallForm::Record : ECallForm::Unknown;
}

// Searches the functions of every class and returns all matches instead of the first, because
// ResolveFunction has to notice when a bare name is ambiguous.
std::vector<UFunction*> FChecker::FunctionsNamed(const std::string& Name) const
{
	std::vector<UFunction*> Found;
	const FName Wanted(Name.c_str());
	for (UClass* Class : GetAllClasses())
	{
		for (UFunction* Function : Class->Functions)
		{
			if (Function->GetFName() == Wanted)
			{
				Found.push_back(Function);
			}
		}
	}
	return Found;
}

FDiagnostic FChecker::UnknownFunction(const FExpr& Call) const
{
	return Context.Refuse(Call.Pos, "unknown function '" + Call.Text + "'" + DidYouMean(NearestNames(Call.Text, AllFunctionNames())));
}

// Finds the one function a call means. With a qualifier only that class is asked; without one the
// name has to be unique among all classes. Whether the function is static is left to CompileCall.
TChecked<UFunction*> FChecker::ResolveFunction(const FExpr& Call) const
{
	if (!Call.Qualifier.empty())
	{
		UClass* Class = FindClass(FString(Call.Qualifier));
		if (!Class)
		{
			// Classes are tried before variables, so this is reached only when the qualifier names
			// no class. The separate message helps a script that writes Object.Function(...) as it
			// would in C++.
			if (Context.FindVariable(Call.Qualifier))
			{
				return Context.Refuse(Call.Pos,
					"'" + Call.Qualifier + "' is a variable; its functions cannot be called directly (pass it to an operation, or Bind it to a delegate)");
			}
			std::vector<std::string> ClassNames;
			for (UClass* Each : GetAllClasses())
			{
				ClassNames.push_back(Utf8(Each->GetName()));
			}
			return Context.Refuse(Call.Pos, "unknown class or variable '" + Call.Qualifier + "'" + DidYouMean(NearestNames(Call.Qualifier, ClassNames)));
		}
		UFunction* Function = Class->FindFunctionByName(FName(Call.Text.c_str()));
		if (!Function)
		{
			return Context.Refuse(
				Call.Pos, Utf8(Class->GetName()) + " has no function '" + Call.Text + "'" + DidYouMean(NearestNames(Call.Text, FunctionNamesOf(Class))));
		}
		return Function;
	}
	const std::vector<UFunction*> Found = FunctionsNamed(Call.Text);
	if (Found.empty())
	{
		return UnknownFunction(Call);
	}
	// No class takes precedence over another. If classes A and B both offer F, the message ends
	// with "write A.F or B.F", which are forms the script can use as they stand.
	if (Found.size() > 1)
	{
		std::string Choices;
		for (size_t Index = 0; Index < Found.size(); ++Index)
		{
			Choices += (Index > 0 ? " or " : "") + Utf8(Found[Index]->OwnerClass->GetName()) + "." + Call.Text;
		}
		return Context.Refuse(Call.Pos, "more than one class offers " + Call.Text + "; write " + Choices);
	}
	return Found[0];
}

// Sorts the arguments into one slot per parameter, leaving null where the call gave nothing;
// CompileArguments then picks a default, a temporary or a refusal for each null. For parameters
// (a, b, c) the call F(1, c=3) gives {1, null, 3}. Types are not looked at here.
TChecked<std::vector<const FExpr*>> FChecker::MatchArguments(const FExpr& Call, const UFunction* Function) const
{
	const std::string Name = Utf8(Function->GetName());
	const TArray<FProperty*> Params = ParametersOf(Function);
	std::vector<const FExpr*> Given(static_cast<size_t>(Params.Num()), nullptr);
	for (size_t Arg = 0; Arg < Call.Items.size(); ++Arg)
	{
		const std::string& ArgName = Call.ArgNames[Arg];
		if (ArgName.empty())
		{
			// Positions count from the start of the call, so the third unnamed argument of a
			// function with two parameters is refused here, before it could index past the end of
			// Given.
			if (static_cast<int32>(Arg) >= Params.Num())
			{
				return Context.Refuse(Call.Items[Arg]->Pos,
					Name + " takes " + std::to_string(Params.Num()) + " argument" + (Params.Num() == 1 ? "" : "s") + ", but " +
						std::to_string(Call.Items.size()) + " were given");
			}
			Given[Arg] = Call.Items[Arg].get();
			continue;
		}
		int32 Found = INDEX_NONE;
		for (int32 Index = 0; Index < Params.Num(); ++Index)
		{
			if (Params[Index]->GetFName() == FName(ArgName.c_str()))
			{
				Found = Index;
			}
		}
		if (Found == INDEX_NONE)
		{
			std::vector<std::string> Names;
			for (const FProperty* Param : Params)
			{
				Names.push_back(Utf8(Param->GetName()));
			}
			const std::string Hint = DidYouMean(NearestNames(ArgName, Names));
			return Context.Refuse(Call.ArgNamePos[Arg], Name + " has no parameter '" + ArgName + "'" + (Hint.empty() ? "; " + ParameterNames(Params) : Hint));
		}
		// Catches a named argument whose slot is already filled: with a first parameter a, F(1,
		// a=2) is refused at the position of the name.
		if (Given[static_cast<size_t>(Found)])
		{
			return Context.Refuse(Call.ArgNamePos[Arg], "parameter '" + Utf8(Params[Found]->GetName()) + "' of " + Name + " is given twice");
		}
		Given[static_cast<size_t>(Found)] = Call.Items[Arg].get();
	}
	return Given;
}

// Compares the type an expression has with the type its receiver wants. A null Expected accepts
// anything, and Actual may be null only in that case, since it is read as soon as there is
// something to compare. Literals do not come through here; CompileLiteral builds them directly in
// the wanted type.
FChecked FChecker::CheckType(const FExpr& Expr, const FProperty* Actual, const FProperty* Expected, const FReceiver& Receiver) const
{
	if (!Expected || Actual->SameType(Expected))
	{
		return Passed();
	}
	// An object of a derived class may be read where its base is wanted, but a reference to a
	// base pointer could be pointed at an object of another class.
	if (Actual->Kind == EPropertyKind::Object && Expected->Kind == EPropertyKind::Object && !IsOutput(Receiver.Param) && Actual->PropertyClass &&
		Actual->PropertyClass->IsChildOf(Expected->PropertyClass))
	{
		return Passed();
	}
	std::string Hint;
	if (Expected->Kind == EPropertyKind::Name && Actual->Kind == EPropertyKind::Str)
	{
		// A string literal is built as a name when a name is wanted, so this mismatch comes from
		// an expression that already has the string type, such as a variable.
		Hint = "; write the name itself as a \"string\"";
	}
	else if (Expected->Kind == EPropertyKind::Float && Actual->Kind == EPropertyKind::Int && Expr.Kind == EExprKind::Variable)
	{
		// A variable keeps the type of its first value. After Speed = 5 it is an int32 and cannot
		// be passed as a float, while after Speed = 5.0 it can.
		Hint = "; a variable first set to an integer is an int32 (set it to 5.0, not 5, for a float)";
	}
	return Context.Refuse(Expr.Pos, Receiver.What + " wants " + DescribeType(Expected) + ", but " + DescribeExpr(Expr) + " is " + TypeName(Actual) + Hint);
}

FDiagnostic FChecker::UnknownVariable(const FExpr& Expr, const FProperty* Expected) const
{
	// The likelier causes are tried before a spelling suggestion: a function named without its
	// parentheses, then a bare enumerator where that very enumeration is wanted.
	if (!FunctionsNamed(Expr.Text).empty())
	{
		return Context.Refuse(Expr.Pos, "'" + Expr.Text + "' is a function; call it with parentheses: " + Expr.Text + "(...)");
	}
	if (Expected && Expected->Kind == EPropertyKind::Enum && Expected->Enum->GetValueByNameString(FString(Expr.Text)) != INDEX_NONE)
	{
		return Context.Refuse(Expr.Pos,
			"unknown variable '" + Expr.Text + "'; an enumerator is written with its enumeration: " + Utf8(Expected->Enum->GetName()) + "::" + Expr.Text);
	}
	return Context.Refuse(Expr.Pos, "unknown variable '" + Expr.Text + "'" + DidYouMean(NearestNames(Expr.Text, Context.VariableNames())));
}

// Looks up Base.Member by the type of the base alone. A null BaseType means the base is a call
// that returns nothing, which is why the message can use the base's text as a function name.
// Object pointers are refused along with numbers and strings, because only structs have members
// here.
TChecked<const FProperty*> FChecker::FindMember(const FExpr& Member, const FProperty* BaseType) const
{
	const FExpr& Base = *Member.Items[0];
	if (!BaseType)
	{
		return Context.Refuse(Base.Pos, Base.Text + " returns nothing, so it has no member '" + Member.Text + "'");
	}
	if (BaseType->Kind != EPropertyKind::Struct)
	{
		return Context.Refuse(Member.Pos, DescribeExpr(Base) + " is " + TypeName(BaseType) + ", which has no members");
	}
	const FProperty* Field = BaseType->Struct->FindPropertyByName(FName(Member.Text.c_str()));
	if (Field)
	{
		return Field;
	}
	std::string Known;
	for (const FProperty* Each : BaseType->Struct->ChildProperties)
	{
		Known += (Known.empty() ? "" : ", ") + Utf8(Each->GetName());
	}
	return Context.Refuse(
		Member.Pos, TypeName(BaseType) + " has no member '" + Member.Text + "'" + (Known.empty() ? std::string() : "; its members are " + Known));
}

TChecked<UEnum*> FChecker::FindEnumNamed(const FExpr& Enumerator) const
{
	UEnum* Enum = FindEnum(FString(Enumerator.Qualifier));
	if (Enum)
	{
		return Enum;
	}
	std::vector<std::string> Names;
	for (UEnum* Each : GetAllEnums())
	{
		Names.push_back(Utf8(Each->GetName()));
	}
	return Context.Refuse(Enumerator.Pos, "unknown enumeration '" + Enumerator.Qualifier + "'" + DidYouMean(NearestNames(Enumerator.Qualifier, Names)));
}

// Finds the function that Bind names, using the class the object expression is declared with,
// since the object itself exists only at run time. A null result that passed the check is no
// refusal: it tells SelectBinder that there is no signature to compare, as for a null object.
TChecked<const UFunction*> FChecker::FindBindTarget(const FExpr& NameArg, const FProperty* ObjectType, bool bNullObject) const
{
	if (bNullObject || !ObjectType || !ObjectType->PropertyClass)
	{
		return static_cast<const UFunction*>(nullptr);
	}
	const UClass* Class = ObjectType->PropertyClass;
	const UFunction* Target = Class->FindFunctionByName(FName(NameArg.Text.c_str()));
	if (!Target)
	{
		return Context.Refuse(
			NameArg.Pos, Utf8(Class->GetName()) + " has no function '" + NameArg.Text + "'" + DidYouMean(NearestNames(NameArg.Text, FunctionNamesOf(Class))));
	}
	return Target;
}

// Picks the function that makes the delegate. The wanted type decides if there is one; otherwise a
// sole binder is taken, and with several the target's parameters must fit exactly one. CompileBind
// may call this with a null ObjectType and Target to test the wanted type alone.
TChecked<UFunction*> FChecker::SelectBinder(
	const FExpr& Call, const FProperty* Expected, const FReceiver& Receiver, const FProperty* ObjectType, const UFunction* Target) const
{
	const TArray<UFunction*> Binders = KorvikReflection::GetDelegateBinders();
	auto Made = [](const UFunction* Binder) { return Binder->GetReturnProperty(); };
	std::string AllMade;
	for (int32 Index = 0; Index < Binders.Num(); ++Index)
	{
		// Joins the type names for the messages: two give "A or B", three give "A, B or C".
		AllMade += (Index == 0 ? "" : Index + 1 == Binders.Num() ? " or " : ", ") + TypeName(Made(Binders[Index]));
	}
	if (Binders.Num() == 0)
	{
		return Context.Refuse(Call.Pos, "Bind makes delegates, but no delegate type is registered");
	}
	UFunction* Chosen = nullptr;
	if (Expected)
	{
		for (UFunction* Binder : Binders)
		{
			if (Made(Binder)->SameType(Expected))
			{
				Chosen = Binder;
			}
		}
		if (!Chosen)
		{
			return Context.Refuse(Call.Pos, Receiver.What + " wants " + DescribeType(Expected) + ", but Bind makes " + AllMade);
		}
	}
	else if (Binders.Num() == 1)
	{
		Chosen = Binders[0];
	}
	else if (Target)
	{
		for (UFunction* Binder : Binders)
		{
			if (SameParameters(Target, Made(Binder)->SignatureFunction))
			{
				// A second binder with a fitting signature means the target cannot settle the
				// type. Taking either would make the result depend on registration order, so the
				// script has to supply a receiver with a type.
				if (Chosen)
				{
					return Context.Refuse(Call.Pos, "Bind could make " + AllMade + " here; pass it where a delegate parameter or variable gives its type");
				}
				Chosen = Binder;
			}
		}
	}
	else
	{
		return Context.Refuse(Call.Pos, "Bind could make " + AllMade + " here; pass it where a delegate parameter or variable gives its type");
	}
	// Covers binders chosen by the wanted type or for being the only one, whose signature has not
	// been compared yet, and the case where none fitted. A Target is present only when
	// FindBindTarget had an object class and a name argument, so ObjectType and Items[1] can be
	// read below.
	if (Target && (!Chosen || !SameParameters(Target, Made(Chosen)->SignatureFunction)))
	{
		const FExpr& NameArg = *Call.Items[1];
		const std::string Function = Utf8(ObjectType->PropertyClass->GetName()) + "." + NameArg.Text;
		if (!Chosen)
		{
			return Context.Refuse(NameArg.Pos, Function + " does not take what " + AllMade + " passes");
		}
		const FProperty* Delegate = Made(Chosen);
		return Context.Refuse(
			NameArg.Pos, Function + " does not take what " + TypeName(Delegate) + " passes: " + Utf8(Delegate->SignatureFunction->GetSignatureText()));
	}
	return Chosen;
}
} // namespace KorvikScript
