#pragma once
// The script compiler in three parts over one shared context: the checker (names, types and which
// form a call takes), the literal filler (values written in the script, typed by their receiver) and
// the code generator, which walks the statements, asks the other two and writes script code.
#include "KorvikScript.h"
#include "ScriptValues.h"
#include <map>

namespace KorvikScript
{
// A value's type as checking found it; null for a call that returns nothing.
using FTypeChecked = TChecked<const FProperty*>;

// What receives a value, for messages and for making variables named as output arguments.
struct FReceiver
{
	std::string What; // "parameter 'Vert' of AddToBounds", "the variable 'x'"
	const FProperty* Param = nullptr;
	bool bMayCreateVariable = false;
};

std::string Utf8(const FString& Text);
// ASCII letters in lower case: record, field and item names compare without regard to case.
std::string Lower(std::string Text);
bool IsOutput(const FProperty* Param);
// The parameters of a function without its return value.
TArray<FProperty*> ParametersOf(const UFunction* Function);

// The program being built, the file its diagnostics name, and the host's own types and literals.
class FCompileContext
{
public:
	FCompileContext(FProgram& InProgram, const std::string& InFile) : Program(InProgram), File(InFile) {}

	FProgram& Program;
	const std::string File;

	FDiagnostic Refuse(FSourcePos Pos, std::string Message) const { return {File, Pos, std::move(Message)}; }

	FProperty* FindVariable(const std::string& Name) const;
	std::vector<std::string> VariableNames() const;
	// A new variable of TypeSource's type.
	FProperty* AddVariable(const std::string& Name, const FProperty* TypeSource);
	// A type the program keeps for its own literals.
	const FProperty* Own(FProperty* Property);
	// A type the host names itself (for literals without a receiver); one object per type.
	template <typename T>
	const FProperty* TypeOf()
	{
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
	// A fresh value of Type that the program owns; script code refers to it and never writes it.
	void* NewLiteral(const FProperty* Type);

private:
	std::map<std::string, const FProperty*> InferredTypes;
};

// The form a call takes: an operation, a record written by name, or a delegate binding.
enum class ECallForm
{
	Operation,
	Record,
	Bind,
	Unknown
};

// Names and types: what a name means and whether a value may go where it is wanted.
class FChecker
{
public:
	explicit FChecker(FCompileContext& InContext) : Context(InContext) {}

	// An unqualified name that is both an operation and a record makes the record where the receiver
	// wants that record, or when every argument is named by a field of the record; otherwise it calls
	// the operation.
	ECallForm ClassifyCall(const FExpr& Call, const FProperty* Expected) const;
	// A record written by name where that record is wanted.
	static bool IsRecordLiteralFor(const FExpr& Call, const FProperty* Type);
	std::vector<UFunction*> FunctionsNamed(const std::string& Name) const;
	FDiagnostic UnknownFunction(const FExpr& Call) const;
	TChecked<UFunction*> ResolveFunction(const FExpr& Call) const;
	// The argument given for each parameter (null where omitted), from positional and named arguments.
	TChecked<std::vector<const FExpr*>> MatchArguments(const FExpr& Call, const UFunction* Function) const;

	// A value of type Actual may go where Expected is wanted (anything may go where nothing is).
	FChecked CheckType(const FExpr& Expr, const FProperty* Actual, const FProperty* Expected, const FReceiver& Receiver) const;
	FDiagnostic UnknownVariable(const FExpr& Expr, const FProperty* Expected) const;
	TChecked<const FProperty*> FindMember(const FExpr& Member, const FProperty* BaseType) const;
	TChecked<UEnum*> FindEnumNamed(const FExpr& Enumerator) const;

	// The binder that makes the delegate a Bind(object, "Function") call stands for: the one whose
	// delegate the receiver wants, else the only one, else the one whose signature Target (the bound
	// function of an object of ObjectType; null for a null object) takes.
	TChecked<UFunction*> SelectBinder(
		const FExpr& Call, const FProperty* Expected, const FReceiver& Receiver, const FProperty* ObjectType, const UFunction* Target) const;
	// The object's function that a binding names (null for a null object).
	TChecked<const UFunction*> FindBindTarget(const FExpr& NameArg, const FProperty* ObjectType, bool bNullObject) const;

private:
	FCompileContext& Context;
};

// Literal values: reads each literal as the type its receiver wants and writes it into storage.
class FLiteralFiller
{
public:
	FLiteralFiller(FCompileContext& InContext, const FChecker& InChecker) : Context(InContext), Checker(InChecker) {}

