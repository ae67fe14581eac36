// The korvik host: the script language through real scripts, its errors, printing, and the commands.
#include "HostCommands.h"
#include "HostEventSink.h"
#include "KorvikBPLibrary.h"
#include "KorvikScript.h"
#include "KorvikTestHelpers.h"
#include "ScriptValues.h"
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace
{
// Holds what one in-process run leaves behind. RunScript and RunArgs both fill the status and the
// two streams separately, so a test can demand that one stream has text while the other stays
// empty.
struct FRun
{
	// The tests expect 0, 1 or 2, so -1 matches none of them: a result that was never filled in
	// fails its status check.
	int Status = -1;
	std::string Out;
	std::string Err;
};

// One folder under the test temp directory, shared by RunScript and the demo test. Files a script
// writes there can be met by a later test, so don't rely on it being empty.
std::string TestOutDir() { return (std::filesystem::path(testing::TempDir()) / "korvik-host-tests").string(); }

// Hands the source text straight to the host without touching the command line. FileName is the
// name that error messages start with, which is why the expected texts in this file begin with
// "t.kvs:" unless a test passes another name.
FRun RunScript(const std::string& Source, const std::string& FileName = "t.kvs")
{
	// The helpers start the engine themselves, so a test can be run alone or in any order. The
	// call is repeated many times in one process and has to be harmless after the first.
	EnsureEngineStarted();
	KorvikHost::FRunOptions Options;
	Options.OutDir = TestOutDir();
	std::ostringstream Out;
	std::ostringstream Err;
	FRun Result;
	Result.Status = KorvikHost::RunScriptText(Source, FileName, Options, Out, Err);
	Result.Out = Out.str();
	Result.Err = Err.str();
	return Result;
}

// Args begins at the command word, without a program name in front: {"run", "a.kvs"} stands for
// "korvik run a.kvs", and an empty vector for korvik with nothing after it.
FRun RunArgs(const std::vector<std::string>& Args)
{
	EnsureEngineStarted();
	std::ostringstream Out;
	std::ostringstream Err;
	FRun Result;
	Result.Status = KorvikHost::RunCommand(Args, Out, Err);
	Result.Out = Out.str();
	Result.Err = Err.str();
	return Result;
}

// A compiled program that the test runs and then inspects.
std::unique_ptr<KorvikScript::FProgram> RunProgram(const std::string& Source, std::string* Printed = nullptr)
{
	EnsureEngineStarted();
	KorvikScript::FDiagnostic Error;
	// Compiling and running are separate steps here, unlike in RunScript, because the caller needs
	// the program object afterwards to look at its variables and literals.
	std::unique_ptr<KorvikScript::FProgram> Program = KorvikScript::FProgram::Compile(Source, "t.kvs", "out/t/", Error);
	// An ASSERT macro returns without a value and so cannot be used in a function that returns a
	// pointer. The failure is recorded with EXPECT, null is returned, and the caller stops on its
	// own ASSERT_TRUE(Program).
	EXPECT_TRUE(Program) << Error.ToString();
	if (!Program)
	{
		return nullptr;
	}
	std::ostringstream Out;
	// The host keeps a plain pointer to this local stream, so the previous one has to be put back
	// before the function returns; otherwise later prints would go to a destroyed object.
	std::ostream* Previous = KorvikScript::SetHostOutput(&Out);
	const bool bRan = Program->Run(Error);
	KorvikScript::SetHostOutput(Previous);
	// A failed run is recorded but does not stop the helper: whatever was printed up to the error
	// is still copied out and the program is still returned.
	EXPECT_TRUE(bRan) << Error.ToString();
	if (Printed)
	{
		*Printed = Out.str();
	}
	// The caller owns the program and should keep it while it reads through the pointers that
	// Variable and GetLiterals give.
	return Program;
}

// Splits text at line feeds and drops them. A final line feed adds no empty entry, so "a\nb\n"
// gives two lines, and empty text gives an empty vector.
std::vector<std::string> Lines(const std::string& Text)
{
	std::vector<std::string> Result;
	std::istringstream Stream(Text);
	for (std::string Line; std::getline(Stream, Line);)
	{
		Result.push_back(Line);
	}
	return Result;
}
} // namespace

// One fault per script. Lines and columns count from 1, and a fault at the end of a line is placed
// one past its last character: "x = (1, 2" has 9 characters, so the missing bracket is reported at
// column 10.
TEST(HostScript, ReadingErrorsNameFileLineAndColumn)
{
	struct FCase
	{
		// A std::string rather than a character pointer because the last case builds its source by
		// joining repeated brackets.
		std::string Source;
		const char* Message;
	};
	// In the nesting case "x = " takes columns 1 to 4, so the first bracket is at column 5 and the
	// 101st at 5 + 100 = 105. That is where the limit of 100 levels is reported, well before the
	// 150 brackets end.
	const FCase Cases[] = {
		{"print \"abc", "t.kvs:1:7: unterminated string: a string ends with '\"' on the same line"},
		{"x = = 3", "t.kvs:1:5: expected a value, found '='"},
		{"x = (1, 2", "t.kvs:1:10: expected ',' or ')' in a tuple, found the end of the line"},
		{"x = [1, 2", "t.kvs:1:10: expected ',' or ']' in an array, found the end of the line"},
		{"# comment\n\nx = 3 $", "t.kvs:3:7: unexpected character '$'"},
		{"x = 12abc", "t.kvs:1:7: unexpected 'a' after the number 12"},
		{"print", "t.kvs:1:6: print needs a value: print EXPR"},
		{"x = 1 2", "t.kvs:1:7: expected the end of the line after the assigned value, found the number 2"},
		{"GetBounds(m) extra", "t.kvs:1:14: expected '=' or the end of the line, found 'extra'"},
		{"5 = x", "t.kvs:1:1: only a variable, a member or an array element can be assigned, not the integer 5"},
		{"x = m.", "t.kvs:1:7: expected a member name after '.', found the end of the line"},
		{"x = m[]", "t.kvs:1:7: expected an index between '[' and ']'"},
		{"x = BooleanType::", "t.kvs:1:18: expected an enumerator name after 'BooleanType::', found the end of the line"},
		{"AddToBounds(Vert=(1, 2, 3), m)", "t.kvs:1:29: a positional argument cannot follow a named one"},
		{"x = -y", "t.kvs:1:6: expected a number after '-', found 'y'"},
		{"print \"a\\q\"", "t.kvs:1:9: unknown escape '\\q' in a string (use \\\", \\\\, \\n or \\t)"},
		{"x = print", "t.kvs:1:5: 'print' starts a statement and cannot stand inside an expression"},
		{"x = [1] # a comment ] with brackets\ny = (", "t.kvs:2:6: expected a value, found the end of the line (a ')' is missing)"},
		{"x = " + std::string(150, '(') + "1" + std::string(150, ')'), "t.kvs:1:105: the expression is nested too deeply (more than 100 levels)"},
	};
	for (const FCase& Case : Cases)
	{
		const FRun Run = RunScript(Case.Source);
		EXPECT_EQ(Run.Status, 2) << Case.Source;
		// The whole error text is compared, so a script must yield exactly one message and one
		// line feed. A follow-up error caused by the first would fail the case.
		EXPECT_EQ(Run.Err, std::string(Case.Message) + "\n") << Case.Source;
		EXPECT_EQ(Run.Out, "") << Case.Source;
	}
}

