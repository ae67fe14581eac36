// Checks a parsed script against the reflected functions and writes each statement as script code.
// Literals are typed by the parameter (or variable) that receives them; every other value must have
// the wanted type already, so every mistake is reported before anything runs.
#include "KorvikScript.h"
#include "ScriptValues.h"
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <map>

namespace KorvikScript
{
namespace
{
// Delegate arguments are written Bind(object, "Function"); the object is only known when the
// statement runs, so binding is a call of this function, which scripts cannot name.
FAsyncBooleanDelegate BindAsyncBooleanDelegate(UObject* Object, FName FunctionName)
{
	FAsyncBooleanDelegate Delegate;
	// A null object leaves the delegate unbound instead of binding a name to nothing, so
	// Bind(null, "Function") gives an unbound delegate when the statement runs.
	if (Object)
	{
		Delegate.BindUFunction(Object, FunctionName);
	}
	return Delegate;
}

// Builds the reflected form of BindAsyncBooleanDelegate on the first call and returns the same
// object from then on. CompileBind takes its parameter types and its delegate type from here, so
// the signature text and the C++ function above must stay in step.
UFunction* GetBindFunction()
{
	static UFunction* Function = [] {
		using namespace KorvikReflection;
		UFunction* Built = BuildFunction(FindOrCreatePackage(FString("/Script/KorvikHost")), nullptr, "Bind", FUNC_Final | FUNC_Native | FUNC_Static | FUNC_Public,
			"UObject* Object, FName FunctionName", TSignatureInfo<decltype(&BindAsyncBooleanDelegate)>::Params(), ReturnCreator<FAsyncBooleanDelegate>(),
			&TThunk<&BindAsyncBooleanDelegate>::Exec);
		// The thunk's own Function pointer is set before the function is handed out, so no caller
		// can write a call to it while that pointer is still missing.
		TThunk<&BindAsyncBooleanDelegate>::Function = Built;
		return Built;
	}();
	return Function;
}

// Lowers only the ASCII letters A to Z. The bytes of multi-byte UTF-8 characters lie outside that
// range and pass through unchanged, so the text stays valid UTF-8.
std::string Lower(const std::string& Text)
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

std::string Utf8(const FString& Text) { return Text.ToUtf8(); }

// True for a parameter the function can write back through: flagged as out, but neither const nor
// the return value. Null gives false, which CheckType relies on because many receivers have no
// parameter.
bool IsOutput(const FProperty* Param) { return Param && Param->HasAnyPropertyFlags(CPF_OutParm) && !Param->HasAnyPropertyFlags(CPF_ConstParm | CPF_ReturnParm); }

// Leaves out the return value and keeps the declared order. Positional arguments are matched by
// that order, and CompileArguments writes the values of a call in it.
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

// Ends the message about an unknown parameter name when no similar name can be suggested.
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

// Call is left out on purpose: a call may be a record such as Box(...) or a real function, and
// FillLiteral tells the two apart with the wanted type at hand.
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
} // namespace

// What receives a value, for messages and for making variables named as output arguments.
struct FReceiver
{
	std::string What; // "parameter 'Vert' of AddToBounds", "the variable 'x'"
	const FProperty* Param = nullptr;
	// Set for output parameters in CompileArguments. Everywhere else an unknown name stays an
	// error, so a misspelt input does not quietly become a new variable.
	bool bMayCreateVariable = false;
};

// Turns one statement at a time into code in the program it was given. The Compile... methods
// return the type of the value they wrote and append its code to the writer. The first error is
// kept in Error, and bFailed makes later Compile calls return at once. Variables, literals and
// types made on the way belong to the program, so they outlive the compiler.
class FCompiler
{
public:
	FCompiler(FProgram& InProgram, const std::string& InFile) : Program(InProgram), File(InFile) {}

	bool CompileStatement(const FStatement& Statement)
	{
		// The entry is appended before anything is compiled, because the writer below fills its
		// Code directly and the methods further down reach it through Current. Current is set
		// again for each statement.
		Program.Statements.emplace_back();
		Current = &Program.Statements.back();
		Current->Kind = Statement.Kind;
		Current->Pos = Statement.Pos;
		// Errors at run time are reported at the start of the statement unless CompileIndex moves
		// this to an indexing expression.
		Current->ErrorPos = Statement.Pos;
		bHasIndexPos = false;
		FScriptWriter Writer(Current->Code);
		switch (Statement.Kind)
		{
		case EStatementKind::Print:
		{
			const FProperty* Type = Compile(*Statement.Value, nullptr, {}, Writer);
			// bFailed has to be tested before Type, since null means two things: something failed,
			// or a call returns nothing. The second only becomes an error here, where a value is
			// needed.
			if (bFailed)
			{
				return false;
			}
			if (!Type)
			{
				return Fail(Statement.Value->Pos, Statement.Value->Text + " returns nothing to print");
			}
			Current->ValueType = Type;
			// Tells Run how to get at the value: a variable, or a part of one, is read where it
			// lies, while anything else is first evaluated into scratch memory.
			Current->bValueAddressable = IsAddressable(*Statement.Value);
			return true;
		}
		case EStatementKind::Call:
		{
			if (Statement.Value->Kind != EExprKind::Call)
			{
				return Fail(Statement.Value->Pos, DescribeExpr(*Statement.Value) + " on its own does nothing; assign it (name = ...) or print it");
			}
			// No type is expected and the returned one is ignored, so a function that returns
			// nothing is as welcome here as one whose result is dropped.
			Compile(*Statement.Value, nullptr, {}, Writer);
			return !bFailed;
		}
		case EStatementKind::Assign:
			return CompileAssignment(*Statement.Target, *Statement.Value, Writer);
		}
		return false;
	}

	FDiagnostic Error;
	FProgram& Program;

	// Reads the parameter's default value text as a script would; false with Error when it does not read.
	bool CheckDefault(const FProperty* Param, const std::string& What)
	{
		// Clearing the flag lets one compiler check many defaults after an earlier one has failed.
		// No statement has to be started first, because CompileDefault and what it calls do not
		// use Current. The position is a mere filler; FindUnreadableDefaults keeps just the
		// message.
		bFailed = false;
		return CompileDefault({1, 1}, Param, {What, Param, false}) != nullptr;
	}

	FProperty* AddVariable(const std::string& Name, const FProperty* TypeSource)
	{
		// The variable gets a property of its own because BuildLocals later writes the variable's
		// offset into it. Using the source itself would overwrite the offset of a function's
		// parameter or of a shared literal type. The program deletes the copy in its destructor.
		FProperty* Property = CloneProperty(TypeSource, FName(Name.c_str()));
		Program.Variables.push_back({Name, Property});
		return Property;
	}

private:
	std::string File;
	FProgram::FStatementCode* Current = nullptr;
	bool bFailed = false;
	bool bHasIndexPos = false;
	// Types already made by TypeOf, by the text of their C++ type. The map only borrows them; the
	// program's OwnedTypes deletes them.
	std::map<std::string, const FProperty*> InferredTypes;

	// Keeps the first error and ignores later ones, which are often mere consequences of it. It
	// returns false every time, so a bool method can fail and return in one line.
	bool Fail(FSourcePos Pos, const std::string& Message)
	{
		if (!bFailed)
		{
			bFailed = true;
			Error = {File, Pos, Message};
		}
		return false;
	}

	FProperty* FindVariable(const std::string& Name) const
	{
		for (const FProgram::FVariable& Variable : Program.Variables)
		{
			if (Variable.Name == Name)
			{
				return Variable.Property;
			}
		}
		return nullptr;
	}

