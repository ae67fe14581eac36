// Hole filling and polygon triangulation by ear clipping.
#include "GeomTools.h"
#include "KorvikBPLibrary.h"
#include "KorvikTestHelpers.h"
#include <cmath>
#include <random>

using KorvikTestCompare::IsWellFormed;

namespace
{
// Only vertices are set; triangles and attributes stay empty, so whatever a fill adds is easy to
// tell apart.
FMeshData Polygon(std::initializer_list<FVector> Points)
{
	FMeshData Mesh;
	for (const FVector& Point : Points)
	{
		Mesh.Verts.Add(Point);
	}
	return Mesh;
}

// A star of Tips points (2 * Tips vertices), or a regular polygon when Inner equals Outer; clockwise
// seen from +Z unless bCounterClockwise.
FMeshData Star(int32 Tips, float Outer, float Inner, bool bCounterClockwise)
{
	// Even vertices lie on Outer and odd ones on Inner, starting at (Outer, 0). Star(4, 10, 10,
	// true) is therefore a regular octagon, not a square.
	FMeshData Mesh;
	const int32 Num = Tips * 2;
	for (int32 Index = 0; Index < Num; ++Index)
	{
		const double Angle = (bCounterClockwise ? 1.0 : -1.0) * 2.0 * KorvikTestShapes::Pi * Index / Num;
		const float Radius = Index % 2 == 0 ? Outer : Inner;
		Mesh.Verts.Add(FVector(Radius * static_cast<float>(std::cos(Angle)), Radius * static_cast<float>(std::sin(Angle)), 0.f));
	}
	return Mesh;
}

// Signed area: a triangle whose right-handed normal points against Normal counts as negative, so a
// matching total checks the winding as well as the coverage. FirstTri is a position in Tris, not a
// triangle number, and has to be a multiple of three.
double AreaAlong(const FMeshData& Mesh, const FVector& Normal, int32 FirstTri = 0)
{
	double Area = 0.0;
	for (int32 Tri = FirstTri; Tri + 2 < Mesh.Tris.Num(); Tri += 3)
	{
		const FVector A = Mesh.Verts[Mesh.Tris[Tri]], B = Mesh.Verts[Mesh.Tris[Tri + 1]], C = Mesh.Verts[Mesh.Tris[Tri + 2]];
		Area += 0.5 * (((B - A) ^ (C - A)) | Normal);
	}
	return Area;
}

// The plain scan, restarted at the first corner after every ear, with no shortcuts: what the library's
// clippers must reproduce triangle for triangle.
TArray<int32> PlainEarClip(const TArray<FVector>& Verts, int32 First, const FVector& Normal, bool bXYTurn, int32 FanLimit, int32* OutClearings = nullptr)
{
	// Ears are cut out of this list of vertex numbers and Verts is never touched, so the triangles
	// written refer to the caller's numbering, with First as the lowest.
	TArray<int32> Loop;
	for (int32 Index = First; Index < Verts.Num(); ++Index)
	{
		Loop.Add(Index);
	}
	TArray<int32> Tris;
	// Counts ears by the vertex before the cut corner, the one that comes first in each triangle.
	// It is indexed by vertex number, not by position in Loop, because positions shift with every
	// cut.
	TArray<int32> Counts;
	Counts.Init(0, Verts.Num());
	bool bCounted = false;
	while (Loop.Num() >= 3)
	{
		bool bCut = false;
		for (int32 Pos = 0; Pos < Loop.Num() && !bCut; ++Pos)
		{
			const int32 PrevPos = Pos == 0 ? Loop.Num() - 1 : Pos - 1;
			const int32 NextPos = (Pos + 1) % Loop.Num();
			const FVector A = Verts[Loop[PrevPos]], B = Verts[Loop[Pos]], C = Verts[Loop[NextPos]];
			// The two forms expect opposite windings: the XY turn accepts corners of a
			// counter-clockwise outline, the other form corners that run clockwise about Normal.
			// For the corner (0, 100), (0, 0), (100, 0) the XY turn is 100 * -100 - (-100 * 0) =
			// -10000, so it is convex. Zero is not reflex, and neither is NaN, since the
			// comparison is false; such corners go on to the containment test.
			const bool bReflex = bXYTurn ? (C.X - A.X) * (B.Y - A.Y) - (C.Y - A.Y) * (B.X - A.X) > 0.f : (((B - A) ^ (C - A)) | Normal) > 0.f;
			if (bReflex)
			{
				continue;
			}
			bool bBlocked = false;
			for (int32 Other = 0; Other < Loop.Num() && !bBlocked; ++Other)
			{
				// Neighbours are skipped by position, not by coordinates. A repeated vertex lying
				// exactly on a corner of the ear is still tested and can block it.
				bBlocked = Other != PrevPos && Other != Pos && Other != NextPos && FGeomTools::PointInTriangle(A, B, C, Verts[Loop[Other]]);
			}
			// The comparison is strict, so a vertex gets one ear more than FanLimit before it is
			// passed over: two with a limit of 1. Zero or less switches the limit off.
			if (bBlocked || (FanLimit > 0 && Counts[Loop[PrevPos]] > FanLimit))
			{
				continue;
			}
			// Previous, next, then the cut corner: this turns each triangle against the outline's
			// own direction, so an outline clockwise about Normal yields right-handed normals
			// along it.
			Tris.Append({Loop[PrevPos], Loop[NextPos], Loop[Pos]});
			++Counts[Loop[PrevPos]];
			bCounted = true;
			Loop.RemoveAt(Pos);
			bCut = true;
		}
		if (!bCut)
		{
			// When only the fan limit may be holding ears back, the counts are cleared and the
			// scan starts over. bCounted ends this: a scan that cuts nothing with all counts at
			// zero would fail again in the same way, so the loop stops with the triangles found so
			// far.
			if (FanLimit > 0 && bCounted)
			{
				Counts.Init(0, Verts.Num());
				bCounted = false;
				if (OutClearings)
				{
					++*OutClearings;
				}
				continue;
			}
			break;
		}
	}
	return Tris;
}
} // namespace