TEST(HostScript, CheckingErrorsComeBeforeAnythingRuns)
{
	struct FCase
	{
		const char* Source;
		const char* Message;
	};
	// Columns point at the offending value, not at the call. In the first case "m = " fills 4
	// columns, the function name 23 and the bracket column 28, so the array starts at 29. Element
	// numbers in messages count from 0, unlike lines and columns. AxisValue comes from
	// UHostProbeLibrary further down, which is registered for the whole test program.
	const FCase Cases[] = {
		// An array where a vector is wanted.
		{"print \"first\"\nm = GeneratePlaneFromBounds([1, 2, 3])",
			"t.kvs:2:29: parameter 'Center' of GeneratePlaneFromBounds wants FVector (x, y, z), but this is an array"},
		{"m = GeneratePlaneFromBounds((1, 2))",
			"t.kvs:1:29: parameter 'Center' of GeneratePlaneFromBounds wants FVector (x, y, z), but this is a tuple of 2 values"},
		// Too many arguments.
		{"m = GeneratePlaneFromBounds((0, 0, 0), (1, 1, 1), 5)", "t.kvs:1:51: GeneratePlaneFromBounds takes 2 arguments, but 3 were given"},
		// A variable of another type.
		{"x = 5\nAddToBounds(x, (1, 2, 3))", "t.kvs:2:13: parameter 'Data' of AddToBounds wants FMeshData, but the variable 'x' is int32"},
		{"x = 1\nx = \"s\"", "t.kvs:2:5: the variable 'x' wants int32 (an integer), but this is a string"},
		{"v = (1, 2, 3)\nv = GeneratePlaneFromBounds()",
			"t.kvs:2:5: the variable 'v' wants FVector (x, y, z), but a call of GeneratePlaneFromBounds is FMeshData"},
		{"n = \"abc\"\nStoreMeshData(n, m)",
			"t.kvs:2:15: parameter 'Name' of StoreMeshData wants FName (a \"string\"), but the variable 'n' is FString; write the name itself as a \"string\""},
		{"StoreMeshData(5, m)", "t.kvs:1:15: parameter 'Name' of StoreMeshData wants FName (a \"string\"), but this is the integer 5"},
		{"RetrieveMeshData(\"a\", Found=1)", "t.kvs:1:29: parameter 'Found' of RetrieveMeshData wants bool (true or false), but this is the integer 1"},
		{"m = MeshData()\nprint m.Verts[0.5]", "t.kvs:2:15: an array index wants int32 (an integer), but this is the number 0.5"},
		{"r = 2\nprint AxisValue(Axis=r)", "t.kvs:2:22: parameter 'Axis' of AxisValue wants AxisEnum (AxisEnum::E_...), but the variable 'r' is int32"},
		{"print 99999999999", "t.kvs:1:7: the integer 99999999999 does not fit int32 (-2147483648 to 2147483647)"},
		{"print [(1, 2, 3), (4, 5)]", "t.kvs:1:19: element 1 of this value wants FVector (x, y, z), but this is a tuple of 2 values"},
		{"m = MeshData()\nx = 1\nm = MeshData(Verts=[x])",
			"t.kvs:3:21: only literal values can stand inside a tuple, an array or a record; the variable 'x' is not one"},
		// Unknown names.
		{"print mesh", "t.kvs:1:7: unknown variable 'mesh'"},
		{"print GetBounds", "t.kvs:1:7: 'GetBounds' is a function; call it with parentheses: GetBounds(...)"},
		{"m = MeshData()\nprint m.Vertz", "t.kvs:2:9: FMeshData has no member 'Vertz'; its members are Verts, Tris, Normals, UVs, Colors, Time, Updated"},
		{"print BoolType::E_Union", "t.kvs:1:7: unknown enumeration 'BoolType'"},
		{"print BooleanType::E_Onion",
			"t.kvs:1:7: BooleanType has no enumerator 'E_Onion'; it has E_None, E_Union, E_Intersection, E_Difference, E_TrimInside, E_TrimOutside, "
			"E_NewGroupInside, E_NewGroupOutside"},
		{"GetBounds(MeshData(), Mim=lo)", "t.kvs:1:23: GetBounds has no parameter 'Mim'; did you mean Min or Max?"},
		{"GetBounds(MeshData(), Zzz=lo)", "t.kvs:1:23: GetBounds has no parameter 'Zzz'; its parameters are Data, Min, Max"},
		{"GetBounds(MeshData(), lo, Min=hi)", "t.kvs:1:27: parameter 'Min' of GetBounds is given twice"},
		// What a statement can and cannot be.
		{"CalcMeshDataBounds(m)",
			"t.kvs:1:1: CalcMeshDataBounds needs a value for parameter 'Force' (bool (true or false)); give it as argument 2 or as Force=..."},
		{"print AddToBounds(m)", "t.kvs:1:7: AddToBounds returns nothing to print"},
		{"x = AddToBounds(m)", "t.kvs:1:5: AddToBounds returns nothing to assign"},
		{"5", "t.kvs:1:1: the integer 5 on its own does nothing; assign it (name = ...) or print it"},
		{"OutDir = \"x\"", "t.kvs:1:1: OutDir is set by the host (korvik run --out DIR) and cannot be assigned"},
		{"RetrieveMeshData(\"x\").Verts = []", "t.kvs:1:23: only members and elements of variables can be assigned, not those of a call's result"},
		{"print null", "t.kvs:1:7: null has no type here; it fills object parameters"},
		{"x = []", "t.kvs:1:5: an empty array has no type here; pass [] where a parameter or variable gives its type"},
		{"print Box((0, 0, 0))", "t.kvs:1:7: a box needs both corners: Box((min), (max))"},
		{"print Transform(Position=(1, 2, 3))", "t.kvs:1:17: Transform has no field 'Position'; it has Location, Rotation, Scale"},
		// Objects and delegates.
		{"OnMesh(MeshData())", "t.kvs:1:1: OnMesh is a member function of KorvikEventSink; scripts reach it through a delegate: Bind(object, \"OnMesh\")"},
		{"s = NewEventSink(\"a\")\ns.OnMesh(MeshData())",
			"t.kvs:2:1: 's' is a variable; its functions cannot be called directly (pass it to an operation, or Bind it to a delegate)"},
		{"s = NewEventSink(\"a\")\nd = Bind(s, \"OnMsh\")", "t.kvs:2:13: KorvikEventSink has no function 'OnMsh'; did you mean OnMesh?"},
		{"x = 1\nd = Bind(x, \"OnMesh\")", "t.kvs:2:10: the object of Bind wants UObject* (an object or null), but the variable 'x' is int32"},
		{"s = NewEventSink(\"a\")\nd = Bind(s, OnMesh)", "t.kvs:2:13: Bind wants the function's name as a \"string\", not the variable 'OnMesh'"},
		{"x = EventSinkMesh(5)",
			"t.kvs:1:19: parameter 'Sink' of EventSinkMesh wants UKorvikEventSink* (an object or null); objects come from functions that make them (or null), "
			"not from the integer 5"},
	};
	for (const FCase& Case : Cases)
	{
		const FRun Run = RunScript(Case.Source);
		EXPECT_EQ(Run.Status, 2) << Case.Source;
		EXPECT_EQ(Run.Err, std::string(Case.Message) + "\n") << Case.Source;
		EXPECT_EQ(Run.Out, "") << "nothing runs when the script does not check: " << Case.Source;
	}
}

// Covers functions, variables, classes and functions within a class. A name with nothing near it,
// such as Qqqqqqqq, gets the plain message without a suggestion.
TEST(HostScript, UnknownNamesSuggestTheNearestOnes)
{
	struct FCase
	{
		const char* Source;
		const char* Message;
	};
	// Suggestions cover more than slips of a letter or two: GeneratePlane lacks the last ten
	// letters of GeneratePlaneFromBounds and still finds it, and GetBound brings up both functions
	// that begin with it.
	const FCase Cases[] = {
		{"GetBound(m)", "t.kvs:1:1: unknown function 'GetBound'; did you mean GetBounds or GetBoundsExtent?"},
		{"x = RetreiveMeshData(\"a\")", "t.kvs:1:5: unknown function 'RetreiveMeshData'; did you mean RetrieveMeshData?"},
		{"x = GeneratePlane()", "t.kvs:1:5: unknown function 'GeneratePlane'; did you mean GeneratePlaneFromBounds?"},
		{"mesh = MeshData()\nprint mseh", "t.kvs:2:7: unknown variable 'mseh'; did you mean mesh?"},
		{"x = KorvikBPLibary.Now()", "t.kvs:1:5: unknown class or variable 'KorvikBPLibary'; did you mean KorvikBPLibrary?"},
		{"x = KorvikBPLibrary.Nwo()", "t.kvs:1:5: KorvikBPLibrary has no function 'Nwo'; did you mean Now?"},
		{"x = Qqqqqqqq()", "t.kvs:1:5: unknown function 'Qqqqqqqq'"},
	};
	for (const FCase& Case : Cases)
	{
		const FRun Run = RunScript(Case.Source);
		EXPECT_EQ(Run.Status, 2) << Case.Source;
		EXPECT_EQ(Run.Err, std::string(Case.Message) + "\n") << Case.Source;
	}
	// The describe command gives the same kind of suggestion, but there is no script position to
	// name, so the message starts with the program's name instead of a file, line and column.
	const FRun Describe = RunArgs({"describe", "GetBoundsExtnt"});
	EXPECT_EQ(Describe.Status, 2);
	EXPECT_EQ(Describe.Err, "korvik: unknown function 'GetBoundsExtnt'; did you mean GetBoundsExtent?\n");
}

