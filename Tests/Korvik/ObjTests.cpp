// OBJ files: the writer's exact layout, the reader's tolerance of what other tools write, and
// interoperability with tinyobjloader.
#include "KorvikBPLibrary.h"
#include "KorvikTestHelpers.h"
#include "TempFolder.h"
#include <clocale>
#include <cmath>
#include <cstring>
#include <random>
#include <sstream>
#ifdef KORVIK_HAVE_TINYOBJLOADER
#include <tiny_obj_loader.h>
#endif

namespace
{
using Lib = UKorvikBPLibrary;

// Keeps every byte, zeros included, so binary and UTF-16 content can be compared as well.
std::string AsText(const std::vector<uint8>& Bytes) { return std::string(Bytes.begin(), Bytes.end()); }

// Splits at CR LF and returns the lines without their ends. A tail without CR LF is reported as a
// failure and dropped, and empty text gives no lines.
std::vector<std::string> Lines(const std::string& Text)
{
	std::vector<std::string> Out;
	size_t Start = 0;
	while (Start < Text.size())
	{
		const size_t End = Text.find("\r\n", Start);
		EXPECT_NE(End, std::string::npos) << "every line ends with CR LF";
		if (End == std::string::npos)
		{
			break;
		}
		Out.push_back(Text.substr(Start, End - Start));
		Start = End + 2;
	}
	return Out;
}

// One triangle with just the attributes asked for, so a test can choose which lines the writer has
// to produce.
FMeshData Triangle(bool bUVs, bool bNormals)
{
	FMeshData Mesh;
	Mesh.Verts = {FVector(0, 0, 0), FVector(1, 0, 0), FVector(0, 1, 0)};
	if (bUVs)
	{
		Mesh.UVs = {FVector2D(0, 0), FVector2D(1, 0), FVector2D(0, 1)};
	}
	if (bNormals)
	{
		Mesh.Normals = {FVector(0, 0, 1), FVector(0, 0, 1), FVector(0, 0, 1)};
	}
	Mesh.Tris = {0, 1, 2};
	return Mesh;
}

// "%f" through the C library, trailing zeros removed down to one digit after the point.
std::string ReferenceCoordinate(float Value)
{
	// True for both zeros, so -0 becomes "0.0". A tiny negative value is not equal to zero and
	// still comes out as "-0.0" below.
	if (Value == 0.f)
	{
		return "0.0";
	}
	char Buffer[128];
	std::snprintf(Buffer, sizeof(Buffer), "%f", static_cast<double>(Value));
	std::string Text = Buffer;
	// "inf" and "nan" have no point and are left alone.
	if (Text.find('.') != std::string::npos)
	{
		// Stops at the digit after the point: "1.000000" becomes "1.0" and "0.500000" becomes
		// "0.5".
		while (Text.back() == '0' && Text[Text.size() - 2] != '.')
		{
			Text.pop_back();
		}
	}
	return Text;
}

// The same seed gives the same mesh on every call in one build, so a failure can be repeated and
// the cases of a test share their geometry.
FMeshData RandomMesh(int32 NumVerts, int32 NumTris, uint32 Seed)
{
	std::mt19937 Random(Seed);
	std::uniform_real_distribution<float> Coordinate(-10.f, 10.f);
	FMeshData Mesh;
	for (int32 Index = 0; Index < NumVerts; ++Index)
	{
		// C++ leaves the order in which these arguments are evaluated open, so no test may depend
		// on particular coordinates.
		Mesh.Verts.Add(FVector(Coordinate(Random), Coordinate(Random), Coordinate(Random)));
		Mesh.Normals.Add(FVector(Coordinate(Random), Coordinate(Random), Coordinate(Random)).GetSafeNormal());
		Mesh.UVs.Add(FVector2D(Coordinate(Random) * 0.1f, Coordinate(Random) * 0.1f));
	}
	for (int32 Index = 0; Index < NumTris * 3; ++Index)
	{
		// Each index names an existing vertex, though a triangle may name the same one twice.
		Mesh.Tris.Add(static_cast<int32>(Random() % static_cast<uint32>(NumVerts)));
	}
	return Mesh;
}

#ifdef KORVIK_HAVE_TINYOBJLOADER
// A file as tinyobjloader reads it, polygons as written.
struct FPeerRead
{
	tinyobj::attrib_t Attrib;
	std::vector<tinyobj::shape_t> Shapes;
	std::vector<tinyobj::material_t> Materials;
	std::string Warning, Error;
	// Stays false unless the loader reports success; check it before using the arrays.
	bool bRead = false;
};

// The last argument turns triangulation off, so faces keep the number of corners they have in the
// file.
FPeerRead ReadWithTinyObjLoader(const std::filesystem::path& File)
{
	FPeerRead Peer;
	const std::string Path = File.string();
	Peer.bRead = tinyobj::LoadObj(&Peer.Attrib, &Peer.Shapes, &Peer.Materials, &Peer.Warning, &Peer.Error, Path.c_str(), nullptr, false);
	return Peer;
}
#endif
} // namespace

class ObjFiles : public ::testing::Test
{
protected:
	// Runs before each test body, so the engine is up before the library is called.
	void SetUp() override { EnsureEngineStarted(); }
	// GoogleTest builds a new fixture for every test, so files left by one test are not seen by
	// another.
	FTempFolder Temp;

	// Writes the text to in.obj, replacing what an earlier call left, and loads it by its bare
	// name. The file stays, so a test can hand the same bytes to another reader.
	FMeshData LoadText(const std::string& Text, bool bYUp = false)
	{
		Temp.WriteText("in.obj", Text);
		FMeshData Mesh;
		// EXPECT rather than ASSERT, because GoogleTest's ASSERT macros return without a value and
		// this function returns a mesh.
		EXPECT_TRUE(Lib::LoadMeshDataFromObj(Temp.Dir(), FString("in"), Mesh, bYUp));
		return Mesh;
	}
};

// A face refers to texture and normal lines only when they exist, so a triangle with texture
// coordinates and no normals is written as 1/1 2/2 3/3, not 1/1/1 2/2/2 3/3/3.
TEST_F(ObjFiles, TriangleFileHasTheExactLayout)
{
	FMeshData Mesh = Triangle(true, false);
	Lib::SaveMeshDataAsObj(Temp.Dir(), FString("tri"), Mesh, false);
	EXPECT_EQ(AsText(Temp.ReadBytes("tri.obj")),
		"g default\r\n"
		"v 0.0 0.0 0.0\r\n"
		"v 1.0 0.0 0.0\r\n"
		"v 0.0 1.0 0.0\r\n"
		"vt 0.0 0.0\r\n"
		"vt 1.0 0.0\r\n"
		"vt 0.0 1.0\r\n"
		"g tri\r\n"
		"f 1/1 2/2 3/3\r\n");
}

