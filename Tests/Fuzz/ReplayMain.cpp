// Replays a fuzz target's corpus as an ordinary test: every file under the given folders (or the
// given files) goes through the target once, in name order. A crash, a sanitizer report or an input
// past its budget stops the run; a corpus with no file is a failure too, so a lost folder shows.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);

int main(int Argc, char** Argv)
{
	std::vector<std::filesystem::path> Inputs;
	for (int Index = 1; Index < Argc; ++Index)
	{
		const std::filesystem::path Path(Argv[Index]);
		std::error_code Failure;
		if (std::filesystem::is_directory(Path, Failure))
		{
			for (const auto& Entry : std::filesystem::recursive_directory_iterator(Path))
			{
				if (Entry.is_regular_file())
				{
					Inputs.push_back(Entry.path());
				}
			}
		}
		else
		{
			Inputs.push_back(Path);
		}
	}
	std::sort(Inputs.begin(), Inputs.end());
	if (Inputs.empty())
	{
		std::fprintf(stderr, "replay: no inputs\n");
		return 1;
	}
	for (const std::filesystem::path& Input : Inputs)
	{
		std::ifstream Stream(Input, std::ios::binary);
		if (!Stream)
		{
			std::fprintf(stderr, "replay: cannot read %s\n", Input.string().c_str());
			return 1;
		}
		const std::vector<char> Bytes((std::istreambuf_iterator<char>(Stream)), std::istreambuf_iterator<char>());
		std::fprintf(stderr, "replay: %s\n", Input.string().c_str());
		LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size());
	}
	std::printf("replay: %zu inputs, no finding\n", Inputs.size());
	return 0;
}