// The variables lo, hi, r and c are not assigned beforehand; naming them as outputs creates them
// with the type of the parameter.
TEST(HostScript, OutputArgumentsMakeVariablesThatReceiveResults)
{
	// The plane spans X 5 to 15 and Y -2 to 2. With the origin included, X runs from 0 to 15, so
	// the centre is (7.5, 0, 0) and the radius is the root of 7.5 * 7.5 + 2 * 2 = 60.25, about
	// 7.762. Radius is named before Center to show that named arguments may come in any order.
	const FRun Run = RunScript("m = GeneratePlaneFromBounds((10, 0, 0), (5, 2, 0))\n"
							   "GetBounds(m, lo, hi)\n"
							   "print lo\n"
							   "print hi\n"
							   "GetBoundsExtent(m, Radius=r, Center=c)\n"
							   "print c\n"
							   "print r\n");
	EXPECT_EQ(Run.Status, 0) << Run.Err;
	// Cached boxes start at the origin.
	EXPECT_EQ(Run.Out, "(0, -2, 0)\n(15, 2, 0)\n(7.5, 0, 0)\n7.7620873\n");
}

// Separates the places a reference can lead to: a variable, a member or an array element is
// changed itself, while a literal or a call's result is copied first and the change is lost with
// the copy.
TEST(HostScript, ReferenceParametersChangeVariablesInPlaceAndLiteralsThroughTemporaries)
{
	std::string Printed;
	std::unique_ptr<KorvikScript::FProgram> Program = RunProgram("m = MeshData()\n"
																 "AddToBounds(m, (1, 2, 3))\n"
																 "AddToBounds(MeshData(Verts=[(7, 7, 7)]), (5, 5, 5))\n"
																 "StoreMeshData(\"kept\", m)\n"
																 "AddToBounds(RetrieveMeshData(\"kept\"), (50, 50, 50))\n"
																 "kept = RetrieveMeshData(\"kept\", Found=found)\n"
																 "box = Box((0, 0, 0), (0, 0, 0))\n"
																 "GetBounds(m, box.Min, box.Max)\n"
																 "corners = [(9, 9, 9), (9, 9, 9), (9, 9, 9)]\n"
																 "GetBounds(m, corners[0], corners[2])\n"
																 "print box\n"
																 "print corners\n",
		&Printed);
	ASSERT_TRUE(Program);
	// The variable was changed in place.
	const FMeshData* Mesh = Program->Variable<FMeshData>("m");
	// Variable returns a pointer, so null has to end the test here before the checks below read
	// through it.
	ASSERT_NE(Mesh, nullptr);
	EXPECT_EQ(Mesh->BoundsMax, FVector(1.f, 2.f, 3.f));
	EXPECT_GT(Mesh->BoundsRadius, 0.f);
	// The literal mesh went through a temporary: no literal was ever written.
	int32 MeshLiterals = 0;
	// Had AddToBounds written into a literal, that literal would now hold a bounds radius above 0
	// and a maximum reaching (5, 5, 5). A literal changed that way would also start the next
	// evaluation with the wrong value.
	for (const KorvikScript::FProgram::FLiteral& Literal : Program->GetLiterals())
	{
		if (Literal.Type->CppType == FString("FMeshData"))
		{
			++MeshLiterals;
			// Literal memory is untyped, so the cast is valid only because the type name was
			// compared just above.
			const FMeshData& Value = *static_cast<const FMeshData*>(Literal.Memory);
			EXPECT_EQ(Value.BoundsRadius, 0.f);
			EXPECT_EQ(Value.BoundsMax, FVector::ZeroVector);
		}
	}
	// The script writes two mesh literals, MeshData() and the one with a vertex. Without this
	// count the loop could find none and the checks in it would pass unnoticed.
	EXPECT_GE(MeshLiterals, 2);
	// A call's result passed by reference is a temporary too: the stored mesh kept its own bounds.
	EXPECT_TRUE(*Program->Variable<bool>("found"));
	// The script stretched a retrieved copy to (50, 50, 50). Reading (1, 2, 3) here shows that the
	// change did not reach the stored mesh.
	EXPECT_EQ(Program->Variable<FMeshData>("kept")->BoundsMax, FVector(1.f, 2.f, 3.f));
	// Members and array elements are storage of their variables.
	EXPECT_EQ(Printed, "Box(Min=(0, 0, 0), Max=(1, 2, 3), IsValid=1)\n[(0, 0, 0), (9, 9, 9), (1, 2, 3)]\n");
}

// The variable is first loaded with geometry, cached bounds and a time, then overwritten with the
// empty mesh of a name that was never stored. Anything left from the old value, including the
// bounds that print does not show, would be caught below.
TEST(HostScript, AssignedCallResultReplacesTheWholeVariable)
{
	std::unique_ptr<KorvikScript::FProgram> Program = RunProgram("m = GeneratePlaneFromBounds()\n"
																 "CalcMeshDataBounds(m, true)\n"
																 "m.Time = 4\n"
																 "before = m\n"
																 "m = RetrieveMeshData(\"never stored\", found)\n");
	ASSERT_TRUE(Program);
	// The copy was taken before m was overwritten. Its 4 vertices, bounds and time of 4 must
	// survive, which shows that assigning one variable to another copies the mesh rather than
	// sharing it.
	const FMeshData* Before = Program->Variable<FMeshData>("before");
	EXPECT_EQ(Before->Verts.Num(), 4);
	EXPECT_GT(Before->BoundsRadius, 0.f);
	EXPECT_EQ(Before->Time, 4.f);
	const FMeshData* After = Program->Variable<FMeshData>("m");
	EXPECT_EQ(After->Verts.Num(), 0);
	EXPECT_EQ(After->Tris.Num(), 0);
	EXPECT_EQ(After->Normals.Num(), 0);
	EXPECT_EQ(After->BoundsRadius, 0.f);
	EXPECT_EQ(After->BoundsMax, FVector::ZeroVector);
	EXPECT_EQ(After->Time, 0.f);
	EXPECT_FALSE(*Program->Variable<bool>("found"));
}