TEST_F(ObjFiles, FaceCornersNameOnlyLinesThatExist)
{
	// Each combination of attributes has its own corner form; with normals alone, the empty
	// texture place still needs both slashes.
	const struct
	{
		bool bUVs;
		bool bNormals;
		const char* Face;
	} Cases[] = {
		{true, true, "f 1/1/1 2/2/2 3/3/3"},
		{false, true, "f 1//1 2//2 3//3"},
		{true, false, "f 1/1 2/2 3/3"},
		{false, false, "f 1 2 3"},
	};
	for (const auto& Case : Cases)
	{
		FMeshData Mesh = Triangle(Case.bUVs, Case.bNormals);
		Lib::SaveMeshDataAsObj(Temp.Dir(), FString("m"), Mesh, false);
		const std::vector<std::string> FileLines = Lines(AsText(Temp.ReadBytes("m.obj")));
		ASSERT_FALSE(FileLines.empty());
		// Faces come last in the file, so the single face is the last line.
		EXPECT_EQ(FileLines.back(), Case.Face);
	}
	// The full-attribute file, byte for byte.
	FMeshData Full = Triangle(true, true);
	Lib::SaveMeshDataAsObj(Temp.Dir(), FString("full"), Full, false);
	EXPECT_EQ(AsText(Temp.ReadBytes("full.obj")),
		"g default\r\nv 0.0 0.0 0.0\r\nv 1.0 0.0 0.0\r\nv 0.0 1.0 0.0\r\nvt 0.0 0.0\r\nvt 1.0 0.0\r\nvt 0.0 1.0\r\n"
		"vn 0.0 0.0 1.0\r\nvn 0.0 0.0 1.0\r\nvn 0.0 0.0 1.0\r\ng full\r\nf 1/1/1 2/2/2 3/3/3\r\n");

	// Attribute arrays shorter than Verts: each face decides by its own corners.
	FMeshData Partial;
	Partial.Verts = {FVector(0, 0, 0), FVector(1, 0, 0), FVector(0, 1, 0), FVector(1, 1, 0)};
	Partial.UVs = {FVector2D(0, 0), FVector2D(1, 0), FVector2D(0, 1)};
	Partial.Normals = {FVector(0, 0, 1), FVector(0, 0, 1)};
	// Three texture coordinates and two normals for four vertices. The first face has texture
	// coordinates at all its corners but no normal for vertex 2; the second loses both to vertex
	// 3; the third uses only vertices 0 and 1 and keeps both.
	Partial.Tris = {0, 1, 2, 0, 1, 3, 1, 0, 1, -1, 2, 4};
	Lib::SaveMeshDataAsObj(Temp.Dir(), FString("partial"), Partial, false);
	const std::vector<std::string> FileLines = Lines(AsText(Temp.ReadBytes("partial.obj")));
	ASSERT_EQ(FileLines.size(), 1u + 4 + 3 + 2 + 1 + 4);
	EXPECT_EQ(FileLines[11], "f 1/1 2/2 3/3");
	EXPECT_EQ(FileLines[12], "f 1 2 4");
	EXPECT_EQ(FileLines[13], "f 2/2/2 1/1/1 2/2/2");
	// Numbers that name no vertex are written as they are, without attribute references.
	EXPECT_EQ(FileLines[14], "f 0 3 5");
}

TEST_F(ObjFiles, IndicesAreWrittenUnchangedWhateverTheyName)
{
	FMeshData Mesh = Triangle(true, true);
	Mesh.Tris = {-5, 2147483647, 7, 0, 1, 2, 9, 9};
	Lib::SaveMeshDataAsObj(Temp.Dir(), FString("odd"), Mesh, false);
	const std::vector<std::string> FileLines = Lines(AsText(Temp.ReadBytes("odd.obj")));
	ASSERT_EQ(FileLines.size(), 1u + 3 + 3 + 3 + 1 + 2); // the last two indices make no face
	// Written numbers start at one, so -5 becomes -4. The largest 32-bit index becomes 2147483648,
	// which needs a sum wider than 32 bits.
	EXPECT_EQ(FileLines[11], "f -4 2147483648 8");
	EXPECT_EQ(FileLines[12], "f 1/1/1 2/2/2 3/3/3");
}

TEST_F(ObjFiles, CoordinatesAreFixedPointWithTrailingZerosRemoved)
{
	// The two small values round to zero and differ only in sign, which the text keeps; an exact
	// -0 loses its sign.
	const struct
	{
		float Value;
		const char* Text;
	} Cases[] = {
		{1.f, "1.0"},
		{0.5f, "0.5"},
		{1.f / 3.f, "0.333333"},
		{2.f / 3.f, "0.666667"},
		{0.0000001f, "0.0"},
		{-0.0000001f, "-0.0"},
		{-0.f, "0.0"},
		{-2.5f, "-2.5"},
		{100.f, "100.0"},
		{1.f / 128.f, "0.007812"}, // an exact tie at the sixth place rounds to even, as "%f" does
		{123456.789f, "123456.789062"},
		{1e30f, "1000000015047466219876688855040.0"},
		{std::numeric_limits<float>::infinity(), "inf"},
		{-std::numeric_limits<float>::infinity(), "-inf"},
	};
	FMeshData Mesh;
	for (const auto& Case : Cases)
	{
		Mesh.Verts.Add(FVector(Case.Value, 0.f, 0.f));
	}
	std::mt19937 Random(5);
	std::vector<float> Randoms;
	for (int32 Index = 0; Index < 2000; ++Index)
	{
		// Raw bit patterns reach exponents and denormals that an even spread over a range would
		// hardly ever hit.
		const uint32 Bits = Random();
		float Value;
		std::memcpy(&Value, &Bits, 4);
		// Values that are not finite or are very large are replaced by a whole number divided by
		// 10000, within about 214748 of zero.
		if (!std::isfinite(Value) || std::fabs(Value) > 1e12f)
		{
			Value = static_cast<float>(static_cast<int32>(Random())) / 1e4f;
		}
		Randoms.push_back(Value);
		Mesh.Verts.Add(FVector(Value, 0.f, 0.f));
	}
	Lib::SaveMeshDataAsObj(Temp.Dir(), FString("numbers"), Mesh, false);
	const std::vector<std::string> FileLines = Lines(AsText(Temp.ReadBytes("numbers.obj")));
	// Two group lines and one line for each vertex; without triangles there are no faces.
	ASSERT_EQ(FileLines.size(), 2u + Mesh.Verts.Num());
	// Starts after "g default" and runs on through both loops, so the table and the random values
	// must be checked in the order in which they were added.
	int32 Line = 1;
	for (const auto& Case : Cases)
	{
		EXPECT_EQ(FileLines[static_cast<size_t>(Line++)], std::string("v ") + Case.Text + " 0.0 0.0") << Case.Value;
	}
	for (float Value : Randoms)
	{
		EXPECT_EQ(FileLines[static_cast<size_t>(Line++)], "v " + ReferenceCoordinate(Value) + " 0.0 0.0");
	}
}

