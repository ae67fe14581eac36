/*
 * Turns a command line into a script run, a function listing or a function description, and the
 * outcome into an exit status. Main starts the engine and hands the arguments to RunCommand, which
 * checks them before calling the matching function. A run passes from RunScriptFile, which reads
 * the text, to RunScriptText, which compiles it, prepares the output folder and only then executes
 * it. Listing and describing both work from the sorted result of CallableFunctions. Results go to
 * Out and complaints to Err, which Main binds to the standard streams.
 */
#include "HostCommands.h"
#include "HostLibrary.h"
#include "EngineLoop.h"
#include "KorvikScript.h"
#include "ScriptValues.h"
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace KorvikHost
{
namespace
{
const char* const Usage = "usage: korvik run FILE [--out DIR] [--seed N]\n"
						  "       korvik list\n"
						  "       korvik describe NAME\n";

// The lambda takes unsigned char because std::tolower is undefined for negative values, which
// bytes of UTF-8 text can be where char is signed.
std::string Lower(std::string Text)
{
	std::transform(Text.begin(), Text.end(), Text.begin(), [](unsigned char Char) { return static_cast<char>(std::tolower(Char)); });
	return Text;
}

struct FListed
{
	UClass* Class;
	UFunction* Function;
};

// Gathers the functions of every class, then sorts them ignoring case: by class name first, and by
// function name only where the class names are equal.
std::vector<FListed> CallableFunctions()
{
	std::vector<FListed> Listed;
	for (UClass* Class : GetAllClasses())
	{
		for (UFunction* Function : Class->Functions)
		{
			Listed.push_back({Class, Function});
		}
	}
	std::sort(Listed.begin(), Listed.end(), [](const FListed& A, const FListed& B) {
		const std::string ClassA = Lower(A.Class->GetName().ToUtf8());
		const std::string ClassB = Lower(B.Class->GetName().ToUtf8());
		if (ClassA != ClassB)
		{
			return ClassA < ClassB;
		}
		return Lower(A.Function->GetName().ToUtf8()) < Lower(B.Function->GetName().ToUtf8());
	});
	return Listed;
}

// Accepts decimal digits only, since strtoull by itself would also take leading spaces and a sign.
// Ten characters is the length of 4294967295, so the parsed value cannot overflow 64 bits;
// 4294967296 passes the length check and is refused by the range check. Seed is written only on
// success.
bool ParseSeed(const std::string& Text, unsigned& Seed)
{
	if (Text.empty() || Text.find_first_not_of("0123456789") != std::string::npos || Text.size() > 10)
	{
		return false;
	}
	const unsigned long long Value = std::strtoull(Text.c_str(), nullptr, 10);
	if (Value > 0xffffffffull)
	{
		return false;
	}
	Seed = static_cast<unsigned>(Value);
	return true;
}

// Drops the folder and the last extension: "a/demo.txt" gives "out/demo/", and a name without a
// stem gives "out/script/".
std::string DefaultOutDir(const std::string& FileName)
{
	const std::string Stem = std::filesystem::path(FileName).stem().string();
	return "out/" + (Stem.empty() ? std::string("script") : Stem) + "/";
}
} // namespace

int RunScriptText(const std::string& Source, const std::string& FileName, const FRunOptions& Options, std::ostream& Out, std::ostream& Err)
{
	// OutDir cannot be empty after this line, which the call to back() below relies on.
	std::string OutDir = Options.OutDir.empty() ? DefaultOutDir(FileName) : Options.OutDir;
	if (OutDir.back() != '/')
	{
		OutDir += '/';
	}
	// A byte-order mark that an editor put in front of the text is not part of the script.
	const bool bHasBom = Source.size() >= 3 && Source.compare(0, 3, "\xEF\xBB\xBF") == 0;
	KorvikScript::FDiagnostic Error;
	// Compiling comes before the folder is created, so a script that fails its check leaves no new
	// output folder behind.
	std::unique_ptr<KorvikScript::FProgram> Program = KorvikScript::FProgram::Compile(bHasBom ? Source.substr(3) : Source, FileName, OutDir, Error);
	if (!Program)
	{
		Err << Error.ToString() << "\n";
		return 2;
	}
	std::error_code Failure;
	// The error_code overload reports failure through Failure instead of throwing; a folder that
	// already exists is not an error.
	std::filesystem::create_directories(std::filesystem::path(OutDir), Failure);
	if (Failure)
	{
		Err << "korvik: cannot create the output folder " << OutDir << ": " << Failure.message() << "\n";
		return 2;
	}
	// rand() is seeded once per run, never by the library.
	std::srand(Options.bHasSeed ? Options.Seed : static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count()));
	// The previous output and script folder are kept here and put back after the run, before its
	// result is examined, so a failed script restores them too.
	std::ostream* Previous = KorvikScript::SetHostOutput(&Out);
	// Files the script names for host makers lie beside the script, wherever korvik runs from.
	const std::string PreviousFolder = SetScriptFolder(std::filesystem::path(FileName).parent_path().string());
	const bool bRan = Program->Run(Error);
	// Background work (task completions that fire delegates) finishes before the run ends.
	FEngineLoop::PumpUntilIdle();
	Out.flush();
	SetScriptFolder(PreviousFolder);
	KorvikScript::SetHostOutput(Previous);
	if (!bRan)
	{
		Err << Error.ToString() << "\n";
		return 1;
	}
	return 0;
}