TEST(FillHoleLoop, SquareGetsTwoEarsAndPlanarTextureCoordinates)
{
	FMeshData Square = Polygon({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}});
	Square.Colors.Init(FLinearColor(0.1f, 0.2f, 0.3f, 1.f), 4);
	// The copy shows at the end that FillHoleLoop leaves its argument alone and works on the mesh
	// it returns.
	const FMeshData Before = Square;
	const FMeshData Filled = UKorvikBPLibrary::FillHoleLoop(Square, 100.f, 0);
	EXPECT_EQ(Filled.Tris, TArray<int32>({3, 1, 0, 3, 2, 1}));
	// Each coordinate is the position divided by the width plus one half: 0 / 100 + 0.5 = 0.5 and
	// 100 / 100 + 0.5 = 1.5.
	EXPECT_EQ(Filled.UVs, TArray<FVector2D>({{0.5f, 0.5f}, {1.5f, 0.5f}, {1.5f, 1.5f}, {0.5f, 1.5f}}));
	EXPECT_EQ(Filled.Normals, TArray<FVector>({{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}}));
	EXPECT_EQ(Filled.Colors, Before.Colors);
	// The right-handed normal points down here, hence the -Z; TriNormal uses the other hand and
	// gives +Z.
	EXPECT_NEAR(AreaAlong(Filled, FVector(0.f, 0.f, -1.f)), 10000.0, 1e-3) << "faces +Z by TriNormal";
	KorvikTestCompare::ExpectEqualMesh(Square, Before);
}

