// The program's runtime: the block of variables, and the statements run one frame each.
#include "ScriptCompiler.h"

namespace KorvikScript
{
FProgram::~FProgram() = default;

// Works in three stages: parse the whole source, compile statement by statement, then lay out the
// variables. The first error in either of the first two stages fills Error and gives null, and no
// partial program is returned.
std::unique_ptr<FProgram> FProgram::Compile(const std::string& Source, const std::string& FileName, const std::string& OutDir, FDiagnostic& Error)
{
	std::vector<FStatement> Statements;
	if (!ParseScript(Source, FileName, Statements, Error))
	{
		return nullptr;
	}
	std::unique_ptr<FProgram> Program(new FProgram());
	Program->FileName = FileName;
	FCompileContext Context(*Program, FileName);
	// Added before any statement is compiled, so that scripts can refer to OutDir. Its value is
	// written by BuildLocals, once storage exists.
	FProperty* StringType = KorvikReflection::CreateProperty<FString>(FName("OutDir"), 0);
	Context.AddVariable("OutDir", Context.Own(StringType));
	FCodeGenerator Generator(Context);
	for (const FStatement& Statement : Statements)
	{
		if (FChecked Compiled = Generator.CompileStatement(Statement); !Compiled)
		{
			Error = Compiled.Why();
			return nullptr;
		}
	}
	// Must follow the last change to Variables, because offsets and block size are computed once
	// from the whole list.
	Program->BuildLocals(OutDir);
	return Program;
}

void FProgram::BuildLocals(const std::string& OutDir)
{
	int32 Size = 0;
	int32 Alignment = 1;
	TArray<FProperty*> Properties;
	for (FVariable& Variable : Variables)
	{
		const int32 Align = Variable.Property->GetMinAlignment();
		// Rounds Size up to the next multiple of Align: with 5 bytes used and alignment 4, (5 + 3)
		// / 4 * 4 gives 8.
		Size = (Size + Align - 1) / Align * Align;
		Variable.Property->Offset_Internal = Size;
		Size += Variable.Property->GetSize();
		Alignment = std::max(Alignment, Align);
		Properties.Add(Variable.Property.get());
	}
	Locals = FReflectedValues(Properties, Size, Alignment);
	*Variable<FString>("OutDir") = FString(OutDir);
}

// Each statement runs in a frame of its own, but all frames share the Locals block, which is how a
// later statement sees earlier assignments. The first runtime error ends the run.
bool FProgram::Run(FDiagnostic& Error)
{
	uint8* Block = Locals.GetData();
	for (FStatementCode& Statement : Statements)
	{
		for (const auto& Init : Statement.Inits)
		{
			Init.first->CopyCompleteValue(Block + Init.first->Offset_Internal, Init.second);
		}
		FFrame Frame(nullptr, Statement.Code.GetData(), Block);
		switch (Statement.Kind)
		{
		case EStatementKind::Call:
			Frame.Step(nullptr, nullptr);
			break;
		case EStatementKind::Print:
		{
			const void* Value;
			// An addressable value is printed from where it lives; any other needs scratch memory
			// of its type to be written into.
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
				Frame.Step(nullptr, Block + Statement.TargetVariable->Offset_Internal);
			}
			else
			{
				// Two pieces of code share the frame: TargetCode finds the address, then Code
				// writes its result there. The target is therefore evaluated before the value.
				Frame.Code = Statement.TargetCode.GetData();
				Frame.MostRecentPropertyAddress = nullptr;
				Frame.Step(nullptr, nullptr);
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

// Exact, case-sensitive search; null when no variable has the name.
const FProperty* FProgram::FindVariable(const std::string& Name) const
{
	for (const FVariable& Variable : Variables)
	{
		if (Variable.Name == Name)
		{
			return Variable.Property.get();
		}
	}
	return nullptr;
}

// Null for an unknown name and also while the block has no storage.
void* FProgram::VariableAddress(const std::string& Name) const
{
	const FProperty* Property = FindVariable(Name);
	return Property && Locals.GetData() ? Locals.GetData() + Property->Offset_Internal : nullptr;
}
} // namespace KorvikScript