// Each case is a script of its own: the setup lines, then one print of the expression. Variables
// from one case therefore cannot reach the next.
TEST(HostScript, PrintWritesEachKindOfValue)
{
	struct FCase
	{
		const char* Setup;
		const char* Expr;
		const char* Printed;
	};
	// A mesh prints as counts, while an array member printed by itself lists its values. A whole
	// float prints without a decimal point, so 200.0 gives "200" and the text alone does not tell
	// a float from an integer. Fields left out of a record appear with their defaults, as in
	// Coord(X=4).
	const FCase Cases[] = {
		{"", "5", "5"},
		{"", "-12", "-12"},
		{"", "2.5", "2.5"},
		{"", "200.0", "200"},
		{"", "0.1", "0.1"},
		{"", "1e-7", "1e-7"},
		{"", "3.4028235e38", "3.4028235e38"},
		{"", "16777216.0", "16777216"},
		{"", "true", "true"},
		{"", "false", "false"},
		{"", "\"some text\"", "some text"},
		{"", "(1, 2.5, -3)", "(1, 2.5, -3)"},
		{"", "(0.5, 1)", "(0.5, 1)"},
		{"", "(1, 0.5, 0.25, 1)", "(1, 0.5, 0.25, 1)"},
		{"", "[1, 2, 3]", "[1, 2, 3]"},
		{"", "[1.5, 2]", "[1.5, 2]"},
		{"", "[(1, 2, 3)]", "[(1, 2, 3)]"},
		{"", "[\"a\", \"b\"]", "[a, b]"},
		{"", "BooleanType::E_Union", "BooleanType::E_Union"},
		{"", "AxisEnum::E_Z", "AxisEnum::E_Z"},
		{"", "Box((0, 0, 0), (1, 2, 3))", "Box(Min=(0, 0, 0), Max=(1, 2, 3), IsValid=1)"},
		{"", "Transform(Location=(1, 2, 3), Scale=(2, 2, 2))", "Transform(Location=(1, 2, 3), Rotation=(0, 0, 0), Scale=(2, 2, 2))"},
		{"", "TriEdge(1, 2)", "TriEdge(A=1, B=2)"},
		{"", "Coord(X=4)", "Coord(X=4, Y=0, Z=0, A=0)"},
		{"", "MeshData(Verts=[(1, 2, 3)], Tris=[0, 0, 0], Time=2, Updated=true)",
			"MeshData(Verts=1, Tris=3, Normals=0, UVs=0, Colors=0, Time=2, Updated=true)"},
		{"m = GeneratePlaneFromBounds()\n", "m.Verts", "[(-50, 50, 0), (50, 50, 0), (50, -50, 0), (-50, -50, 0)]"},
		{"m = GeneratePlaneFromBounds()\n", "m.Verts[2]", "(50, -50, 0)"},
		{"m = GeneratePlaneFromBounds()\n", "m.Verts[2].Y", "-50"},
		{"m = GeneratePlaneFromBounds()\n", "m.Tris", "[0, 1, 2, 0, 2, 3]"},
		{"m = GeneratePlaneFromBounds()\n", "m.Updated", "false"},
		{"m = GeneratePlaneFromBounds()\ni = 1\n", "m.UVs[i]", "(1, 0)"},
		{"", "RetrieveMeshStorage(\"none\")", "MeshDataStorage(Array=[], Map={}, Name=None, Time=0, Updated=false)"},
		{"s = NewEventSink(\"watcher\")\n", "s", "watcher"},
		{"s = NewEventSink(\"watcher\")\n", "Bind(s, \"OnMesh\")", "Bind(watcher, \"OnMesh\")"},
		{"", "EventSinkMesh(null)", "MeshData(Verts=0, Tris=0, Normals=0, UVs=0, Colors=0, Time=0, Updated=false)"},
	};
	for (const FCase& Case : Cases)
	{
		const std::string Source = std::string(Case.Setup) + "print " + Case.Expr + "\n";
		const FRun Run = RunScript(Source);
		EXPECT_EQ(Run.Status, 0) << Source << Run.Err;
		EXPECT_EQ(Run.Out, std::string(Case.Printed) + "\n") << Source;
	}
}

// The default extent (50, 50, 0) around the origin puts vertex 1 at (50, 50, 0), and the given
// extent moves it to (1, 2, 0). The upper bound stays (50, 50, 0) after AddToBounds(m) because the
// default point lies inside the box.
TEST(HostScript, OmittedParametersTakeTheirDefaults)
{
	const FRun Run = RunScript("m = GeneratePlaneFromBounds()\n"
							   "print m.Verts[1]\n"
							   "n = GeneratePlaneFromBounds(Extent=(1, 2, 0))\n"
							   "print n.Verts[1]\n"
							   // The default point is the origin, which every cached box holds already.
							   "AddToBounds(m)\n"
							   "GetBounds(m, lo, hi)\n"
							   "print hi\n"
							   // Outputs nobody names land in temporaries.
							   "c = RetrieveMeshData(\"none\")\n"
							   "print c\n");
	EXPECT_EQ(Run.Status, 0) << Run.Err;
	EXPECT_EQ(Run.Out, "(50, 50, 0)\n(1, 2, 0)\n(50, 50, 0)\nMeshData(Verts=0, Tris=0, Normals=0, UVs=0, Colors=0, Time=0, Updated=false)\n");
}

// An index is compared with the array's length only when the statement runs, so this ends with
// status 1, not the 2 of a script that does not check. Earlier prints are kept and later
// statements are skipped. Column 14 is the opening bracket of the index.
TEST(HostScript, ArrayIndexOutOfRangeStopsTheRunWithItsPlace)
{
	const FRun Run = RunScript("m = GeneratePlaneFromBounds()\n"
							   "print \"before\"\n"
							   "print m.Verts[7]\n"
							   "print \"after\"\n",
		"index.kvs");
	EXPECT_EQ(Run.Status, 1);
	EXPECT_EQ(Run.Out, "before\n");
	EXPECT_EQ(Run.Err, "index.kvs:3:14: Attempted to access index 7 from array of length 4\n");

	// Assigning to an element does not make the array grow: index 0 of an empty array is refused
	// just like a read would be.
	const FRun Assigned = RunScript("m = MeshData()\nm.Verts[0] = (1, 2, 3)\n");
	EXPECT_EQ(Assigned.Status, 1);
	EXPECT_EQ(Assigned.Err, "t.kvs:2:8: Attempted to access index 0 from array of length 0\n");
}

// The source mixes a byte-order mark, carriage returns, a tab before a statement and a # inside a
// string. The expected output has bare line feeds, so a carriage return that slipped into a
// printed value would fail the comparison.
TEST(HostScript, CommentsBlankLinesAndByteOrderMarkAreSkipped)
{
	const FRun Run = RunScript("\xEF\xBB\xBF# a script saved with a byte-order mark\r\n\r\n\tprint \"a # not a comment\" # a comment\r\nprint 2\r\n");
	EXPECT_EQ(Run.Status, 0) << Run.Err;
	EXPECT_EQ(Run.Out, "a # not a comment\n2\n");
}

// Covers assignment at several depths: a member, an element, one coordinate of an element and a
// whole array. Setting Z turns (50, 50, 0) into (50, 50, 4), and the shorter Tris array changes
// the count from 6 to 3 while normals and UVs stay at 4.
TEST(HostScript, MembersAndElementsCanBeAssigned)
{
	const FRun Run = RunScript("m = GeneratePlaneFromBounds()\n"
							   "m.Time = 3.5\n"
							   "m.Updated = true\n"
							   "m.Verts[0] = (9, 9, 9)\n"
							   "m.Verts[1].Z = 4\n"
							   "m.Tris = [0, 1, 2]\n"
							   "print m\n"
							   "print m.Verts\n");
	EXPECT_EQ(Run.Status, 0) << Run.Err;
	EXPECT_EQ(
		Run.Out, "MeshData(Verts=4, Tris=3, Normals=4, UVs=4, Colors=0, Time=3.5, Updated=true)\n[(9, 9, 9), (50, 50, 4), (50, -50, 0), (-50, -50, 0)]\n");
}

// The script only makes the sink and the delegates; the firing is done from C++ afterwards, as an
// operation that finishes later would do it.
TEST(HostScript, BoundDelegateReachesTheEventSink)
{
	std::string Printed;
	std::unique_ptr<KorvikScript::FProgram> Program = RunProgram("sink = NewEventSink(\"boolean done\")\n"
																 "done = Bind(sink, \"OnMesh\")\n"
																 "nobody = Bind(null, \"OnMesh\")\n",
		&Printed);
	ASSERT_TRUE(Program);
	const FAsyncBooleanDelegate* Done = Program->Variable<FAsyncBooleanDelegate>("done");
	ASSERT_NE(Done, nullptr);
	EXPECT_TRUE(Done->IsBound());
	// Binding to null is accepted by the script and leaves a delegate that has nothing to call.
	EXPECT_FALSE(Program->Variable<FAsyncBooleanDelegate>("nobody")->IsBound());
	FMeshData Mesh;
	Mesh.Verts = {FVector(1.f, 0.f, 0.f), FVector(0.f, 1.f, 0.f), FVector(0.f, 0.f, 1.f)};
	Mesh.Tris = {0, 1, 2};
	std::ostringstream Out;
	// RunProgram has already put the earlier stream back, so the output is redirected again for
	// the line the sink prints when it is fired.
	std::ostream* Previous = KorvikScript::SetHostOutput(&Out);
	EXPECT_TRUE(Done->ExecuteIfBound(Mesh));
	KorvikScript::SetHostOutput(Previous);
	EXPECT_EQ(Out.str(), "boolean done: MeshData(Verts=3, Tris=3, Normals=0, UVs=0, Colors=0, Time=0, Updated=false)\n");
	// The variable itself holds an object pointer, so Variable gives a pointer to that pointer and
	// one dereference yields the sink.
	UKorvikEventSink* Sink = *Program->Variable<UKorvikEventSink*>("sink");
	EXPECT_EQ(UKorvikHostLibrary::EventSinkMesh(Sink).Verts.Num(), 3);
	// The sink's stored mesh is read before this point because Sink must not be used once the
	// object is destroyed. The delegate must notice the loss by itself; nothing unbinds it.
	DestroyObject(Sink);
	EXPECT_FALSE(Done->IsBound()) << "a delegate whose object is gone is not fired";
}