	std::vector<std::string> VariableNames() const
	{
		std::vector<std::string> Names;
		for (const FProgram::FVariable& Variable : Program.Variables)
		{
			Names.push_back(Variable.Name);
		}
		return Names;
	}

	// Statements and literals keep plain pointers to their types, so a type made during compiling
	// is handed to the program and lives as long as they do.
	const FProperty* Own(FProperty* Property)
	{
		Program.OwnedTypes.push_back(Property);
		return Property;
	}

	// A type the host names itself (for literals without a receiver); one object per type.
	template <typename T>
	const FProperty* TypeOf()
	{
		// The property is built first because its CppType serves as the key. If that type is known
		// already, the new one is deleted and the earlier one returned, so a script with a hundred
		// integer literals still owns one int32 type.
		FProperty* Probe = KorvikReflection::CreateProperty<T>(FName("Literal"), 0);
		const std::string Key = Utf8(Probe->CppType);
		auto Found = InferredTypes.find(Key);
		if (Found != InferredTypes.end())
		{
			delete Probe;
			return Found->second;
		}
		InferredTypes[Key] = Own(Probe);
		return Probe;
	}

	// Follows members and elements down to what they start from. With a variable v, v.A[0] ends at
	// v and has lasting storage; F().A ends at a call, whose result is temporary. Run depends on
	// this answer when it prints in place or assigns through an address.
	bool IsAddressable(const FExpr& Expr) const
	{
		switch (Expr.Kind)
		{
		case EExprKind::Variable:
			return true;
		case EExprKind::Member:
		case EExprKind::Index:
			return IsAddressable(*Expr.Items[0]);
		default:
			return false;
		}
	}

	bool CompileAssignment(const FExpr& Target, const FExpr& Value, FScriptWriter& Writer)
	{
		if (Target.Kind == EExprKind::Variable)
		{
			// OutDir is an ordinary variable in the list, which is why scripts can read it; the
			// refusal to assign it has to be made by name.
			if (Target.Text == "OutDir")
			{
				return Fail(Target.Pos, "OutDir is set by the host (korvik run --out DIR) and cannot be assigned");
			}
			// The first assignment fixes a variable's type. After x = 5 it is an int32 and x = 5.0
			// is refused; after x = 5.0 it is a float and x = 5 is read as a float, because the
			// existing variable is passed as the expected type.
			FProperty* Existing = FindVariable(Target.Text);
			FReceiver Receiver{"the variable '" + Target.Text + "'", nullptr, false};
			const FProperty* Type = Compile(Value, Existing, Receiver, Writer);
			if (bFailed)
			{
				return false;
			}
			if (!Type)
			{
				return Fail(Value.Pos, Value.Text + " returns nothing to assign");
			}
			// A new variable is added after its value has been compiled, so the value cannot read
			// the variable it is about to create.
			Current->TargetVariable = Existing ? Existing : AddVariable(Target.Text, Type);
			return true;
		}
		if (!IsAddressable(Target))
		{
			return Fail(Target.Pos, "only members and elements of variables can be assigned, not those of a call's result");
		}
		// The target's code goes into a buffer of its own, because Run executes it first to find
		// the address and then runs the value's code to write there.
		FScriptWriter TargetWriter(Current->TargetCode);
		const FProperty* TargetType = Compile(Target, nullptr, {}, TargetWriter);
		if (bFailed)
		{
			return false;
		}
		FReceiver Receiver{DescribeExpr(Target), nullptr, false};
		const FProperty* Type = Compile(Value, TargetType, Receiver, Writer);
		if (bFailed)
		{
			return false;
		}
		if (!Type)
		{
			return Fail(Value.Pos, Value.Text + " returns nothing to assign");
		}
		// TargetVariable is left alone on this path, and that is how Run knows to go through
		// TargetCode instead of a variable's offset.
		Current->ValueType = TargetType;
		return true;
	}

	// Checks that a value of type Actual may go where Expected is wanted.
	bool CheckType(const FExpr& Expr, const FProperty* Actual, const FProperty* Expected, const FReceiver& Receiver)
	{
		// Actual must not be null; callers deal with calls that return nothing beforehand. A null
		// Expected means that the receiver takes any type.
		if (!Expected || Actual->SameType(Expected))
		{
			return true;
		}
		// An object of a derived class may be read where its base is wanted, but a reference to a
		// base pointer could be pointed at an object of another class.
		if (Actual->Kind == EPropertyKind::Object && Expected->Kind == EPropertyKind::Object && !IsOutput(Receiver.Param) && Actual->PropertyClass &&
			Actual->PropertyClass->IsChildOf(Expected->PropertyClass))
		{
			return true;
		}
		// The hints cover two mistakes that look right to a script's writer. A string literal can
		// become a name but an FString value is not converted, and x = 5 followed by passing x as
		// a float fails although passing 5 itself works.
		std::string Hint;
		if (Expected->Kind == EPropertyKind::Name && Actual->Kind == EPropertyKind::Str)
		{
			Hint = "; write the name itself as a \"string\"";
		}
		else if (Expected->Kind == EPropertyKind::Float && Actual->Kind == EPropertyKind::Int && Expr.Kind == EExprKind::Variable)
		{
			Hint = "; a variable first set to an integer is an int32 (set it to 5.0, not 5, for a float)";
		}
		return Fail(Expr.Pos, Receiver.What + " wants " + DescribeType(Expected) + ", but " + DescribeExpr(Expr) + " is " + TypeName(Actual) + Hint);
	}

	// Compiles one expression. Expected, when set, is the type the receiver wants; literals take it.
	// Returns the value's type, or null for a call that returns nothing (or on failure: bFailed).
	const FProperty* Compile(const FExpr& Expr, const FProperty* Expected, const FReceiver& Receiver, FScriptWriter& Writer)
	{
		// After a failure nothing more is written and no second error is looked for. Callers must
		// therefore test bFailed before they take a null result to mean a call without a value.
		if (bFailed)
		{
			return nullptr;
		}
		switch (Expr.Kind)
		{
		case EExprKind::Variable:
			return CompileVariable(Expr, Expected, Receiver, Writer);
		case EExprKind::Member:
			return CompileMember(Expr, Expected, Receiver, Writer);
		case EExprKind::Index:
			return CompileIndex(Expr, Expected, Receiver, Writer);
		case EExprKind::Call:
			return CompileCallExpr(Expr, Expected, Receiver, Writer);
		default:
			return CompileLiteral(Expr, Expected, Receiver, Writer);
		}
	}

