// Engine names: one process-wide table, comparison without regard to case, a trailing "_N" kept as a
// number suffix, and None.
#include "KorvikTestHelpers.h"
#include <atomic>
#include <cctype>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Checks that names compare and hash alike whatever their case, that a trailing number is split
// off and still prints back as written, and that the shared table stands up to concurrent use. Two
// case tables drive the comparison and suffix tests. The map test builds on both rules, since a
// lookup needs equal names to hash alike. The last test creates names on several threads and
// checks them on the main thread after joining.
struct FCompareCase
{
	const char* A;
	const char* B;
	bool bEqual;
};

const FCompareCase CompareCases[] = {
	{"Mesh", "Mesh", true},
	{"Mesh", "mesh", true},
	{"Mesh", "MESH", true},
	{"Mesh_2", "mesh_2", true},
	{"Mesh_2", "Mesh", false},
	{"Mesh_2", "Mesh_3", false},
	{"Mesh_02", "Mesh_2", false},
	{"Mesh_0", "Mesh", false},
	{"Mesh_0", "mesh_0", true},
	{"Mesh 2", "Mesh_2", false},
	{"Mesh_", "Mesh", false},
	{"None", "", true},
	{"none", "", true},
	{"NONE", "None", true},
	{"None_0", "None", false},
	{"Kästchen", "kästchen", true},
};

TEST(Names, CompareWithoutRegardToCaseAndByNumber)
{
	for (const FCompareCase& Case : CompareCases)
	{
		const FName A(Case.A);
		const FName B(Case.B);
		EXPECT_EQ(A == B, Case.bEqual) << Case.A << " vs " << Case.B;
		EXPECT_EQ(A != B, !Case.bEqual) << Case.A << " vs " << Case.B;
		if (Case.bEqual)
		{
			// A hash map looks only among entries with a matching hash, so equal names with
			// different hashes would become separate keys or fail to be found.
			EXPECT_EQ(GetTypeHash(A), GetTypeHash(B)) << "equal names must hash alike: " << Case.A;
		}
	}
}

struct FSplitCase
{
	const char* Text;
	const char* Plain;
	int32 Number; // the suffix plus one; 0 for none
};

// The number is stored plus one so that 0 can mean no suffix, which keeps "Mesh_0" (1) apart from
// "Mesh" (0). A suffix is split off only if printing the number restores the same text: "Mesh_02"
// read as 2 would come back as "Mesh_2".
const FSplitCase SplitCases[] = {
	{"Mesh", "Mesh", 0}, {"Mesh_2", "Mesh", 3}, {"Mesh_0", "Mesh", 1}, {"Mesh_10", "Mesh", 11}, {"Mesh_02", "Mesh_02", 0}, // leading zero: part of the text
	{"Mesh_00", "Mesh_00", 0}, {"Mesh__3", "Mesh_", 4}, {"Mesh_", "Mesh_", 0}, {"Mesh2", "Mesh2", 0}, // digits without "_" are text
	{"_5", "_5", 0}, // nothing before the suffix
	{"5", "5", 0}, {"A_1_2", "A_1", 3}, {"A_99999999", "A", 100000000}, {"A_99999999999", "A_99999999999", 0}, // does not fit
};

TEST(Names, TrailingNumberIsASuffix)
{
	for (const FSplitCase& Case : SplitCases)
	{
		const FName Name(Case.Text);
		EXPECT_EQ(Name.GetPlainNameString().ToUtf8(), Case.Plain) << Case.Text;
		EXPECT_EQ(Name.GetNumber(), Case.Number) << Case.Text;
		EXPECT_EQ(Name.ToString().ToUtf8(), Case.Text) << "the full text reads back: " << Case.Text;
		EXPECT_EQ(FName(Name.ToString()), Name) << Case.Text;
	}
}

TEST(Names, NoneIsTheDefaultAndTheEmptyText)
{
	const FName Default;
	EXPECT_TRUE(Default.IsNone());
	EXPECT_TRUE(FName(NAME_None).IsNone());
	EXPECT_TRUE(FName("").IsNone());
	// The cast selects the constructor that takes text; a null pointer counts as empty text.
	EXPECT_TRUE(FName(static_cast<const TCHAR*>(nullptr)).IsNone());
	EXPECT_TRUE(FName("nOnE").IsNone());
	EXPECT_FALSE(FName("None_0").IsNone());
	EXPECT_TRUE(Default == NAME_None);
	EXPECT_EQ(Default.ToString().ToUtf8(), "None");
	// The second argument is the stored number, not the printed one, so 0 adds no suffix.
	EXPECT_EQ(FName("Mesh", 0), FName("Mesh"));
}