	// The type a literal has when nothing receives it ((1, 2, 3) is an FVector).
	FTypeChecked InferType(const FExpr& Expr);
	// Writes the literal Expr into Memory (a constructed value of Type).
	FChecked Fill(const FExpr& Expr, const FProperty* Type, void* Memory, const FReceiver& Receiver);
	// The parameter's default value text, read as a literal of its type.
	TChecked<const void*> FillDefault(FSourcePos At, const FProperty* Param, const FReceiver& Receiver);

	FCompileContext& Context;

private:
	const FChecker& Checker;

	FDiagnostic Mismatch(const FExpr& Expr, const FProperty* Type, const FReceiver& Receiver) const;
	FChecked FillInteger(const FExpr& Expr, const FProperty* Type, void* Memory, const FReceiver& Receiver);
	FChecked FillEnumerator(const FExpr& Expr, const FProperty* Type, void* Memory, const FReceiver& Receiver);
	FChecked FillRecord(const FExpr& Expr, const FProperty* Type, void* Memory, const FReceiver& Receiver);
};

// Records that scripts write in a form of their own instead of field by field. One entry per record;
// the checker, the literal filler and the printer all read this table.
struct FLiteralForm
{
	const char* CppName; // the record: "FBox"
	const char* Shape; // how a script writes it, for messages: "Box((min), (max))"
	std::vector<std::string> Items; // what the call takes, in positional order
	// Fills a constructed value from the items the call gave (null where omitted).
	FChecked (*Fill)(FLiteralFiller& Filler, const FExpr& Call, const std::vector<const FExpr*>& Items, void* Memory);
	// The text `print` writes; null where the record prints field by field.
	std::string (*Format)(const void* Value);
};
const FLiteralForm* FindLiteralForm(const UScriptStruct* Struct);
// The items a record literal takes, in positional order: its literal form's, or its fields.
std::vector<std::string> RecordItemNames(const UScriptStruct* Struct);

// Writes each statement as script code, checking every piece on the way.
class FCodeGenerator
{
public:
	explicit FCodeGenerator(FCompileContext& InContext) : Context(InContext), Checker(InContext), Literals(InContext, Checker) {}

	FChecked CompileStatement(const FStatement& Statement);

private:
	FCompileContext& Context;
	FChecker Checker;
	FLiteralFiller Literals;
	FProgram::FStatementCode* Current = nullptr;
	bool bHasIndexPos = false;

	FChecked CompileAssignment(const FExpr& Target, const FExpr& Value, FScriptWriter& Writer);
	// Expected, when set, is the type the receiver wants; literals take it.
	FTypeChecked Compile(const FExpr& Expr, const FProperty* Expected, const FReceiver& Receiver, FScriptWriter& Writer);
	// Into a buffer of its own, for code that must follow a token written afterwards.
	FTypeChecked CompileApart(const FExpr& Expr, const FProperty* Expected, const FReceiver& Receiver, TArray<uint8>& Bytes);
	FTypeChecked CompileVariable(const FExpr& Expr, const FProperty* Expected, const FReceiver& Receiver, FScriptWriter& Writer);
	FTypeChecked CompileMember(const FExpr& Expr, const FProperty* Expected, const FReceiver& Receiver, FScriptWriter& Writer);
	FTypeChecked CompileIndex(const FExpr& Expr, const FProperty* Expected, const FReceiver& Receiver, FScriptWriter& Writer);
	FTypeChecked CompileCall(const FExpr& Expr, const FProperty* Expected, const FReceiver& Receiver, FScriptWriter& Writer);
	FChecked CompileArguments(const FExpr& Expr, const UFunction* Function, FScriptWriter& Writer);
	FTypeChecked CompileBind(const FExpr& Expr, const FProperty* Expected, const FReceiver& Receiver, FScriptWriter& Writer);
	FTypeChecked CompileLiteral(const FExpr& Expr, const FProperty* Expected, const FReceiver& Receiver, FScriptWriter& Writer);
};
} // namespace KorvikScript