	const FProperty* CompileVariable(const FExpr& Expr, const FProperty* Expected, const FReceiver& Receiver, FScriptWriter& Writer)
	{
		FProperty* Variable = FindVariable(Expr.Text);
		if (!Variable)
		{
			// In F(Out=NewName) an unknown name is no mistake when Out is an output parameter: the
			// variable is made here and its address is passed to the call.
			if (Receiver.bMayCreateVariable && Receiver.Param)
			{
				// A new variable named as an output argument takes the parameter's type and default.
				Variable = AddVariable(Expr.Text, Receiver.Param);
				if (!Receiver.Param->DefaultValueText.IsEmpty())
				{
					const void* Default = CompileDefault(Expr.Pos, Receiver.Param, Receiver);
					if (!Default)
					{
						return nullptr;
					}
					// The default is copied in by Run just before this statement's code, not when
					// the variables are laid out, so the function sees it even though the storage
					// was set up much earlier.
					Current->Inits.push_back({Variable, Default});
				}
				Writer.LocalVariable(Variable);
				return Variable;
			}
			// The more telling explanations come first: a function name without parentheses, then
			// an enumerator without its enumeration. Only when neither fits are similar variable
			// names offered.
			if (!FunctionsNamed(Expr.Text).empty())
			{
				Fail(Expr.Pos, "'" + Expr.Text + "' is a function; call it with parentheses: " + Expr.Text + "(...)");
				return nullptr;
			}
			if (Expected && Expected->Kind == EPropertyKind::Enum && Expected->Enum->GetValueByNameString(FString(Expr.Text)) != INDEX_NONE)
			{
				Fail(Expr.Pos, "unknown variable '" + Expr.Text + "'; an enumerator is written with its enumeration: " + Utf8(Expected->Enum->GetName()) + "::" + Expr.Text);
				return nullptr;
			}
			Fail(Expr.Pos, "unknown variable '" + Expr.Text + "'" + DidYouMean(NearestNames(Expr.Text, VariableNames())));
			return nullptr;
		}
		if (!CheckType(Expr, Variable, Expected, Receiver))
		{
			return nullptr;
		}
		Writer.LocalVariable(Variable);
		return Variable;
	}

	// Compiles into a buffer of its own, for code that must follow a token written afterwards.
	const FProperty* CompileApart(const FExpr& Expr, const FProperty* Expected, const FReceiver& Receiver, TArray<uint8>& Bytes)
	{
		FScriptWriter Apart(Bytes);
		return Compile(Expr, Expected, Receiver, Apart);
	}

	// Puts code compiled by CompileApart behind a token that has been written in the meantime. The
	// bytes are copied as they are.
	static void Append(FScriptWriter& Writer, const TArray<uint8>& Bytes)
	{
		for (uint8 Byte : Bytes)
		{
			Writer.Bytes.Add(Byte);
		}
	}

	const FProperty* CompileMember(const FExpr& Expr, const FProperty* Expected, const FReceiver& Receiver, FScriptWriter& Writer)
	{
		// The member token comes before the code of its base, but it needs the base's type, which
		// is known only once the base is compiled. So the base goes into a buffer first and is
		// appended after the token.
		TArray<uint8> BaseCode;
		const FExpr& Base = *Expr.Items[0];
		const FProperty* BaseType = CompileApart(Base, nullptr, {}, BaseCode);
		if (bFailed)
		{
			return nullptr;
		}
		if (!BaseType)
		{
			Fail(Base.Pos, Base.Text + " returns nothing, so it has no member '" + Expr.Text + "'");
			return nullptr;
		}
		if (BaseType->Kind != EPropertyKind::Struct)
		{
			Fail(Expr.Pos, DescribeExpr(Base) + " is " + TypeName(BaseType) + ", which has no members");
			return nullptr;
		}
		FProperty* Member = BaseType->Struct->FindPropertyByName(FName(Expr.Text.c_str()));
		if (!Member)
		{
			// All members are listed in the message, in declared order, instead of only those with
			// a similar name.
			std::vector<std::string> Fields;
			for (const FProperty* Field : BaseType->Struct->ChildProperties)
			{
				Fields.push_back(Utf8(Field->GetName()));
			}
			std::string Known;
			for (size_t Index = 0; Index < Fields.size(); ++Index)
			{
				Known += (Index > 0 ? ", " : "") + Fields[Index];
			}
			Fail(Expr.Pos, TypeName(BaseType) + " has no member '" + Expr.Text + "'" + (Fields.empty() ? std::string() : "; its members are " + Known));
			return nullptr;
		}
		if (!CheckType(Expr, Member, Expected, Receiver))
		{
			return nullptr;
		}
		Writer.BeginMember(Member, BaseType);
		Append(Writer, BaseCode);
		return Member;
	}

	const FProperty* CompileIndex(const FExpr& Expr, const FProperty* Expected, const FReceiver& Receiver, FScriptWriter& Writer)
	{
		// As with members, the parts are compiled into buffers first. The final order is the array
		// element token, the base's code, then the index's code.
		TArray<uint8> BaseCode;
		const FExpr& Base = *Expr.Items[0];
		const FProperty* BaseType = CompileApart(Base, nullptr, {}, BaseCode);
		if (bFailed)
		{
			return nullptr;
		}
		if (!BaseType || BaseType->Kind != EPropertyKind::Array)
		{
			Fail(Expr.Pos, DescribeExpr(Base) + " is " + TypeName(BaseType) + ", not an array, so it cannot be indexed");
			return nullptr;
		}
		TArray<uint8> IndexCode;
		// Only the type of the index is settled here. Its value is not compared with the array's
		// length, which can change while the script runs.
		CompileApart(*Expr.Items[1], TypeOf<int32>(), {"an array index", nullptr, false}, IndexCode);
		if (bFailed)
		{
			return nullptr;
		}
		if (!CheckType(Expr, BaseType->Inner, Expected, Receiver))
		{
			return nullptr;
		}
		// Only the first indexing to get this far sets the position. The base and the index are
		// compiled before this point, so in a[b[0]] it is b[0] that is recorded, and in a[0][1] it
		// is a[0].
		if (!bHasIndexPos)
		{
			bHasIndexPos = true;
			Current->ErrorPos = Expr.Pos;
		}
		Writer.BeginArrayElement(BaseType);
		Append(Writer, BaseCode);
		Append(Writer, IndexCode);
		return BaseType->Inner;
	}

	// ---- functions ----

	std::vector<UFunction*> FunctionsNamed(const std::string& Name) const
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

	static std::vector<std::string> AllFunctionNames()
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

	// Finds the function a call names, or returns null. An unqualified name that no class offers
	// gives null without an error; CompileCallExpr must rule that out first, or the null would
	// pass for a function that returns nothing.
	UFunction* ResolveFunction(const FExpr& Expr)
	{
		if (!Expr.Qualifier.empty())
		{
			UClass* Class = FindClass(FString(Expr.Qualifier));
			if (!Class)
			{
				// Classes are looked up before variables, so a variable that shares a class's name
				// does not hide the class's functions.
				if (FindVariable(Expr.Qualifier))
				{
					Fail(Expr.Pos, "'" + Expr.Qualifier + "' is a variable; its functions cannot be called directly (pass it to an operation, or Bind it to a delegate)");
					return nullptr;
				}
				std::vector<std::string> ClassNames;
				for (UClass* Each : GetAllClasses())
				{
					ClassNames.push_back(Utf8(Each->GetName()));
				}
				Fail(Expr.Pos, "unknown class or variable '" + Expr.Qualifier + "'" + DidYouMean(NearestNames(Expr.Qualifier, ClassNames)));
				return nullptr;
			}
			UFunction* Function = Class->FindFunctionByName(FName(Expr.Text.c_str()));
			if (!Function)
			{
				std::vector<std::string> Names;
				for (UFunction* Each : Class->Functions)
				{
					Names.push_back(Utf8(Each->GetName()));
				}
				Fail(Expr.Pos, Utf8(Class->GetName()) + " has no function '" + Expr.Text + "'" + DidYouMean(NearestNames(Expr.Text, Names)));
				return nullptr;
			}
			return Function;
		}
		const std::vector<UFunction*> Found = FunctionsNamed(Expr.Text);
		// An unqualified name offered by several classes is refused rather than settled by the
		// order of the classes. The message spells out each qualified form that would work.
		if (Found.size() > 1)
		{
			std::string Choices;
			for (size_t Index = 0; Index < Found.size(); ++Index)
			{
				Choices += (Index > 0 ? " or " : "") + Utf8(Found[Index]->OwnerClass->GetName()) + "." + Expr.Text;
			}
			Fail(Expr.Pos, "more than one class offers " + Expr.Text + "; write " + Choices);
			return nullptr;
		}
		return Found.empty() ? nullptr : Found[0];
	}

