// Vertex colours: flat fills, gradients, spherical paint and blending across triangles.
#include "EditingTestMeshes.h"
#include "KorvikScript.h"
#include "KorvikTestHelpers.h"
#include <cstring>
#include <memory>
#include <string>

using namespace EditingTest;

namespace
{
// Alpha is 0 here, unlike in the other colours, so a blend from Black to White shows the same
// fraction in all four channels.
const FLinearColor Black(0.f, 0.f, 0.f, 0.f);
const FLinearColor White(1.f, 1.f, 1.f, 1.f);
const FLinearColor Red(1.f, 0.f, 0.f, 1.f);
const FLinearColor Green(0.f, 1.f, 0.f, 1.f);
const FLinearColor Blue(0.f, 0.f, 1.f, 1.f);

// Prints both colours in full, since the tolerance check alone would not say which channel is off.
void ExpectNearColor(const FLinearColor& Actual, const FLinearColor& Expected, float Tolerance, const std::string& What)
{
	EXPECT_TRUE(Actual.Equals(Expected, Tolerance)) << What << ": (" << Actual.R << ", " << Actual.G << ", " << Actual.B << ", " << Actual.A << ") instead of ("
													<< Expected.R << ", " << Expected.G << ", " << Expected.B << ", " << Expected.A << ")";
}

// Leaves Colors empty, so tests that need colours have to set them.
FMeshData Points(std::initializer_list<FVector> Verts)
{
	FMeshData Mesh;
	Mesh.Verts = Verts;
	return Mesh;
}

// Two triangles sharing the edge 1-2, each vertex its own colour.
FMeshData SharedEdgePair()
{
	FMeshData Mesh;
	Mesh.Verts = {FVector(0.f, 0.f, 0.f), FVector(1.f, 0.f, 0.f), FVector(0.f, 1.f, 0.f), FVector(1.f, 1.f, 0.f)};
	Mesh.Tris = {0, 1, 2, 2, 1, 3};
	// The last colour has alpha 0 while the others have 1, so a blend that skipped the alpha
	// channel would be noticed.
	Mesh.Colors = {Red, Green, Blue, FLinearColor(1.f, 1.f, 1.f, 0.f)};
	return Mesh;
}

// Compiles and runs a script, reporting failures without stopping the test. The result is null
// when compiling fails but not when running fails, so callers check the pointer before they read
// variables.
std::unique_ptr<KorvikScript::FProgram> RunKvs(const std::string& Source)
{
	EnsureEngineStarted();
	KorvikScript::FDiagnostic Error;
	std::unique_ptr<KorvikScript::FProgram> Program = KorvikScript::FProgram::Compile(Source, "colours.kvs", "out/colours/", Error);
	EXPECT_TRUE(Program) << Error.ToString();
	if (Program)
	{
		EXPECT_TRUE(Program->Run(Error)) << Error.ToString();
	}
	return Program;
}
} // namespace

TEST(ColorMesh, ColorsGetExactlyOneEntryPerVertex)
{
	struct FCase
	{
		const char* What;
		int32 NumVerts;
		int32 NumColors;
	};
	// The two counts are set independently, so the old length of Colors can be above, below or
	// equal to the number of vertices.
	const FCase Cases[] = {{"longer colours shrink", 3, 10}, {"shorter colours grow", 5, 2}, {"no vertices", 0, 4}, {"as many", 4, 4}};
	const FLinearColor Paint(0.25f, 0.5f, 0.75f, 1.f);
	for (const FCase& Case : Cases)
	{
		FMeshData Mesh;
		Mesh.Verts.Init(FVector(1.f, 2.f, 3.f), Case.NumVerts);
		// Red is not the paint colour, so an entry that was merely kept by the resize would fail
		// the comparison.
		Mesh.Colors.Init(Red, Case.NumColors);
		UKorvikBPLibrary::ColorMesh(Mesh, Paint);
		TArray<FLinearColor> Expected;
		Expected.Init(Paint, Case.NumVerts);
		// Comparing whole arrays checks the length and each entry at once; with no vertices, the
		// four old colours must be gone.
		EXPECT_EQ(Mesh.Colors, Expected) << Case.What;
	}
}