TEST_F(ObjFiles, NamesAndGroupNames)
{
	FMeshData Mesh = Triangle(false, false);
	// An .obj ending in either case is taken off and written in lower case, while another ending
	// such as .txt stays. The group name loses its spaces but keeps a tab.
	const struct
	{
		const char* FileName;
		const char* WrittenFile;
		const char* Group;
	} Cases[] = {
		{"My Mesh.OBJ", "My Mesh.obj", "g MyMesh"},
		{"a.txt", "a.txt.obj", "g a.txt"},
		{"tri.obj", "tri.obj", "g tri"},
		{"tab\tname", "tab\tname.obj", "g tab\tname"},
		{".obj", ".obj", "g "},
	};
	for (const auto& Case : Cases)
	{
		Lib::SaveMeshDataAsObj(Temp.Dir(), FString(Case.FileName), Mesh, false);
		ASSERT_TRUE(std::filesystem::exists(Temp.File(Case.WrittenFile))) << Case.FileName;
		const std::vector<std::string> FileLines = Lines(AsText(Temp.ReadBytes(Case.WrittenFile)));
		ASSERT_EQ(FileLines.size(), 6u);
		EXPECT_EQ(FileLines[4], Case.Group);
		FMeshData Back;
		// Loading takes the name exactly as it was given for saving, so both calls have to derive
		// the same file name.
		EXPECT_TRUE(Lib::LoadMeshDataFromObj(Temp.Dir(), FString(Case.FileName), Back, false)) << Case.FileName;
		EXPECT_EQ(Back.Verts, Mesh.Verts);
		// Removed so that the existence check of the next case cannot be met by this file.
		std::filesystem::remove(Temp.File(Case.WrittenFile));
	}
	// A group name from 128 on makes the whole file UTF-16 with a mark, and it still loads.
	Lib::SaveMeshDataAsObj(Temp.Dir(), FString(u"caf\u00e9"), Mesh, false);
	// The accented letter is two bytes in the UTF-8 file name, but the file's own text is UTF-16.
	const std::vector<uint8> Bytes = Temp.ReadBytes("caf\xc3\xa9.obj");
	ASSERT_GE(Bytes.size(), 4u);
	// FF FE marks little-endian UTF-16, so the first letter is followed by a zero byte.
	EXPECT_EQ(Bytes[0], 0xFF);
	EXPECT_EQ(Bytes[1], 0xFE);
	EXPECT_EQ(Bytes[2], 'g');
	EXPECT_EQ(Bytes[3], 0);
	FMeshData Back;
	EXPECT_TRUE(Lib::LoadMeshDataFromObj(Temp.Dir(), FString(u"caf\u00e9.obj"), Back, false));
	EXPECT_EQ(Back.Verts, Mesh.Verts);
	EXPECT_EQ(Back.Tris, Mesh.Tris);
}

TEST_F(ObjFiles, SavingOverwritesAndWritesOnlyWholeTrianglesAndRefusesMissingFolders)
{
	FMeshData Mesh = Triangle(false, false);
	Mesh.Tris = {0, 1, 2, 2, 1};
	// Much longer than the new content, so anything left behind by writing over it without
	// truncating would show up as extra lines.
	Temp.WriteText("five.obj", std::string(5000, 'x'));
	Lib::SaveMeshDataAsObj(Temp.Dir(), FString("five"), Mesh, false);
	const std::vector<std::string> FileLines = Lines(AsText(Temp.ReadBytes("five.obj")));
	ASSERT_EQ(FileLines.size(), 6u);
	EXPECT_EQ(FileLines[5], "f 1 2 3");

	Lib::SaveMeshDataAsObj(Temp.Dir() + FString("missing/"), FString("m"), Mesh, false);
	// The writer must not create the folder it is asked to write into.
	EXPECT_FALSE(std::filesystem::exists(Temp.File("missing")));
	Lib::SaveMeshDataAsObj(Temp.Dir(), FString(), Mesh, false);
	// With an empty folder the name could resolve against the working directory, so that is where
	// the next check looks.
	Lib::SaveMeshDataAsObj(FString(), FString("korvik-empty-folder-test"), Mesh, false);
	EXPECT_FALSE(std::filesystem::exists("korvik-empty-folder-test.obj"));
	size_t Files = 0;
	for (const auto& Entry : std::filesystem::directory_iterator(Temp.GetPath()))
	{
		(void)Entry;
		++Files;
	}
	// Only five.obj: neither the missing folder nor the empty name left anything here.
	EXPECT_EQ(Files, 1u);
}

TEST_F(ObjFiles, YUpExchangesTheSecondAndThirdCoordinates)
{
	FMeshData Mesh;
	Mesh.Verts = {FVector(1, 2, 3)};
	Mesh.Normals = {FVector(0, 0, 1)};
	Mesh.UVs = {FVector2D(0.25f, 0.75f)};
	Lib::SaveMeshDataAsObj(Temp.Dir(), FString("up"), Mesh, true);
	const std::vector<std::string> FileLines = Lines(AsText(Temp.ReadBytes("up.obj")));
	ASSERT_EQ(FileLines.size(), 5u);
	// Y and Z trade places in positions and normals; texture coordinates are written as they are.
	EXPECT_EQ(FileLines[1], "v 1.0 3.0 2.0");
	EXPECT_EQ(FileLines[2], "vt 0.25 0.75");
	EXPECT_EQ(FileLines[3], "vn 0.0 1.0 0.0");

	FMeshData Back;
	// Exchanging on both save and load restores the mesh. Loading without the flag keeps the order
	// of the file, as the second load shows.
	ASSERT_TRUE(Lib::LoadMeshDataFromObj(Temp.Dir(), FString("up"), Back, true));
	EXPECT_EQ(Back.Verts[0], FVector(1, 2, 3));
	EXPECT_EQ(Back.Normals[0], FVector(0, 0, 1));
	ASSERT_TRUE(Lib::LoadMeshDataFromObj(Temp.Dir(), FString("up"), Back, false));
	EXPECT_EQ(Back.Verts[0], FVector(1, 3, 2));
	EXPECT_EQ(Back.Normals[0], FVector(0, 1, 0));
	EXPECT_EQ(Back.UVs[0], FVector2D(0.25f, 0.75f));
}