	// A record written by name where that record is wanted, even when an operation shares the name
	// (CollapseVerts is both).
	static bool IsRecordLiteralFor(const FExpr& Expr, const FProperty* Type)
	{
		return Expr.Kind == EExprKind::Call && Expr.Qualifier.empty() && Type && Type->Kind == EPropertyKind::Struct && Type->Struct &&
			   Type->Struct->GetName().Equals(FString(Expr.Text), true);
	}

	const FProperty* CompileCallExpr(const FExpr& Expr, const FProperty* Expected, const FReceiver& Receiver, FScriptWriter& Writer)
	{
		if (IsRecordLiteralFor(Expr, Expected))
		{
			return CompileLiteral(Expr, Expected, Receiver, Writer);
		}
		// Reflected functions win over the built-in forms: Bind, Box, Transform and record names
		// are considered only when no class has a function of that name. The record test above is
		// the exception, since there the wanted type decides.
		if (Expr.Qualifier.empty())
		{
			if (FunctionsNamed(Expr.Text).empty())
			{
				if (Expr.Text == "Bind")
				{
					return CompileBind(Expr, Expected, Receiver, Writer);
				}
				if (Expr.Text == "Box" || Expr.Text == "Transform" || FindScriptStruct(FString(Expr.Text)))
				{
					return CompileLiteral(Expr, Expected, Receiver, Writer);
				}
				Fail(Expr.Pos, "unknown function '" + Expr.Text + "'" + DidYouMean(NearestNames(Expr.Text, AllFunctionNames())));
				return nullptr;
			}
		}
		UFunction* Function = ResolveFunction(Expr);
		if (!Function)
		{
			return nullptr;
		}
		if (!Function->HasAnyFunctionFlags(FUNC_Static))
		{
			Fail(Expr.Pos, Expr.Text + " is a member function of " + Utf8(Function->OwnerClass->GetName()) + "; scripts reach it through a delegate: Bind(object, \"" +
							   Expr.Text + "\")");
			return nullptr;
		}
		const FProperty* Result = Function->GetReturnProperty();
		// The result is checked before the arguments, so a call in the wrong place is reported as
		// such even if its arguments are wrong too. Without an expected type a missing result is
		// accepted, and the caller decides whether it minds.
		if (Expected && !Result)
		{
			Fail(Expr.Pos, Expr.Text + " returns nothing, but " + Receiver.What + " wants " + TypeName(Expected));
			return nullptr;
		}
		if (Result && !CheckType(Expr, Result, Expected, Receiver))
		{
			return nullptr;
		}
		if (!CompileArguments(Expr, Function, Writer))
		{
			return nullptr;
		}
		return Result;
	}

	// Works in two passes. The first sorts the arguments into one slot per parameter; the second
	// writes a value for each parameter in declared order. For parameters A, B, C the call F(1,
	// C=3) fills slots 0 and 2, and B is left to its default.
	bool CompileArguments(const FExpr& Expr, const UFunction* Function, FScriptWriter& Writer)
	{
		const std::string Name = Utf8(Function->GetName());
		const TArray<FProperty*> Params = ParametersOf(Function);
		std::vector<const FExpr*> Given(static_cast<size_t>(Params.Num()), nullptr);
		for (size_t Arg = 0; Arg < Expr.Items.size(); ++Arg)
		{
			const std::string& ArgName = Expr.ArgNames[Arg];
			if (ArgName.empty())
			{
				if (static_cast<int32>(Arg) >= Params.Num())
				{
					return Fail(Expr.Items[Arg]->Pos, Name + " takes " + std::to_string(Params.Num()) + " argument" + (Params.Num() == 1 ? "" : "s") + ", but " +
														  std::to_string(Expr.Items.size()) + " were given");
				}
				Given[Arg] = Expr.Items[Arg].get();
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
				return Fail(Expr.ArgNamePos[Arg], Name + " has no parameter '" + ArgName + "'" + (Hint.empty() ? "; " + ParameterNames(Params) : Hint));
			}
			// A named argument may not take a slot that is already filled: with A as the first
			// parameter, F(1, A=2) is refused instead of letting the later value win.
			if (Given[static_cast<size_t>(Found)])
			{
				return Fail(Expr.ArgNamePos[Arg], "parameter '" + Utf8(Params[Found]->GetName()) + "' of " + Name + " is given twice");
			}
			Given[static_cast<size_t>(Found)] = Expr.Items[Arg].get();
		}
		// Begun only after all arguments have found their slots. From here on exactly one value
		// has to be written per parameter, in order, before EndCall.
		Writer.BeginCall(Function);
		for (int32 Index = 0; Index < Params.Num(); ++Index)
		{
			const FProperty* Param = Params[Index];
			FReceiver Receiver{"parameter '" + Utf8(Param->GetName()) + "' of " + Name, Param, IsOutput(Param)};
			if (const FExpr* Arg = Given[static_cast<size_t>(Index)])
			{
				// The parameter itself is the expected type, so a literal 5 becomes a float for a
				// float parameter, while a variable must already have the right type.
				const FProperty* Type = Compile(*Arg, Param, Receiver, Writer);
				if (bFailed)
				{
					return false;
				}
				if (!Type)
				{
					return Fail(Arg->Pos, Arg->Text + " returns nothing, but " + Receiver.What + " wants " + TypeName(Param));
				}
				continue;
			}
			// An omitted parameter is filled from its default text if it has one. Failing that, a
			// writable output gets a temporary, and anything else is an error. The default comes
			// first, so an output that has one starts from it.
			if (!Param->DefaultValueText.IsEmpty())
			{
				const void* Default = CompileDefault(Expr.Pos, Param, Receiver);
				if (!Default)
				{
					return false;
				}
				Writer.Literal(Param, Default);
			}
			else if (Param->HasAnyPropertyFlags(CPF_OutParm) && !Param->HasAnyPropertyFlags(CPF_ConstParm))
			{
				// An output nobody asked for lands in a default-constructed temporary.
				Writer.Literal(Param, NewLiteral(Param).Memory);
			}
			else
			{
				return Fail(Expr.Pos, Name + " needs a value for parameter '" + Utf8(Param->GetName()) + "' (" + DescribeType(Param) + "); " +
										  "give it as argument " + std::to_string(Index + 1) + " or as " + Utf8(Param->GetName()) + "=...");
			}
		}
		Writer.EndCall();
		return true;
	}

	// The parameter's default value text, read as a literal of its type.
	const void* CompileDefault(FSourcePos At, const FProperty* Param, const FReceiver& Receiver)
	{
		const std::string Text = Utf8(Param->DefaultValueText);
		std::unique_ptr<FExpr> Parsed;
		FDiagnostic ParseError;
		if (!ParseExpression(Text, File, Parsed, ParseError))
		{
			Fail(At, "the default value '" + Text + "' of " + Receiver.What + " cannot be read: " + ParseError.Message);
			return nullptr;
		}
		const FProgram::FLiteral Literal = NewLiteral(Param);
		FReceiver DefaultReceiver{"the default value of " + Receiver.What, Param, false};
		if (!FillLiteral(*Parsed, Param, Literal.Memory, DefaultReceiver))
		{
			// Positions inside the default text count from the start of that text and mean nothing
			// in the script. The error is moved to the place where the default was needed.
			Error.Pos = At;
			return nullptr;
		}
		return Literal.Memory;
	}