TEST(SetMeshDataColor, CopyLeavesDataAloneAndInPlaceReturnsAnEmptyRecord)
{
	const FMeshData Original = Decorated(Cube(FVector(0.f, 0.f, 0.f), 1.f));
	FMeshData Data = Original;
	// With InPlace false the recoloured mesh is the return value. It carries the other arrays, the
	// time and the cached bounds along, while Data stays as it was.
	const FMeshData Copy = UKorvikBPLibrary::SetMeshDataColor(Data, Green, false);
	EXPECT_TRUE(SameArrays(Data, Original));
	EXPECT_EQ(Copy.Verts, Original.Verts);
	EXPECT_EQ(Copy.Tris, Original.Tris);
	EXPECT_EQ(Copy.UVs, Original.UVs);
	EXPECT_EQ(Copy.Time, Original.Time);
	EXPECT_EQ(Copy.BoundsMax, Original.BoundsMax);
	TArray<FLinearColor> AllGreen;
	AllGreen.Init(Green, Original.Verts.Num());
	EXPECT_EQ(Copy.Colors, AllGreen);

	// With InPlace true the result moves to Data, and the returned record is empty so that nobody
	// mistakes it for the mesh.
	const FMeshData Empty = UKorvikBPLibrary::SetMeshDataColor(Data, Green, true);
	EXPECT_TRUE(IsEmptyRecord(Empty));
	EXPECT_EQ(Data.Colors, AllGreen);
	EXPECT_EQ(Data.Verts, Original.Verts);

	// By name: the recoloured mesh reaches the caller's variable, the result slot gets the empty record.
	UFunction* Function = FindLibraryFunction("KorvikBPLibrary", "SetMeshDataColor");
	ASSERT_NE(Function, nullptr);
	FParamBlock Block(Function);
	Block.Param<FMeshData>("Data") = Original;
	Block.Param<FLinearColor>("Color") = Blue;
	Block.Param<bool>("InPlace") = true;
	// Filling the result slot beforehand shows that the call overwrites it; an untouched slot
	// would still hold the original mesh.
	Block.Return<FMeshData>() = Original;
	Block.Call();
	EXPECT_TRUE(IsEmptyRecord(Block.Return<FMeshData>()));
	EXPECT_EQ(Block.Param<FMeshData>("Data").Colors[7], Blue);
}

TEST(GradientColorMesh, VerticesTakeTheirPositionAlongTheSegment)
{
	struct FCase
	{
		FVector Vert;
		FLinearColor Expected;
	};
	// The segment is 10 long on X, so X = 2.5 lies at 0.25 whatever its Z is. Going from Black to
	// White, each channel equals that position, which is held between 0 and 1 beyond the ends.
	const FCase Cases[] = {
		{FVector(5.f, 7.f, 0.f), FLinearColor(0.5f, 0.5f, 0.5f, 0.5f)}, // only the projection counts
		{FVector(2.5f, 0.f, -9.f), FLinearColor(0.25f, 0.25f, 0.25f, 0.25f)},
		{FVector(-3.f, 0.f, 0.f), Black}, // before PointA
		{FVector(20.f, 0.f, 0.f), White}, // beyond PointB
		{FVector(KorvikTestCompare::NaN(), 0.f, 0.f), Black}, // no position: ColorA
		{FVector(KorvikTestCompare::Inf(), 0.f, 0.f), White},
	};
	FMeshData Mesh;
	for (const FCase& Case : Cases)
	{
		Mesh.Verts.Add(Case.Vert);
	}
	// Twenty old colours against six vertices: the gradient must also cut the array down to one
	// entry per vertex.
	Mesh.Colors.Init(Red, 20);
	UKorvikBPLibrary::GradientColorMesh(Mesh, FVector(0.f, 0.f, 0.f), FVector(10.f, 0.f, 0.f), Black, White);
	// An assertion, because the loop below uses the same index for Colors and Cases.
	ASSERT_EQ(Mesh.Colors.Num(), Mesh.Verts.Num());
	for (int32 Index = 0; Index < Mesh.Verts.Num(); ++Index)
	{
		ExpectNearColor(Mesh.Colors[Index], Cases[Index].Expected, 1e-6f, "vertex " + std::to_string(Index));
	}

	// Coincident points divide 0 by 0: every vertex gets ColorA.
	UKorvikBPLibrary::GradientColorMesh(Mesh, FVector(1.f, 1.f, 1.f), FVector(1.f, 1.f, 1.f), Green, White);
	TArray<FLinearColor> AllGreen;
	AllGreen.Init(Green, Mesh.Verts.Num());
	// Mesh still holds the NaN and infinite vertices, and these too must come out exactly Green,
	// hence no tolerance.
	EXPECT_EQ(Mesh.Colors, AllGreen);
}