TEST(HostCommands, ListShowsEveryFunctionWithItsFlagWords)
{
	const FRun Run = RunArgs({"list"});
	EXPECT_EQ(Run.Status, 0);
	const std::vector<std::string> Listed = Lines(Run.Out);
	// Returns the first listed line that starts with the prefix, or an empty string. The prefixes
	// end in an opening bracket so that "GetBounds(" does not pick up GetBoundsExtent.
	auto Find = [&](const std::string& Prefix) {
		for (const std::string& Line : Listed)
		{
			// Searching backwards from position 0 can match only at the start of the line, which
			// makes this a "starts with" test without scanning the rest.
			if (Line.rfind(Prefix, 0) == 0)
			{
				return Line;
			}
		}
		return std::string();
	};
	EXPECT_EQ(Find("KorvikBPLibrary.GetBounds("),
		"KorvikBPLibrary.GetBounds(FMeshData& Data, FVector& Min [out], FVector& Max [out]) -> void  [Final Native Static Public BlueprintCallable "
		"BlueprintPure "
		"HasOutParms HasDefaults]");
	EXPECT_EQ(Find("KorvikBPLibrary.Now("), "KorvikBPLibrary.Now() -> float  [Final Native Static Public BlueprintCallable BlueprintPure]");
	EXPECT_EQ(Find("KorvikBPLibrary.RetrieveMeshData("),
		"KorvikBPLibrary.RetrieveMeshData(FName Name, bool& Found [out]) -> FMeshData  [Final Native Static Public BlueprintCallable HasOutParms]");
	// OnMesh has no Static flag because it is called on an object. Its parameter is a const
	// reference and carries no [out] mark, yet the function is still listed with HasOutParms.
	EXPECT_EQ(Find("KorvikEventSink.OnMesh("), "KorvikEventSink.OnMesh(const FMeshData& out) -> void  [Final Native Public BlueprintCallable HasOutParms]");
	EXPECT_NE(Find("VandrelFunc.GeneratePlaneFromBounds("), "");
	EXPECT_NE(Find("KorvikHostLibrary.NewEventSink("), "");
	// Sorted by class, then by name, without regard to case.
	std::vector<std::string> Sorted = Listed;
	// The key is the lower-case text before the bracket, so parameters and flags take no part in
	// the order. A dot sorts before letters, digits and underscores, which keeps the functions of
	// one class together even when another class name begins with the same letters.
	auto Key = [](const std::string& Line) {
		std::string Lower = Line.substr(0, Line.find('('));
		for (char& Char : Lower)
		{
			// std::tolower is undefined for negative values other than EOF, and plain char may be
			// signed, hence the step through unsigned char.
			Char = static_cast<char>(std::tolower(static_cast<unsigned char>(Char)));
		}
		return Lower;
	};
	std::sort(Sorted.begin(), Sorted.end(), [&](const std::string& A, const std::string& B) { return Key(A) < Key(B); });
	EXPECT_EQ(Listed, Sorted);
}

TEST(HostCommands, DescribePrintsTheLineAndTheDefaults)
{
	const FRun Run = RunArgs({"describe", "GeneratePlaneFromBounds"});
	EXPECT_EQ(Run.Status, 0);
	EXPECT_EQ(Run.Out,
		"VandrelFunc.GeneratePlaneFromBounds(FVector Center, FVector Extent) -> FMeshData  [Final Native Static Private BlueprintCallable HasDefaults]\n"
		"  default Center = (0, 0, 0)\n"
		"  default Extent = (50, 50, 0)\n");
	// The class name is needed because the probe class below offers a Now as well. The lower-case
	// "now" shows that describe ignores case, and a function without defaults gets its signature
	// line alone.
	const FRun Qualified = RunArgs({"describe", "KorvikBPLibrary.now"});
	EXPECT_EQ(Qualified.Status, 0);
	EXPECT_EQ(Qualified.Out, "KorvikBPLibrary.Now() -> float  [Final Native Static Public BlueprintCallable BlueprintPure]\n");
}

TEST(HostCommands, UsageErrorsExitWithTwo)
{
	struct FCase
	{
		std::vector<std::string> Args;
		const char* FirstLine;
	};
	const FCase Cases[] = {
		{{}, "usage: korvik run FILE [--out DIR] [--seed N]"},
		{{"frobnicate"}, "korvik: unknown command 'frobnicate'"},
		{{"run"}, "korvik: run needs a script file"},
		{{"run", "a.kvs", "b.kvs"}, "korvik: run takes one script file"},
		{{"run", "a.kvs", "--seed"}, "korvik: --seed needs a value"},
		{{"run", "a.kvs", "--seed", "-3"}, "korvik: --seed wants a whole number from 0 to 4294967295, not '-3'"},
		{{"run", "a.kvs", "--fast"}, "korvik: unknown option '--fast'"},
		{{"list", "x"}, "korvik: list takes no arguments"},
		{{"describe"}, "korvik: describe takes one function name"},
		{{"run", "/nonexistent/missing.kvs"}, "/nonexistent/missing.kvs:1:1: cannot open the script file"},
	};
	for (const FCase& Case : Cases)
	{
		const FRun Run = RunArgs(Case.Args);
		EXPECT_EQ(Run.Status, 2);
		// Only the first line is compared, so usage help may follow the message. With an empty
		// error text, at(0) throws and the test framework records a failure, where indexing with
		// [] would be undefined.
		EXPECT_EQ(Lines(Run.Err).at(0), Case.FirstLine);
	}
}

// The results folder is deliberately not created here, so finding it afterwards shows that the run
// made it.
TEST(HostCommands, RunSeedsRandAndMakesTheOutputFolder)
{
	const std::filesystem::path Dir = std::filesystem::path(testing::TempDir()) / "korvik-run-command";
	// An earlier run that was broken off may have left this folder behind, and old results in it
	// would hide a run that makes none.
	std::filesystem::remove_all(Dir);
	std::filesystem::create_directories(Dir);
	const std::filesystem::path Script = Dir / "seeded.kvs";
	// The stream is a temporary that closes at the end of this statement, so the script is
	// complete on disk before the run reads it.
	std::ofstream(Script) << "print OutDir\n";
	const std::filesystem::path Out = Dir / "results";
	const FRun Run = RunArgs({"run", Script.string(), "--out", Out.string(), "--seed", "7"});
	EXPECT_EQ(Run.Status, 0) << Run.Err;
	// OutDir ends in a slash although the option was given without one, so a script can append a
	// file name directly.
	EXPECT_EQ(Run.Out, Out.string() + "/\n");
	EXPECT_TRUE(std::filesystem::is_directory(Out));
	// Taken straight after the run, before anything else can draw a number. It equals the first
	// number after srand(7) only if the run seeded with 7 and drew nothing afterwards, which holds
	// for a script that just prints.
	const int AfterRun = std::rand();
	std::srand(7);
	EXPECT_EQ(AfterRun, std::rand()) << "the run seeds rand once with the given seed";
	std::filesystem::remove_all(Dir);
}