	// Checks all that can be known before the script runs, then writes an ordinary call of the
	// hidden function from GetBindFunction: the object's code first, then the function's name as a
	// literal.
	const FProperty* CompileBind(const FExpr& Expr, const FProperty* Expected, const FReceiver& Receiver, FScriptWriter& Writer)
	{
		UFunction* Bind = GetBindFunction();
		const FProperty* DelegateType = Bind->GetReturnProperty();
		if (Expected && !DelegateType->SameType(Expected))
		{
			Fail(Expr.Pos, Receiver.What + " wants " + DescribeType(Expected) + ", but Bind makes " + TypeName(DelegateType));
			return nullptr;
		}
		// The count is tested first, so the two lookups in ArgNames are reached only when both
		// entries exist.
		if (Expr.Items.size() != 2 || !Expr.ArgNames[0].empty() || !Expr.ArgNames[1].empty())
		{
			Fail(Expr.Pos, "Bind takes an object and a function name: Bind(object, \"Function\")");
			return nullptr;
		}
		const FExpr& ObjectArg = *Expr.Items[0];
		const FExpr& NameArg = *Expr.Items[1];
		// The name must be a literal, because only then can the function be looked up and its
		// parameters compared now.
		if (NameArg.Kind != EExprKind::String)
		{
			Fail(NameArg.Pos, "Bind wants the function's name as a \"string\", not " + DescribeExpr(NameArg));
			return nullptr;
		}
		const TArray<FProperty*> Params = ParametersOf(Bind);
		TArray<uint8> ObjectCode;
		const FProperty* ObjectType = CompileApart(ObjectArg, Params[0], {"the object of Bind", Params[0], false}, ObjectCode);
		if (bFailed)
		{
			return nullptr;
		}
		// The object's code returns its own declared type, not the UObject that Bind asks for, so
		// the search starts at the most specific class known here. A null literal has no class to
		// search and skips both checks; it makes an unbound delegate.
		if (ObjectType && ObjectType->PropertyClass && ObjectArg.Kind != EExprKind::Null)
		{
			UClass* Class = ObjectType->PropertyClass;
			UFunction* Target = Class->FindFunctionByName(FName(NameArg.Text.c_str()));
			if (!Target)
			{
				std::vector<std::string> Names;
				for (UFunction* Each : Class->Functions)
				{
					Names.push_back(Utf8(Each->GetName()));
				}
				Fail(NameArg.Pos, Utf8(Class->GetName()) + " has no function '" + NameArg.Text + "'" + DidYouMean(NearestNames(NameArg.Text, Names)));
				return nullptr;
			}
			if (!SameParameters(Target, DelegateType->SignatureFunction))
			{
				Fail(NameArg.Pos, Utf8(Class->GetName()) + "." + NameArg.Text + " does not take what " + TypeName(DelegateType) + " passes: " +
									  Utf8(DelegateType->SignatureFunction->GetSignatureText()));
				return nullptr;
			}
		}
		Writer.BeginCall(Bind);
		Append(Writer, ObjectCode);
		const FProgram::FLiteral Name = NewLiteral(Params[1]);
		*static_cast<FName*>(Name.Memory) = FName(NameArg.Text.c_str());
		Writer.Literal(Params[1], Name.Memory);
		Writer.EndCall();
		return DelegateType;
	}

	// Parameter names may differ, but their number, order and types may not, because a delegate
	// passes its arguments by position. A missing function on either side counts as different.
	static bool SameParameters(const UFunction* A, const UFunction* B)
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

	// ---- literals ----

	FProgram::FLiteral NewLiteral(const FProperty* Type)
	{
		// std::aligned_alloc wants a size that is a multiple of the alignment, so the size is
		// rounded up: with an alignment of 16, 20 bytes become (20 + 15) / 16 * 16 = 32. The
		// alignment is raised to at least that of max_align_t.
		const size_t Alignment = static_cast<size_t>(std::max<int32>(Type->GetMinAlignment(), static_cast<int32>(alignof(std::max_align_t))));
		const size_t Size = (static_cast<size_t>(Type->GetSize()) + Alignment - 1) / Alignment * Alignment;
		void* Memory = std::aligned_alloc(Alignment, Size);
		// The value is constructed before anyone fills it, since FillLiteral assigns to live
		// strings and arrays, and fields a record leaves out keep what they get here. Once listed
		// in Literals, it is destroyed and freed by the program.
		Type->InitializeValue(Memory);
		Program.Literals.push_back({Type, Memory});
		return Program.Literals.back();
	}

	const FProperty* CompileLiteral(const FExpr& Expr, const FProperty* Expected, const FReceiver& Receiver, FScriptWriter& Writer)
	{
		// The receiver's type wins over the look of the literal. InferType is asked only where
		// nothing gives a type, as in print or the first assignment of a variable.
		const FProperty* Type = Expected ? Expected : InferType(Expr);
		if (!Type)
		{
			return nullptr;
		}
		const FProgram::FLiteral Literal = NewLiteral(Type);
		if (!FillLiteral(Expr, Type, Literal.Memory, Receiver.What.empty() ? FReceiver{"this value", nullptr, false} : Receiver))
		{
			return nullptr;
		}
		Writer.Literal(Type, Literal.Memory);
		return Type;
	}

	const FProperty* InferType(const FExpr& Expr)
	{
		switch (Expr.Kind)
		{
		case EExprKind::Int:
			return TypeOf<int32>();
		case EExprKind::Float:
			return TypeOf<float>();
		case EExprKind::Bool:
			return TypeOf<bool>();
		case EExprKind::String:
			return TypeOf<FString>();
		// Without a receiver the number of values alone decides: (1, 2) is an FVector2D and (1, 2,
		// 3) an FVector. The values themselves are checked later by FillLiteral.
		case EExprKind::Tuple:
			switch (Expr.Items.size())
			{
			case 2:
				return TypeOf<FVector2D>();
			case 3:
				return TypeOf<FVector>();
			case 4:
				return TypeOf<FLinearColor>();
			default:
				Fail(Expr.Pos, "a tuple of " + std::to_string(Expr.Items.size()) + " values has no type here; tuples are (x, y), (x, y, z) or (r, g, b, a)");
				return nullptr;
			}
		case EExprKind::Array:
		{
			if (Expr.Items.empty())
			{
				Fail(Expr.Pos, "an empty array has no type here; pass [] where a parameter or variable gives its type");
				return nullptr;
			}
			// One float anywhere makes a list of numbers a float array. Otherwise [1, 2.5] would
			// be taken for int32 because of its first element, and 2.5 would then be refused.
			bool bAnyFloat = false;
			for (const auto& Item : Expr.Items)
			{
				bAnyFloat |= Item->Kind == EExprKind::Float;
			}
			// Apart from that, the first element decides. In [1, "a"] the type is an int32 array,
			// and FillLiteral reports element 1. Elements without a case here, as in [true], need
			// a receiver that gives the type.
			const FExpr& First = *Expr.Items[0];
			switch (First.Kind)
			{
			case EExprKind::Int:
				return bAnyFloat ? TypeOf<TArray<float>>() : TypeOf<TArray<int32>>();
			case EExprKind::Float:
				return TypeOf<TArray<float>>();
			case EExprKind::String:
				return TypeOf<TArray<FString>>();
			case EExprKind::Tuple:
				if (First.Items.size() == 2)
				{
					return TypeOf<TArray<FVector2D>>();
				}
				if (First.Items.size() == 3)
				{
					return TypeOf<TArray<FVector>>();
				}
				if (First.Items.size() == 4)
				{
					return TypeOf<TArray<FLinearColor>>();
				}
				break;
			default:
				break;
			}
			Fail(Expr.Pos, "the element type of this array cannot be told here; pass it where a parameter or variable gives its type");
			return nullptr;
		}
		case EExprKind::Enumerator:
		{
			UEnum* Enum = FindEnumNamed(Expr);
			return Enum ? Own(MakeEnumProperty(Enum, FName("Literal"))) : nullptr;
		}
		case EExprKind::Call:
		{
			if (Expr.Text == "Box")
			{
				return TypeOf<FBox>();
			}
			if (Expr.Text == "Transform")
			{
				return TypeOf<FTransform>();
			}
			// The name is known to exist: CompileCallExpr sends a call here without an expected
			// type only if it is Box, Transform or a name that FindScriptStruct has found.
			UScriptStruct* Struct = FindScriptStruct(FString(Expr.Text));
			return Own(MakeStructProperty(Struct, FName("Literal")));
		}
		case EExprKind::Null:
			Fail(Expr.Pos, "null has no type here; it fills object parameters");
			return nullptr;
		default:
			Fail(Expr.Pos, "cannot tell the type of " + DescribeExpr(Expr));
			return nullptr;
		}
	}