int RunScriptFile(const std::string& Path, const FRunOptions& Options, std::ostream& Out, std::ostream& Err)
{
	std::error_code Failure;
	// Binary mode hands the bytes over without newline translation.
	std::ifstream File(Path, std::ios::binary);
	// Opening a directory as a stream can succeed on some platforms, so that case is tested
	// separately.
	if (!File || std::filesystem::is_directory(Path, Failure))
	{
		Err << Path << ":1:1: cannot open the script file\n";
		return 2;
	}
	std::stringstream Text;
	Text << File.rdbuf();
	return RunScriptText(Text.str(), Path, Options, Out, Err);
}

void ListFunctions(std::ostream& Out)
{
	for (const FListed& Item : CallableFunctions())
	{
		Out << Item.Function->GetSignatureText().ToUtf8() << "\n";
	}
}

int DescribeFunction(const std::string& Name, std::ostream& Out, std::ostream& Err)
{
	// Splits at the first dot. Without one the class name stays empty and matches every class, so
	// a function name found in several classes is printed once for each.
	const size_t Dot = Name.find('.');
	const std::string ClassName = Dot == std::string::npos ? std::string() : Name.substr(0, Dot);
	const std::string FunctionName = Dot == std::string::npos ? Name : Name.substr(Dot + 1);
	std::vector<std::string> AllNames;
	int Found = 0;
	for (const FListed& Item : CallableFunctions())
	{
		// Names are collected before the filter, so suggestions draw on all classes even when the
		// class part was the mistake.
		AllNames.push_back(Item.Function->GetName().ToUtf8());
		const bool bClassMatches =
			ClassName.empty() || Lower(ClassName) == Lower(Item.Class->GetName().ToUtf8()) || Lower(ClassName) == Lower(Item.Class->CppName.ToUtf8());
		if (!bClassMatches || Lower(FunctionName) != Lower(Item.Function->GetName().ToUtf8()))
		{
			continue;
		}
		++Found;
		Out << Item.Function->GetSignatureText().ToUtf8() << "\n";
		for (const FProperty* Param : Item.Function->ChildProperties)
		{
			if (!Param->DefaultValueText.IsEmpty())
			{
				Out << "  default " << Param->GetName().ToUtf8() << " = " << Param->DefaultValueText.ToUtf8() << "\n";
			}
		}
	}
	if (Found == 0)
	{
		Err << "korvik: unknown function '" << Name << "'" << KorvikScript::DidYouMean(KorvikScript::NearestNames(FunctionName, AllNames)) << "\n";
		return 2;
	}
	return 0;
}

int RunCommand(const std::vector<std::string>& Args, std::ostream& Out, std::ostream& Err)
{
	if (Args.empty())
	{
		Err << Usage;
		return 2;
	}
	const std::string& Command = Args[0];
	if (Command == "help" || Command == "--help" || Command == "-h")
	{
		Out << Usage;
		return 0;
	}
	if (Command == "list")
	{
		if (Args.size() != 1)
		{
			Err << "korvik: list takes no arguments\n" << Usage;
			return 2;
		}
		ListFunctions(Out);
		return 0;
	}
	if (Command == "describe")
	{
		if (Args.size() != 2)
		{
			Err << "korvik: describe takes one function name\n" << Usage;
			return 2;
		}
		return DescribeFunction(Args[1], Out, Err);
	}
	if (Command == "run")
	{
		FRunOptions Options;
		std::string Path;
		for (size_t Index = 1; Index < Args.size(); ++Index)
		{
			const std::string& Arg = Args[Index];
			if (Arg == "--out" || Arg == "--seed")
			{
				if (Index + 1 >= Args.size())
				{
					Err << "korvik: " << Arg << " needs a value\n" << Usage;
					return 2;
				}
				// The next argument is taken as the value whatever it looks like, and the index
				// moves past it so that it is not read again as an option or path. When an option
				// is repeated, the last value wins.
				const std::string& Value = Args[++Index];
				if (Arg == "--out")
				{
					if (Value.empty())
					{
						Err << "korvik: --out needs a folder\n";
						return 2;
					}
					Options.OutDir = Value;
				}
				else if (!ParseSeed(Value, Options.Seed))
				{
					Err << "korvik: --seed wants a whole number from 0 to 4294967295, not '" << Value << "'\n";
					return 2;
				}
				else
				{
					Options.bHasSeed = true;
				}
				continue;
			}
			// A lone "-" is not treated as an option and falls through to become the path.
			if (Arg.size() > 1 && Arg[0] == '-')
			{
				Err << "korvik: unknown option '" << Arg << "'\n" << Usage;
				return 2;
			}
			if (!Path.empty())
			{
				Err << "korvik: run takes one script file\n" << Usage;
				return 2;
			}
			Path = Arg;
		}
		// Also reached when the path given was an empty string.
		if (Path.empty())
		{
			Err << "korvik: run needs a script file\n" << Usage;
			return 2;
		}
		return RunScriptFile(Path, Options, Out, Err);
	}
	Err << "korvik: unknown command '" << Command << "'\n" << Usage;
	return 2;
}

int Main(int Argc, char** Argv)
{
	std::vector<std::string> Args;
	for (int Index = 1; Index < Argc; ++Index)
	{
		Args.emplace_back(Argv[Index]);
	}
	FEngineLoop::Init();
	// Stays 2 if RunCommand throws before returning a status; the catch below lets the engine
	// still shut down.
	int Status = 2;
	try
	{
		Status = RunCommand(Args, std::cout, std::cerr);
	}
	catch (const std::exception& Exception)
	{
		// Nothing the host does should throw; if something does, say so instead of aborting.
		std::cout.flush();
		std::cerr << "korvik: " << Exception.what() << "\n";
		Status = 2;
	}
	std::cout.flush();
	FEngineLoop::Exit();
	return Status;
}
} // namespace KorvikHost