TEST(FillHoleLoop, ThreeVerticesAreTakenAsTheyStand)
{
	// Clockwise, and still (0, 2, 1); the old attributes stay.
	FMeshData Tri = Polygon({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
	// One normal for three vertices: a count that is wrong on purpose, so it would show if this
	// path rebuilt the attributes.
	Tri.Normals = {FVector(1, 0, 0)};
	const FMeshData Filled = UKorvikBPLibrary::FillHoleLoop(Tri, 0.f, 0);
	EXPECT_EQ(Filled.Tris, TArray<int32>({0, 2, 1}));
	EXPECT_EQ(Filled.Normals, Tri.Normals);
	EXPECT_TRUE(Filled.UVs.IsEmpty());
}

TEST(FillHoleLoop, FanLimitOneSpreadsTheEarsOfAConvexOctagon)
{
	FMeshData Octagon = Star(4, 10.f, 10.f, true);
	const FMeshData Filled = UKorvikBPLibrary::FillHoleLoop(Octagon, 1.f, 1);
	// Vertex 7 takes two ears and is then over the limit, vertex 2 takes the next two, and the
	// scan reaches vertex 5, which supplies the last two. The final triangle starts at 5 because 7
	// and 2 are both used up.
	EXPECT_EQ(Filled.Tris, TArray<int32>({7, 1, 0, 7, 2, 1, 2, 4, 3, 2, 5, 4, 5, 7, 6, 5, 2, 7}));
	const FMeshData Unlimited = UKorvikBPLibrary::FillHoleLoop(Octagon, 1.f, 0);
	EXPECT_EQ(Unlimited.Tris, TArray<int32>({7, 1, 0, 7, 2, 1, 7, 3, 2, 7, 4, 3, 7, 5, 4, 7, 6, 5})) << "without a limit one vertex fans";
}

TEST(FillHoleLoop, LongPolygonsMatchThePlainScan)
{
	struct FCase
	{
		int32 Tips;
		float Inner;
		int32 FanLimit;
	};
	// Tips are half the vertices, so the first case is a regular polygon of 120. The limits of 1
	// and 2 are there to reach the clearing of the counts, which Clearings adds up over all cases.
	const FCase Cases[] = {{60, 10.f, 0}, {60, 4.f, 0}, {60, 4.f, 2}, {45, 7.f, 1}, {40, 10.f, 1}};
	int32 Clearings = 0;
	for (const FCase& Case : Cases)
	{
		FMeshData Shape = Star(Case.Tips, 10.f, Case.Inner, true);
		const FMeshData Filled = UKorvikBPLibrary::FillHoleLoop(Shape, 20.f, Case.FanLimit);
		EXPECT_EQ(Filled.Tris, PlainEarClip(Shape.Verts, 0, FVector(0.f, 0.f, 1.f), true, Case.FanLimit, &Clearings))
			<< Case.Tips << " tips, inner " << Case.Inner;
		// A completely filled polygon of N vertices has N - 2 triangles: 120 vertices give 118
		// triangles, 354 indices.
		EXPECT_EQ(Filled.Tris.Num(), (Shape.Verts.Num() - 2) * 3);
	}
	EXPECT_GT(Clearings, 0) << "some case must get stuck on its fan limit and start the counts again";
	// Clockwise input gets no triangles but the new attributes.
	FMeshData Clockwise = Star(5, 10.f, 10.f, false);
	// Seen from +Z each corner of this convex outline turns the wrong way for FillHoleLoop, so not
	// a single ear qualifies.
	const FMeshData Filled = UKorvikBPLibrary::FillHoleLoop(Clockwise, 20.f, 0);
	EXPECT_TRUE(Filled.Tris.IsEmpty());
	EXPECT_EQ(Filled.Normals.Num(), 10);
}

TEST(FillHoleLoop, FewerThanThreeVerticesAndZeroWidthAreSafe)
{
	for (int32 Num = 0; Num < 3; ++Num)
	{
		FMeshData Mesh;
		for (int32 Index = 0; Index < Num; ++Index)
		{
			Mesh.Verts.Add(FVector(static_cast<float>(Index), 0.f, 0.f));
		}
		const FMeshData Filled = UKorvikBPLibrary::FillHoleLoop(Mesh, 1.f, 3);
		EXPECT_TRUE(Filled.Tris.IsEmpty());
		EXPECT_EQ(Filled.UVs.Num(), Num);
	}
	// The documented formula: a zero width gives texture coordinates that are not finite.
	FMeshData Square = Polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
	const FMeshData Filled = UKorvikBPLibrary::FillHoleLoop(Square, 0.f, 0);
	// The width enters only the texture coordinates, so the triangles are the same as for any
	// other width.
	EXPECT_EQ(Filled.Tris.Num(), 6);
	EXPECT_FALSE(std::isfinite(Filled.UVs[1].X));
}

TEST(TriangulatePoly, SquareOneWayFillsTheOtherWayIsRefused)
{
	FVector Up(0.f, 0.f, 1.f);
	// Clockwise seen from +Z, the opposite of what FillHoleLoop takes, and the triangles face the
	// opposite way too.
	FMeshData Square = Polygon({{0, 0, 0}, {0, 100, 0}, {100, 100, 0}, {100, 0, 0}});
	EXPECT_TRUE(UKorvikBPLibrary::TriangulatePoly(Square, 0, Up));
	EXPECT_EQ(Square.Tris, TArray<int32>({3, 1, 0, 3, 2, 1}));
	EXPECT_NEAR(AreaAlong(Square, Up), 10000.0, 1e-3) << "right-handed normals along PolyNormal";

	FMeshData Reversed = Polygon({{100, 0, 0}, {100, 100, 0}, {0, 100, 0}, {0, 0, 0}});
	// A triangle is put in beforehand so that anything a refused call adds or removes shows up.
	Reversed.Tris = {0, 1, 2};
	EXPECT_FALSE(UKorvikBPLibrary::TriangulatePoly(Reversed, 0, Up));
	EXPECT_EQ(Reversed.Tris, TArray<int32>({0, 1, 2}));
}

TEST(TriangulatePoly, ReflexVertexOnTheFirstEarsEdgeBlocksIt)
{
	FVector Up(0.f, 0.f, 1.f);
	FMeshData Ell = Polygon({{0, 0, 0}, {0, 2, 0}, {1, 2, 0}, {1, 1, 0}, {2, 1, 0}, {2, 0, 0}});
	EXPECT_TRUE(UKorvikBPLibrary::TriangulatePoly(Ell, 0, Up));
	// The first corner's ear has its long edge from (2, 0) to (0, 2), which runs exactly through
	// the reflex vertex 3 at (1, 1). Points on an edge must count as inside, so the first triangle
	// cut is the one at vertex 1.
	EXPECT_EQ(Ell.Tris, TArray<int32>({0, 2, 1, 0, 3, 2, 5, 3, 0, 5, 4, 3}));
	EXPECT_NEAR(AreaAlong(Ell, Up), 3.0, 1e-5);
}

TEST(TriangulatePoly, DegenerateAndOutOfRangePolygonsLeaveTrisAlone)
{
	FVector Up(0.f, 0.f, 1.f);
	FMeshData Line = Polygon({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
	Line.Tris = {0, 1, 2};
	EXPECT_FALSE(UKorvikBPLibrary::TriangulatePoly(Line, 0, Up)) << "straight corners contain every point";
	EXPECT_EQ(Line.Tris, TArray<int32>({0, 1, 2}));
	// Base 2 leaves two of the four vertices, 4 leaves none, and the rest lie outside the array.
	// The two extremes would catch a remaining count computed as Num - Base in int32: 4 minus the
	// lowest int32 overflows. Base 1 is left out because it leaves exactly three, which are
	// accepted.
	for (const int32 Base : {-1, 2, 4, 5, 2147483647, -2147483647 - 1})
	{
		EXPECT_FALSE(UKorvikBPLibrary::TriangulatePoly(Line, Base, Up)) << Base;
		EXPECT_EQ(Line.Tris, TArray<int32>({0, 1, 2}));
	}
	// Three vertices are accepted without a look, from wherever they start.
	FMeshData Ten;
	// All ten points coincide, so the triangle has no area and only the shortcut for three
	// vertices can accept it. The result is Base, Base + 2, Base + 1.
	Ten.Verts.Init(FVector(1.f, 2.f, 3.f), 10);
	EXPECT_TRUE(UKorvikBPLibrary::TriangulatePoly(Ten, 7, Up));
	EXPECT_EQ(Ten.Tris, TArray<int32>({7, 9, 8}));
}

TEST(TriangulatePoly, StarsAndPolygonsMatchThePlainScanAboutAnyNormal)
{
	const FTransform Tilt(FRotator(30.f, 40.f, 50.f), FVector(5.f, -2.f, 1.f));
	for (const float Inner : {10.f, 3.f, 8.f})
	{
		FMeshData Shape = Star(50, 10.f, Inner, false);
		// Two unrelated vertices come first, so the polygon starts at 2 and the triangles must
		// carry that offset.
		FMeshData Prefix = Polygon({{7, 7, 7}, {8, 8, 8}});
		UKorvikBPLibrary::AppendMeshData(Prefix, Shape);
		FMeshData Tilted = KorvikTestShapes::Transformed(Prefix, Tilt);
		// TransformVector leaves the translation out, as a direction needs; the polygon's plane
		// and its normal turn together.
		FVector Normal = Tilt.TransformVector(FVector(0.f, 0.f, 1.f));
		const TArray<int32> Expected = PlainEarClip(Tilted.Verts, 2, Normal, false, 0);
		const bool bFilled = UKorvikBPLibrary::TriangulatePoly(Tilted, 2, Normal);
		// The star has 100 vertices, so a full fill is 98 triangles. With anything less the call
		// must return false and add nothing, even though the plain scan keeps its partial result.
		EXPECT_EQ(bFilled, Expected.Num() == 3 * 98) << Inner;
		EXPECT_EQ(Tilted.Tris, bFilled ? Expected : TArray<int32>()) << Inner;
	}
}

TEST(EarClipping, IrregularOutlinesMatchThePlainScan)
{
	// Star-shaped outlines of random radii, and tangled ones whose angles are jumbled too. In a tangled
	// outline an ear can be blocked by a vertex that is later cut away while the ear's neighbours stay,
	// which is where remembering a rejection could go wrong.
	std::mt19937 Random(12345);
	std::uniform_real_distribution<float> Radius(1.f, 10.f);
	std::uniform_real_distribution<double> Jumble(-0.6, 0.6);
	for (int32 Case = 0; Case < 120; ++Case)
	{
		// Sizes run from 8 to 67 vertices. Tangling alternates by Case % 2 and the fan limit
		// cycles by Case % 3, so all six combinations turn up, 20 times each.
		const int32 Num = 8 + Case / 2;
		const bool bTangled = Case % 2 == 1;
		FMeshData Counter, Clockwise;
		for (int32 Index = 0; Index < Num; ++Index)
		{
			// The jumble moves a vertex by up to 1.8 steps, enough to swap it with its neighbours
			// and make the outline cross itself.
			const double Angle = 2.0 * KorvikTestShapes::Pi * (Index + (bTangled ? Jumble(Random) * 3.0 : 0.0)) / Num;
			const float R = Radius(Random);
			Counter.Verts.Add(FVector(R * static_cast<float>(std::cos(Angle)), R * static_cast<float>(std::sin(Angle)), 0.f));
		}
		// TriangulatePoly takes the other winding, so it gets the same points in reverse order.
		for (int32 Index = Num - 1; Index >= 0; --Index)
		{
			Clockwise.Verts.Add(Counter.Verts[Index]);
		}
		const int32 FanLimit = Case % 3;
		const FMeshData Filled = UKorvikBPLibrary::FillHoleLoop(Counter, 10.f, FanLimit);
		EXPECT_EQ(Filled.Tris, PlainEarClip(Counter.Verts, 0, FVector(0.f, 0.f, 1.f), true, FanLimit)) << "fill, case " << Case;
		FVector Up(0.f, 0.f, 1.f);
		const TArray<int32> Expected = PlainEarClip(Clockwise.Verts, 0, Up, false, 0);
		const bool bFilled = UKorvikBPLibrary::TriangulatePoly(Clockwise, 0, Up);
		EXPECT_EQ(Clockwise.Tris, bFilled ? Expected : TArray<int32>()) << "triangulate, case " << Case;
		EXPECT_EQ(bFilled, Expected.Num() == 3 * (Num - 2)) << "triangulate, case " << Case;
	}
}

TEST(TriangulatePoly, ThroughTheScriptInterfaceWithDefaults)
{
	UFunction* Function = FindLibraryFunction("KorvikBPLibrary", "TriangulatePoly");
	ASSERT_NE(Function, nullptr);
	FParamBlock Block(Function);
	// The start index is not set, and the expected triangles show it must act as 0. The mesh is
	// changed in place, so the triangles are read back from the same parameter.
	Block.Param<FMeshData>("Data") = Polygon({{0, 0, 0}, {0, 100, 0}, {100, 100, 0}, {100, 0, 0}});
	Block.Param<FVector>("PolyNormal") = FVector(0.f, 0.f, 1.f);
	Block.Call();
	EXPECT_TRUE(Block.Return<bool>());
	EXPECT_EQ(Block.Param<FMeshData>("Data").Tris, TArray<int32>({3, 1, 0, 3, 2, 1}));
}

namespace
{
// An outline made to run counter-clockwise seen from +Z by its signed area.
FMeshData CounterClockwise(FMeshData Outline)
{
	// The sum is twice the signed area, and only its sign matters. The square (0, 0), (0, 1), (1,
	// 1), (1, 0) gives -2 and is reversed. The products are taken in double to lose less to
	// rounding, and an outline with a sum of zero stays as it is.
	double Area = 0.0;
	for (int32 Index = 0; Index < Outline.Verts.Num(); ++Index)
	{
		const FVector& A = Outline.Verts[Index];
		const FVector& B = Outline.Verts[(Index + 1) % Outline.Verts.Num()];
		Area += double(A.X) * B.Y - double(B.X) * A.Y;
	}
	if (Area < 0.0)
	{
		Outline.Verts.Reverse();
	}
	return Outline;
}

// A band wound Turns times around the origin: out along one arm, back along the other.
FMeshData Spiral(int32 PerArm, float Turns, float Width)
{
	FMeshData Outline;
	for (int32 Arm = 0; Arm < 2; ++Arm)
	{
		for (int32 Step = 0; Step < PerArm; ++Step)
		{
			// The second arm runs backwards, so the outline turns round at the outer end and
			// closes with a short edge near the centre.
			const int32 Along = Arm == 0 ? Step : PerArm - 1 - Step;
			const double Angle = 2.0 * KorvikTestShapes::Pi * Turns * Along / (PerArm - 1);
			// The radius grows by three widths a turn and the band takes one of them, leaving a
			// gap of two widths between windings.
			const float Radius = 1.f + 3.f * Width * static_cast<float>(Angle / (2.0 * KorvikTestShapes::Pi)) + (Arm == 0 ? 0.f : Width);
			Outline.Verts.Add(FVector(Radius * static_cast<float>(std::cos(Angle)), Radius * static_cast<float>(std::sin(Angle)), 0.f));
		}
	}
	return CounterClockwise(Outline);
}

// A bar with Teeth rectangular teeth of random heights on top, on exact half-unit coordinates, its
// bottom split into collinear points: corners touch along shared lines and straight corners abound.
FMeshData Comb(int32 Teeth, uint32_t Seed)
{
	std::mt19937 Random(Seed);
	std::uniform_int_distribution<int32> Height(2, 9);
	FMeshData Outline;
	// The bottom has a point every half unit from 0 to 2 * Teeth, one cell of two units for each
	// tooth.
	for (int32 Step = 0; Step <= 4 * Teeth; ++Step)
	{
		Outline.Verts.Add(FVector(Step * 0.5f, 0.f, 0.f));
	}
	Outline.Verts.Add(FVector(2.f * Teeth, 1.f, 0.f));
	// Teeth are added from right to left to keep the outline counter-clockwise. Each starts at
	// height 1 and ends at 2 or more, so none is flat.
	for (int32 Tooth = Teeth - 1; Tooth >= 0; --Tooth)
	{
		const float Top = static_cast<float>(Height(Random));
		Outline.Verts.Append({FVector(2.f * Tooth + 1.5f, 1.f, 0.f), FVector(2.f * Tooth + 1.5f, Top, 0.f), FVector(2.f * Tooth + 0.5f, Top, 0.f),
			FVector(2.f * Tooth + 0.5f, 1.f, 0.f)});
	}
	Outline.Verts.Add(FVector(0.f, 1.f, 0.f));
	return Outline;
}

// Every coordinate rounded to a multiple of Step: neighbours fall onto one point, corners straighten
// and vertices land exactly on other corners' edges.
FMeshData Snapped(FMeshData Outline, float Step)
{
	for (FVector& Vert : Outline.Verts)
	{
		Vert = FVector(std::round(Vert.X / Step) * Step, std::round(Vert.Y / Step) * Step, Vert.Z);
	}
	return Outline;
}

// Some vertices repeated in place, once or twice.
FMeshData WithRepeats(const FMeshData& Outline, int32 Every)
{
	FMeshData Repeated;
	for (int32 Index = 0; Index < Outline.Verts.Num(); ++Index)
	{
		Repeated.Verts.Add(Outline.Verts[Index]);
		// With Every = 7, vertex 0 gets one extra copy, vertex 7 two, vertex 14 one and so on; the
		// vertices between get none.
		for (int32 Copy = 0; Index % Every == 0 && Copy < 1 + Index / Every % 2; ++Copy)
		{
			Repeated.Verts.Add(Outline.Verts[Index]);
		}
	}
	return Repeated;
}

// A ring with a hole joined into one outline the way holes are bridged: the outer ring, its first
// vertex again, the hole the other way round from its vertex Entry, and that vertex again.
FMeshData BridgedAnnulus(int32 OuterNum, int32 InnerNum, int32 Entry, float InnerRadius)
{
	FMeshData Outline;
	for (int32 Index = 0; Index < OuterNum; ++Index)
	{
		const double Angle = 2.0 * KorvikTestShapes::Pi * Index / OuterNum;
		Outline.Verts.Add(FVector(10.f * static_cast<float>(std::cos(Angle)), 10.f * static_cast<float>(std::sin(Angle)), 0.f));
	}
	Outline.Verts.Add(Outline.Verts[0]);
	// The negative angle runs the hole clockwise inside a counter-clockwise ring. The loop takes
	// InnerNum + 1 steps, so the last one comes back to the entry vertex.
	for (int32 Step = 0; Step <= InnerNum; ++Step)
	{
		const double Angle = -2.0 * KorvikTestShapes::Pi * (Entry + Step) / InnerNum;
		Outline.Verts.Add(FVector(InnerRadius * static_cast<float>(std::cos(Angle)), InnerRadius * static_cast<float>(std::sin(Angle)), 0.f));
	}
	// A full turn further the cosine and sine can differ in the last digits. Copying the entry
	// vertex, at OuterNum + 1, makes both sides of the bridge meet in exactly the same point.
	Outline.Verts.Last() = Outline.Verts[OuterNum + 1];
	return Outline;
}

FMeshData Scaled(FMeshData Outline, float Scale, const FVector& Offset = FVector(0.f, 0.f, 0.f))
{
	for (FVector& Vert : Outline.Verts)
	{
		Vert = Vert * Scale + Offset;
	}
	return Outline;
}

// Both fills of one counter-clockwise outline against the plain scan: FillHoleLoop with fan limits 0,
// 1 and 2, and TriangulatePoly on the reversed outline behind two unrelated vertices, about +Z and,
// turned into another plane, about that plane's normal. Returns how many of the triangulations
// filled the whole polygon.
int32 ExpectPlainScanTriangles(const FMeshData& Outline, const char* Label)
{
	for (const int32 FanLimit : {0, 1, 2})
	{
		FMeshData Input = Outline;
		const FMeshData Filled = UKorvikBPLibrary::FillHoleLoop(Input, 10.f, FanLimit);
		EXPECT_EQ(Filled.Tris, PlainEarClip(Outline.Verts, 0, FVector(0.f, 0.f, 1.f), true, FanLimit)) << Label << ", fan limit " << FanLimit;
	}
	int32 Complete = 0;
	const FTransform Tilt(FRotator(25.f, -70.f, 40.f), FVector(3.f, 1.f, -2.f));
	for (const bool bTilted : {false, true})
	{
		// Two vertices outside the polygon shift its start to 2, and the reversed order gives the
		// winding TriangulatePoly takes.
		FMeshData Clockwise = Polygon({{5, 5, 5}, {6, 6, 6}});
		for (int32 Index = Outline.Verts.Num() - 1; Index >= 0; --Index)
		{
			Clockwise.Verts.Add(Outline.Verts[Index]);
		}
		FVector Normal(0.f, 0.f, 1.f);
		if (bTilted)
		{
			Clockwise = KorvikTestShapes::Transformed(Clockwise, Tilt);
			Normal = Tilt.TransformVector(Normal);
		}
		// A marker that must survive: a successful call appends behind it, and a refused one
		// leaves it as the only content.
		Clockwise.Tris = {0, 1, 0};
		const TArray<int32> Plain = PlainEarClip(Clockwise.Verts, 2, Normal, false, 0);
		const bool bPlainFilled = Plain.Num() == 3 * (Outline.Verts.Num() - 2);
		const bool bFilled = UKorvikBPLibrary::TriangulatePoly(Clockwise, 2, Normal);
		EXPECT_EQ(bFilled, bPlainFilled) << Label << (bTilted ? ", tilted" : "");
		TArray<int32> Expected = {0, 1, 0};
		if (bPlainFilled)
		{
			Expected.Append(Plain);
		}
		EXPECT_EQ(Clockwise.Tris, Expected) << Label << (bTilted ? ", tilted" : "");
		Complete += bFilled ? 1 : 0;
	}
	return Complete;
}
} // namespace

TEST(EarClipping, ShapedOutlinesMatchThePlainScan)
{
	struct FCase
	{
		const char* Label;
		FMeshData Outline;
	};
	// The last rows stress float range. At 3e6 neighbouring floats are 0.25 apart, so vertices
	// fall onto a coarse grid. At 1e-30 the product of two coordinate differences vanishes to
	// zero, and at 1e36 it overflows. The clippers must still agree with the plain scan.
	const FCase Cases[] = {
		{"noisy star", KorvikTestShapes::NoisyStar(250, 7, 1.f, 3, false)},
		{"very noisy star", KorvikTestShapes::NoisyStar(300, 5, 6.f, 4, false)},
		{"many-armed star", KorvikTestShapes::NoisyStar(300, 25, 0.5f, 5, false)},
		{"spiral", Spiral(150, 2.5f, 0.4f)},
		{"tight spiral", Spiral(130, 4.f, 0.05f)},
		{"comb", Comb(40, 6)},
		{"collinear convex", Snapped(Star(60, 10.f, 10.f, true), 0.5f)},
		{"snapped star", Snapped(KorvikTestShapes::NoisyStar(250, 9, 2.f, 7, false), 2.f)},
		{"repeated vertices", WithRepeats(KorvikTestShapes::NoisyStar(200, 6, 1.f, 8, false), 7)},
		{"repeated comb", WithRepeats(Comb(20, 9), 3)},
		{"bridged annulus", BridgedAnnulus(120, 50, 13, 4.f)},
		{"bridged thin annulus", BridgedAnnulus(90, 90, 0, 9.5f)},
		{"far from the origin", Scaled(KorvikTestShapes::NoisyStar(250, 8, 1.f, 10, false), 1.f, FVector(3e6f, -2e6f, 5e5f))},
		{"tiny", Scaled(KorvikTestShapes::NoisyStar(200, 8, 1.f, 11, false), 1e-30f)},
		{"huge", Scaled(KorvikTestShapes::NoisyStar(200, 8, 1.f, 12, false), 1e7f)},
		{"beyond the searched range", Scaled(KorvikTestShapes::NoisyStar(150, 8, 1.f, 13, false), 1e36f)},
	};
	int32 Complete = 0;
	for (const FCase& Case : Cases)
	{
		Complete += ExpectPlainScanTriangles(Case.Outline, Case.Label);
	}
	// Each of the 16 outlines can add up to two. Without this floor the comparisons would also
	// pass if both sides gave up on nearly everything.
	EXPECT_GT(Complete, 10) << "most outlines fill completely";
}

TEST(EarClipping, OutlinesWithBadCoordinatesMatchThePlainScan)
{
	FMeshData WithNaN = KorvikTestShapes::NoisyStar(120, 5, 1.f, 14, false);
	// One bad coordinate among 120 vertices: comparisons with NaN are false, so the corners using
	// it count as not reflex, and the library must decide the same way.
	WithNaN.Verts[37].Y = KorvikTestCompare::NaN();
	FMeshData WithInfinity = KorvikTestShapes::NoisyStar(120, 5, 1.f, 15, false);
	WithInfinity.Verts[80].X = KorvikTestCompare::Inf();
	FMeshData OffPlane = KorvikTestShapes::NoisyStar(300, 6, 1.f, 16, false);
	std::mt19937 Random(17);
	std::uniform_real_distribution<float> Height(-40.f, 40.f);
	for (FVector& Vert : OffPlane.Verts)
	{
		// The XY turn ignores Z, so heights up to 40 units off the plane must not upset
		// FillHoleLoop's agreement with the scan.
		Vert.Z = Height(Random);
	}
	// The returned counts are dropped here: these outlines need not fill, they only have to give
	// the same result as the plain scan.
	ExpectPlainScanTriangles(WithNaN, "a NaN");
	ExpectPlainScanTriangles(WithInfinity, "an infinity");
	ExpectPlainScanTriangles(OffPlane, "off the plane");
}