// Without --out the folder is "out/", the script's name without its extension and a slash:
// shapes.kvs gives "out/shapes/". It is relative to the working folder, so the test moves into an
// empty one.
TEST(HostCommands, DefaultOutputFolderIsNamedAfterTheScript)
{
	EnsureEngineStarted();
	const std::filesystem::path Dir = std::filesystem::path(testing::TempDir()) / "korvik-default-out";
	std::filesystem::remove_all(Dir);
	std::filesystem::create_directories(Dir);
	// The working folder belongs to the whole process, and other tests may use relative paths. It
	// is saved here and put back before the temporary folder is removed.
	const std::filesystem::path Previous = std::filesystem::current_path();
	std::filesystem::current_path(Dir);
	std::ofstream("shapes.kvs") << "print OutDir\n";
	const FRun Run = RunArgs({"run", "shapes.kvs"});
	EXPECT_EQ(Run.Status, 0) << Run.Err;
	EXPECT_EQ(Run.Out, "out/shapes/\n");
	EXPECT_TRUE(std::filesystem::is_directory(Dir / "out" / "shapes"));
	std::filesystem::current_path(Previous);
	std::filesystem::remove_all(Dir);
}

// Runs the shipped example from end to end. Only one mesh line is searched for, so other output of
// the demo may change without touching this test.
TEST(HostCommands, DemoScriptRuns)
{
	// The three parent steps drop the file name, then Host, then Tests, which leaves the project
	// root. Moving this source file to another depth means changing their number.
	const std::filesystem::path Demo = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "examples" / "demo.kvs";
	const FRun Run = RunArgs({"run", Demo.string(), "--out", TestOutDir(), "--seed", "1"});
	EXPECT_EQ(Run.Status, 0) << Run.Err;
	EXPECT_NE(Run.Out.find("MeshData(Verts=4, Tris=6, Normals=4, UVs=4, Colors=0, Time=0, Updated=false)"), std::string::npos) << Run.Out;
}

TEST(HostValues, FloatsPrintAsTheShortestTextThatReadsBack)
{
	// The list reaches the edges of the type: the largest float, the smallest normal one and
	// negative zero. 16777217 is 2^24 + 1, which a float cannot hold, so the value under test is
	// really 16777216.
	const float Values[] = {0.f, 1.f, -1.f, 0.1f, 1.f / 3.f, 200.f, 123456.7f, 1e-7f, 3.4028235e38f, 1.17549435e-38f, 16777217.f, -0.f, 2.5e-5f, 1e15f, 1e16f};
	for (const float Value : Values)
	{
		const std::string Text = KorvikScript::FormatFloat(Value);
		EXPECT_EQ(std::strtof(Text.c_str(), nullptr), Value) << Text;
		// Negative zero compares equal to zero, so the check above would accept a lost minus sign;
		// the sign bit does not.
		EXPECT_EQ(std::signbit(std::strtof(Text.c_str(), nullptr)), std::signbit(Value)) << Text;
	}
	// Reading back correctly does not prove the text is short, so some texts are fixed here: 1/3
	// needs the eight digits 0.33333334, and 2.5e-5 is written out while 1e-7 keeps its exponent.
	// NaN is tested here rather than in the loop because it never equals itself.
	EXPECT_EQ(KorvikScript::FormatFloat(200.f), "200");
	EXPECT_EQ(KorvikScript::FormatFloat(0.1f), "0.1");
	EXPECT_EQ(KorvikScript::FormatFloat(1.f / 3.f), "0.33333334");
	EXPECT_EQ(KorvikScript::FormatFloat(1e-7f), "1e-7");
	EXPECT_EQ(KorvikScript::FormatFloat(2.5e-5f), "0.000025");
	EXPECT_EQ(KorvikScript::FormatFloat(1e16f), "1e16");
	EXPECT_EQ(KorvikScript::FormatFloat(-0.f), "-0");
	EXPECT_EQ(KorvikScript::FormatFloat(std::numeric_limits<float>::quiet_NaN()), "nan");
	EXPECT_EQ(KorvikScript::FormatFloat(-std::numeric_limits<float>::infinity()), "-inf");
}

// A class of the test program's own: parameter kinds that the library's operations do not all have yet.
class UHostProbeLibrary : public UBlueprintFunctionLibrary
{
	KORVIK_DECLARE_CLASS(UHostProbeLibrary, UBlueprintFunctionLibrary)

public:
	// Each output is computed from the value it had on entry, so the result reveals the starting
	// value: 8 for Count means that it began at its default of 7.
	static void FillOutputs(int32& Count, FVector& Where, bool& Flag)
	{
		Count += 1;
		Where = Where * 2.f;
		Flag = !Flag;
	}
	// Gives the enumerator's number, so a script can show which one arrived: the tests read 1 for
	// the default E_Y and 2 for E_Z.
	static int32 AxisValue(AxisEnum Axis) { return static_cast<int32>(Axis); }
	static float Half(float Value) { return Value * 0.5f; }
	// Shares its name with KorvikBPLibrary.Now, which makes a bare Now() in a script ambiguous.
	// The fixed result of -1 identifies this one when the class is named.
	static float Now() { return -1.f; }
	// Writes through a reference to a base-class pointer. If a variable of a derived pointer type
	// were accepted, the function could store an object of the wrong class in it.
	static void ResetObject(UObject*& Object) { Object = nullptr; }
	// Joins its arguments into one text so that a test can see how each arrived: "Mesh_2", 255 and
	// true come back as "Mesh_2 255 yes".
	static FString Describe(FName Name, uint8 Small, bool Flag)
	{
		return Name.ToString() + FString(" ") + FString::FromInt(Small) + (Flag ? FString(" yes") : FString(" no"));
	}
};

// Registers the class and its functions for the whole test program, so scripts in the tests above
// can call them too. The parameter texts repeat the C++ signatures in order, and defaults are
// written in script syntax. Keep both in step when a signature changes.
KORVIK_IMPLEMENT_CLASS(UHostProbeLibrary, "/Script/HostTests", nullptr)
KORVIK_FUNCTION(UHostProbeLibrary, FillOutputs, FUNC_HasDefaults, "int32& Count [out] = 7, FVector& Where = (1, 2, 3), bool& Flag [out] = true")
KORVIK_FUNCTION(UHostProbeLibrary, AxisValue, FUNC_HasDefaults, "AxisEnum Axis = AxisEnum::E_Y")
KORVIK_FUNCTION(UHostProbeLibrary, Now, 0, "")
KORVIK_FUNCTION(UHostProbeLibrary, Half, 0, "float Value")
KORVIK_FUNCTION(UHostProbeLibrary, ResetObject, 0, "UObject*& Object")
KORVIK_FUNCTION(UHostProbeLibrary, Describe, 0, "FName Name, uint8 Small, bool Flag")

TEST(HostScript, NewOutputVariablesStartFromTheParameterDefault)
{
	// The first call creates n, w and f from the defaults 7, (1, 2, 3) and true, giving 8, (2, 4,
	// 6) and false. The second call goes on from those values; starting from the defaults again
	// would print 8 twice. Where creates its variable even though it has a default and no [out]
	// mark.
	const FRun Run = RunScript("FillOutputs(n, w, f)\n"
							   "print n\n"
							   "print w\n"
							   "print f\n"
							   "FillOutputs(n, w, f)\n"
							   "print n\n"
							   "print w\n"
							   "print f\n"
							   // Omitted outputs with defaults take the default through a temporary.
							   "FillOutputs()\n");
	EXPECT_EQ(Run.Status, 0) << Run.Err;
	EXPECT_EQ(Run.Out, "8\n(2, 4, 6)\nfalse\n9\n(4, 8, 12)\ntrue\n");
}

