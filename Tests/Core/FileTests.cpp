// The file layer: existence tests, whole-file text with byte-order-mark detection, and saving with
// the automatic encoding.
#include "HAL/FileManager.h"
#include "HAL/PlatformFile.h"
#include "Misc/FileHelper.h"
#include "TempFolder.h"
#include <gtest/gtest.h>
#include <memory>

namespace
{
FString PathOf(const std::filesystem::path& Path) { return FString(Path.string()); }
std::vector<uint8> Bytes(std::initializer_list<int> Values)
{
	std::vector<uint8> Out;
	for (int Value : Values)
	{
		Out.push_back(static_cast<uint8>(Value));
	}
	return Out;
}
} // namespace

TEST(PlatformFile, FileAndFolderTests)
{
	FTempFolder Temp;
	Temp.WriteText("a.txt", "x");
	std::filesystem::create_directory(Temp.File("sub"));
	IPlatformFile& File = FPlatformFileManager::Get().GetPlatformFile();

	EXPECT_TRUE(File.FileExists(*PathOf(Temp.File("a.txt"))));
	EXPECT_FALSE(File.DirectoryExists(*PathOf(Temp.File("a.txt"))));
	EXPECT_TRUE(File.DirectoryExists(*PathOf(Temp.File("sub"))));
	EXPECT_TRUE(File.DirectoryExists(*Temp.Dir())); // a trailing separator still names the folder
	EXPECT_FALSE(File.FileExists(*PathOf(Temp.File("sub"))));
	EXPECT_FALSE(File.FileExists(*PathOf(Temp.File("missing"))));
	EXPECT_FALSE(File.DirectoryExists(*PathOf(Temp.File("missing"))));
	EXPECT_FALSE(File.FileExists(u""));
	EXPECT_FALSE(File.DirectoryExists(u""));
	EXPECT_EQ(File.FileSize(*PathOf(Temp.File("a.txt"))), 1);
	EXPECT_EQ(File.FileSize(*PathOf(Temp.File("missing"))), -1);

	// Names outside ASCII reach the system as UTF-8.
	const FString Unicode = Temp.Dir() + FString(u"\u00e9t\u00e9 \u4e2d.txt");
	ASSERT_TRUE(FFileHelper::SaveStringToFile(FString("y"), *Unicode));
	EXPECT_TRUE(File.FileExists(*Unicode));
	EXPECT_TRUE(std::filesystem::exists(Temp.File("\xc3\xa9t\xc3\xa9 \xe4\xb8\xad.txt")));

	EXPECT_TRUE(File.CreateDirectory(*PathOf(Temp.File("made"))));
	EXPECT_TRUE(File.DirectoryExists(*PathOf(Temp.File("made"))));
	EXPECT_FALSE(File.CreateDirectory(*PathOf(Temp.File("no/such/parent"))));
	EXPECT_TRUE(IFileManager::Get().MakeDirectory(*PathOf(Temp.File("deep/er/still")), /*bTree=*/true));
	EXPECT_TRUE(File.DeleteFile(*PathOf(Temp.File("a.txt"))));
	EXPECT_FALSE(File.FileExists(*PathOf(Temp.File("a.txt"))));
}

TEST(FileHelper, SaveChoosesTheEncodingByTheHighestCharacter)
{
	FTempFolder Temp;
	const struct
	{
		const char16_t* Text;
		std::vector<uint8> Expected;
	} Cases[] = {
		{u"abc", Bytes({0x61, 0x62, 0x63})},
		{u"", {}},
		{u"\x7f\r\n", Bytes({0x7f, 0x0d, 0x0a})},
		{u"a\u0080", Bytes({0xFF, 0xFE, 0x61, 0x00, 0x80, 0x00})},
		{u"\u00e9", Bytes({0xFF, 0xFE, 0xE9, 0x00})},
		{u"\u4e2d!", Bytes({0xFF, 0xFE, 0x2D, 0x4E, 0x21, 0x00})},
		{u"\U0001F600", Bytes({0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE})},
	};
	for (const auto& Case : Cases)
	{
		const FString Path = PathOf(Temp.File("out.txt"));
		ASSERT_TRUE(FFileHelper::SaveStringToFile(FString(Case.Text), *Path));
		EXPECT_EQ(Temp.ReadBytes("out.txt"), Case.Expected);
		FString Back(u"stale");
		ASSERT_TRUE(FFileHelper::LoadFileToString(Back, *Path));
		EXPECT_EQ(Back, FString(Case.Text));
	}
}

TEST(FileHelper, SavingReplacesTheWholeFile)
{
	FTempFolder Temp;
	const FString Path = PathOf(Temp.File("f.txt"));
	ASSERT_TRUE(FFileHelper::SaveStringToFile(FString("a much longer first text"), *Path));
	ASSERT_TRUE(FFileHelper::SaveStringToFile(FString("short"), *Path));
	EXPECT_EQ(Temp.ReadBytes("f.txt"), Bytes({'s', 'h', 'o', 'r', 't'}));
	// The refusing flag leaves an existing file alone.
	EXPECT_FALSE(
		FFileHelper::SaveStringToFile(FString("other"), *Path, FFileHelper::EEncodingOptions::AutoDetect, &IFileManager::Get(), FILEWRITE_NoReplaceExisting));
	EXPECT_EQ(Temp.ReadBytes("f.txt"), Bytes({'s', 'h', 'o', 'r', 't'}));
}