TEST_F(ObjFiles, RoundTripKeepsGeometryToSixPlacesAndResetsTheRest)
{
	for (bool bYUp : {false, true})
	{
		FMeshData Mesh = RandomMesh(200, 300, 11);
		Mesh.UVs.SetNum(150); // attribute arrays may be shorter than Verts
		Lib::SaveMeshDataAsObj(Temp.Dir(), FString("round"), Mesh, bYUp);
		FMeshData Back;
		// Stale values in fields the file format does not carry; a successful load has to clear
		// them instead of leaving them beside new geometry.
		Back.Colors = {FLinearColor::White};
		Back.Time = 4.f;
		Back.Updated = true;
		Back.BoundsRadius = 3.f;
		Back.BoundsMax = FVector(1, 1, 1);
		ASSERT_TRUE(Lib::LoadMeshDataFromObj(Temp.Dir(), FString("round.obj"), Back, bYUp));
		ASSERT_EQ(Back.Verts.Num(), Mesh.Verts.Num());
		ASSERT_EQ(Back.Normals.Num(), Mesh.Normals.Num());
		ASSERT_EQ(Back.UVs.Num(), Mesh.UVs.Num());
		for (int32 Index = 0; Index < Mesh.Verts.Num(); ++Index)
		{
			// Six decimals are off by at most half a millionth, but near 10 the spacing of floats
			// adds about as much again, hence a wider tolerance than for normals.
			ExpectNearVector(Back.Verts[Index], Mesh.Verts[Index], 1e-5f);
			ExpectNearVector(Back.Normals[Index], Mesh.Normals[Index], 1e-6f);
		}
		for (int32 Index = 0; Index < Mesh.UVs.Num(); ++Index)
		{
			EXPECT_NEAR(Back.UVs[Index].X, Mesh.UVs[Index].X, 1e-6f);
			EXPECT_NEAR(Back.UVs[Index].Y, Mesh.UVs[Index].Y, 1e-6f);
		}
		EXPECT_EQ(Back.Tris, Mesh.Tris);
		EXPECT_TRUE(Back.Colors.IsEmpty());
		EXPECT_EQ(Back.Time, 0.f);
		EXPECT_FALSE(Back.Updated);
		EXPECT_EQ(Back.BoundsRadius, 0.f);
		EXPECT_EQ(Back.BoundsMax, FVector::ZeroVector);
	}
}

TEST_F(ObjFiles, ReaderTakesWhatOtherToolsWrite)
{
	const float Inf = std::numeric_limits<float>::infinity();
	// A keyword counts in either case, but only at the start of a line and followed by a space. A
	// missing value repeats the one from the line before, so "v 4" after "v 1 2 3" gives (4, 2,
	// 3). Corners that are not numbers read as 0 and give index -1, and numbers too big for 32
	// bits are clamped before one is taken off.
	const struct
	{
		const char* What;
		std::string Text;
		TArray<FVector> Verts;
		TArray<FVector2D> UVs;
		TArray<int32> Tris;
	} Cases[] = {
		{"plain face", "v 1 2 3\nf 1 2 3\n", {FVector(1, 2, 3)}, {}, {0, 1, 2}},
		{"quad as a fan", "f 1/5/7 2/6/8 3/4/9 4/1/1", {}, {}, {0, 1, 2, 0, 2, 3}},
		{"pentagon as a fan", "f 1 2 3 4 5", {}, {}, {0, 1, 2, 0, 2, 3, 0, 3, 4}},
		{"too few corners", "f 1 2\nf 7\nf\nf 1 2 3", {}, {}, {0, 1, 2}},
		{"missing texture value", "vt 0.1 0.2\nvt 0.5", {}, {FVector2D(0.1f, 0.2f), FVector2D(0.5f, 0.2f)}, {}},
		{"missing position values", "v 1 2 3\nv 4\nv \nv 5 6 7 8", {FVector(1, 2, 3), FVector(4, 2, 3), FVector(4, 2, 3), FVector(5, 6, 7)}, {}, {}},
		{"keywords", "V 1 2 3\nv1 2 3\n\tv 4 5 6\nvertex 1\n# v 9 9 9\ng x\no y\nusemtl m\ns 1\nVT 1 1\nvt\t2 2\nF 1 2 3\nf\t1 2 3", {FVector(1, 2, 3)},
			{FVector2D(1, 1)}, {0, 1, 2}},
		{"line ends", "v 1 0 0\rv 2 0 0\r\nv 3 0 0\n\n\r\r\nv 4 0 0", {FVector(1, 0, 0), FVector(2, 0, 0), FVector(3, 0, 0), FVector(4, 0, 0)}, {}, {}},
		{"tabs and runs of spaces", "v  1\t2 \t 3  \nf\t1 2 3\nf 1\t\t2   3 \t", {FVector(1, 2, 3)}, {}, {0, 1, 2}},
		{"negative, zero and huge indices", "f -1 0 99999999999\nf -99999999999 2147483648 -2147483648", {}, {},
			{-2, -1, 2147483646, INT32_MIN, 2147483646, INT32_MIN}},
		{"corner forms", "f 3//1 4/2 /5/6\nf +2 -0 007", {}, {}, {2, 3, -1, 1, -1, 6}},
		{"non-numbers", "v abc 1e3x -.5\nf a b/2 c", {FVector(0, 1000, -0.5f)}, {}, {-1, -1, -1}},
		{"number forms", "v 0x10 +2 inf\nv 1e400 -1e400 1e-400\nv . - 1.5e", {FVector(16, 2, Inf), FVector(Inf, -Inf, 0), FVector(0, 0, 1.5f)}, {}, {}},
		{"characters outside ASCII",
			"v 1\xc3\xa9"
			"2 3 \xe4\xb8\xad\nf 1\xc3\xa9 2 3",
			{FVector(1, 3, 0)}, {}, {0, 1, 2}},
		{"empty", "", {}, {}, {}},
		{"only line ends", "\r\n\r\n\n", {}, {}, {}},
	};
	for (const auto& Case : Cases)
	{
		const FMeshData Mesh = LoadText(Case.Text);
		EXPECT_EQ(Mesh.Verts, Case.Verts) << Case.What;
		EXPECT_EQ(Mesh.UVs, Case.UVs) << Case.What;
		EXPECT_EQ(Mesh.Tris, Case.Tris) << Case.What;
		EXPECT_TRUE(Mesh.Normals.IsEmpty()) << Case.What;
	}
	const FMeshData Normals = LoadText("vn 0 1 0\nvn 1\nVN 0 0 -1", true);
	// The short second line keeps 1 and 0 from the line before it, giving 1 1 0 in file order and
	// (1, 0, 1) after the exchange.
	EXPECT_EQ(Normals.Normals, TArray<FVector>({FVector(0, 0, 1), FVector(1, 0, 1), FVector(0, -1, 0)}));
	// Not-a-number reads as one.
	const FMeshData NaN = LoadText("v nan 1 1");
	ASSERT_EQ(NaN.Verts.Num(), 1);
	EXPECT_TRUE(std::isnan(NaN.Verts[0].X));
}