TEST(HostScript, ParameterKindsOfTheirOwn)
{
	struct FCase
	{
		const char* Source;
		int Status;
		const char* Output; // printed text, or the error line
	};
	// A literal adapts to the parameter but a variable keeps its type: Half(3) gives 1.5, while x
	// = 3 makes an int32 that Half refuses. Integer literals are also held to the range of the
	// parameter, so 255 fits a uint8 and 256 or -1 stops the script before it runs.
	const FCase Cases[] = {
		{"print AxisValue(AxisEnum::E_Z)", 0, "2"},
		{"print AxisValue()", 0, "1"},
		{"print AxisValue(Axis=E_Z)", 2, "t.kvs:1:22: unknown variable 'E_Z'; an enumerator is written with its enumeration: AxisEnum::E_Z"},
		{"print AxisValue(BooleanType::E_Union)", 2,
			"t.kvs:1:17: parameter 'Axis' of AxisValue wants AxisEnum (AxisEnum::E_...), but BooleanType::E_Union is BooleanType"},
		{"print AxisValue(AxisEnum::AxisEnum_MAX)", 2, "t.kvs:1:17: AxisEnum has no enumerator 'AxisEnum_MAX'; it has E_X, E_Y, E_Z, E_None"},
		{"print Now()", 2, "t.kvs:1:7: more than one class offers Now; write KorvikBPLibrary.Now or HostProbeLibrary.Now"},
		{"print HostProbeLibrary.Now()", 0, "-1"},
		{"print Half(3)", 0, "1.5"},
		{"x = 3.0\nprint Half(x)", 0, "1.5"},
		{"x = 3\nprint Half(x)", 2,
			"t.kvs:2:12: parameter 'Value' of Half wants float (a number), but the variable 'x' is int32; a variable first set to an integer is an int32 (set "
			"it to 5.0, "
			"not 5, for a float)"},
		{"print Half(Now())", 2, "t.kvs:1:12: more than one class offers Now; write KorvikBPLibrary.Now or HostProbeLibrary.Now"},
		{"print Describe(\"Mesh_2\", 255, true)", 0, "Mesh_2 255 yes"},
		{"print Describe(\"None\", 0, false)", 0, "None 0 no"},
		{"print Describe(\"a\", 256, true)", 2, "t.kvs:1:21: the integer 256 does not fit uint8 (0 to 255)"},
		{"print Describe(\"a\", -1, true)", 2, "t.kvs:1:21: the integer -1 does not fit uint8 (0 to 255)"},
		// A reference to a base pointer could be pointed elsewhere: only the exact type may go there.
		{"s = NewEventSink(\"s\")\nResetObject(s)", 2,
			"t.kvs:2:13: parameter 'Object' of ResetObject wants UObject* (an object or null), but the variable 's' is UKorvikEventSink*"},
		{"ResetObject(null)", 0, ""},
	};
	for (const FCase& Case : Cases)
	{
		const FRun Run = RunScript(Case.Source);
		EXPECT_EQ(Run.Status, Case.Status) << Case.Source << "\n" << Run.Err;
		// An empty Output means that nothing is printed at all, not an empty line, so the line
		// feed is added only when there is text.
		const std::string Expected = *Case.Output ? std::string(Case.Output) + "\n" : std::string();
		EXPECT_EQ(Case.Status == 0 ? Run.Out : Run.Err, Expected) << Case.Source;
	}
}

// Defaults are registered as text, so a mistyped one would otherwise surface only when a script
// leaves that parameter out. The probe class above is registered too and is held to the same rule.
TEST(HostScript, EveryRegisteredDefaultReadsAsItsParameterType)
{
	EnsureEngineStarted();
	const std::vector<std::string> Problems = KorvikScript::FindUnreadableDefaults();
	std::string All;
	for (const std::string& Problem : Problems)
	{
		// The problems are joined so that a single failure names all of them.
		All += Problem + "\n";
	}
	EXPECT_TRUE(Problems.empty()) << All;
}

// The other command tests call the host inside this process; this one starts the real executable
// through the shell, so it also covers the step from the host's result to the process exit code.
TEST(HostCommands, TheProgramExitsWithTheStatusOfWhatHappened)
{
	// The korvik program sits beside this test program in the build folder.
	const std::filesystem::path Korvik = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "korvik";
	if (!std::filesystem::exists(Korvik))
	{
		// Skipping ends the test body here, so a build that holds only the tests does not count as
		// a failure.
		GTEST_SKIP() << "korvik is not built beside the tests";
	}
	const std::filesystem::path Dir = std::filesystem::path(testing::TempDir()) / "korvik-program";
	std::filesystem::remove_all(Dir);
	std::filesystem::create_directories(Dir);
	struct FCase
	{
		const char* Script;
		int Status;
		const char* Output;
	};
	// One script for each exit code. The index fault with status 1 comes while running, so the "1"
	// before it is printed. The unknown function with status 2 is found beforehand, so the same
	// print leaves nothing.
	const FCase Cases[] = {
		{"m = GeneratePlaneFromBounds()\nprint m\n", 0, "MeshData(Verts=4, Tris=6, Normals=4, UVs=4, Colors=0, Time=0, Updated=false)\n"},
		{"print 1\nprint GeneratePlaneFromBounds().Verts[9]\n", 1, "1\n"},
		{"print 1\nGetBound()\n", 2, ""},
	};
	int Index = 0;
	for (const FCase& Case : Cases)
	{
		const std::filesystem::path Script = Dir / ("case" + std::to_string(Index++) + ".kvs");
		std::ofstream(Script) << Case.Script;
		const std::filesystem::path Printed = Dir / "printed.txt";
		// Only standard output is kept for the comparison; error text is thrown away. The shell
		// empties printed.txt on each command, so one file serves all the cases.
		const std::string Command =
			Korvik.string() + " run " + Script.string() + " --out " + (Dir / "out").string() + " > " + Printed.string() + " 2>/dev/null";
		const int Raw = std::system(Command.c_str());
		// std::system returns a wait status, not the exit code, and WEXITSTATUS means something
		// only after a normal exit. On Linux an exit code of 1 comes back as 256, so comparing Raw
		// directly would be wrong.
		ASSERT_TRUE(WIFEXITED(Raw)) << Command;
		EXPECT_EQ(WEXITSTATUS(Raw), Case.Status) << Case.Script;
		std::ifstream In(Printed);
		std::stringstream Text;
		// For an empty file this insertion sets the fail bit on Text, but str() still gives an
		// empty string, which is what the status 2 case expects.
		Text << In.rdbuf();
		EXPECT_EQ(Text.str(), Case.Output) << Case.Script;
	}
	std::filesystem::remove_all(Dir);
}

// A record that shares its name with an operation (CollapseVerts is both) is made when its own field
// names are given, wherever it stands; positional arguments call the operation.
TEST(HostScript, FieldNamesSelectARecordThatSharesAnOperationsName)
{
	// With radius 10 around the origin, (1, 0, 0) collapses to (5, 5, 5) and (50, 0, 0) is out of
	// reach. The second call uses radius 100 around (50, 0, 0), which takes in both points. There
	// the record is built inside the argument list, and the lower-case "radii" shows that field
	// names ignore case.
	const FRun Run = RunScript("c = CollapseVerts(Locations=[(0, 0, 0)], Radii=[10], CollapseTo=[(5, 5, 5)])\n"
							   "print c\n"
							   "verts = [(1, 0, 0), (50, 0, 0)]\n"
							   "rest = [(1, 0, 0), (50, 0, 0)]\n"
							   "CollapseVerts(null, verts, rest, c)\n"
							   "print verts\n"
							   "CollapseVerts(null, verts, rest, CollapseData=CollapseVerts(radii=[100], Locations=[(50, 0, 0)], CollapseTo=[(7, 7, 7)]))\n"
							   "print verts\n"
							   "print CollapseVerts(Radii=[2.5])\n");
	EXPECT_EQ(Run.Status, 0) << Run.Err;
	EXPECT_EQ(Run.Out,
		"CollapseVerts(Locations=[(0, 0, 0)], Radii=[10], CollapseTo=[(5, 5, 5)])\n"
		"[(5, 5, 5), (50, 0, 0)]\n"
		"[(7, 7, 7), (7, 7, 7)]\n"
		"CollapseVerts(Locations=[], Radii=[2.5], CollapseTo=[])\n");

	struct FCase
	{
		const char* Source;
		const char* Message;
	};
	const FCase Cases[] = {
		// Without field names the operation is meant, and it needs its own arguments.
		{"x = CollapseVerts()",
			"t.kvs:1:5: CollapseVerts needs a value for parameter 'Mesh' (USkeletalMeshComponent* (an object or null)); give it as argument 1 or as Mesh=..."},
		// One name that is not a field of the record keeps the whole call an operation call.
		{"x = CollapseVerts(Locations=[(0, 0, 0)], Verts=v)",
			"t.kvs:1:19: CollapseVerts has no parameter 'Locations'; its parameters are Mesh, Verts, StaticVerts, CollapseData"},
		// The record is still checked against what receives it.
		{"m = MeshData(Verts=[CollapseVerts(Radii=[1])])",
			"t.kvs:1:21: element 0 of Verts of MeshData wants FVector (x, y, z), but this is a CollapseVerts value"},
	};
	for (const FCase& Case : Cases)
	{
		const FRun Refused = RunScript(Case.Source);
		EXPECT_EQ(Refused.Status, 2) << Case.Source;
		EXPECT_EQ(Refused.Err, std::string(Case.Message) + "\n") << Case.Source;
	}
}

