// Plain text files: the folder string joined directly to the file name, the automatic encoding, and
// what writing refuses to do.
#include "KorvikBPLibrary.h"
#include "KorvikTestHelpers.h"
#include "TempFolder.h"
#include <unistd.h>

namespace
{
using Lib = UKorvikBPLibrary;
std::vector<uint8> Ascii(const char* Text) { return std::vector<uint8>(Text, Text + std::strlen(Text)); }
} // namespace

class TextFiles : public ::testing::Test
{
protected:
	void SetUp() override { EnsureEngineStarted(); }
	FTempFolder Temp;
};

TEST_F(TextFiles, WritingRespectsTheOverwritePermission)
{
	EXPECT_TRUE(Lib::WriteToFile(Temp.Dir(), FString("t.txt"), FString("abc"), false));
	EXPECT_EQ(Temp.ReadBytes("t.txt"), Ascii("abc"));
	EXPECT_FALSE(Lib::WriteToFile(Temp.Dir(), FString("t.txt"), FString("other"), false));
	EXPECT_EQ(Temp.ReadBytes("t.txt"), Ascii("abc"));
	EXPECT_TRUE(Lib::WriteToFile(Temp.Dir(), FString("t.txt"), FString("xy"), true));
	EXPECT_EQ(Temp.ReadBytes("t.txt"), Ascii("xy"));
	// An empty string makes an empty file.
	EXPECT_TRUE(Lib::WriteToFile(Temp.Dir(), FString("empty.txt"), FString(), false));
	ASSERT_TRUE(std::filesystem::exists(Temp.File("empty.txt")));
	EXPECT_TRUE(Temp.ReadBytes("empty.txt").empty());
}

// The folder and the name are joined as they stand: a folder without a trailing separator puts the
// file beside it, under a name that starts with the folder's own name.
TEST_F(TextFiles, ThePathIsTheFolderFollowedDirectlyByTheName)
{
	std::filesystem::create_directory(Temp.File("X"));
	const FString FolderWithoutSlash = Temp.Dir() + FString("X");
	EXPECT_TRUE(Lib::WriteToFile(FolderWithoutSlash, FString("t.txt"), FString("beside"), false));
	EXPECT_TRUE(std::filesystem::exists(Temp.File("Xt.txt")));
	EXPECT_FALSE(std::filesystem::exists(Temp.File("X/t.txt")));
	FString Read;
	EXPECT_TRUE(Lib::ReadFromFile(FolderWithoutSlash, FString("t.txt"), Read));
	EXPECT_EQ(Read, FString("beside"));

	// An empty folder string reads the file name alone.
	FString Whole;
	EXPECT_TRUE(Lib::ReadFromFile(FString(), Temp.Dir() + FString("Xt.txt"), Whole));
	EXPECT_EQ(Whole, FString("beside"));
	// Writing always needs an existing folder, and an empty string names none.
	EXPECT_FALSE(Lib::WriteToFile(FString(), Temp.Dir() + FString("y.txt"), FString("no"), true));
	EXPECT_FALSE(std::filesystem::exists(Temp.File("y.txt")));
}