	// Reports the error itself when it returns null, so callers just pass the failure on.
	UEnum* FindEnumNamed(const FExpr& Expr)
	{
		UEnum* Enum = FindEnum(FString(Expr.Qualifier));
		if (!Enum)
		{
			std::vector<std::string> Names;
			for (UEnum* Each : GetAllEnums())
			{
				Names.push_back(Utf8(Each->GetName()));
			}
			Fail(Expr.Pos, "unknown enumeration '" + Expr.Qualifier + "'" + DidYouMean(NearestNames(Expr.Qualifier, Names)));
		}
		return Enum;
	}

	bool Mismatch(const FExpr& Expr, const FProperty* Type, const FReceiver& Receiver)
	{
		return Fail(Expr.Pos, Receiver.What + " wants " + DescribeType(Type) + ", but this is " + DescribeExpr(Expr));
	}

	// Writes the literal Expr into Memory (a constructed value of Type).
	bool FillLiteral(const FExpr& Expr, const FProperty* Type, void* Memory, const FReceiver& Receiver)
	{
		// Variables, members and function calls need code to run, so they cannot stand inside a
		// literal. A call gets through if it names the wanted record, or if no function has that
		// name; in the latter case the code below gives a more fitting message.
		if ((!IsLiteralForm(Expr) && Expr.Kind != EExprKind::Call) || (Expr.Kind == EExprKind::Call && !IsRecordLiteralFor(Expr, Type) && !FunctionsNamed(Expr.Text).empty()))
		{
			return Fail(Expr.Pos, "only literal values can stand inside a tuple, an array or a record; " + DescribeExpr(Expr) + " is not one");
		}
		switch (Type->Kind)
		{
		case EPropertyKind::Int:
		case EPropertyKind::Byte:
		{
			if (Expr.Kind != EExprKind::Int)
			{
				return Mismatch(Expr, Type, Receiver);
			}
			const bool bByte = Type->Kind == EPropertyKind::Byte;
			// The value is compared in a wider type before it is narrowed. For a byte, 255 is
			// accepted, while 256 and -1 are refused instead of wrapping round to 0 and 255.
			const long long Low = bByte ? 0 : std::numeric_limits<int32>::min();
			const long long High = bByte ? 255 : std::numeric_limits<int32>::max();
			if (Expr.IntValue < Low || Expr.IntValue > High)
			{
				return Fail(Expr.Pos, "the integer " + Expr.Text + " does not fit " + TypeName(Type) + " (" + std::to_string(Low) + " to " + std::to_string(High) + ")");
			}
			if (bByte)
			{
				*static_cast<uint8*>(Memory) = static_cast<uint8>(Expr.IntValue);
			}
			else
			{
				*static_cast<int32*>(Memory) = static_cast<int32>(Expr.IntValue);
			}
			return true;
		}
		case EPropertyKind::Float:
			// Integers are welcome where a float is wanted. FloatValue is read for both kinds, so
			// it has to be set on integer expressions as well.
			if (Expr.Kind != EExprKind::Int && Expr.Kind != EExprKind::Float)
			{
				return Mismatch(Expr, Type, Receiver);
			}
			*static_cast<float*>(Memory) = static_cast<float>(Expr.FloatValue);
			return true;
		case EPropertyKind::Bool:
			if (Expr.Kind != EExprKind::Bool)
			{
				return Mismatch(Expr, Type, Receiver);
			}
			*static_cast<bool*>(Memory) = Expr.BoolValue;
			return true;
		case EPropertyKind::Name:
			if (Expr.Kind != EExprKind::String)
			{
				return Mismatch(Expr, Type, Receiver);
			}
			*static_cast<FName*>(Memory) = FName(FString(Expr.Text));
			return true;
		case EPropertyKind::Str:
			if (Expr.Kind != EExprKind::String)
			{
				return Mismatch(Expr, Type, Receiver);
			}
			*static_cast<FString*>(Memory) = FString(Expr.Text);
			return true;
		case EPropertyKind::Enum:
		{
			if (Expr.Kind != EExprKind::Enumerator)
			{
				return Mismatch(Expr, Type, Receiver);
			}
			UEnum* Enum = FindEnumNamed(Expr);
			if (!Enum)
			{
				return false;
			}
			// The enumeration itself must match. An enumerator of another enumeration is refused
			// even if it has the same name or value.
			if (Enum != Type->Enum)
			{
				return Fail(Expr.Pos, Receiver.What + " wants " + DescribeType(Type) + ", but " + DescribeExpr(Expr) + " is " + Utf8(Enum->GetName()));
			}
			const int64 Value = Enum->GetValueByNameString(FString(Expr.Text));
			// The closing _MAX entry is treated as unknown. Both signs are needed: it has the
			// highest value and "_max" in its name, so a real enumerator with the highest value is
			// still accepted.
			const bool bMaxEntry = Enum->NumEnums() > 0 && Value == Enum->GetMaxEnumValue() && Lower(Expr.Text).find("_max") != std::string::npos;
			if (Value == INDEX_NONE || bMaxEntry)
			{
				std::vector<std::string> Names;
				// Stops one short, so the last entry is not offered as a choice. Writing Index + 1
				// < NumEnums() also makes the loop do nothing for an empty enumeration.
				for (int32 Index = 0; Index + 1 < Enum->NumEnums(); ++Index)
				{
					Names.push_back(Utf8(Enum->GetNameStringByValue(Enum->GetValueByIndex(Index))));
				}
				std::string Known;
				for (size_t Index = 0; Index < Names.size(); ++Index)
				{
					Known += (Index > 0 ? ", " : "") + Names[Index];
				}
				return Fail(Expr.Pos, Utf8(Enum->GetName()) + " has no enumerator '" + Expr.Text + "'; it has " + Known);
			}
			*static_cast<uint8*>(Memory) = static_cast<uint8>(Value);
			return true;
		}
		case EPropertyKind::Array:
		{
			if (Expr.Kind != EExprKind::Array)
			{
				return Mismatch(Expr, Type, Receiver);
			}
			// The array gets its final size before any element is filled, so element addresses
			// stay valid through the loop. An empty [] simply leaves it with no elements.
			Type->ArrayOps->Resize(Memory, static_cast<int32>(Expr.Items.size()));
			for (size_t Index = 0; Index < Expr.Items.size(); ++Index)
			{
				// The names nest, so an error deep inside reads like "element 1 of element 0 of
				// parameter 'P' of F".
				const FReceiver Element{"element " + std::to_string(Index) + " of " + Receiver.What, nullptr, false};
				if (!FillLiteral(*Expr.Items[Index], Type->Inner, Type->ArrayOps->GetElement(Memory, static_cast<int32>(Index)), Element))
				{
					return false;
				}
			}
			return true;
		}
		case EPropertyKind::Object:
			if (Expr.Kind != EExprKind::Null)
			{
				return Fail(Expr.Pos, Receiver.What + " wants " + DescribeType(Type) + "; objects come from functions that make them (or null), not from " +
										  DescribeExpr(Expr));
			}
			*static_cast<UObject**>(Memory) = nullptr;
			return true;
		case EPropertyKind::Delegate:
			if (Expr.Kind != EExprKind::Null)
			{
				return Mismatch(Expr, Type, Receiver);
			}
			return true; // unbound
		case EPropertyKind::Map:
			return Fail(Expr.Pos, Receiver.What + " wants " + TypeName(Type) + "; maps have no literal form, they come from operations that build them");
		case EPropertyKind::Struct:
			return FillRecord(Expr, Type, Memory, Receiver);
		}
		return Mismatch(Expr, Type, Receiver);
	}