TEST(PaintMeshColor, OnlyVerticesStrictlyInsideAreTouched)
{
	// The distances from the origin are 0, 1, 2 and 5, so a radius of 2 passes exactly through the
	// third vertex.
	const FMeshData Line = Points({FVector(0.f, 0.f, 0.f), FVector(1.f, 0.f, 0.f), FVector(2.f, 0.f, 0.f), FVector(5.f, 0.f, 0.f)});
	const FLinearColor Grey(0.5f, 0.5f, 0.5f, 0.5f);
	struct FCase
	{
		const char* What;
		float Radius;
		float Opacity;
		FLinearColor Expected[4];
	};
	// Starting from all black (0, 0, 0, 0) and painting white around the origin.
	const FCase Cases[] = {
		{"half opacity", 1.5f, 0.5f, {Grey, Grey, Black, Black}},
		{"the sphere's surface is outside", 2.f, 1.f, {White, White, Black, Black}},
		{"the radius's sign does not matter", -2.f, 1.f, {White, White, Black, Black}},
		{"radius 0 paints nothing", 0.f, 1.f, {Black, Black, Black, Black}},
		{"opacity above 1 sets, no overshoot", 1.5f, 2.f, {White, White, Black, Black}},
		{"opacity just below 1 blends", 1.5f, 0.99f, {FLinearColor(0.99f, 0.99f, 0.99f, 0.99f), FLinearColor(0.99f, 0.99f, 0.99f, 0.99f), Black, Black}},
		{"negative opacity pushes away", 1.5f, -1.f, {FLinearColor(-1.f, -1.f, -1.f, -1.f), FLinearColor(-1.f, -1.f, -1.f, -1.f), Black, Black}},
	};
	for (const FCase& Case : Cases)
	{
		FMeshData Mesh = Line;
		Mesh.Colors.Init(Black, 4);
		// A painted channel is old + (paint - old) * opacity, with no falloff: the vertices at
		// distances 0 and 1 get the same colour. From 0 towards 1, an opacity of 0.5 gives 0.5 and
		// -1 gives -1, as the result is not clamped. From 1 upwards the paint colour is set
		// directly, so an opacity of 2 gives 1 and not 2.
		UKorvikBPLibrary::PaintMeshColor(Mesh, FVector(0.f, 0.f, 0.f), Case.Radius, White, Case.Opacity);
		ASSERT_EQ(Mesh.Colors.Num(), 4);
		for (int32 Index = 0; Index < 4; ++Index)
		{
			ExpectNearColor(Mesh.Colors[Index], Case.Expected[Index], 1e-6f, std::string(Case.What) + ", vertex " + std::to_string(Index));
		}
	}
}