// A negative face number counts back from the latest position line read so far (-1 is that line),
// whether the corner also names texture and normal lines (relatively or not), and mixed with
// positive numbers; positions declared after a face do not change it. tinyobjloader reads the same
// text to the same corners.
TEST_F(ObjFiles, RelativeIndicesCountBackFromTheLatestPosition)
{
	const std::string Square = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";
	const std::string Attributes = "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 1\n";
	// In "positions after earlier faces" the first face sees three positions, so -3 is index 0.
	// Two more follow, and -5 is then index 0 and -1 is index 4. Resolving everything at the end
	// of the file would break the first face.
	const struct
	{
		const char* What;
		std::string Text;
		TArray<int32> Tris;
	} Cases[] = {
		{"positions only", Square + "f -4 -3 -2\nf -4 -2 -1\n", {0, 1, 2, 0, 2, 3}},
		{"position and texture", Square + Attributes + "f -4/-4 -3/-3 -2/-2\n", {0, 1, 2}},
		{"position and normal", Square + Attributes + "f -3//-1 -2//-1 -1//-1\n", {1, 2, 3}},
		{"position, texture and normal", Square + Attributes + "f -4/-4/-1 -3/-3/-1 -2/-2/-1 -1/-1/-1\n", {0, 1, 2, 0, 2, 3}},
		{"relative texture and normal, absolute position", Square + Attributes + "f 2/-3/-1 3/-2/-1 4/-1/-1\n", {1, 2, 3}},
		{"mixed with positive numbers", Square + "f 1 -3 -2\nf -4 3 4\n", {0, 1, 2, 0, 2, 3}},
		{"positions after earlier faces", "v 0 0 0\nv 1 0 0\nv 1 1 0\nf -3 -2 -1\nv 0 1 0\nv 2 0 0\nf -5 -1 -2\nf -1 1 -4\n", {0, 1, 2, 0, 4, 3, 4, 0, 1}},
		{"objects of their own, as in the Cornell box",
			"o floor\nv 0 0 0\nv 5 0 0\nv 5 5 0\nv 0 5 0\nf -4 -3 -2 -1\no light\nv 1 1 4\nv 2 1 4\nv 2 2 4\nv 1 2 4\nf -4 -3 -2 -1\n",
			{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}},
	};
	for (const auto& Case : Cases)
	{
		const FMeshData Mesh = LoadText(Case.Text);
		EXPECT_EQ(Mesh.Tris, Case.Tris) << Case.What;
#ifdef KORVIK_HAVE_TINYOBJLOADER
		// The same text through tinyobjloader, its polygons made fans from their first corner.
		const FPeerRead Peer = ReadWithTinyObjLoader(Temp.File("in.obj"));
		ASSERT_TRUE(Peer.bRead) << Case.What << Peer.Error;
		ASSERT_EQ(Peer.Attrib.vertices.size(), 3u * Mesh.Verts.Num()) << Case.What;
		TArray<int32> PeerTris;
		for (const tinyobj::shape_t& Shape : Peer.Shapes)
		{
			// Where the current polygon starts in the flat corner list, which holds no separators.
			size_t First = 0;
			for (const unsigned char FaceSize : Shape.mesh.num_face_vertices)
			{
				for (size_t Corner = 2; Corner < FaceSize; ++Corner)
				{
					// A quad starting at 0 gives 0 1 2 and 0 2 3, the same fan and order as our
					// reader, so the lists can be compared directly.
					for (const size_t At : {First, First + Corner - 1, First + Corner})
					{
						PeerTris.Add(Shape.mesh.indices[At].vertex_index);
					}
				}
				First += FaceSize;
			}
		}
		EXPECT_EQ(Mesh.Tris, PeerTris) << Case.What;
#endif
	}

	// Numbers that name no position line stay as they read: 0, past the end, and counting back past
	// the first position.
	EXPECT_EQ(LoadText("v 0 0 0\nv 1 0 0\nf -2 0 -3\nf -1 3 -2147483648\n").Tris, TArray<int32>({0, -1, -4, 1, 2, INT32_MIN}));
}

// Real numbers read as the C library's conversion reads them, narrowed to single precision.
TEST_F(ObjFiles, RealNumbersReadAsTheCLibraryReadsThem)
{
	const std::string Tokens[] = {"1.5e+", "1e-", "-.e1", "00012", "1_000", "1,5", "+.5", "-0", "0x1p3", "-0x1P-2", "0X", "INF", "-Infinity", "nan(123)",
		"1e309", "-1e309", "2.4e-320", "1e-400", "3.4028235e38", "3.4028236e38", "1e39", "0.1", "123456789012345678901234567890", std::string(400, '9'),
		std::string(70, '0') + "1.25", "1.0000000596046448", "1.00000005960464477539062500001", "e5", ".", "-", "--1"};
	std::string Text;
	for (const std::string& Token : Tokens)
	{
		// One position line for each token, so the vertex number is also the token number.
		Text += "v " + Token + " 0 0\n";
	}
	const FMeshData Mesh = LoadText(Text);
	ASSERT_EQ(Mesh.Verts.Num(), static_cast<int32>(std::size(Tokens)));
	for (size_t Index = 0; Index < std::size(Tokens); ++Index)
	{
		// Through double and then to float, as the reader must do. The token just above
		// 1.000000059604644775390625 rounds to that tie as a double and then to 1.0; converting
		// straight to float would give the next value up.
		const float Expected = static_cast<float>(std::strtod(Tokens[Index].c_str(), nullptr));
		const float Read = Mesh.Verts[static_cast<int32>(Index)].X;
		// NaNs are only required to be NaN, since their bits may differ.
		if (std::isnan(Expected))
		{
			EXPECT_TRUE(std::isnan(Read)) << Tokens[Index];
		}
		else
		{
			// A byte comparison also catches a lost sign on "-0", which == would accept.
			EXPECT_EQ(std::memcmp(&Read, &Expected, sizeof(float)), 0) << Tokens[Index] << " read " << Read << " expected " << Expected;
		}
	}
}

