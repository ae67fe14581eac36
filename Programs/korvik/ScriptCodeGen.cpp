// Code generation: each statement becomes script code for the script machine. Every piece is checked
// on the way, so every mistake is reported before anything runs.
#include "ScriptCompiler.h"

namespace KorvikScript
{
namespace
{
// Places code compiled apart behind an instruction that had to be written first. The bytes are
// copied unchanged.
void Append(FScriptWriter& Writer, const TArray<uint8>& Bytes)
{
	for (uint8 Byte : Bytes)
	{
		Writer.Bytes.Add(Byte);
	}
}

// Follows members and elements down to their root: A.B[0] ends at the variable A and has storage
// that can be assigned, while F().B ends at a call and has none. Literals have none either.
bool IsAddressable(const FExpr& Expr)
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
} // namespace

// ---- the shared context ----

FProperty* FCompileContext::FindVariable(const std::string& Name) const
{
	// Names are compared exactly, letter case included. The program keeps ownership of the
	// returned property.
	for (const FProgram::FVariable& Variable : Program.Variables)
	{
		if (Variable.Name == Name)
		{
			return Variable.Property.get();
		}
	}
	return nullptr;
}

std::vector<std::string> FCompileContext::VariableNames() const
{
	std::vector<std::string> Names;
	for (const FProgram::FVariable& Variable : Program.Variables)
	{
		Names.push_back(Variable.Name);
	}
	return Names;
}

// The new variable gets its own copy of the type, under its own name, so TypeSource may be a
// parameter or a literal's type. The returned pointer stays valid when the list grows, because
// only the owning pointers move; statements rely on that when they keep it as their target.
FProperty* FCompileContext::AddVariable(const std::string& Name, const FProperty* TypeSource)
{
	FProperty* Property = CloneProperty(TypeSource, FName(Name.c_str()));
	Program.Variables.push_back({Name, std::unique_ptr<FProperty>(Property)});
	return Property;
}

// The program deletes the property from now on, so it must come from new and have no other owner.
const FProperty* FCompileContext::Own(FProperty* Property)
{
	Program.OwnedTypes.emplace_back(Property);
	return Property;
}

// Creates storage that the program owns, for a value settled at compile time. The generated code
// refers to it, so it has to live as long as the program. Callers fill it afterwards, except for
// the temporaries behind omitted outputs, which keep their default value.
void* FCompileContext::NewLiteral(const FProperty* Type)
{
	void* Memory = Program.LiteralValues.emplace_back(Type).GetData();
	Program.Literals.push_back({Type, Memory});
	return Memory;
}

// ---- statements ----

FChecked FCodeGenerator::CompileStatement(const FStatement& Statement)
{
	// The entry is added first so that everything compiled below can record into it through
	// Current. Adding the next statement may move the list, so Current holds only until then and
	// is set anew each time.
	Context.Program.Statements.emplace_back();
	Current = &Context.Program.Statements.back();
	Current->Kind = Statement.Kind;
	Current->Pos = Statement.Pos;
	Current->ErrorPos = Statement.Pos;
	// Until an indexed expression is compiled, a runtime error is reported at the start of the
	// statement. Clearing the flag lets the first one in this statement move that position.
	bHasIndexPos = false;
	FScriptWriter Writer(Current->Code);
	switch (Statement.Kind)
	{
	case EStatementKind::Print:
	{
		FTypeChecked Type = Compile(*Statement.Value, nullptr, {}, Writer);
		if (!Type)
		{
			return Type.Why();
		}
		// A type that passed the check can still be null, which stands for a call without a return
		// value. That is fine for a bare call but leaves nothing to print.
		if (!*Type)
		{
			return Context.Refuse(Statement.Value->Pos, Statement.Value->Text + " returns nothing to print");
		}
		Current->ValueType = *Type;
		Current->bValueAddressable = IsAddressable(*Statement.Value);
		return Passed();
	}
	case EStatementKind::Call:
	{
		if (Statement.Value->Kind != EExprKind::Call)
		{
			return Context.Refuse(Statement.Value->Pos, DescribeExpr(*Statement.Value) + " on its own does nothing; assign it (name = ...) or print it");
		}
		FTypeChecked Type = Compile(*Statement.Value, nullptr, {}, Writer);
		if (!Type)
		{
			return Type.Why();
		}
		// The result type is dropped, so a function that returns nothing is as welcome here as one
		// that returns a value.
		return Passed();
	}
	case EStatementKind::Assign:
		return CompileAssignment(*Statement.Target, *Statement.Value, Writer);
	}
	return Context.Refuse(Statement.Pos, "unknown statement");
}

// Handles two kinds of target. A plain variable is recorded as TargetVariable and is created if it
// is new; a member or element gets code of its own in TargetCode that finds its address at run
// time.
FChecked FCodeGenerator::CompileAssignment(const FExpr& Target, const FExpr& Value, FScriptWriter& Writer)
{
	if (Target.Kind == EExprKind::Variable)
	{
		if (Target.Text == "OutDir")
		{
			return Context.Refuse(Target.Pos, "OutDir is set by the host (korvik run --out DIR) and cannot be assigned");
		}
		FProperty* Existing = Context.FindVariable(Target.Text);
		// An existing variable imposes its type on the value, while a new one takes the type the
		// value turns out to have. The name is added only after the value has compiled, so x = x
		// is refused as an unknown variable when x is new.
		FTypeChecked Type = Compile(Value, Existing, {"the variable '" + Target.Text + "'", nullptr, false}, Writer);
		if (!Type)
		{
			return Type.Why();
		}
		if (!*Type)
		{
			return Context.Refuse(Value.Pos, Value.Text + " returns nothing to assign");
		}
		Current->TargetVariable = Existing ? Existing : Context.AddVariable(Target.Text, *Type);
		return Passed();
	}
	if (!IsAddressable(Target))
	{
		return Context.Refuse(Target.Pos, "only members and elements of variables can be assigned, not those of a call's result");
	}
	// The target is compiled before the value because its type is what the value must have. With
	// an index on both sides, a runtime error is therefore reported at the one in the target.
	FScriptWriter TargetWriter(Current->TargetCode);
	FTypeChecked TargetType = Compile(Target, nullptr, {}, TargetWriter);
	if (!TargetType)
	{
		return TargetType.Why();
	}
	FTypeChecked Type = Compile(Value, *TargetType, {DescribeExpr(Target), nullptr, false}, Writer);
	if (!Type)
	{
		return Type.Why();
	}
	if (!*Type)
	{
		return Context.Refuse(Value.Pos, Value.Text + " returns nothing to assign");
	}
	Current->ValueType = *TargetType;
	return Passed();
}

// ---- expressions ----

FTypeChecked FCodeGenerator::Compile(const FExpr& Expr, const FProperty* Expected, const FReceiver& Receiver, FScriptWriter& Writer)
{
	// Each branch writes the expression's code to Writer and returns its type, a null type for a
	// call that returns nothing, or a refusal. Expected is null where any type will do, and
	// Receiver describes the destination for messages and for creating variables. All remaining
	// kinds are literals.
	switch (Expr.Kind)
	{
	case EExprKind::Variable:
		return CompileVariable(Expr, Expected, Receiver, Writer);
	case EExprKind::Member:
		return CompileMember(Expr, Expected, Receiver, Writer);
	case EExprKind::Index:
		return CompileIndex(Expr, Expected, Receiver, Writer);
	case EExprKind::Call:
		return CompileCall(Expr, Expected, Receiver, Writer);
	default:
		return CompileLiteral(Expr, Expected, Receiver, Writer);
	}
}

// Member, element and Bind instructions come before the code of their operand but need the
// operand's type to be written. Compiling the operand into separate bytes gives the type first,
// and Append puts the code in place afterwards.
FTypeChecked FCodeGenerator::CompileApart(const FExpr& Expr, const FProperty* Expected, const FReceiver& Receiver, TArray<uint8>& Bytes)
{
	FScriptWriter Apart(Bytes);
	return Compile(Expr, Expected, Receiver, Apart);
}

FTypeChecked FCodeGenerator::CompileVariable(const FExpr& Expr, const FProperty* Expected, const FReceiver& Receiver, FScriptWriter& Writer)
{
	FProperty* Variable = Context.FindVariable(Expr.Text);
	if (!Variable)
	{
		// Only an output argument may introduce a name, because the function supplies its value.
		// Anywhere else an unknown name is a mistake, and creating it would hide a misspelling.
		if (!Receiver.bMayCreateVariable || !Receiver.Param)
		{
			return Checker.UnknownVariable(Expr, Expected);
		}
		// A new variable named as an output argument takes the parameter's type and default.
		Variable = Context.AddVariable(Expr.Text, Receiver.Param);
		if (!Receiver.Param->DefaultValueText.IsEmpty())
		{
			TChecked<const void*> Default = Literals.FillDefault(Expr.Pos, Receiver.Param, Receiver);
			if (!Default)
			{
				return Default.Why();
			}
			// The parameter's default is put into the variable before the statement runs, so the
			// function finds the same starting value as if the argument had been left out.
			Current->Inits.push_back({Variable, *Default});
		}
		Writer.LocalVariable(Variable);
		return Variable;
	}
	if (FChecked Checked = Checker.CheckType(Expr, Variable, Expected, Receiver); !Checked)
	{
		return Checked.Why();
	}
	Writer.LocalVariable(Variable);
	return Variable;
}

// The base is compiled without a wanted type, since Expected describes the member and not the
// struct around it. For A.B.C this recurses to A, and each level writes its instruction in front
// of the code for its base.
FTypeChecked FCodeGenerator::CompileMember(const FExpr& Expr, const FProperty* Expected, const FReceiver& Receiver, FScriptWriter& Writer)
{
	TArray<uint8> BaseCode;
	FTypeChecked BaseType = CompileApart(*Expr.Items[0], nullptr, {}, BaseCode);
	if (!BaseType)
	{
		return BaseType;
	}
	TChecked<const FProperty*> Member = Checker.FindMember(Expr, *BaseType);
	if (!Member)
	{
		return Member;
	}
	if (FChecked Checked = Checker.CheckType(Expr, *Member, Expected, Receiver); !Checked)
	{
		return Checked.Why();
	}
	Writer.BeginMember(*Member, *BaseType);
	Append(Writer, BaseCode);
	return Member;
}

FTypeChecked FCodeGenerator::CompileIndex(const FExpr& Expr, const FProperty* Expected, const FReceiver& Receiver, FScriptWriter& Writer)
{
	TArray<uint8> BaseCode;
	const FExpr& Base = *Expr.Items[0];
	FTypeChecked BaseType = CompileApart(Base, nullptr, {}, BaseCode);
	if (!BaseType)
	{
		return BaseType;
	}
	const FProperty* ArrayType = *BaseType;
	if (!ArrayType || ArrayType->Kind != EPropertyKind::Array)
	{
		return Context.Refuse(Expr.Pos, DescribeExpr(Base) + " is " + TypeName(ArrayType) + ", not an array, so it cannot be indexed");
	}
	TArray<uint8> IndexCode;
	// Giving int32 as the wanted type makes a literal index an int32 and refuses a variable of
	// another type. Whether the index lies within the array is only known at run time.
	if (FTypeChecked Index = CompileApart(*Expr.Items[1], Context.TypeOf<int32>(), {"an array index", nullptr, false}, IndexCode); !Index)
	{
		return Index;
	}
	if (FChecked Checked = Checker.CheckType(Expr, ArrayType->Inner, Expected, Receiver); !Checked)
	{
		return Checked.Why();
	}
	// The base and the index are compiled above, so the innermost access gets here first: in
	// A[B[0]] the position of B[0] is kept, and in A[0][1] that of A[0].
	if (!bHasIndexPos)
	{
		bHasIndexPos = true;
		Current->ErrorPos = Expr.Pos;
	}
	Writer.BeginArrayElement(ArrayType);
	Append(Writer, BaseCode);
	Append(Writer, IndexCode);
	return static_cast<const FProperty*>(ArrayType->Inner);
}

// ---- calls ----

FTypeChecked FCodeGenerator::CompileCall(const FExpr& Expr, const FProperty* Expected, const FReceiver& Receiver, FScriptWriter& Writer)
{
	// The wanted type takes part in the reading, so the same text can be a record in one place and
	// a function call in another. Only the operation form continues below the switch.
	switch (Checker.ClassifyCall(Expr, Expected))
	{
	case ECallForm::Record:
		return CompileLiteral(Expr, Expected, Receiver, Writer);
	case ECallForm::Bind:
		return CompileBind(Expr, Expected, Receiver, Writer);
	case ECallForm::Unknown:
		return Checker.UnknownFunction(Expr);
	case ECallForm::Operation:
		break;
	}
	TChecked<UFunction*> Resolved = Checker.ResolveFunction(Expr);
	if (!Resolved)
	{
		return Resolved.Why();
	}
	const UFunction* Function = *Resolved;
	// A call from a script carries no object to run a member function on, so only static functions
	// can be called directly.
	if (!Function->HasAnyFunctionFlags(FUNC_Static))
	{
		return Context.Refuse(Expr.Pos,
			Expr.Text + " is a member function of " + Utf8(Function->OwnerClass->GetName()) + "; scripts reach it through a delegate: Bind(object, \"" +
				Expr.Text + "\")");
	}
	const FProperty* Result = Function->GetReturnProperty();
	if (Expected && !Result)
	{
		return Context.Refuse(Expr.Pos, Expr.Text + " returns nothing, but " + Receiver.What + " wants " + TypeName(Expected));
	}
	if (Result)
	{
		// The result is checked before the arguments, so a call that does not fit its place is
		// reported ahead of mistakes inside its parentheses.
		if (FChecked Checked = Checker.CheckType(Expr, Result, Expected, Receiver); !Checked)
		{
			return Checked.Why();
		}
	}
	if (FChecked Arguments = CompileArguments(Expr, Function, Writer); !Arguments)
	{
		return Arguments.Why();
	}
	return Result;
}

// Writes the arguments in parameter order, whatever order the script named them in: for parameters
// (a, b), F(b=2, a=1) still writes a first. Every parameter must get exactly one value between
// BeginCall and EndCall, so one left out is filled from its default or a temporary, or the call is
// refused.
FChecked FCodeGenerator::CompileArguments(const FExpr& Expr, const UFunction* Function, FScriptWriter& Writer)
{
	TChecked<std::vector<const FExpr*>> Given = Checker.MatchArguments(Expr, Function);
	if (!Given)
	{
		return Given.Why();
	}
	const std::string Name = Utf8(Function->GetName());
	const TArray<FProperty*> Params = ParametersOf(Function);
	Writer.BeginCall(Function);
	for (int32 Index = 0; Index < Params.Num(); ++Index)
	{
		const FProperty* Param = Params[Index];
		// The last field is true only for outputs; it is what lets CompileVariable create a
		// variable from this argument.
		const FReceiver Receiver{"parameter '" + Utf8(Param->GetName()) + "' of " + Name, Param, IsOutput(Param)};
		if (const FExpr* Arg = (*Given)[static_cast<size_t>(Index)])
		{
			FTypeChecked Type = Compile(*Arg, Param, Receiver, Writer);
			if (!Type)
			{
				return Type.Why();
			}
			if (!*Type)
			{
				return Context.Refuse(Arg->Pos, Arg->Text + " returns nothing, but " + Receiver.What + " wants " + TypeName(Param));
			}
			continue;
		}
		// The default is tried before the output case, so an omitted output parameter that
		// declares one starts from that value and not from an empty temporary.
		if (!Param->DefaultValueText.IsEmpty())
		{
			TChecked<const void*> Default = Literals.FillDefault(Expr.Pos, Param, Receiver);
			if (!Default)
			{
				return Default.Why();
			}
			Writer.Literal(Param, *Default);
		}
		else if (Param->HasAnyPropertyFlags(CPF_OutParm) && !Param->HasAnyPropertyFlags(CPF_ConstParm))
		{
			// An output nobody asked for lands in a default-constructed temporary.
			Writer.Literal(Param, Context.NewLiteral(Param));
		}
		else
		{
			return Context.Refuse(Expr.Pos,
				Name + " needs a value for parameter '" + Utf8(Param->GetName()) + "' (" + DescribeType(Param) + "); " + "give it as argument " +
					std::to_string(Index + 1) + " or as " + Utf8(Param->GetName()) + "=...");
		}
	}
	Writer.EndCall();
	return Passed();
}

FTypeChecked FCodeGenerator::CompileBind(const FExpr& Expr, const FProperty* Expected, const FReceiver& Receiver, FScriptWriter& Writer)
{
	// A receiver that wants something no binder makes is refused before the arguments are read.
	if (Expected)
	{
		if (TChecked<UFunction*> Binder = Checker.SelectBinder(Expr, Expected, Receiver, nullptr, nullptr); !Binder)
		{
			return Binder.Why();
		}
	}
	if (Expr.Items.size() != 2 || !Expr.ArgNames[0].empty() || !Expr.ArgNames[1].empty())
	{
		return Context.Refuse(Expr.Pos, "Bind takes an object and a function name: Bind(object, \"Function\")");
	}
	const FExpr& ObjectArg = *Expr.Items[0];
	const FExpr& NameArg = *Expr.Items[1];
	if (NameArg.Kind != EExprKind::String)
	{
		return Context.Refuse(NameArg.Pos, "Bind wants the function's name as a \"string\", not " + DescribeExpr(NameArg));
	}
	// Every binder takes the same two parameters: the object and the function's name.
	const TArray<UFunction*> Binders = KorvikReflection::GetDelegateBinders();
	if (Binders.Num() == 0)
	{
		// With no binders SelectBinder always refuses, so Why can be read without a test.
		// Returning here also keeps Binders[0] below from reading an empty list.
		return Checker.SelectBinder(Expr, nullptr, Receiver, nullptr, nullptr).Why();
	}
	const TArray<FProperty*> Params = ParametersOf(Binders[0]);
	TArray<uint8> ObjectCode;
	// The object is compiled before the binder is known, because its class helps to choose one. A
	// variable of a derived class keeps its own type here, so the function is looked up in that
	// class.
	FTypeChecked ObjectType = CompileApart(ObjectArg, Params[0], {"the object of Bind", Params[0], false}, ObjectCode);
	if (!ObjectType)
	{
		return ObjectType;
	}
	TChecked<const UFunction*> Target = Checker.FindBindTarget(NameArg, *ObjectType, ObjectArg.Kind == EExprKind::Null);
	if (!Target)
	{
		return Target.Why();
	}
	// The second selection knows the object's class and the target, so it can check the signature
	// and settle the type when the receiver gave none.
	TChecked<UFunction*> Binder = Checker.SelectBinder(Expr, Expected, Receiver, *ObjectType, *Target);
	if (!Binder)
	{
		return Binder.Why();
	}
	const TArray<FProperty*> BinderParams = ParametersOf(*Binder);
	Writer.BeginCall(*Binder);
	Append(Writer, ObjectCode);
	// The function name is stored as a literal of the binder's second parameter, which has to be
	// an FName for the write through this pointer to be valid.
	void* Name = Context.NewLiteral(BinderParams[1]);
	*static_cast<FName*>(Name) = FName(NameArg.Text.c_str());
	Writer.Literal(BinderParams[1], Name);
	Writer.EndCall();
	return static_cast<const FProperty*>((*Binder)->GetReturnProperty());
}

// ---- literals ----

FTypeChecked FCodeGenerator::CompileLiteral(const FExpr& Expr, const FProperty* Expected, const FReceiver& Receiver, FScriptWriter& Writer)
{
	// A wanted type is taken as it is, which is how the same literal can become different types in
	// different places. Only without one is the type inferred from the literal itself, as in the
	// first assignment to a variable.
	const FProperty* Type = Expected;
	if (!Type)
	{
		FTypeChecked Inferred = Literals.InferType(Expr);
		if (!Inferred)
		{
			return Inferred;
		}
		Type = *Inferred;
	}
	void* Memory = Context.NewLiteral(Type);
	// The value is built now, so a literal that does not fit its type is refused before the script
	// runs. Print and similar uses pass an empty receiver, and the substitute name keeps the
	// message readable.
	if (FChecked Filled = Literals.Fill(Expr, Type, Memory, Receiver.What.empty() ? FReceiver{"this value", nullptr, false} : Receiver); !Filled)
	{
		return Filled.Why();
	}
	Writer.Literal(Type, Memory);
	return Type;
}
} // namespace KorvikScript