TEST(PaintMeshColor, ShortColorsAreReplacedWithTransparentBlackFirst)
{
	// Partial colours are lost, as callers of this operation know it: the whole mesh goes black
	// before the paint, not just the missing entries.
	FMeshData Mesh = Points({FVector(0.f, 0.f, 0.f), FVector(10.f, 0.f, 0.f), FVector(20.f, 0.f, 0.f)});
	// Two colours for three vertices are one too few, which triggers the refill.
	Mesh.Colors = {Red, Green};
	UKorvikBPLibrary::PaintMeshColor(Mesh, FVector(0.f, 0.f, 0.f), 1.f, White, 0.5f);
	// Had Red been kept, the first entry would be (1, 0.5, 0.5, 1), and the second would still be
	// Green although the sphere does not reach it.
	EXPECT_EQ(Mesh.Colors, TArray<FLinearColor>({FLinearColor(0.5f, 0.5f, 0.5f, 0.5f), Black, Black}));

	// A longer array is kept whole; entries beyond the vertices are not painted.
	Mesh.Colors = {Red, Green, Blue, Red};
	// Radius 1 around (10, 0, 0) holds the second vertex alone. The fourth colour has no vertex
	// and has to survive, length included.
	UKorvikBPLibrary::PaintMeshColor(Mesh, FVector(10.f, 0.f, 0.f), 1.f, White, 1.f);
	EXPECT_EQ(Mesh.Colors, TArray<FLinearColor>({Red, White, Blue, Red}));
}

TEST(BlendMeshColors, OneTriangleBlendsToItsMean)
{
	FMeshData Mesh;
	Mesh.Verts = {FVector(0.f, 0.f, 0.f), FVector(1.f, 0.f, 0.f), FVector(0.f, 1.f, 0.f)};
	Mesh.Tris = {0, 1, 2};
	Mesh.Colors = {Red, Green, Blue};
	const FLinearColor Third(1.f / 3.f, 1.f / 3.f, 1.f / 3.f, 1.f);
	// The first pass at alpha 1 gives all three vertices the mean, and the mean of equal colours
	// is the same colour, so four passes end where one does.
	for (const int32 Iterations : {1, 4})
	{
		FMeshData Blended = Mesh;
		UKorvikBPLibrary::BlendMeshColors(Blended, Iterations, 1.f);
		for (int32 Index = 0; Index < 3; ++Index)
		{
			ExpectNearColor(Blended.Colors[Index], Third, 1e-6f, std::to_string(Iterations) + " iterations, vertex " + std::to_string(Index));
		}
	}
	FMeshData Half = Mesh;
	UKorvikBPLibrary::BlendMeshColors(Half, 1, 0.5f);
	// Halfway from Red to the mean: red is 0.5 + 1/6 = 2/3, and green and blue are 1/6 each.
	ExpectNearColor(Half.Colors[0], FLinearColor(2.f / 3.f, 1.f / 6.f, 1.f / 6.f, 1.f), 1e-6f, "alpha 0.5");
}

TEST(BlendMeshColors, SharedVerticesAverageEveryCornerOfTheirTrianglesAllAtOnce)
{
	FMeshData Mesh = SharedEdgePair();
	// Taken before the blend because the expected values are built from the old colours.
	const TArray<FLinearColor> Before = Mesh.Colors;
	UKorvikBPLibrary::BlendMeshColors(Mesh, 1, 1.f);
	// Vertices 1 and 2 sit in both triangles: six corner colours, their own twice. Vertices 0 and 3
	// average the three of their one triangle. All are read from the colours before the pass.
	const FLinearColor First = Before[0] + Before[1] + Before[2];
	// The corner sum of the second triangle is (1, 2, 2, 2), that of the first (1, 1, 1, 3).
	const FLinearColor Second = Before[2] + Before[1] + Before[3];
	ExpectNearColor(Mesh.Colors[0], First * (1.f / 3.f), 1e-6f, "vertex 0");
	// Both sums add up to (2, 3, 3, 5), so a shared vertex ends at (1/3, 1/2, 1/2, 5/6). Updating
	// colours in place during the pass would give other numbers, since later vertices would read
	// already blended ones.
	ExpectNearColor(Mesh.Colors[1], (First + Second) * (1.f / 6.f), 1e-6f, "vertex 1");
	ExpectNearColor(Mesh.Colors[2], (First + Second) * (1.f / 6.f), 1e-6f, "vertex 2");
	ExpectNearColor(Mesh.Colors[3], Second * (1.f / 3.f), 1e-6f, "vertex 3");
}