TEST_F(ObjFiles, Utf16FilesLoadLikeTheirText)
{
	const std::string Text = "v 1 2 3\r\nvt 0.5 0.25\r\nf 1/1 1/1 1/1\r\n";
	// Both byte orders are recognised by their marks, FF FE and FE FF.
	for (bool bLittleEndian : {true, false})
	{
		std::vector<uint8> Bytes = bLittleEndian ? std::vector<uint8>{0xFF, 0xFE} : std::vector<uint8>{0xFE, 0xFF};
		for (char Char : Text)
		{
			// The text is plain ASCII, so the other byte of each unit is zero.
			Bytes.push_back(bLittleEndian ? static_cast<uint8>(Char) : 0);
			Bytes.push_back(bLittleEndian ? 0 : static_cast<uint8>(Char));
		}
		Temp.WriteBytes("wide.obj", Bytes);
		FMeshData Mesh;
		ASSERT_TRUE(Lib::LoadMeshDataFromObj(Temp.Dir(), FString("wide"), Mesh, false));
		EXPECT_EQ(Mesh.Verts, TArray<FVector>({FVector(1, 2, 3)}));
		EXPECT_EQ(Mesh.UVs, TArray<FVector2D>({FVector2D(0.5f, 0.25f)}));
		EXPECT_EQ(Mesh.Tris, TArray<int32>({0, 0, 0}));
	}
	// UTF-16 without a mark reads as bytes with zeros between them: nothing matches, nothing breaks.
	std::vector<uint8> Unmarked;
	for (char Char : Text)
	{
		Unmarked.push_back(static_cast<uint8>(Char));
		Unmarked.push_back(0);
	}
	Temp.WriteBytes("unmarked.obj", Unmarked);
	FMeshData Mesh;
	// Still a success: the zero after each letter keeps "v" from being followed by a space, so no
	// line is recognised.
	EXPECT_TRUE(Lib::LoadMeshDataFromObj(Temp.Dir(), FString("unmarked"), Mesh, false));
	EXPECT_TRUE(Mesh.Verts.IsEmpty());
}

// Randomised OBJ text of every kind of token the reader meets (decimal, signed, exponents, hex, inf
// and nan, out-of-range, bare signs, NULs, corner forms with slashes, upper-case keywords, CR, LF and
// tabs) reads the same from ASCII bytes as from the same text in UTF-16, which goes through the
// decoded-text path.
TEST_F(ObjFiles, AsciiBytesReadLikeTheDecodedText)
{
	const char* const Reals[] = {"1", "-2.5", "+3", ".5", "-.25e2", "1e-3", "6.02E23", "1e400", "-1e-400", "0x1p3", "-0X1A", "inf", "-nan", "abc", "-", "+",
		"1.5abc", "12345678901234567890", "3.", "1e", "0.000001", "340282366920938463463374607431768211456", "-0"};
	const char* const Corners[] = {"1", "2/1", "3//2", "4/3/2", "-1", "0", "99999999999", "-99999999999", "+5", "x", "7/", "/8", "2147483648"};
	const char* const Keywords[] = {"v", "V", "vt", "VT", "vn", "vN", "f", "F", "vp", "o", "#", "g", "v\t", "f\t"};
	// A fixed seed, so a round named in a failure message comes out the same on the next run.
	std::mt19937 Random(31);
	// The array is taken by reference so that std::size sees its length.
	const auto Pick = [&Random](auto& Options) { return Options[Random() % std::size(Options)]; };
	for (int32 Round = 0; Round < 20; ++Round)
	{
		std::string Text;
		const int32 NumLines = 20 + static_cast<int32>(Random() % 60);
		for (int32 Line = 0; Line < NumLines; ++Line)
		{
			const std::string Keyword = Pick(Keywords);
			Text += Keyword;
			const bool bFace = Keyword[0] == 'f' || Keyword[0] == 'F';
			// From none to five tokens, which covers missing values, faces with too few corners
			// and polygons.
			const int32 NumTokens = static_cast<int32>(Random() % 6);
			for (int32 Token = 0; Token < NumTokens; ++Token)
			{
				Text += Random() % 5 == 0 ? "\t" : " ";
				Text += bFace ? Pick(Corners) : Pick(Reals);
				if (Random() % 25 == 0)
				{
					// Built from a count, since a "\0" literal would end at once and add nothing.
					// The 7 shows whether reading goes on past the NUL.
					Text += std::string(1, '\0') + "7";
				}
			}
			const int32 End = static_cast<int32>(Random() % 4);
			// Mixes CR LF, LF, a lone CR and a trailing space within one file.
			Text += End == 0 ? "\r\n" : (End == 1 ? "\n" : (End == 2 ? "\r" : " \r\n"));
		}
		std::vector<uint8> Wide = {0xFF, 0xFE};
		for (char Char : Text)
		{
			Wide.push_back(static_cast<uint8>(Char));
			Wide.push_back(0);
		}
		Temp.WriteBytes("wide.obj", Wide);
		for (bool bYUp : {false, true})
		{
			// LoadText writes in.obj, so wide.obj stays in place for both settings of the flag.
			FMeshData FromBytes = LoadText(Text, bYUp), FromWide;
			ASSERT_TRUE(Lib::LoadMeshDataFromObj(Temp.Dir(), FString("wide"), FromWide, bYUp));
			ASSERT_EQ(FromBytes.Verts.Num(), FromWide.Verts.Num()) << Round;
			for (int32 Index = 0; Index < FromBytes.Verts.Num(); ++Index)
			{
				// Compared bit for bit, so that NaNs and signed zeros count too.
				ASSERT_EQ(std::memcmp(&FromBytes.Verts[Index], &FromWide.Verts[Index], sizeof(FVector)), 0) << Round << " vertex " << Index;
			}
			ASSERT_EQ(FromBytes.Normals.Num(), FromWide.Normals.Num()) << Round;
			for (int32 Index = 0; Index < FromBytes.Normals.Num(); ++Index)
			{
				ASSERT_EQ(std::memcmp(&FromBytes.Normals[Index], &FromWide.Normals[Index], sizeof(FVector)), 0) << Round << " normal " << Index;
			}
			ASSERT_EQ(FromBytes.UVs.Num(), FromWide.UVs.Num()) << Round;
			for (int32 Index = 0; Index < FromBytes.UVs.Num(); ++Index)
			{
				ASSERT_EQ(std::memcmp(&FromBytes.UVs[Index], &FromWide.UVs[Index], sizeof(FVector2D)), 0) << Round << " uv " << Index;
			}
			ASSERT_EQ(FromBytes.Tris, FromWide.Tris) << Round;
		}
	}
}