TEST(Names, DisplayTextIsKeptAsWritten)
{
	const FName First("DisplayCaseProbe");
	const FName Upper("DISPLAYCASEPROBE");
	EXPECT_EQ(First, Upper);
	EXPECT_EQ(First.ToString().ToUtf8(), "DisplayCaseProbe");
	EXPECT_EQ(Upper.ToString().ToUtf8(), "DISPLAYCASEPROBE");
	// Spellings that differ in case share the index used for comparison, although each name above
	// still prints its own text.
	EXPECT_EQ(First.GetComparisonIndex(), Upper.GetComparisonIndex());
}

TEST(Names, MapKeysFindEveryCaseOfAName)
{
	TMap<FName, int32> Map;
	Map.Add(FName("Cube"), 1);
	Map.Add(FName("Cube_1"), 2);
	EXPECT_EQ(*Map.Find(FName("CUBE")), 1);
	EXPECT_EQ(*Map.Find(FName("cube_1")), 2);
	// The leading zero makes "Cube_01" plain text with no number, so it does not match "Cube_1".
	EXPECT_EQ(Map.Find(FName("Cube_01")), nullptr);
	Map.Add(FName("cube"), 3); // replaces in place, the key takes the new text
	EXPECT_EQ(Map.Num(), 2);
	TArray<FName> Keys;
	Map.GetKeys(Keys);
	EXPECT_EQ(Keys[0].ToString().ToUtf8(), "cube");
	EXPECT_EQ(*Map.Find(FName("Cube")), 3);
}

// Several threads make overlapping names in every case at once; every thread must get the same entry.
TEST(Names, TableIsSafeFromSeveralThreads)
{
	constexpr int32 NumThreads = 8;
	constexpr int32 NumNames = 400;
	// Sized before the threads start, so the outer vector never reallocates while each thread
	// appends to its own inner vector.
	std::vector<std::vector<FName>> Made(NumThreads);
	std::atomic<int32> Ready{0};
	std::vector<std::thread> Threads;
	for (int32 Thread = 0; Thread < NumThreads; ++Thread)
	{
		// Thread is captured by value because the loop changes it; the rest is captured by
		// reference and stays alive until the joins below.
		Threads.emplace_back([&, Thread] {
			++Ready;
			// Each thread waits here until all have started, which makes them insert the same
			// names at about the same time.
			while (Ready.load() < NumThreads)
			{}
			for (int32 Index = 0; Index < NumNames; ++Index)
			{
				std::string Text = "ThreadedName" + std::to_string(Index);
				// Neighbouring threads use opposite case for the same index: for index 0, thread 0
				// writes mixed case and thread 1 upper case.
				if ((Index + Thread) % 2)
				{
					for (char& Char : Text)
					{
						Char = static_cast<char>(std::toupper(static_cast<unsigned char>(Char)));
					}
				}
				// Threads 0, 3 and 6 share the suffix "_0", so whole names overlap as well as
				// their plain text.
				Text += "_" + std::to_string(Thread % 3);
				Made[Thread].push_back(FName(Text.c_str()));
				(void)Made[Thread].back().ToString();
			}
		});
	}
	for (std::thread& Thread : Threads)
	{
		Thread.join();
	}
	for (int32 Thread = 0; Thread < NumThreads; ++Thread)
	{
		for (int32 Index = 0; Index < NumNames; ++Index)
		{
			// A lower-case spelling that none of the threads used; it must still compare equal to
			// what they made.
			const FName Expected(("threadedname" + std::to_string(Index) + "_" + std::to_string(Thread % 3)).c_str());
			EXPECT_EQ(Made[Thread][Index], Expected) << Thread << " " << Index;
			EXPECT_EQ(Made[Thread][Index].GetNumber(), Thread % 3 + 1);
			EXPECT_TRUE(Made[Thread][Index].GetPlainNameString().Equals(FString(("ThreadedName" + std::to_string(Index)).c_str()), true));
		}
	}
	EXPECT_NE(Made[0][0], Made[0][1]);
}
} // namespace
