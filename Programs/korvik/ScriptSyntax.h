#pragma once
// The korvik script language as a syntax tree: one statement a line, expressions of literals,
// variables, members, array elements, enumerators and calls by name.
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace KorvikScript
{
// A place in the script: 1-based line and column.
struct FSourcePos
{
	int Line = 1;
	int Col = 1;
};

// A problem found while reading, checking or running a script.
struct FDiagnostic
{
	std::string File;
	FSourcePos Pos;
	std::string Message;
	// "FILE:LINE:COL: message"
	std::string ToString() const;
};

// What checking one piece of a script gave: its value, or the diagnostic that says why it was refused.
template <typename T>
class [[nodiscard]] TChecked
{
public:
	TChecked(T InValue) : State(std::in_place_index<0>, std::move(InValue)) {}
	TChecked(FDiagnostic Why) : State(std::in_place_index<1>, std::move(Why)) {}

	explicit operator bool() const { return State.index() == 0; }
	const T& operator*() const { return std::get<0>(State); }
	const T* operator->() const { return &std::get<0>(State); }
	const FDiagnostic& Why() const { return std::get<1>(State); }
	FDiagnostic& Why() { return std::get<1>(State); }

private:
	std::variant<T, FDiagnostic> State;
};
// A check that gives nothing but success or its reason.
using FChecked = TChecked<std::monostate>;
inline FChecked Passed() { return FChecked(std::monostate{}); }

enum class EExprKind
{
	Int, // 12
	Float, // 2.5
	Bool, // true, false
	Null, // null
	String, // "text"
	Tuple, // (x, y, z)
	Array, // [a, b]
	Variable, // name
	Enumerator, // Enum::E_Value
	Call, // Name(args), Class.Name(args); also Box(..), Transform(..), Bind(..) and record constructors
	Member, // base.Field
	Index // base[index]
};

struct FExpr
{
	EExprKind Kind = EExprKind::Int;
	FSourcePos Pos;
	long long IntValue = 0;
	double FloatValue = 0.0;
	bool BoolValue = false;
	std::string Text; // variable, string, member, enumerator value or call name; number as written
	std::string Qualifier; // enumeration of an enumerator; class of a qualified call
	// Tuple and array elements; call arguments; member base ([0]); index base ([0]) and index ([1]).
	std::vector<std::unique_ptr<FExpr>> Items;
	// Per call argument: the parameter name of a "Name=value" argument, empty when positional.
	std::vector<std::string> ArgNames;
	std::vector<FSourcePos> ArgNamePos;
};

enum class EStatementKind
{
	Assign, // target = value
	Print, // print value
	Call // a bare call
};

struct FStatement
{
	EStatementKind Kind = EStatementKind::Call;
	FSourcePos Pos;
	std::unique_ptr<FExpr> Target; // Assign only
	std::unique_ptr<FExpr> Value;
};

// Reads a whole script; stops at the first error (returns false and fills Error).
bool ParseScript(const std::string& Source, const std::string& FileName, std::vector<FStatement>& OutStatements, FDiagnostic& Error);
// Reads one expression (a parameter's default value text). Positions are columns of Text.
bool ParseExpression(const std::string& Text, const std::string& FileName, std::unique_ptr<FExpr>& OutExpr, FDiagnostic& Error);
// A short description of what an expression is, for messages: "an array", "the variable 'mesh'".
std::string DescribeExpr(const FExpr& Expr);
} // namespace KorvikScript
