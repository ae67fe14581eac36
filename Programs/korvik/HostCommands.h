#pragma once
// The korvik commands: run a script, list and describe the script-callable functions.
#include <ostream>
#include <string>
#include <vector>

namespace KorvikHost
{
// Runs one command line (without the program name) on an engine that is already started; returns
// the exit status: 0 on success, 1 when a script fails while running, 2 for usage, reading and
// checking errors.
int RunCommand(const std::vector<std::string>& Args, std::ostream& Out, std::ostream& Err);

// `korvik run`: reads, checks, then runs the script and waits for its background work.
struct FRunOptions
{
	std::string OutDir; // empty: "out/<script file stem>/"
	bool bHasSeed = false;
	unsigned Seed = 0;
};
int RunScriptFile(const std::string& Path, const FRunOptions& Options, std::ostream& Out, std::ostream& Err);
// FileName names the script in messages; relative paths given to host makers resolve against its folder.
int RunScriptText(const std::string& Source, const std::string& FileName, const FRunOptions& Options, std::ostream& Out, std::ostream& Err);

// One line per script-callable function, sorted by class, then name.
void ListFunctions(std::ostream& Out);
// The function's line and the defaults of its parameters; 2 with suggestions for an unknown name.
int DescribeFunction(const std::string& Name, std::ostream& Out, std::ostream& Err);

// The whole program: starts the engine, runs the command, shuts the engine down.
int Main(int Argc, char** Argv);
} // namespace KorvikHost