TEST(FileHelper, SaveFailsWhereNoFileCanBeMade)
{
	FTempFolder Temp;
	std::filesystem::create_directory(Temp.File("folder"));
	const FString Targets[] = {
		PathOf(Temp.File("missing/f.txt")), // folder that does not exist
		PathOf(Temp.File("folder")), // a folder, not a file
		FString(""),
	};
	for (const FString& Target : Targets)
	{
		EXPECT_FALSE(FFileHelper::SaveStringToFile(FString("abc"), *Target)) << Target.ToUtf8();
	}
	EXPECT_FALSE(std::filesystem::exists(Temp.File("missing")));
	EXPECT_TRUE(std::filesystem::is_directory(Temp.File("folder")));
	EXPECT_EQ(IFileManager::Get().CreateFileWriter(*PathOf(Temp.File("missing/f.txt"))), nullptr);
}

TEST(FileHelper, LoadDetectsTheByteOrderMark)
{
	FTempFolder Temp;
	const struct
	{
		const char* Name;
		std::vector<uint8> Content;
		const char16_t* Expected;
	} Cases[] = {
		{"empty", {}, u""},
		{"ascii", Bytes({'v', ' ', '1', '\r', '\n'}), u"v 1\r\n"},
		{"utf8 without mark", Bytes({0xC3, 0xA9, 0xE4, 0xB8, 0xAD}), u"\u00e9\u4e2d"},
		{"utf8 with mark", Bytes({0xEF, 0xBB, 0xBF, 'h', 'i'}), u"hi"},
		{"utf8 mark only", Bytes({0xEF, 0xBB, 0xBF}), u""},
		{"utf16 le", Bytes({0xFF, 0xFE, 'h', 0, 0x2D, 0x4E}), u"h\u4e2d"},
		{"utf16 be", Bytes({0xFE, 0xFF, 0, 'h', 0x4E, 0x2D}), u"h\u4e2d"},
		{"utf16 le mark only", Bytes({0xFF, 0xFE}), u""},
		{"utf16 odd tail", Bytes({0xFF, 0xFE, 'a', 0, 'b'}), u"a"},
		{"utf16 surrogates", Bytes({0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE}), u"\U0001F600"},
		{"invalid utf8", Bytes({'a', 0xFF, 'b'}), u"a\uFFFDb"},
		{"truncated utf8", Bytes({'a', 0xE4, 0xB8}), u"a\uFFFD"},
	};
	for (const auto& Case : Cases)
	{
		Temp.WriteBytes("in.txt", Case.Content);
		FString Text(u"stale");
		ASSERT_TRUE(FFileHelper::LoadFileToString(Text, *PathOf(Temp.File("in.txt")))) << Case.Name;
		EXPECT_EQ(Text, FString(Case.Expected)) << Case.Name;
	}
}

TEST(FileHelper, LoadFailureLeavesTheStringAlone)
{
	FTempFolder Temp;
	std::filesystem::create_directory(Temp.File("folder"));
	const FString Paths[] = {PathOf(Temp.File("missing.txt")), PathOf(Temp.File("folder")), FString("")};
	for (const FString& Path : Paths)
	{
		FString Text(u"keep");
		EXPECT_FALSE(FFileHelper::LoadFileToString(Text, *Path)) << Path.ToUtf8();
		EXPECT_EQ(Text, FString(u"keep"));
		TArray<uint8> Array = {1};
		EXPECT_FALSE(FFileHelper::LoadFileToArray(Array, *Path));
		EXPECT_EQ(Array.Num(), 1);
	}
}

TEST(FileManager, ArchivesOverFiles)
{
	FTempFolder Temp;
	const FString Path = PathOf(Temp.File("data.bin"));
	{
		std::unique_ptr<FArchive> Writer(IFileManager::Get().CreateFileWriter(*Path));
		ASSERT_NE(Writer, nullptr);
		EXPECT_TRUE(Writer->IsSaving());
		int32 Value = 0x11223344;
		FString Text(u"t\u00e9xt");
		*Writer << Value << Text;
		EXPECT_TRUE(Writer->Close());
	}
	EXPECT_EQ(IFileManager::Get().FileSize(*Path), 4 + 4 + 4);
	std::unique_ptr<FArchive> Reader(IFileManager::Get().CreateFileReader(*Path));
	ASSERT_NE(Reader, nullptr);
	EXPECT_TRUE(Reader->IsLoading());
	int32 Value = 0;
	FString Text;
	*Reader << Value << Text;
	EXPECT_EQ(Value, 0x11223344);
	EXPECT_EQ(Text, FString(u"t\u00e9xt"));
	EXPECT_FALSE(Reader->IsError());
	uint8 Beyond = 9;
	*Reader << Beyond;
	EXPECT_EQ(Beyond, 0);
	EXPECT_TRUE(Reader->IsError());
	EXPECT_EQ(IFileManager::Get().CreateFileReader(*PathOf(Temp.File("missing"))), nullptr);
}