// A mesh saved under an ASCII name and under a name with a non-ASCII letter (which is written as
// UTF-16) holds the same text, coordinates printed as "%f" prints them.
TEST_F(ObjFiles, AsciiAndWideSavesHoldTheSameText)
{
	FMeshData Mesh = RandomMesh(300, 400, 5);
	std::mt19937 Random(8);
	for (int32 Index = 0; Index < 60; ++Index)
	{
		// Magnitudes from tiny to huge, halves at the sixth place, and the values "%f" spells out.
		const float Special[] = {1e-7f, -4.9999997e-7f, 0.0000005f, 123456.7890625f, 3.4e38f, -1e30f, 0.1234565f, -0.f, INFINITY, -INFINITY, NAN};
		// The vertex is drawn at random, so a later round may overwrite an earlier value.
		Mesh.Verts[static_cast<int32>(Random() % 300)].X = Special[Index % std::size(Special)];
		// Scales a whole number by a power of two from -40 to 19, which gives both long fractions
		// and large whole values.
		Mesh.Verts[static_cast<int32>(Random() % 300)].Z = std::ldexp(static_cast<float>(Random() % 100000) - 50000.f, static_cast<int>(Random() % 60) - 40);
	}
	Lib::SaveMeshDataAsObj(Temp.Dir(), FString("plain"), Mesh, false);
	Lib::SaveMeshDataAsObj(Temp.Dir(), FString(u"pl\u00e4in"), Mesh, false);
	const std::string Plain = AsText(Temp.ReadBytes("plain.obj"));
	const std::vector<uint8> WideBytes = Temp.ReadBytes("pl\xC3\xA4in.obj");
	ASSERT_GE(WideBytes.size(), 2u);
	ASSERT_EQ(WideBytes[0], 0xFF);
	std::string Narrowed;
	// Starts after the two bytes of the mark and takes one UTF-16 unit at a time.
	for (size_t Index = 2; Index + 1 < WideBytes.size(); Index += 2)
	{
		const uint32 Unit = WideBytes[Index] | (WideBytes[Index + 1] << 8);
		// The only unit beyond ASCII is the letter in the group name, turned into its two UTF-8
		// bytes to match the expected text.
		Narrowed += Unit == 0xE4 ? std::string("\xC3\xA4") : std::string(1, static_cast<char>(Unit));
	}
	const size_t Group = Plain.rfind("g plain\r\n");
	ASSERT_NE(Group, std::string::npos);
	// The group line is 9 characters with its CR LF. Everything before and after it must be the
	// same in both files.
	EXPECT_EQ(Narrowed, Plain.substr(0, Group) + "g pl\xC3\xA4in\r\n" + Plain.substr(Group + 9));
	// Every position line prints its coordinates as the C library does.
	const std::vector<std::string> All = Lines(Plain);
	for (int32 Index = 0; Index < Mesh.Verts.Num(); ++Index)
	{
		const FVector& V = Mesh.Verts[Index];
		ASSERT_EQ(All[1 + Index], "v " + ReferenceCoordinate(V.X) + " " + ReferenceCoordinate(V.Y) + " " + ReferenceCoordinate(V.Z)) << Index;
	}
}

TEST_F(ObjFiles, FailedLoadsLeaveTheRecordAlone)
{
	FMeshData Original = Triangle(true, true);
	Original.Time = 9.f;
	// A folder whose name fits: finding the path is not enough, the load has to fail on reading
	// it.
	std::filesystem::create_directory(Temp.File("folder.obj"));
	const struct
	{
		FString Dir;
		FString Name;
	} Cases[] = {
		{Temp.Dir() + FString("missing/"), FString("a")},
		{Temp.Dir(), FString("absent")},
		{Temp.Dir(), FString("folder")},
		{FString(), FString("a")},
		{Temp.Dir(), FString()},
	};
	for (const auto& Case : Cases)
	{
		// A new copy for each case, so one that changes the record cannot hide behind another.
		FMeshData Mesh = Original;
		EXPECT_FALSE(Lib::LoadMeshDataFromObj(Case.Dir, Case.Name, Mesh, false)) << Case.Name.ToUtf8();
		EXPECT_EQ(Mesh.Verts, Original.Verts);
		EXPECT_EQ(Mesh.Time, 9.f);
	}
	// A 0-byte file is a valid, empty mesh.
	Temp.WriteText("zero.obj", "");
	FMeshData Mesh = Original;
	// Unlike the failures above, this succeeds, so the old geometry and the time must be gone.
	EXPECT_TRUE(Lib::LoadMeshDataFromObj(Temp.Dir(), FString("zero"), Mesh, false));
	EXPECT_TRUE(Mesh.Verts.IsEmpty() && Mesh.Tris.IsEmpty() && Mesh.UVs.IsEmpty() && Mesh.Normals.IsEmpty());
	EXPECT_EQ(Mesh.Time, 0.f);
}