namespace
{
// Works from inside a folder, and comes back.
class FWorkingFolder
{
public:
	// Previous is initialised before the body changes the folder, so it holds the old one. A path
	// that cannot be entered makes current_path throw, and the destructor does not run for an
	// object that was never finished.
	explicit FWorkingFolder(const std::filesystem::path& Path) : Previous(std::filesystem::current_path()) { std::filesystem::current_path(Path); }
	// Runs on every way out of the scope, including the early return of a failed ASSERT, so the
	// folder change does not leak into later tests.
	~FWorkingFolder() { std::filesystem::current_path(Previous); }

private:
	std::filesystem::path Previous;
};
} // namespace

// Host makers open a relative path beside the script, whatever folder korvik runs from; the library's
// file operations keep folder and name as given, so they stay relative to the working folder.
TEST(HostCommands, HostMakersReadFilesBesideTheScript)
{
	// __FILE__ can be a relative path, depending on how the compiler was called. It is made
	// absolute now, because after a change of working folder it would lead somewhere else.
	const std::filesystem::path Examples = std::filesystem::absolute(std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "examples");
	const std::filesystem::path Dir = std::filesystem::path(testing::TempDir()) / "korvik-script-folder";
	std::filesystem::remove_all(Dir);
	std::filesystem::create_directories(Dir / "scripts");
	std::filesystem::create_directories(Dir / "work");
	const std::string Pixels = (Examples / "pixels.kvs").string();
	// Declared outside the block so that the result outlives it, while the working folder is
	// already restored when the checks run.
	FRun Beside;
	{
		FWorkingFolder Inside(Examples);
		Beside = RunArgs({"run", "pixels.kvs", "--out", (Dir / "out").string(), "--seed", "1"});
	}
	FRun Elsewhere;
	{
		FWorkingFolder Inside(Dir / "work");
		// Same script, seed and output folder as before; only the working folder and the way the
		// script is named differ, so any difference in the output comes from them.
		Elsewhere = RunArgs({"run", Pixels, "--out", (Dir / "out").string(), "--seed", "1"});
	}
	EXPECT_EQ(Beside.Status, 0) << Beside.Err;
	EXPECT_EQ(Elsewhere.Status, 0) << Elsewhere.Err;
	// Status 0 would not be enough: an image that cannot be read gives a null material and the
	// script carries on.
	EXPECT_EQ(Elsewhere.Err, "") << "the image beside the script is found";
	EXPECT_EQ(Elsewhere.Out, Beside.Out);
	EXPECT_EQ(Lines(Elsewhere.Out).at(0), "(1, 1, 1, 1)") << "the image's white ground was drawn";

	// A relative script path from another folder; an absolute image path is kept as it is.
	std::filesystem::copy_file(Examples / "pixels_house.png", Dir / "scripts" / "house.png");
	// The target is filled with blue, (0, 0, 1, 1), between the two image draws. Without that, the
	// white left by the first image would make the second check pass even if the absolute path had
	// failed to load.
	std::ofstream(Dir / "scripts" / "files.kvs") << "target = NewRenderTarget(4, 4)\n"
												 << "DrawMaterialToRenderTarget(null, target, LoadImageMaterial(\"house.png\"))\n"
												 << "GetPixelsAsLinearColor(target, beside)\n"
												 << "print beside[0]\n"
												 << "DrawMaterialToRenderTarget(null, target, NewColorMaterial((0, 0, 1, 1)))\n"
												 << "DrawMaterialToRenderTarget(null, target, LoadImageMaterial(\"" << (Examples / "pixels_house.png").string()
												 << "\"))\n"
												 << "GetPixelsAsLinearColor(target, absolute)\n"
												 << "print absolute[0]\n"
												 << "print WriteToFile(\"./\", \"note.txt\", \"kept\", true)\n";
	// Stays in force until the test ends, since the relative script path and the "./" given to
	// WriteToFile both depend on it.
	FWorkingFolder Inside(Dir / "work");
	const FRun Made = RunArgs({"run", "../scripts/files.kvs", "--out", (Dir / "out").string()});
	EXPECT_EQ(Made.Status, 0) << Made.Err;
	EXPECT_EQ(Made.Err, "");
	EXPECT_EQ(Made.Out, "(1, 1, 1, 1)\n(1, 1, 1, 1)\ntrue\n");
	EXPECT_TRUE(std::filesystem::exists(Dir / "work" / "note.txt")) << "library file operations keep the name as given";
	EXPECT_FALSE(std::filesystem::exists(Dir / "scripts" / "note.txt"));
}

// Image files that crashed, stalled or gave wrong pixels: a script that loads them goes on with a
// null material and a warning for each, and ends with status 0.
TEST(HostCommands, HostileImageFilesGiveNullMaterialsAndTheScriptGoesOn)
{
	// The paths are written into the script text, and an absolute path is used as it stands, so
	// the files are found wherever the tests are started.
	const std::filesystem::path Fixtures =
		std::filesystem::absolute(std::filesystem::path(__FILE__).parent_path().parent_path() / "Fuzz" / "corpus" / "FuzzImage");
	std::ostringstream Source;
	std::vector<std::string> Names;
	for (const auto& Entry : std::filesystem::directory_iterator(Fixtures))
	{
		if (Entry.path().filename().string().rfind("hostile_", 0) == 0)
		{
			Names.push_back(Entry.path().filename().string());
		}
	}
	// A directory listing comes in no fixed order. Sorting gives the script the same sequence on
	// every machine, which makes failures comparable.
	std::sort(Names.begin(), Names.end());
	// If the files were moved or renamed, the script would load nothing and the rest of the test
	// would pass without testing anything.
	ASSERT_GE(Names.size(), 6u);
	Source << "target = NewRenderTarget(2, 2)\n";
	for (const std::string& Name : Names)
	{
		// Each material is printed and then used for drawing, so the test covers both the failed
		// load and an operation that receives the null it left.
		Source << "m = LoadImageMaterial(\"" << (Fixtures / Name).string() << "\")\nprint m\nDrawMaterialToRenderTarget(null, target, m)\n";
	}
	Source << "print \"after\"\n";
	// Must exist before the script runs, because the warnings are logged during the run and looked
	// up at the end.
	FLogCapture Log;
	const FRun Run = RunScript(Source.str());
	EXPECT_EQ(Run.Status, 0) << Run.Err;
	std::string Expected;
	for (size_t Index = 0; Index < Names.size(); ++Index)
	{
		Expected += "null\n";
	}
	// One "null" for each file followed by "after" shows that no load ended the script early or
	// returned a material.
	EXPECT_EQ(Run.Out, Expected + "after\n");
	for (const std::string& Name : Names)
	{
		// The full path ties each warning to its own file, so one file's warning cannot stand in
		// for another's. The text after the colon is left open. The joined string lives until the
		// end of the call, so passing its c_str() is valid.
		EXPECT_TRUE(Log.Contains(("Cannot read image " + (Fixtures / Name).string() + ": ").c_str())) << Name;
	}
}
