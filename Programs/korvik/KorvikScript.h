#pragma once
// A korvik script compiled to the script machine's code. The whole script is checked before any of
// it runs; each statement then runs in a frame of its own over one block of variables, so a variable
// passed to a reference parameter is changed in place and a literal goes through a temporary.
#include "ScriptSyntax.h"
#include "UObject/ReflectedValues.h"
#include "UObject/Stack.h"
#include <memory>
#include <string>
#include <vector>

namespace KorvikScript
{
// Every parameter default of every reflected function that does not read as a literal of its
// parameter's type, one message each (a script calling the function without it would be refused).
std::vector<std::string> FindUnreadableDefaults();

class FCompileContext;
class FCodeGenerator;

class FProgram
{
public:
	~FProgram();
	FProgram(const FProgram&) = delete;
	FProgram& operator=(const FProgram&) = delete;

	// Null with Error filled when the script does not read or does not check. OutDir is the value of
	// the predefined string variable `OutDir`.
	static std::unique_ptr<FProgram> Compile(const std::string& Source, const std::string& FileName, const std::string& OutDir, FDiagnostic& Error);

	// Runs the statements in order; stops at the first runtime error (false, Error filled).
	bool Run(FDiagnostic& Error);

	// The variable's type and storage, or null when the script has no such variable.
	const FProperty* FindVariable(const std::string& Name) const;
	void* VariableAddress(const std::string& Name) const;
	template <typename T>
	T* Variable(const std::string& Name) const
	{
		return static_cast<T*>(VariableAddress(Name));
	}

	struct FLiteral
	{
		const FProperty* Type = nullptr;
		void* Memory = nullptr;
	};
	// Every literal value the code refers to (tests check that none is ever written).
	const std::vector<FLiteral>& GetLiterals() const { return Literals; }

private:
	FProgram() = default;
	friend class FCompileContext;
	friend class FCodeGenerator;
	friend std::vector<std::string> FindUnreadableDefaults();

	struct FVariable
	{
		std::string Name;
		std::unique_ptr<FProperty> Property;
	};
	struct FStatementCode
	{
		EStatementKind Kind = EStatementKind::Call;
		FSourcePos Pos;
		FSourcePos ErrorPos; // where a runtime error of this statement is reported
		TArray<uint8> Code;
		TArray<uint8> TargetCode; // member or element assignment: the target's address
		const FProperty* TargetVariable = nullptr; // plain variable assignment
		const FProperty* ValueType = nullptr;
		bool bValueAddressable = false;
		std::vector<std::pair<const FProperty*, const void*>> Inits; // variables set before the statement
	};

	// The types come before the values of those types: members are destroyed in reverse order.
	std::vector<std::unique_ptr<FProperty>> OwnedTypes;
	std::vector<FVariable> Variables;
	std::string FileName;
	std::vector<FReflectedValues> LiteralValues;
	std::vector<FLiteral> Literals;
	std::vector<FStatementCode> Statements;
	FReflectedValues Locals;

	void BuildLocals(const std::string& OutDir);
};
} // namespace KorvikScript