// A loaded mesh may name vertices that do not exist; what reads it afterwards stays in its arrays.
TEST_F(ObjFiles, MeshesWithIndicesThatNameNoVertexStayUsable)
{
	FMeshData Mesh = LoadText("v 0 0 0\nvt 1 1\nvn 0 0 1\nf -3 1 400\nf 1 1 1 2\n");
	// With one position read, -3 reaches back past the first and stays a plain number, giving -4.
	// The four-cornered face becomes the fan 0 0 0 and 0 0 1.
	EXPECT_EQ(Mesh.Tris, TArray<int32>({-4, 0, 399, 0, 0, 0, 0, 0, 1}));
	Lib::SaveMeshDataAsObj(Temp.Dir(), FString("again"), Mesh, false);
	const std::vector<std::string> FileLines = Lines(AsText(Temp.ReadBytes("again.obj")));
	ASSERT_EQ(FileLines.size(), 8u);
	// Saving adds the one back, so the numbers match the text that was loaded.
	EXPECT_EQ(FileLines[5], "f -3 1 400");
	EXPECT_EQ(FileLines[6], "f 1/1/1 1/1/1 1/1/1");
	// Index 1 names no vertex here, so the whole face goes without attribute references.
	EXPECT_EQ(FileLines[7], "f 1 1 2");
	TArray<uint8> Bytes = Lib::PackMeshDataIntoBytes(Mesh);
	// Packing must carry the indices through unchanged, without dropping or clamping those that
	// name no vertex.
	EXPECT_EQ(Lib::UnpackMeshDataFromBytes(Bytes).Tris, Mesh.Tris);
}

TEST_F(ObjFiles, CalledByNameTheRecordIsFilledInPlace)
{
	FMeshData Mesh = Triangle(true, true);
	Lib::SaveMeshDataAsObj(Temp.Dir(), FString("byname"), Mesh, false);
	FParamBlock Block(FindLibraryFunction("KorvikBPLibrary", "LoadMeshDataFromObj"));
	Block.Param<FString>("SaveDir") = Temp.Dir();
	Block.Param<FString>("FileName") = FString("byname");
	Block.Param<uint32>("Y_Up") = 0;
	Block.Call();
	EXPECT_TRUE(Block.Return<bool>());
	// The mesh is passed by reference, so the result is read from the parameter block and not from
	// the return value, which only reports success.
	EXPECT_EQ(Block.Param<FMeshData>("Data").Verts, Mesh.Verts);
}

#ifdef KORVIK_HAVE_TINYOBJLOADER
// tinyobjloader reads our files to the same positions, texture coordinates, normals and faces.
TEST_F(ObjFiles, TinyObjLoaderReadsWhatWeWrite)
{
	// The counts are lengths to cut the arrays to; "short attributes" leaves some vertices without
	// one or both.
	const struct
	{
		const char* What;
		int32 NumUVs;
		int32 NumNormals;
	} Cases[] = {
		{"full", 300, 300},
		{"normals only", 0, 300},
		{"texture only", 300, 0},
		{"positions only", 0, 0},
		{"short attributes", 120, 200},
	};
	for (const auto& Case : Cases)
	{
		// The same seed each time, so the cases differ only in their attributes.
		FMeshData Mesh = RandomMesh(300, 500, 3);
		Mesh.UVs.SetNum(Case.NumUVs);
		Mesh.Normals.SetNum(Case.NumNormals);
		Lib::SaveMeshDataAsObj(Temp.Dir(), FString("peer"), Mesh, false);

		const FPeerRead Peer = ReadWithTinyObjLoader(Temp.File("peer.obj"));
		ASSERT_TRUE(Peer.bRead) << Case.What << Peer.Error;
		EXPECT_TRUE(Peer.Error.empty()) << Case.What << Peer.Error;
		// A warning would mean the loader had to put up with something in our file, even if the
		// numbers came out right.
		EXPECT_TRUE(Peer.Warning.empty()) << Case.What << Peer.Warning;
		const tinyobj::attrib_t& Attrib = Peer.Attrib;
		const std::vector<tinyobj::shape_t>& Shapes = Peer.Shapes;

		ASSERT_EQ(Attrib.vertices.size(), 3u * Mesh.Verts.Num()) << Case.What;
		ASSERT_EQ(Attrib.texcoords.size(), 2u * Mesh.UVs.Num()) << Case.What;
		ASSERT_EQ(Attrib.normals.size(), 3u * Mesh.Normals.Num()) << Case.What;
		for (int32 Index = 0; Index < Mesh.Verts.Num(); ++Index)
		{
			ExpectNearVector(FVector(Attrib.vertices[3 * Index], Attrib.vertices[3 * Index + 1], Attrib.vertices[3 * Index + 2]), Mesh.Verts[Index], 1e-5f);
		}
		for (int32 Index = 0; Index < Mesh.UVs.Num(); ++Index)
		{
			EXPECT_NEAR(Attrib.texcoords[2 * Index], Mesh.UVs[Index].X, 1e-6f);
			EXPECT_NEAR(Attrib.texcoords[2 * Index + 1], Mesh.UVs[Index].Y, 1e-6f);
		}
		for (int32 Index = 0; Index < Mesh.Normals.Num(); ++Index)
		{
			ExpectNearVector(FVector(Attrib.normals[3 * Index], Attrib.normals[3 * Index + 1], Attrib.normals[3 * Index + 2]), Mesh.Normals[Index], 1e-6f);
		}
		std::vector<tinyobj::index_t> Corners;
		for (const tinyobj::shape_t& Shape : Shapes)
		{
			for (unsigned char FaceSize : Shape.mesh.num_face_vertices)
			{
				EXPECT_EQ(FaceSize, 3);
			}
			// Corners of all shapes are joined in file order, so they line up with Tris one to
			// one.
			Corners.insert(Corners.end(), Shape.mesh.indices.begin(), Shape.mesh.indices.end());
		}
		ASSERT_EQ(Corners.size(), static_cast<size_t>(Mesh.Tris.Num())) << Case.What;
		for (int32 Face = 0; Face < Mesh.Tris.Num(); Face += 3)
		{
			// The writer decides for a whole face: with 120 texture coordinates, a face using
			// vertices 5, 119 and 120 has none at any corner. tinyobjloader reports a missing
			// reference as -1.
			bool bAllUV = true, bAllNormal = true;
			for (int32 Corner = 0; Corner < 3; ++Corner)
			{
				bAllUV = bAllUV && Mesh.Tris[Face + Corner] < Mesh.UVs.Num();
				bAllNormal = bAllNormal && Mesh.Tris[Face + Corner] < Mesh.Normals.Num();
			}
			for (int32 Corner = 0; Corner < 3; ++Corner)
			{
				const int32 Vertex = Mesh.Tris[Face + Corner];
				const tinyobj::index_t& Read = Corners[static_cast<size_t>(Face + Corner)];
				EXPECT_EQ(Read.vertex_index, Vertex);
				EXPECT_EQ(Read.texcoord_index, bAllUV ? Vertex : -1);
				EXPECT_EQ(Read.normal_index, bAllNormal ? Vertex : -1);
			}
		}
	}
}
#endif