	// Used for the two corners of a box. The field is used without a null check, so FieldName must
	// be a field that Struct really has.
	bool FillField(const FExpr& Expr, const UScriptStruct* Struct, const char* FieldName, void* Memory, const FReceiver& Receiver)
	{
		const FProperty* Field = Struct->FindPropertyByName(FName(FieldName));
		return FillLiteral(Expr, Field, Field->ContainerPtrToValuePtr<void>(Memory), Receiver);
	}

	bool FillRecord(const FExpr& Expr, const FProperty* Type, void* Memory, const FReceiver& Receiver)
	{
		const UScriptStruct* Struct = Type->Struct;
		const std::string StructName = Utf8(Struct->GetName());
		if (Expr.Kind == EExprKind::Tuple)
		{
			const TArray<FProperty*>& Fields = Struct->ChildProperties;
			// A bare tuple must give every field, in declared order. Boxes and transforms are kept
			// out because they are not filled field by field: below, a box also has its IsValid
			// set, and a transform is built from three separate parts.
			if (Fields.Num() == 0 || Expr.Items.size() != static_cast<size_t>(Fields.Num()) || Struct->CppName == FString("FTransform") ||
				Struct->CppName == FString("FBox"))
			{
				return Fail(Expr.Pos, Receiver.What + " wants " + DescribeType(Type) + ", but this is " + DescribeExpr(Expr));
			}
			for (int32 Index = 0; Index < Fields.Num(); ++Index)
			{
				const FReceiver Part{Utf8(Fields[Index]->GetName()) + " of " + Receiver.What, nullptr, false};
				if (!FillLiteral(*Expr.Items[static_cast<size_t>(Index)], Fields[Index], Fields[Index]->ContainerPtrToValuePtr<void>(Memory), Part))
				{
					return false;
				}
			}
			return true;
		}
		if (Expr.Kind != EExprKind::Call)
		{
			return Mismatch(Expr, Type, Receiver);
		}
		const bool bIsBox = Struct->CppName == FString("FBox");
		const bool bIsTransform = Struct->CppName == FString("FTransform");
		// Either the reflected name or the C++ name is accepted, in any mix of upper and lower
		// case.
		const bool bNamesThisRecord = Lower(Expr.Text) == Lower(StructName) || Lower(Expr.Text) == Lower(Utf8(Struct->CppName));
		if (!bNamesThisRecord)
		{
			return Fail(Expr.Pos, Receiver.What + " wants " + DescribeType(Type) + ", but this is a " + Expr.Text + " value");
		}
		// Named or positional items, in the order the record (or its literal form) lists them.
		std::vector<std::string> Order;
		if (bIsBox)
		{
			Order = {"Min", "Max"};
		}
		else if (bIsTransform)
		{
			Order = {"Location", "Rotation", "Scale"};
		}
		else
		{
			for (const FProperty* Field : Struct->ChildProperties)
			{
				Order.push_back(Utf8(Field->GetName()));
			}
		}
		// One slot per entry of Order, null while nothing is given for it. Transform(Scale=(2, 2,
		// 2)) fills slot 2 and leaves 0 and 1 null.
		std::vector<const FExpr*> Items(Order.size(), nullptr);
		for (size_t Arg = 0; Arg < Expr.Items.size(); ++Arg)
		{
			size_t Slot = Arg;
			if (!Expr.ArgNames[Arg].empty())
			{
				// The size of Order serves as "not found", since no real slot can have that
				// number.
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
					return Fail(Expr.ArgNamePos[Arg], Expr.Text + " has no field '" + Expr.ArgNames[Arg] + "'; it has " + Known);
				}
			}
			else if (Slot >= Order.size())
			{
				return Fail(Expr.Items[Arg]->Pos, Expr.Text + " takes at most " + std::to_string(Order.size()) + " values, but " + std::to_string(Expr.Items.size()) +
													  " were given");
			}
			// Covers positional and named items alike: in Transform((0, 0, 0), Location=(1, 1, 1))
			// both lead to slot 0, and the second is refused.
			if (Items[Slot])
			{
				return Fail(Expr.Items[Arg]->Pos, Order[Slot] + " of " + Expr.Text + " is given twice");
			}
			Items[Slot] = Expr.Items[Arg].get();
		}
		auto Part = [&](size_t Index) { return FReceiver{Order[Index] + " of " + Expr.Text, nullptr, false}; };
		if (bIsBox)
		{
			if (!Items[0] || !Items[1])
			{
				return Fail(Expr.Pos, "a box needs both corners: Box((min), (max))");
			}
			if (!FillField(*Items[0], Struct, "Min", Memory, Part(0)) || !FillField(*Items[1], Struct, "Max", Memory, Part(1)))
			{
				return false;
			}
			// The literal form names only the corners, so the flag that marks the box as set has
			// to be written here.
			static_cast<FBox*>(Memory)->IsValid = 1;
			return true;
		}
		if (bIsTransform)
		{
			// The parts are read into locals, because the transform is made by its constructor
			// from a rotator, a location and a scale. Parts left out give no movement, no turn and
			// a scale of 1; a scale of zero would shrink everything to a point.
			FVector Location = FVector::ZeroVector;
			FRotator Rotation = FRotator::ZeroRotator;
			FVector Scale(1.f, 1.f, 1.f);
			if ((Items[0] && !FillLiteral(*Items[0], TypeOf<FVector>(), &Location, Part(0))) || (Items[1] && !FillLiteral(*Items[1], TypeOf<FRotator>(), &Rotation, Part(1))) ||
				(Items[2] && !FillLiteral(*Items[2], TypeOf<FVector>(), &Scale, Part(2))))
			{
				return false;
			}
			*static_cast<FTransform*>(Memory) = FTransform(Rotation, Location, Scale);
			return true;
		}
		// Unlike a tuple, the named form may leave fields out; they keep the value that NewLiteral
		// constructed. Order was built from ChildProperties, so both share the same index.
		for (size_t Index = 0; Index < Order.size(); ++Index)
		{
			if (Items[Index])
			{
				const FProperty* Field = Struct->ChildProperties[static_cast<int32>(Index)];
				if (!FillLiteral(*Items[Index], Field, Field->ContainerPtrToValuePtr<void>(Memory), Part(Index)))
				{
					return false;
				}
			}
		}
		return true;
	}
};