TEST(BlendMeshColors, AHugeCountEndsWhereTheColoursStopChanging)
{
	// Once a pass changes no bit, every later pass repeats it: a count of two billion gives what a
	// few hundred passes give, settled (alpha 1), or run off to NaN (alpha 10), and returns at once.
	auto SameBits = [](const TArray<FLinearColor>& A, const TArray<FLinearColor>& B) {
		// Bits are compared because NaN is not equal to itself, and the run with alpha 10 ends in
		// NaN. The length check comes first so that memcmp does not read past the shorter array.
		return A.Num() == B.Num() && std::memcmp(A.GetData(), B.GetData(), sizeof(FLinearColor) * static_cast<size_t>(A.Num())) == 0;
	};
	for (const float Alpha : {1.f, 10.f})
	{
		FMeshData Settled = SharedEdgePair();
		UKorvikBPLibrary::BlendMeshColors(Settled, 500, Alpha);
		FMeshData OneMore = Settled;
		UKorvikBPLibrary::BlendMeshColors(OneMore, 1, Alpha);
		ASSERT_TRUE(SameBits(OneMore.Colors, Settled.Colors)) << "alpha " << Alpha << ": 500 passes do not settle";
		FMeshData Huge = SharedEdgePair();
		// The largest int32. Without an early stop once a pass changes nothing, this call would
		// run billions of triangle visits.
		UKorvikBPLibrary::BlendMeshColors(Huge, 2147483647, Alpha);
		EXPECT_TRUE(SameBits(Huge.Colors, Settled.Colors)) << "alpha " << Alpha;
	}
	// The same through a script, as the fuzzer found it: a triangle on one vertex, five colours.
	EnsureEngineStarted();
	KorvikScript::FDiagnostic Error;
	std::unique_ptr<KorvikScript::FProgram> Program =
		KorvikScript::FProgram::Compile("m = MeshData(Verts=[(5, 5, 5), (5, 5, 5)], Tris=[0, 0, 0], Colors=[(10, 10, 10, -1), (1, 2, 3, 4), (0, 0, 0, 0)])\n"
										"BlendMeshColors(m, 2147483647, 10)\n",
			"blend.kvs", "out/", Error);
	ASSERT_TRUE(Program) << Error.ToString();
	ASSERT_TRUE(Program->Run(Error)) << Error.ToString();
	const FMeshData* Mesh = Program->Variable<FMeshData>("m");
	ASSERT_NE(Mesh, nullptr);
	// All three corners are vertex 0, so its mean is its own colour and even alpha 10 moves it by
	// nothing. Vertex 1 belongs to no triangle.
	EXPECT_EQ(Mesh->Colors[0], FLinearColor(10.f, 10.f, 10.f, -1.f));
	EXPECT_EQ(Mesh->Colors[1], FLinearColor(1.f, 2.f, 3.f, 4.f));
}