TEST_F(TextFiles, WritingNeverCreatesAFolderNorWritesWhereItIsRefused)
{
	const FString Missing = Temp.Dir() + FString("missing/");
	EXPECT_FALSE(Lib::WriteToFile(Missing, FString("t.txt"), FString("abc"), true));
	EXPECT_FALSE(std::filesystem::exists(Temp.File("missing")));

	// A file name that names a folder cannot be written.
	std::filesystem::create_directory(Temp.File("sub"));
	EXPECT_FALSE(Lib::WriteToFile(Temp.Dir(), FString("sub"), FString("abc"), true));
	EXPECT_TRUE(std::filesystem::is_directory(Temp.File("sub")));

	// A file the system will not let us replace.
	if (geteuid() != 0)
	{
		Temp.WriteText("locked.txt", "old");
		std::filesystem::permissions(Temp.File("locked.txt"), std::filesystem::perms::owner_read);
		EXPECT_FALSE(Lib::WriteToFile(Temp.Dir(), FString("locked.txt"), FString("new"), true));
		EXPECT_EQ(Temp.ReadBytes("locked.txt"), Ascii("old"));
	}
	// A file inside a folder that is not writable cannot be created.
	if (geteuid() != 0)
	{
		std::filesystem::create_directory(Temp.File("ro"));
		std::filesystem::permissions(Temp.File("ro"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
		EXPECT_FALSE(Lib::WriteToFile(Temp.Dir() + FString("ro/"), FString("t.txt"), FString("x"), true));
		std::filesystem::permissions(Temp.File("ro"), std::filesystem::perms::owner_all);
	}
}

TEST_F(TextFiles, CharactersFrom128OnMakeTheFileUtf16WithAMark)
{
	const FString Text(u"caf\u00e9 \u4e2d");
	EXPECT_TRUE(Lib::WriteToFile(Temp.Dir(), FString("u.txt"), Text, false));
	const std::vector<uint8> Bytes = Temp.ReadBytes("u.txt");
	ASSERT_EQ(Bytes.size(), 2u + 2u * static_cast<size_t>(Text.Len()));
	EXPECT_EQ(Bytes[0], 0xFF);
	EXPECT_EQ(Bytes[1], 0xFE);
	EXPECT_EQ(Bytes[2], 'c');
	EXPECT_EQ(Bytes[3], 0);
	EXPECT_EQ(Bytes[8], 0xE9);
	FString Back;
	EXPECT_TRUE(Lib::ReadFromFile(Temp.Dir(), FString("u.txt"), Back));
	EXPECT_EQ(Back, Text);
}

TEST_F(TextFiles, ReadingReportsOnlyLoadedText)
{
	FString Out(u"previous");
	EXPECT_FALSE(Lib::ReadFromFile(Temp.Dir(), FString("missing.txt"), Out));
	EXPECT_EQ(Out, FString(u"previous"));
	EXPECT_FALSE(Lib::ReadFromFile(Temp.Dir() + FString("no-folder/"), FString("a.txt"), Out));
	EXPECT_FALSE(Lib::ReadFromFile(Temp.Dir(), FString(), Out)); // the folder itself is no file
	EXPECT_EQ(Out, FString(u"previous"));

	Temp.WriteText("empty.txt", "");
	EXPECT_TRUE(Lib::ReadFromFile(Temp.Dir(), FString("empty.txt"), Out));
	EXPECT_TRUE(Out.IsEmpty());

	const FString Texts[] = {FString("line one\r\nline two\n"), FString(u"\u00fcber"), FString(u"\U0001F600 emoji"), FString("\t tabs \t")};
	for (const FString& Text : Texts)
	{
		ASSERT_TRUE(Lib::WriteToFile(Temp.Dir(), FString("r.txt"), Text, true));
		FString Back(u"stale");
		EXPECT_TRUE(Lib::ReadFromFile(Temp.Dir(), FString("r.txt"), Back));
		EXPECT_EQ(Back, Text);
	}
}

TEST_F(TextFiles, CalledByNameTheOutputReachesTheCaller)
{
	ASSERT_TRUE(Lib::WriteToFile(Temp.Dir(), FString("n.txt"), FString("by name"), false));
	UFunction* Read = FindLibraryFunction("KorvikBPLibrary", "ReadFromFile");
	ASSERT_NE(Read, nullptr);
	EXPECT_TRUE(Read->HasAnyFunctionFlags(FUNC_HasOutParms));
	FParamBlock Block(Read);
	Block.Param<FString>("LoadDir") = Temp.Dir();
	Block.Param<FString>("FileName") = FString("n.txt");
	Block.Call();
	EXPECT_TRUE(Block.Return<bool>());
	EXPECT_EQ(Block.Param<FString>("OutStr"), FString("by name"));
	UFunction* Write = FindLibraryFunction("KorvikBPLibrary", "WriteToFile");
	ASSERT_NE(Write, nullptr);
	EXPECT_FALSE(Write->HasAnyFunctionFlags(FUNC_HasOutParms | FUNC_BlueprintPure | FUNC_HasDefaults));
}