// Tries every default text of every reflected function without any script and returns one message
// for each that does not read. The program made here only holds the literals produced on the way
// and frees them when the function returns.
std::vector<std::string> FindUnreadableDefaults()
{
	std::vector<std::string> Problems;
	std::unique_ptr<FProgram> Program(new FProgram());
	FCompiler Compiler(*Program, "default");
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
				if (!Compiler.CheckDefault(Param, What))
				{
					Problems.push_back(Compiler.Error.Message);
				}
			}
		}
	}
	return Problems;
}

FProgram::~FProgram()
{
	// Locals exists only if compiling got as far as BuildLocals. The order below matters: values
	// in the locals and literals are destroyed through their properties, so the properties have to
	// be deleted last.
	if (Locals)
	{
		for (const FVariable& Variable : Variables)
		{
			Variable.Property->DestroyValue(Locals + Variable.Property->Offset_Internal);
		}
		std::free(Locals);
	}
	for (const FLiteral& Literal : Literals)
	{
		Literal.Type->DestroyValue(Literal.Memory);
		std::free(Literal.Memory);
	}
	for (const FVariable& Variable : Variables)
	{
		delete Variable.Property;
	}
	for (FProperty* Type : OwnedTypes)
	{
		delete Type;
	}
}

// Returns a program that is ready to run, or null with Error set. Compiling stops at the first
// statement that fails, and the unfinished program is then freed with all it owns.
std::unique_ptr<FProgram> FProgram::Compile(const std::string& Source, const std::string& FileName, const std::string& OutDir, FDiagnostic& Error)
{
	std::vector<FStatement> Statements;
	if (!ParseScript(Source, FileName, Statements, Error))
	{
		return nullptr;
	}
	std::unique_ptr<FProgram> Program(new FProgram());
	Program->FileName = FileName;
	FCompiler Compiler(*Program, FileName);
	FProperty* StringType = KorvikReflection::CreateProperty<FString>(FName("OutDir"), 0);
	Program->OwnedTypes.push_back(StringType);
	// This must be the first variable added, because BuildLocals writes the directory into
	// Variables[0]. AddVariable copies the property, which is why StringType itself is given to
	// OwnedTypes.
	Compiler.AddVariable("OutDir", StringType);
	for (const FStatement& Statement : Statements)
	{
		if (!Compiler.CompileStatement(Statement))
		{
			Error = Compiler.Error;
			return nullptr;
		}
	}
	// Done after the last statement, since any statement may add variables and the block cannot
	// grow later.
	Program->BuildLocals(OutDir);
	return Program;
}

void FProgram::BuildLocals(const std::string& OutDir)
{
	int32 Size = 0;
	int32 Alignment = static_cast<int32>(alignof(std::max_align_t));
	for (FVariable& Variable : Variables)
	{
		const int32 Align = Variable.Property->GetMinAlignment();
		// Rounds the offset up to the variable's alignment: after 20 bytes, a variable aligned to
		// 8 goes to (20 + 7) / 8 * 8 = 24.
		Size = (Size + Align - 1) / Align * Align;
		Variable.Property->Offset_Internal = Size;
		Size += Variable.Property->GetSize();
		Alignment = std::max(Alignment, Align);
	}
	// The whole block is rounded up to its largest alignment, as std::aligned_alloc requires, and
	// is never empty.
	LocalsSize = (std::max(Size, 1) + Alignment - 1) / Alignment * Alignment;
	Locals = static_cast<uint8*>(std::aligned_alloc(static_cast<size_t>(Alignment), static_cast<size_t>(LocalsSize)));
	// Every variable is constructed before the first statement runs, so assignments and output
	// arguments always meet a live value, and the destructor can destroy them all even if the
	// script stopped early.
	for (FVariable& Variable : Variables)
	{
		Variable.Property->InitializeValue(Locals + Variable.Property->Offset_Internal);
	}
	*reinterpret_cast<FString*>(Locals + Variables[0].Property->Offset_Internal) = FString(OutDir);
}

// Runs the statements in order on one shared block of locals. It stops at the first runtime error;
// what earlier statements have changed or printed stays as it is.
bool FProgram::Run(FDiagnostic& Error)
{
	for (FStatementCode& Statement : Statements)
	{
		for (const auto& Init : Statement.Inits)
		{
			Init.first->CopyCompleteValue(Locals + Init.first->Offset_Internal, Init.second);
		}
		FFrame Frame(nullptr, nullptr, Statement.Code.GetData(), Locals);
		switch (Statement.Kind)
		{
		case EStatementKind::Call:
			Frame.Step(nullptr, nullptr);
			break;
		case EStatementKind::Print:
		{
			const void* Value;
			// With no result memory given, stepping over an addressable expression leaves the
			// address of its value in the frame, and that is printed without a copy. Any other
			// value needs scratch memory of its type to be written into.
			if (Statement.bValueAddressable)
			{
				Frame.Step(nullptr, nullptr);
				Value = Frame.MostRecentPropertyAddress;
			}
			else
			{
				void* Temporary = Frame.AllocateScratch(Statement.ValueType);
				Frame.Step(nullptr, Temporary);
				Value = Temporary;
			}
			// After an error the value may not have been produced, so nothing is printed and the
			// check below reports the error.
			if (Frame.RuntimeError.IsEmpty())
			{
				HostOutput() << FormatValue(Statement.ValueType, Value) << "\n";
			}
			break;
		}
		case EStatementKind::Assign:
			if (Statement.TargetVariable)
			{
				// A call's result is moved straight into the variable's storage.
				Frame.Step(nullptr, Locals + Statement.TargetVariable->Offset_Internal);
			}
			else
			{
				Frame.Code = Statement.TargetCode.GetData();
				// Cleared so that an address left from earlier cannot be taken for the target.
				Frame.MostRecentPropertyAddress = nullptr;
				Frame.Step(nullptr, nullptr);
				// The address is saved before the value's code runs, because that code may read
				// other variables and change MostRecentPropertyAddress.
				uint8* Target = Frame.MostRecentPropertyAddress;
				Frame.Code = Statement.Code.GetData();
				Frame.Step(nullptr, Target);
			}
			break;
		}
		if (!Frame.RuntimeError.IsEmpty())
		{
			Error = {FileName, Statement.ErrorPos, Frame.RuntimeError.ToUtf8()};
			return false;
		}
	}
	HostOutput().flush();
	return true;
}

const FProperty* FProgram::FindVariable(const std::string& Name) const
{
	for (const FVariable& Variable : Variables)
	{
		if (Variable.Name == Name)
		{
			return Variable.Property;
		}
	}
	return nullptr;
}

// Gives null for an unknown name and also while the locals have not been built. The address points
// into the program's own block, so it must not be used after the program is gone.
void* FProgram::VariableAddress(const std::string& Name) const
{
	const FProperty* Property = FindVariable(Name);
	return Property && Locals ? Locals + Property->Offset_Internal : nullptr;
}
} // namespace KorvikScript