TEST(BlendMeshColors, NothingChangesWithoutIterationsOrColoursAndBadCornersAreSkipped)
{
	const FMeshData Pair = SharedEdgePair();
	struct FCase
	{
		const char* What;
		int32 Iterations;
		int32 NumColors;
	};
	// Too few colours turn the whole call into a no-op, whereas PaintMeshColor refills the array
	// in that case.
	for (const FCase& Case : {FCase{"no iterations", 0, 4}, FCase{"negative iterations", -3, 4}, FCase{"fewer colours than vertices", 2, 3}})
	{
		FMeshData Mesh = Pair;
		Mesh.Colors.SetNum(Case.NumColors);
		const TArray<FLinearColor> Before = Mesh.Colors;
		UKorvikBPLibrary::BlendMeshColors(Mesh, Case.Iterations, 1.f);
		EXPECT_EQ(Mesh.Colors, Before) << Case.What;
	}

	// A vertex no triangle uses keeps its colour; a triangle naming an index beyond Colors is passed
	// over, as is a trailing part of a triangle, and Colors keeps its length.
	FMeshData Mesh = Pair;
	Mesh.Verts.Add(FVector(9.f, 9.f, 9.f));
	Mesh.Colors.Add(Red);
	// With five colours the valid indices are 0 to 4. The triples (0, 4, 5), (3, 4, -1) and (4,
	// 2147483647, 0) each have one index outside, and the last 3 is an incomplete triangle. Vertex
	// 4 occurs in all three triples, so counting their valid corners would change its Red.
	Mesh.Tris.Append({0, 4, 5, 3, 4, -1, 4, 2147483647, 0, 3});
	UKorvikBPLibrary::BlendMeshColors(Mesh, 2, 1.f);
	FMeshData Clean = Pair;
	Clean.Verts.Add(FVector(9.f, 9.f, 9.f));
	Clean.Colors.Add(Red);
	UKorvikBPLibrary::BlendMeshColors(Clean, 2, 1.f);
	// Exact equality with a mesh that lacks the extra indices shows that they have no influence on
	// the other vertices either.
	EXPECT_EQ(Mesh.Colors, Clean.Colors);
	EXPECT_EQ(Mesh.Colors.Num(), 5);
	EXPECT_EQ(Mesh.Colors[4], Red);

	// Indices beyond Verts but inside a longer Colors array are colours like any other.
	FMeshData Longer = Pair;
	Longer.Colors.Add(Red);
	// Index 4 has no vertex here but does have a colour, and the length of Colors is the limit.
	// That entry becomes the mean of Red, Green and Red, (2/3, 1/3, 0, 1).
	Longer.Tris.Append({0, 1, 4});
	UKorvikBPLibrary::BlendMeshColors(Longer, 1, 1.f);
	EXPECT_EQ(Longer.Colors.Num(), 5);
	EXPECT_NE(Longer.Colors[4], Red);

	for (const FMeshData& Bad : BadMeshes())
	{
		FMeshData Copy = Bad;
		UKorvikBPLibrary::BlendMeshColors(Copy, 3, 0.5f);
		// These meshes have no expected colours; the blend has to finish and keep the array's
		// length.
		EXPECT_EQ(Copy.Colors.Num(), Bad.Colors.Num());
	}
}

TEST(VertexColours, ScriptDefaultsPaintWhiteAndGradeBlackToWhiteUpward)
{
	// The calls leave out their optional arguments, so the results pin the defaults. Assigning m
	// copies it, which is why the later calls leave its Colors empty.
	const auto Program = RunKvs("m = MeshData(Verts=[(0, 0, 0), (0, 0, 50), (0, 0, 200), (300, 0, 0)])\n"
								"flat = SetMeshDataColor(m)\n"
								"graded = m\n"
								"GradientColorMesh(graded)\n"
								"painted = m\n"
								"ColorMesh(painted, (0, 0, 0, 0))\n"
								"PaintMeshColor(painted)\n");
	ASSERT_TRUE(Program);
	TArray<FLinearColor> AllWhite;
	AllWhite.Init(White, 4);
	EXPECT_EQ(Program->Variable<FMeshData>("flat")->Colors, AllWhite);
	EXPECT_TRUE(Program->Variable<FMeshData>("m")->Colors.IsEmpty()) << "a copy by default";
	const TArray<FLinearColor>& Graded = Program->Variable<FMeshData>("graded")->Colors;
	ASSERT_EQ(Graded.Num(), 4);
	// The default start colour is opaque black, not the transparent Black constant. A height of 50
	// lies halfway along the default segment, and 200 lies beyond its end and stays white.
	EXPECT_EQ(Graded[0], FLinearColor(0.f, 0.f, 0.f, 1.f));
	ExpectNearColor(Graded[1], FLinearColor(0.5f, 0.5f, 0.5f, 1.f), 1e-6f, "halfway up");
	EXPECT_EQ(Graded[2], White);
	// The default sphere reaches the vertex at distance 50 but not those at 200 and 300, and its
	// opacity sets white in full.
	EXPECT_EQ(Program->Variable<FMeshData>("painted")->Colors, TArray<FLinearColor>({White, White, Black, Black}));
}
