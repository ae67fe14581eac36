// Triangle primitives and interpolation: exact single-precision results, the normalisation rule,
// the nearest-vertex tie-break and bad triangle positions.
#include "KorvikBPLibrary.h"
#include "KorvikTestHelpers.h"
#include <climits>
#include <cmath>
#include <random>

namespace
{
// Tris is a flat list, three entries to a triangle, so the two triangles start at entries 0 and 3.
// They share the edge between vertices 1 and 2 and together cover the unit square.
FMeshData TwoTriangleMesh()
{
	FMeshData Mesh;
	Mesh.Verts = {FVector(0.f, 0.f, 0.f), FVector(1.f, 0.f, 0.f), FVector(0.f, 1.f, 0.f), FVector(1.f, 1.f, 0.f)};
	Mesh.Tris = {0, 1, 2, 2, 1, 3};
	return Mesh;
}

// Compares bit patterns, not values: unlike ==, it tells 0 from -0 and takes a NaN as equal to an
// identical NaN.
bool SameBits(float A, float B) { return std::memcmp(&A, &B, sizeof(float)) == 0; }

// Reproducible random positions for property checks.
struct FTestRandom
{
	std::mt19937 Engine;
	explicit FTestRandom(uint32 Seed) : Engine(Seed) {}
	FVector Vector(float Extent)
	{
		std::uniform_real_distribution<float> Range(-Extent, Extent);
		// Three separate statements fix the order of the draws. Calls written as constructor
		// arguments could run in an unspecified order, and the same seed could then give other
		// vectors.
		const float X = Range(Engine);
		const float Y = Range(Engine);
		const float Z = Range(Engine);
		return FVector(X, Y, Z);
	}
};
} // namespace

