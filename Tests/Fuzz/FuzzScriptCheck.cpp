// The script front end on any text: reading and checking either yields a program or one error that
// names a place inside the text; nothing runs.
#include "FuzzSupport.h"
#include "KorvikScript.h"
#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	KorvikFuzz::Start();
	KorvikFuzz::FBudget Budget(2.0);
	const std::string Source(reinterpret_cast<const char*>(Data), Size);

	Budget.Stage("ParseScript");
	std::vector<KorvikScript::FStatement> Statements;
	KorvikScript::FDiagnostic ParseError;
	const bool bRead = KorvikScript::ParseScript(Source, "fuzz.kvs", Statements, ParseError);

	Budget.Stage("FProgram::Compile");
	KorvikScript::FDiagnostic Error;
	std::unique_ptr<KorvikScript::FProgram> Program = KorvikScript::FProgram::Compile(Source, "fuzz.kvs", KorvikFuzz::Folder().Dir().ToUtf8(), Error);
	if (!bRead && Program)
	{
		KorvikFuzz::Fail("a script that does not read compiled");
	}
	if (!Program)
	{
		// Lines are counted from 1 and never past the text's last line (plus one for a missing end).
		const long Lines =
			1 + static_cast<long>(std::count(Source.begin(), Source.end(), '\n')) + static_cast<long>(std::count(Source.begin(), Source.end(), '\r'));
		if (Error.Message.empty() || Error.Pos.Line < 1 || Error.Pos.Col < 1 || Error.Pos.Line > Lines + 1)
		{
			KorvikFuzz::Fail(("an error without a sound place: " + Error.ToString()).c_str());
		}
	}
	return 0;
}