TEST(TriNormal, ExactResultsAndNormalisationThreshold)
{
	struct FCase
	{
		const char* Name;
		FVector P1, P2, P3;
		FVector Expected;
	};
	// (p3 - p1) x (p2 - p1): counter-clockwise seen from +Z faces -Z.
	const float Tiny = 1e-4f * 0.31622776f; // squared length 1e-9: below the threshold, left unnormalised
	// Worked row, "scaled and moved": p3 - p1 is (0, 2, 0) and p2 - p1 is (0, 0, 4), so the cross
	// product is (8, 0, 0) and its unit vector (1, 0, 0). Collinear and coincident points give a
	// zero cross product, which must come back as zero and not as NaN. In "tiny" the raw cross
	// product itself is expected.
	const FCase Cases[] = {
		{"ccw in XY", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
		{"cw in XY", {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
		{"scaled and moved", {5, 5, 5}, {5, 5, 9}, {5, 7, 5}, {1, 0, 0}},
		{"collinear", {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 0, 0}},
		{"coincident", {3, 4, 5}, {3, 4, 5}, {3, 4, 5}, {0, 0, 0}},
		{"tiny", {0, 0, 0}, {1e-4f, 0, 0}, {0, 0.31622776f, 0}, {0, 0, -Tiny}},
	};
	for (const FCase& Case : Cases)
	{
		// Named copies go into the calls, so the last check can tell whether a call wrote to P1.
		FVector P1 = Case.P1, P2 = Case.P2, P3 = Case.P3;
		const FVector Normal = UKorvikBPLibrary::TriNormal(P1, P2, P3);
		const FVector Inverse = UKorvikBPLibrary::InvTriNormal(P1, P2, P3);
		EXPECT_EQ(Normal, Case.Expected) << Case.Name;
		// Negating a zero component gives -0, which == accepts as equal to 0. The sign of zeros is
		// compared by bits in the next test.
		EXPECT_EQ(Inverse, -Case.Expected) << Case.Name;
		EXPECT_EQ(P1, Case.P1) << "inputs are only read";
	}
}

TEST(TriNormal, InverseIsTheExactNegationAndUnitLengthAboveThreshold)
{
	FTestRandom Random(7);
	// ASSERT, not EXPECT, is used in this loop: the first failing triangle ends the test instead
	// of flooding the output with up to 2000 reports.
	for (int32 Index = 0; Index < 2000; ++Index)
	{
		FVector P1 = Random.Vector(100.f), P2 = Random.Vector(100.f), P3 = Random.Vector(100.f);
		const FVector N = UKorvikBPLibrary::TriNormal(P1, P2, P3);
		const FVector I = UKorvikBPLibrary::InvTriNormal(P1, P2, P3);
		ASSERT_TRUE(SameBits(I.X, -N.X) && SameBits(I.Y, -N.Y) && SameBits(I.Z, -N.Z)) << Index;
		// Unit length can be demanded because random corners within 100 of the origin on each axis
		// practically never form a triangle thin enough to fall below the threshold.
		ASSERT_NEAR(N.Size(), 1.f, 1e-6f);
		// Same direction as the plain cross product, so callers may rely on the sign convention.
		ASSERT_GT(N | ((P3 - P1) ^ (P2 - P1)), 0.f);
	}
	// Just above the threshold the cross product is normalised.
	FVector A(0, 0, 0), B(1e-2f, 0, 0), C(0, 2e-2f, 0); // squared length 4e-8
	// The raw cross product here is (0, 0, -2e-4). Without the normalisation Z would stay near 0,
	// so this pins the threshold from above as the "tiny" row does from below.
	EXPECT_NEAR(UKorvikBPLibrary::TriNormal(A, B, C).Z, -1.f, 1e-6f);
}

TEST(TriangleRadius, IsTheAreaAndFastDistTheSquaredDistance)
{
	struct FCase
	{
		FVector A, B, C;
		float Area;
	};
	// The area is half the length of the cross product of two edges. In the third row the edges
	// are 3 and 4 long at a right angle: 12 / 2 = 6. Points on a line, or all in one place, give
	// exactly 0.
	const FCase Cases[] = {
		{{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, 2.f},
		{{0, 2, 0}, {2, 0, 0}, {0, 0, 0}, 2.f}, // either winding: never negative
		{{1, 1, 1}, {1, 4, 1}, {1, 1, 5}, 6.f},
		{{0, 0, 0}, {1, 1, 1}, {3, 3, 3}, 0.f},
		{{7, 7, 7}, {7, 7, 7}, {7, 7, 7}, 0.f},
	};
	for (const FCase& Case : Cases)
	{
		FVector A = Case.A, B = Case.B, C = Case.C;
		EXPECT_EQ(UKorvikBPLibrary::TriangleRadius(A, B, C), Case.Area);
	}
	EXPECT_EQ(UKorvikBPLibrary::FastDist(FVector(0, 0, 0), FVector(3, 4, 0)), 25.f);
	// The differences are 2, 0 and 2.5, so the sum is 4 + 0 + 6.25 = 10.25, exact in single
	// precision; no root is taken.
	EXPECT_EQ(UKorvikBPLibrary::FastDist(FVector(1, 2, 3), FVector(-1, 2, 0.5f)), 10.25f);
	// NaN never equals itself, so EXPECT_EQ could not check this result.
	EXPECT_TRUE(std::isnan(UKorvikBPLibrary::FastDist(FVector(NAN, 0, 0), FVector(0, 0, 0))));
}

TEST(GetTriangle, ReadsWholeTrianglesAndLeavesOutputsAloneOtherwise)
{
	FMeshData Mesh = TwoTriangleMesh();
	// No vertex of the test meshes has this position, so a write to an output shows up as a
	// changed value.
	const FVector Marker(-9.f, -9.f, -9.f);
	struct FCase
	{
		int32 Tri;
		bool bReads;
	};
	// Tri is a position in Tris, not a triangle number, and need not be a multiple of 3: Tri 1
	// reads entries 1, 2 and 3, which name vertices 1, 2 and 2. With six entries 3 is the last
	// valid start, since 4 would need entry 6. At INT_MAX even computing Tri + 2 would overflow,
	// so a range check must not depend on that sum.
	const FCase Cases[] = {{0, true}, {3, true}, {1, true}, {4, false}, {6, false}, {-1, false}, {-3, false}, {INT_MAX, false}, {INT_MIN, false}};
	for (const FCase& Case : Cases)
	{
		FVector A = Marker, B = Marker, C = Marker;
		UKorvikBPLibrary::GetTriangle(Mesh, Case.Tri, A, B, C);
		if (Case.bReads)
		{
			EXPECT_EQ(A, Mesh.Verts[Mesh.Tris[Case.Tri]]) << Case.Tri;
			EXPECT_EQ(B, Mesh.Verts[Mesh.Tris[Case.Tri + 1]]) << Case.Tri;
			EXPECT_EQ(C, Mesh.Verts[Mesh.Tris[Case.Tri + 2]]) << Case.Tri;
		}
		else
		{
			EXPECT_TRUE(A == Marker && B == Marker && C == Marker) << Case.Tri;
		}
	}
	// Corners that name no vertex, and an empty mesh, write nothing either.
	FMeshData Broken = TwoTriangleMesh();
	// In the first triangle only the last corner is bad, in the second only the first. A and B of
	// the first could be read, yet must stay untouched: all three corners have to be checked
	// before one output is written.
	Broken.Tris = {0, 1, 99, -1, 0, 1};
	FMeshData Empty;
	for (int32 Tri : {0, 3})
	{
		FVector A = Marker, B = Marker, C = Marker;
		// Both calls share the same outputs, so a write by either one fails the check below.
		UKorvikBPLibrary::GetTriangle(Broken, Tri, A, B, C);
		UKorvikBPLibrary::GetTriangle(Empty, Tri, A, B, C);
		EXPECT_TRUE(A == Marker && B == Marker && C == Marker) << Tri;
	}
}

TEST(TriIndexLookups, FirstMatchingCornerInOrder)
{
	struct FCase
	{
		int32 A, B, C, Index, Expected;
	};
	// The result is the position 0, 1 or 2 of the first corner equal to Index, or -1 for no match.
	// In {5, 7, 5} the value 5 stands at 0 and 2, and 0 wins.
	const FCase ThisCases[] = {{5, 7, 5, 5, 0}, {1, 2, 3, 9, -1}, {1, 2, 3, 2, 1}, {1, 2, 3, 3, 2}, {4, 4, 4, 4, 0}, {1, 3, 3, 3, 1}};
	for (const FCase& Case : ThisCases)
	{
		EXPECT_EQ(UKorvikBPLibrary::GetThisTriIndex(Case.A, Case.B, Case.C, Case.Index), Case.Expected);
	}
	struct FMissingCase
	{
		int32 A, B, C, Check1, Check2, Expected;
	};
	// Here the result is a corner's value, not its position: the first corner that equals neither
	// check, so 4, 5, 6 without 5 and 4 gives 6. With no check matching, the first corner is
	// returned. Where each corner matches a check, as in 4, 5, 4 against 4 and 5, the rows expect
	// 4 and not -1.
	const FMissingCase MissingCases[] = {
		{4, 5, 6, 5, 4, 6},
		{4, 4, 4, 4, 9, 4},
		{4, 5, 6, 9, 9, 4},
		{4, 5, 6, 4, 6, 5},
		{4, 5, 4, 4, 5, 4},
		{4, 4, 6, 4, 4, 6},
	};
	for (const FMissingCase& Case : MissingCases)
	{
		EXPECT_EQ(UKorvikBPLibrary::GetMissingTriIndex(Case.A, Case.B, Case.C, Case.Check1, Case.Check2), Case.Expected);
	}
}

TEST(GetClosestVert, FirstWithinReachElseNearestWithEarlierTie)
{
	FMeshData Mesh;
	Mesh.Verts = {FVector(3, 0, 0), FVector(0, 1, 0), FVector(0, 0, -1)};
	struct FCase
	{
		float GoodEnough;
		int32 Expected;
	};
	// The vertices lie 3, 1 and 1 away. A reach of 3 includes vertex 0, which is then returned
	// although others are nearer; 2.9 misses it and the nearest wins, vertex 1 before its equal,
	// vertex 2. The sign of GoodEnough has no effect, so -5 acts as 5. A NaN reach accepts nothing
	// early and leaves the plain nearest search.
	const FCase Cases[] = {{0.f, 1}, {5.f, 0}, {-5.f, 0}, {3.f, 0}, {2.9f, 1}, {NAN, 1}, {INFINITY, 0}};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(UKorvikBPLibrary::GetClosestVert(Mesh, FVector(0, 0, 0), Case.GoodEnough), Case.Expected) << Case.GoodEnough;
	}
	// An exact hit with GoodEnough 0 returns at once; later vertices are not considered.
	Mesh.Verts = {FVector(2, 0, 0), FVector(1, 0, 0), FVector(1, 0, 0), FVector(1, 0, 0)};
	EXPECT_EQ(UKorvikBPLibrary::GetClosestVert(Mesh, FVector(1, 0, 0), 0.f), 1);
}

TEST(GetClosestVert, EmptyFarAndNaNVerticesGiveMinusOne)
{
	FMeshData Empty;
	EXPECT_EQ(UKorvikBPLibrary::GetClosestVert(Empty, FVector(0, 0, 0), 100.f), -1);
	FMeshData Far;
	// The square of 1.9e19 is about 3.6e38, beyond the largest float, so it becomes infinity and
	// is not below the start distance. A comparison with a NaN distance is false, so that vertex
	// is never chosen either.
	Far.Verts = {FVector(1.9e19f, 0, 0), FVector(INFINITY, 0, 0), FVector(NAN, 0, 0)};
	EXPECT_EQ(UKorvikBPLibrary::GetClosestVert(Far, FVector(0, 0, 0), 0.f), -1);
	Far.Verts.Add(FVector(1e19f, 0, 0)); // 1e38: below the start distance, so it is taken
	EXPECT_EQ(UKorvikBPLibrary::GetClosestVert(Far, FVector(0, 0, 0), 0.f), 3);
	FMeshData Mesh;
	Mesh.Verts = {FVector(1, 0, 0)};
	// A NaN location makes the distance to each vertex NaN, so neither the reach of 10 nor the
	// nearest search can pick one.
	EXPECT_EQ(UKorvikBPLibrary::GetClosestVert(Mesh, FVector(NAN, 0, 0), 10.f), -1);
}

TEST(TriInterp, AreaWeightsWithoutExtrapolation)
{
	FVector A(0, 0, 0), B(1, 0, 0), C(0, 1, 0);
	struct FCase
	{
		const char* Name;
		FVector Point;
		float VA, VB, VC;
		float Expected;
	};
	// Each value is weighted by the area of the sub-triangle opposite its corner, divided by the
	// whole area. At the mid edge the weights are 0, 0.5 and 0.5, giving 2.5 + 3.5 = 6. Areas have
	// no sign, so weights outside the triangle add up to more than 1 instead of cancelling. The
	// last row adds its terms in the order A, B, C because each float addition rounds and the
	// comparison is exact.
	const FCase Cases[] = {
		{"corner A", {0, 0, 0}, 3.f, 5.f, 7.f, 3.f},
		{"corner B", {1, 0, 0}, 3.f, 5.f, 7.f, 5.f},
		{"corner C", {0, 1, 0}, 3.f, 5.f, 7.f, 7.f},
		{"mid edge", {0.5f, 0.5f, 0}, 3.f, 5.f, 7.f, 6.f},
		// Outside: weights 3, 2, 2 for a whole-area of 1, so they sum to 7.
		{"outside, constant", {2, 2, 0}, 1.f, 1.f, 1.f, 7.f},
		{"outside, A only", {2, 2, 0}, 1.f, 0.f, 0.f, 3.f}, // linear extrapolation would give -3
		// Off the plane the three-dimensional sub-triangle areas count.
		{"above corner A", {0, 0, 1}, 1.f, 1.f, 1.f, (1.7320508f + 1.f) + 1.f},
	};
	for (const FCase& Case : Cases)
	{
		FVector Point = Case.Point;
		float VA = Case.VA, VB = Case.VB, VC = Case.VC;
		EXPECT_EQ(UKorvikBPLibrary::TriInterpFloat(Point, A, B, C, VA, VB, VC), Case.Expected) << Case.Name;
		// Negating and doubling are exact in floating point, so each component can be compared
		// with the scalar result without a tolerance.
		FVector VVA(VA, -VA, 2 * VA), VVB(VB, -VB, 2 * VB), VVC(VC, -VC, 2 * VC);
		EXPECT_EQ(UKorvikBPLibrary::TriInterpVector(Point, A, B, C, VVA, VVB, VVC), FVector(Case.Expected, -Case.Expected, 2 * Case.Expected)) << Case.Name;
		FVector2D UA(VA, 4 * VA), UB(VB, 4 * VB), UC(VC, 4 * VC); // powers of two scale exactly
		EXPECT_EQ(UKorvikBPLibrary::TriInterpVector2D(Point, A, B, C, UA, UB, UC), FVector2D(Case.Expected, 4 * Case.Expected)) << Case.Name;
		EXPECT_EQ(Point, Case.Point) << "the point is only read";
	}
	// The centroid gives the mean (up to rounding of the weights).
	FVector P(3, 1, 2), Q(7, 2, -1), R(4, 6, 0);
	FVector Centroid = (P + Q + R) / 3.f;
	float VP = 1.f, VQ = 2.f, VR = 6.f;
	// The three weights are each about one third, so the expected value is (1 + 2 + 6) / 3 = 3.
	EXPECT_NEAR(UKorvikBPLibrary::TriInterpFloat(Centroid, P, Q, R, VP, VQ, VR), 3.f, 1e-5f);
}

TEST(TriInterp, DegenerateTriangleIsNotFinite)
{
	FVector A(0, 0, 0), B(1, 1, 1), C(2, 2, 2);
	FVector Point(0.5f, 0.f, 0.f);
	float VA = 1.f, VB = 2.f, VC = 3.f;
	// The whole area is 0 here. A point off the line divides a positive area by 0 and gives
	// infinity; the point on the line below gives 0 / 0, which is NaN. isfinite rejects both, so a
	// caller has to rule out degenerate triangles or test the result.
	EXPECT_FALSE(std::isfinite(UKorvikBPLibrary::TriInterpFloat(Point, A, B, C, VA, VB, VC)));
	FVector OnLine(1, 1, 1);
	EXPECT_FALSE(std::isfinite(UKorvikBPLibrary::TriInterpFloat(OnLine, A, B, C, VA, VB, VC)));
	FVector NaNPoint(NAN, 0, 0);
	FVector D(0, 0, 0), E(1, 0, 0), F(0, 1, 0);
	EXPECT_TRUE(std::isnan(UKorvikBPLibrary::TriInterpFloat(NaNPoint, D, E, F, VA, VB, VC)));
}

TEST(TrianglesByName, ReferenceParametersAndFlags)
{
	struct FFlagCase
	{
		const char* Name;
		bool bPure;
		bool bHasOutParms;
		bool bHasDefaults;
	};
	// The out-parameter flag does not mean that a function writes its arguments: the interpolation
	// functions carry it although they only read them. The two index lookups, which deal in plain
	// integers, are the rows without the defaults flag.
	const FFlagCase FlagCases[] = {
		{"TriNormal", true, true, true},
		{"InvTriNormal", true, true, true},
		{"TriangleRadius", false, true, true},
		{"FastDist", true, false, true},
		{"GetTriangle", false, true, true},
		{"GetThisTriIndex", true, false, false},
		{"GetMissingTriIndex", true, false, false},
		{"GetClosestVert", false, true, true},
		{"TriInterpFloat", false, true, true},
		{"TriInterpVector", false, true, true},
		{"TriInterpVector2D", false, true, true},
	};
	for (const FFlagCase& Case : FlagCases)
	{
		UFunction* Function = FindLibraryFunction("KorvikBPLibrary", Case.Name);
		// ASSERT stops the test here, because the checks below dereference the pointer.
		ASSERT_NE(Function, nullptr) << Case.Name;
		EXPECT_EQ(Function->HasAnyFunctionFlags(FUNC_BlueprintPure), Case.bPure) << Case.Name;
		EXPECT_EQ(Function->HasAnyFunctionFlags(FUNC_HasOutParms), Case.bHasOutParms) << Case.Name;
		EXPECT_EQ(Function->HasAnyFunctionFlags(FUNC_HasDefaults), Case.bHasDefaults) << Case.Name;
		EXPECT_TRUE(Function->HasAllFunctionFlags(FUNC_Final | FUNC_Native | FUNC_Static | FUNC_Public | FUNC_BlueprintCallable)) << Case.Name;
	}

	FParamBlock Triangle(FindLibraryFunction("KorvikBPLibrary", "GetTriangle"));
	Triangle.Param<FMeshData>("Data") = TwoTriangleMesh();
	// Entry 3 starts the second triangle, whose corners are vertices 2, 1 and 3, in that order.
	Triangle.Param<int32>("Tri") = 3;
	Triangle.Call();
	EXPECT_EQ(Triangle.Param<FVector>("A"), FVector(0, 1, 0));
	EXPECT_EQ(Triangle.Param<FVector>("B"), FVector(1, 0, 0));
	EXPECT_EQ(Triangle.Param<FVector>("C"), FVector(1, 1, 0));

	// A is not set, so the expected 6 also relies on the block starting unset parameters at zero:
	// A must be the origin. The calls below lean on the same rule for p1 and GoodEnough.
	FParamBlock Interp(FindLibraryFunction("KorvikBPLibrary", "TriInterpFloat"));
	Interp.Param<FVector>("Point") = FVector(0.5f, 0.5f, 0);
	Interp.Param<FVector>("B") = FVector(1, 0, 0);
	Interp.Param<FVector>("C") = FVector(0, 1, 0);
	Interp.Param<float>("VA") = 3.f;
	Interp.Param<float>("VB") = 5.f;
	Interp.Param<float>("VC") = 7.f;
	Interp.Call();
	EXPECT_EQ(Interp.Return<float>(), 6.f);
	// An argument that is only read must come back from the block unchanged.
	EXPECT_EQ(Interp.Param<float>("VA"), 3.f);

	FParamBlock Normal(FindLibraryFunction("KorvikBPLibrary", "TriNormal"));
	Normal.Param<FVector>("p2") = FVector(1, 0, 0);
	Normal.Param<FVector>("p3") = FVector(0, 1, 0);
	Normal.Call();
	EXPECT_EQ(Normal.Return<FVector>(), FVector(0, 0, -1));

	FParamBlock Closest(FindLibraryFunction("KorvikBPLibrary", "GetClosestVert"));
	Closest.Param<FMeshData>("Data") = TwoTriangleMesh();
	// Squared distances are 26.45, 25.65, 25.85 and 25.05 for vertices 0 to 3. With GoodEnough
	// left at zero no vertex is within reach, so the nearest one, 3, is returned.
	Closest.Param<FVector>("Loc") = FVector(0.9f, 0.8f, 5.f);
	Closest.Call();
	EXPECT_EQ(Closest.Return<int32>(), 3);
}
