// Point tests, projections and intersections: the line and segment tests with their flags, the
// inside test in both modes (both windings count), prisms, projections and snapping.
#include "KorvikBPLibrary.h"
#include "KorvikTestHelpers.h"
#include <climits>
#include <cmath>
#include <random>

namespace
{
// Checks the geometric queries of UKorvikBPLibrary against tables of hand-worked cases and against
// a second implementation fed with random triangles. The loops over the tables mostly preset the
// outputs with sentinel values, call the library, then compare verdict, side index and point.
// MeshOf builds the small meshes, whose triangles are addressed by the position of their first
// corner in Tris, not by triangle number. DocumentedInside restates the inside rule but itself
// calls LineIntersect3D, so a change to that function's flag reaches both sides of the comparison.
// The last test repeats a few calls by name through parameter blocks.
FMeshData MeshOf(std::initializer_list<FVector> Verts, std::initializer_list<int32> Tris)
{
	FMeshData Mesh;
	Mesh.Verts = Verts;
	Mesh.Tris = Tris;
	return Mesh;
}

// Compares each axis on its own, so Tol bounds the error per component and not the distance. A NaN
// component fails, because no difference to it is within Tol.
void ExpectVectorNear(const FVector& Actual, const FVector& Expected, const char* Name, float Tol = 1e-6f)
{
	EXPECT_NEAR(Actual.X, Expected.X, Tol) << Name;
	EXPECT_NEAR(Actual.Y, Expected.Y, Tol) << Name;
	EXPECT_NEAR(Actual.Z, Expected.Z, Tol) << Name;
}

// Preset for output points. Reading it back unchanged shows that a call did not write its output,
// which the failing rows of LineIntersection expect.
const FVector Marker(-77.f, -77.f, -77.f);

// Corners within 10 of the origin and barycentric weights a little beyond the triangle's edges.
struct FRandomTriangles
{
	// The fixed seed makes the engine's sequence repeatable. The distributions may still map it to
	// different floats in another standard library, so tests should not rely on particular
	// triangles.
	std::mt19937 Engine;
	std::uniform_real_distribution<float> Range{-10.f, 10.f};
	// A negative weight puts the point beyond side A-B or C-A, and two weights that sum to more
	// than 1 put it beyond B-C, so the draws cover the inside and the three outsides.
	std::uniform_real_distribution<float> Weights{-0.3f, 1.f};
	explicit FRandomTriangles(uint32_t Seed) : Engine(Seed) {}
	float Coordinate() { return Range(Engine); }
	float Weight() { return Weights(Engine); }
	FVector Vector()
	{
		// Separate declarators draw X, Y and Z in this order. Drawing inside the constructor call
		// would leave the order to the compiler, since argument evaluation is unspecified.
		const float X = Coordinate(), Y = Coordinate(), Z = Coordinate();
		return FVector(X, Y, Z);
	}
};
} // namespace

TEST(LineIntersect3D, NearestPointOfLineAAndTheOutsideSegmentBFlag)
{
	// In the free rows the flag is set when the nearest approach lies outside segment B: with B
	// running from y = 2 to y = 3 its parameter is -2. In the clamped rows it is also set when the
	// approach falls within segment A, and stays clear when A's parameter had to be clamped, as
	// for 3 in the rows beyond A.
	struct FCase
	{
		const char* Name;
		FVector A1, A2, B1, B2;
		bool bClamp;
		FVector Expected;
		bool bIntersected;
	};
	const FCase Cases[] = {
		{"crossing, free", {0, 0, 0}, {1, 0, 0}, {0.5f, -1, 1}, {0.5f, 1, 1}, false, {0.5f, 0, 0}, false},
		{"crossing, clamped: within A", {0, 0, 0}, {1, 0, 0}, {0.5f, -1, 1}, {0.5f, 1, 1}, true, {0.5f, 0, 0}, true},
		{"beyond A, clamped", {0, 0, 0}, {1, 0, 0}, {3, -1, 0}, {3, 1, 0}, true, {1, 0, 0}, false},
		{"beyond A, free", {0, 0, 0}, {1, 0, 0}, {3, -1, 0}, {3, 1, 0}, false, {3, 0, 0}, false},
		{"before A, clamped", {0, 0, 0}, {1, 0, 0}, {-2, -1, 0}, {-2, 1, 0}, true, {0, 0, 0}, false},
		{"approach outside B, free", {0, 0, 0}, {1, 0, 0}, {0.5f, 2, 1}, {0.5f, 3, 1}, false, {0.5f, 0, 0}, true},
		{"approach outside B, clamped", {0, 0, 0}, {1, 0, 0}, {0.5f, 2, 1}, {0.5f, 3, 1}, true, {0.5f, 0, 0}, true},
		// Parallel: the guarded denominator gives tB = 0, the projection of B1 onto line A.
		{"parallel, free", {0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 1, 0}, false, {2, 0, 0}, false},
		{"parallel, clamped", {0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 1, 0}, true, {1, 0, 0}, false},
		{"same line", {0, 0, 0}, {1, 0, 0}, {0.25f, 0, 0}, {4, 0, 0}, false, {0.25f, 0, 0}, false},
		// A zero-length segment A: its parameter is not a number, clamping turns it into 0.
		{"zero-length A, clamped", {1, 1, 1}, {1, 1, 1}, {0, 0, 0}, {0, 1, 0}, true, {1, 1, 1}, false},
	};
	for (const FCase& Case : Cases)
	{
		// Starts as the opposite of the expected flag, so a call that failed to write it would be
		// noticed.
		bool bIntersected = !Case.bIntersected;
		const FVector Result = UKorvikBPLibrary::LineIntersect3D(Case.A1, Case.A2, Case.B1, Case.B2, Case.bClamp, bIntersected);
		EXPECT_EQ(Result, Case.Expected) << Case.Name;
		EXPECT_EQ(bIntersected, Case.bIntersected) << Case.Name;
	}
	bool bIntersected = false;
	// A segment of zero length divides 0 by 0, and without clamping nothing replaces the NaN, so
	// it reaches the returned point.
	EXPECT_TRUE(UKorvikBPLibrary::LineIntersect3D(FVector(1, 1, 1), FVector(1, 1, 1), FVector(0, 0, 0), FVector(0, 1, 0), false, bIntersected).ContainsNaN());
	const FVector FromNaN = UKorvikBPLibrary::LineIntersect3D(FVector(NAN, 0, 0), FVector(1, 0, 0), FVector(0, 0, 0), FVector(0, 1, 0), true, bIntersected);
	EXPECT_TRUE(bIntersected) << "a parameter that is not a number lies outside segment B";
	EXPECT_TRUE(FromNaN.ContainsNaN());
}

TEST(LineIntersection, StrictBoxesThenTheTwoDimensionalCrossing)
{
	// The XY bounding boxes must overlap strictly before the crossing is computed, so segments
	// that share just the corner (1, 1) do not intersect. The crossing ignores B's height and
	// takes Z from A: halfway along a rise of 4 gives 2 in the first row.
	struct FCase
	{
		const char* Name;
		FVector A, A2, B, B2;
		bool bExpected;
		FVector Out;
	};
	const FCase Cases[] = {
		{"crossing, Z along A", {0, 0, 0}, {2, 2, 4}, {0, 2, 0}, {2, 0, 0}, true, {1, 1, 2}},
		{"boxes only touch", {0, 0, 0}, {1, 1, 0}, {1, 1, 0}, {2, 0, 0}, false, Marker},
		{"parallel", {0, 0, 0}, {2, 2, 0}, {0, 1, 0}, {2, 3, 0}, false, Marker},
		{"collinear overlapping", {0, 0, 0}, {2, 2, 0}, {1, 1, 0}, {3, 3, 0}, false, Marker},
		{"boxes overlap, no crossing", {0, 0, 0}, {2, 2, 0}, {1.9f, 0, 0}, {2.5f, 1.5f, 0}, false, Marker},
		{"disjoint", {0, 0, 0}, {1, 1, 0}, {5, 5, 0}, {6, 4, 0}, false, Marker},
		{"T junction inside", {0, 0, 0}, {2, 0, 6}, {1, -1, 0}, {1, 0.5f, 0}, true, {1, 0, 3}},
		{"NaN", {NAN, 0, 0}, {2, 2, 0}, {0, 2, 0}, {2, 0, 0}, false, Marker},
	};
	for (const FCase& Case : Cases)
	{
		// The rows are const, so the call gets local copies that can be changed.
		FVector A = Case.A, A2 = Case.A2, B = Case.B, B2 = Case.B2;
		FVector Out = Marker;
		EXPECT_EQ(UKorvikBPLibrary::LineIntersection(A, A2, B, B2, Out), Case.bExpected) << Case.Name;
		EXPECT_EQ(Out, Case.Out) << Case.Name;
	}
}

TEST(PointInsideTriangle, WithoutStartingPointZeroIsOutside)
{
	// In the plane of this triangle the edge values are simply x for side 0 (A-B), 1 - x - y for
	// side 1 (B-C) and y for side 2 (C-A). The point (0.2, 0.2) gives 0.2, 0.6 and 0.2, and the
	// tie goes to side 2.
	const FVector A(0, 0, 0), B(0, 1, 0), C(1, 0, 0);
	struct FCase
	{
		const char* Name;
		FVector Point;
		bool bClamp;
		bool bInside;
		int32 Side;
		FVector Out;
	};
	// Outside, the sides are examined in the order 2, 1, 0 and the first failing one is reported.
	// The point (-1, 3) fails sides 1 and 0, with -1 for both, and gets side 1. Its foot on the
	// line B-C has parameter -3 / 2 = -1.5, which gives (-1.5, 2.5); clamped to 0 it is corner B.
	const FCase Cases[] = {
		{"inside", {0.2f, 0.2f, 0}, true, true, 2, {0.2f, 0.2f, 0}},
		{"inside near B-C", {0.45f, 0.5f, 0}, true, true, 1, {0.45f, 0.5f, 0}},
		{"inside near A-B", {0.1f, 0.3f, 0}, true, true, 0, {0.1f, 0.3f, 0}},
		{"outside side 0", {-1, 0.5f, 0}, true, false, 0, {0, 0.5f, 0}},
		{"outside side 2", {0.5f, -1, 0}, true, false, 2, {0.5f, 0, 0}},
		{"outside side 1, line", {-1, 3, 0}, false, false, 1, {-1.5f, 2.5f, 0}},
		{"outside side 1, segment", {-1, 3, 0}, true, false, 1, {0, 1, 0}},
		{"on edge C-A", {0.5f, 0, 0}, true, false, 2, {0.5f, 0, 0}},
		{"at corner A", {0, 0, 0}, true, false, 2, {0, 0, 0}},
		// Off the plane the component sums decide: this point lies beyond side 2 by that measure.
		{"above the plane", {0.2f, 0.2f, 5}, true, false, 2, {0.2f, 0, 0}},
		{"above the plane, line", {0.2f, 0.2f, 5}, false, false, 2, {0.2f, 0, 0}},
	};
	for (const FCase& Case : Cases)
	{
		// A start of exactly (0, 0, 0) means that there is no start, and it selects the mode in
		// which an edge value of 0 counts as outside.
		FVector NoStart(0, 0, 0), Point = Case.Point, CA = A, CB = B, CC = C;
		// No side has this number, so a Side that was not written stands out.
		int32 Side = -5;
		FVector Out = Marker;
		EXPECT_EQ(UKorvikBPLibrary::PointInsideTriangle(NoStart, Point, CA, CB, CC, Side, Out, Case.bClamp), Case.bInside) << Case.Name;
		EXPECT_EQ(Side, Case.Side) << Case.Name;
		ExpectVectorNear(Out, Case.Out, Case.Name);
	}
}

TEST(PointInsideTriangle, BothWindingsContainTheirInteriorPoints)
{
	// Inside is measured along the triangle's own normal: swapping two corners (a normal with a
	// negative component sum, or one perpendicular to (1, 1, 1)) still contains the same points.
	struct FCase
	{
		const char* Name;
		FVector A, B, C, Point;
	};
	const FCase Cases[] = {
		{"swapped corners", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.2f, 0.2f, 0}},
		{"normal perpendicular to (1,1,1)", {0, 0, 0}, {1, 1, 1}, {1, 1, 0}, {0.6f, 0.6f, 0.3f}},
		{"normal along -(1,1,1)", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.3f, 0.3f, 0.4f}},
		{"normal along (1,1,1)", {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0.3f, 0.3f, 0.4f}},
	};
	for (const FCase& Case : Cases)
	{
		for (const bool bWithStart : {false, true})
		{
			// The centroid must not be the zero vector, or the call would silently drop into the
			// mode without a start. None of these triangles is centred on the origin.
			FVector Start = bWithStart ? (Case.A + Case.B + Case.C) / 3.f : FVector(0, 0, 0);
			FVector Point = Case.Point, A = Case.A, B = Case.B, C = Case.C;
			int32 Side = -5;
			FVector Out = Marker;
			EXPECT_TRUE(UKorvikBPLibrary::PointInsideTriangle(Start, Point, A, B, C, Side, Out, true)) << Case.Name << bWithStart;
			EXPECT_EQ(Out, Case.Point) << Case.Name;
			// Beyond side C-A, reached from the centroid through the middle of that side.
			FVector Far = Case.A + (Case.A - Case.B) + (Case.C - Case.A) * 0.2f;
			// For the first row Far is (-1, 0.2, 0). The path from the centroid meets side C-A at
			// (0, 0.3, 0), between its ends, so the mode with a start also reports a crossing.
			EXPECT_FALSE(UKorvikBPLibrary::PointInsideTriangle(Start, Far, A, B, C, Side, Out, true)) << Case.Name << bWithStart;
		}
	}
}

TEST(PointInsideTriangle, PositiveSumTrianglesKeepTheComponentSumOrder)
{
	// Where the component sum of the edge cross products was already right (positive-sum normal,
	// point in the plane), the verdict and the closest side are unchanged.
	FRandomTriangles Random(11);
	// Adding the components stands in for a dot product with (1, 1, 1). It has the sign of the
	// winding as long as the triangle's normal has a positive sum.
	auto Sum = [](const FVector& V) { return V.X + V.Y + V.Z; };
	int32 Checked = 0;
	for (int32 Index = 0; Index < 4000; ++Index)
	{
		FVector A = Random.Vector(), B = Random.Vector(), C = Random.Vector();
		// Drops triangles wound the other way and those whose sum is so close to 0 that rounding
		// could decide the sign.
		if (Sum(UKorvikBPLibrary::TriNormal(A, B, C)) < 0.1f)
		{
			continue;
		}
		const float WB = Random.Weight(), WC = Random.Weight();
		FVector P = A + (B - A) * WB + (C - A) * WC;
		// One value per edge: L for A-B, M for B-C and O for C-A, matching sides 0, 1 and 2. They
		// are positive on the inner side for the triangles that get this far.
		const float L = Sum((B - P) ^ (A - P)), M = Sum((C - P) ^ (B - P)), O = Sum((A - P) ^ (C - P));
		const float Scale = FMath::Max3(FMath::Abs(L), FMath::Abs(M), FMath::Abs(O));
		// The smallest margin by which a decision could flip: a value close to 0 changes the
		// verdict, and two values close together change the closest side. It is judged relative to
		// Scale because the values grow with the triangle's size.
		const float Gap =
			FMath::Min3(FMath::Min3(FMath::Abs(L), FMath::Abs(M), FMath::Abs(O)), FMath::Abs(L - M), FMath::Min(FMath::Abs(M - O), FMath::Abs(O - L)));
		if (Gap < Scale * 1e-3f)
		{
			continue; // too near a tie for rounding to be irrelevant
		}
		const bool bExpectedInside = O > 0.f && M > 0.f && L > 0.f;
		// Inside, the smallest value names the side, with ties going to 2 and then 1. Outside, it
		// is the first value not above 0 in the order O, M, L. So L = 3, M = 1, O = 2 gives side 1
		// inside, and L = 3, M = -1, O = -2 gives side 2 outside.
		const int32 ExpectedSide = bExpectedInside ? (O <= M && O <= L ? 2 : (M <= O && M <= L ? 1 : 0)) : (O <= 0.f ? 2 : (M <= 0.f ? 1 : 0));
		FVector NoStart(0, 0, 0);
		int32 Side = -1;
		FVector Out;
		ASSERT_EQ(UKorvikBPLibrary::PointInsideTriangle(NoStart, P, A, B, C, Side, Out, false), bExpectedInside) << Index;
		ASSERT_EQ(Side, ExpectedSide) << Index;
		++Checked;
	}
	// Guards against a filter that skips nearly everything and lets the loop pass without testing.
	EXPECT_GT(Checked, 1000);
}

namespace
{
// Holds the three outputs of the inside test. DocumentedInside fills it with braces, so the order
// of the fields matters.
struct FInsideResult
{
	bool bInside;
	int32 Side;
	FVector Out;
};

// The inside test as documented, with each edge value the component sum of its cross product times
// Sign: +1 gives the documented results of a triangle whose normal has a positive component sum, -1
// those of the same triangle wound the other way.
FInsideResult DocumentedInside(const FVector& Start, const FVector& P, const FVector& A, const FVector& B, const FVector& C, bool bClamp, float Sign)
{
	auto Sum = [](const FVector& V) { return V.X + V.Y + V.Z; };
	// Foot of P on the line through From and To, limited to the segment when bClamp is set. It
	// captures P and bClamp, so only the edge has to be passed.
	auto Nearest = [&](const FVector& From, const FVector& To) {
		const FVector Edge = To - From;
		float T = ((P - From) | Edge) / Edge.SizeSquared();
		if (bClamp)
		{
			// Written so that NaN ends up as 0: both comparisons are false for it, and an edge of
			// zero length then yields From.
			T = T > 1.f ? 1.f : (T >= 0.f ? T : 0.f);
		}
		return From + Edge * T;
	};
	const float L = Sign * Sum((B - P) ^ (A - P));
	const float M = Sign * Sum((C - P) ^ (B - P));
	const float O = Sign * Sum((A - P) ^ (C - P));
	// The same exact comparison with zero as the mode switch; a start that is merely close to the
	// origin still counts as a start.
	if (Start.X == 0.f && Start.Y == 0.f && Start.Z == 0.f)
	{
		// A value of 0 is outside here, and the order O, M, L decides which side is named when
		// several fail.
		if (O <= 0.f)
		{
			return {false, 2, Nearest(C, A)};
		}
		if (M <= 0.f)
		{
			return {false, 1, Nearest(B, C)};
		}
		if (L <= 0.f)
		{
			return {false, 0, Nearest(A, B)};
		}
	}
	else
	{
		// With a start the comparison is strict, so a point on an edge passes. Only the first
		// failing side in the order O, M, L is looked at; From stays null when none fails.
		const FVector* From = O < 0.f ? &C : (M < 0.f ? &B : (L < 0.f ? &A : nullptr));
		// Has to repeat the conditions above exactly, so that From and To are the two ends of one
		// side: C-A, B-C or A-B.
		const FVector* To = O < 0.f ? &A : (M < 0.f ? &C : (L < 0.f ? &B : nullptr));
		if (From)
		{
			bool bFlag = false;
			// The side is passed as segment A and the path from Start to P as segment B, so the
			// returned point lies on the side, clamped to its ends.
			const FVector Out = UKorvikBPLibrary::LineIntersect3D(*From, *To, Start, P, true, bFlag);
			// A clear flag means that the path passes the side beyond its ends. The point then
			// falls through to the inside result although an edge value is negative.
			if (bFlag)
			{
				return {false, O < 0.f ? 2 : (M < 0.f ? 1 : 0), Out};
			}
		}
	}
	// Reached with a negative value too, which is then the smallest and still names the side.
	return {true, O <= M && O <= L ? 2 : (M <= O && M <= L ? 1 : 0), P};
}
} // namespace

TEST(PointInsideTriangle, ComponentSumRuleInAndOffThePlaneInBothModes)
{
	// The case that changed when inside was measured along the normal for every triangle: a point
	// above a positive-sum triangle gets the component-sum verdict.
	{
		// For side 2 the cross product of A - P and C - P is (0, -5, 0.2). Its sum of -4.8 puts
		// the point outside, although it hovers over the interior.
		FVector NoStart(0, 0, 0), Point(0.2f, 0.2f, 5), A(0, 0, 0), B(0, 1, 0), C(1, 0, 0), Out = Marker;
		int32 Side = -5;
		EXPECT_FALSE(UKorvikBPLibrary::PointInsideTriangle(NoStart, Point, A, B, C, Side, Out, false));
		EXPECT_EQ(Side, 2);
		ExpectVectorNear(Out, FVector(0.2f, 0, 0), "the foot on side 2");
	}
	// Random triangles of either winding, points in and off their planes, with and without a start:
	// every output is exactly the documented one, a negative-sum triangle giving what its reverse
	// winding would with the values' signs flipped.
	FRandomTriangles Random(23);
	// Both arrays are indexed by a bool, with 0 for negative sums or outside and 1 for positive
	// sums or inside.
	int32 Windings[2] = {0, 0};
	int32 Verdicts[2] = {0, 0};
	for (int32 Index = 0; Index < 4000; ++Index)
	{
		FVector A = Random.Vector(), B = Random.Vector(), C = Random.Vector();
		const FVector N = UKorvikBPLibrary::TriNormal(A, B, C);
		const float NormalSum = N.X + N.Y + N.Z;
		// A sum of exactly 0 has no sign to hand to DocumentedInside; such triangles are measured
		// along their normal and have their own test.
		if (NormalSum == 0.f)
		{
			continue;
		}
		const float WB = Random.Weight(), WC = Random.Weight();
		// Odd rounds lift the point off the plane by up to 10 along the normal, even rounds keep
		// it in the plane apart from rounding.
		const float Height = Index % 2 ? Random.Coordinate() : 0.f;
		FVector P = A + (B - A) * WB + (C - A) * WC + N * Height;
		// Every third round has no start; the others start from an inner point with weights 0.4,
		// 0.3 and 0.3. The periods 2, 3 and 5 used for height, start and clamping share no factor,
		// so each combination comes up within 30 rounds.
		FVector Start = Index % 3 == 0 ? FVector(0, 0, 0) : A + (B - A) * 0.3f + (C - A) * 0.3f;
		const bool bClamp = Index % 5 < 2;
		const FInsideResult Expected = DocumentedInside(Start, P, A, B, C, bClamp, NormalSum > 0.f ? 1.f : -1.f);
		int32 Side = -5;
		FVector Out = Marker;
		ASSERT_EQ(UKorvikBPLibrary::PointInsideTriangle(Start, P, A, B, C, Side, Out, bClamp), Expected.bInside) << Index;
		ASSERT_EQ(Side, Expected.Side) << Index;
		// The points must match exactly. NaN differs from itself, so two results that both contain
		// NaN are accepted separately.
		ASSERT_TRUE(Out == Expected.Out || (Out.ContainsNaN() && Expected.Out.ContainsNaN())) << Index;
		++Windings[NormalSum > 0.f];
		++Verdicts[Expected.bInside];
	}
	// Makes sure that both windings, and below both verdicts, were really exercised and not just
	// one of them.
	EXPECT_GT(FMath::Min(Windings[0], Windings[1]), 1000);
	EXPECT_GT(FMath::Min(Verdicts[0], Verdicts[1]), 500);
}

TEST(PointInsideTriangle, NormalPerpendicularToTheDiagonalMeasuresAlongTheNormal)
{
	// Normal (1, -1, 0) / sqrt 2: every component sum would be 0 for points in the plane, so the
	// cross products are measured along the normal: inside points count, the order of the values
	// still picks the closest side, and points beyond an edge are outside it, also off the plane.
	FVector A(0, 0, 0), B(1, 1, 1), C(1, 1, 0);
	const FVector N = UKorvikBPLibrary::TriNormal(A, B, C);
	// The premise of this test: the sum has to be exactly 0, or the triangle would be judged by
	// component sums.
	ASSERT_EQ(N.X + N.Y + N.Z, 0.f);
	struct FCase
	{
		const char* Name;
		FVector Point;
		bool bInside;
		int32 Side;
	};
	// The offsets (3, -3, 0) and (-1, 1, 0) are multiples of the normal, so they leave the foot in
	// the plane unchanged. The point (0.6, 0.6, 0.5) has weights 0.4, 0.5 and 0.1 for A, B and C;
	// the smallest belongs to C, so the side opposite, A-B, is closest.
	const FCase Cases[] = {
		{"inside near C-A", {0.7f, 0.7f, 0.2f}, true, 2},
		{"inside near A-B", {0.6f, 0.6f, 0.5f}, true, 0},
		{"inside near A-B, off the plane", FVector(0.6f, 0.6f, 0.5f) + FVector(3, -3, 0), true, 0},
		{"inside near B-C", {0.95f, 0.95f, 0.45f}, true, 1},
		{"beyond C-A", {0.5f, 0.5f, -0.2f}, false, 2},
		{"beyond B-C, off the plane", FVector(1.5f, 1.5f, 0.5f) + FVector(-1, 1, 0), false, 1},
	};
	for (const FCase& Case : Cases)
	{
		FVector NoStart(0, 0, 0), Point = Case.Point, CA = A, CB = B, CC = C, Out = Marker;
		int32 Side = -5;
		EXPECT_EQ(UKorvikBPLibrary::PointInsideTriangle(NoStart, Point, CA, CB, CC, Side, Out, true), Case.bInside) << Case.Name;
		EXPECT_EQ(Side, Case.Side) << Case.Name;
	}
}

TEST(PointInsideTriangle, WithStartingPointZeroIsInsideAndTheCrossingDecides)
{
	const FVector A(0, 0, 0), B(0, 1, 0), C(1, 0, 0);
	struct FCase
	{
		const char* Name;
		FVector Start, Point;
		bool bInside;
		int32 Side;
		FVector Out;
	};
	// Crossing side 0, the path reaches x = 0 after 1/6 of its length, at y = 0.2 + 0.3 / 6 =
	// 0.25. In the row beyond the edge it gets there at y = 1.45, past B at 1, so the flag stays
	// clear. In the last row the edge lies at 1.5 path lengths, which sets the flag.
	const FCase Cases[] = {
		{"on edge C-A", {0.2f, 0.2f, 0}, {0.5f, 0, 0}, true, 2, {0.5f, 0, 0}},
		{"crossing side 0", {0.2f, 0.2f, 0}, {-1, 0.5f, 0}, false, 0, {0, 0.25f, 0}},
		{"crossing side 2", {0.2f, 0.2f, 0}, {0.2f, -1, 0}, false, 2, {0.2f, 0, 0}},
		// The path meets the line of side 0 beyond B: the flag stays clear, so the point counts as
		// inside; only the first failing side is examined.
		{"crossing beyond the edge", {0.1f, 1.5f, 0}, {-0.5f, 1.2f, 0}, true, 0, {-0.5f, 1.2f, 0}},
		// The path stops short of the edge's line: its nearest approach lies outside segment Start-P.
		{"path short of the edge", {-3, 0.5f, 0}, {-1, 0.5f, 0}, false, 0, {0, 0.5f, 0}},
	};
	for (const FCase& Case : Cases)
	{
		FVector Start = Case.Start, Point = Case.Point, CA = A, CB = B, CC = C;
		int32 Side = -5;
		FVector Out = Marker;
		EXPECT_EQ(UKorvikBPLibrary::PointInsideTriangle(Start, Point, CA, CB, CC, Side, Out, false), Case.bInside) << Case.Name;
		EXPECT_EQ(Side, Case.Side) << Case.Name;
		ExpectVectorNear(Out, Case.Out, Case.Name);
	}
}

TEST(PointInsideTriangle, DegenerateTrianglesContainNothingAndBadPointsDoNotCrash)
{
	struct FCase
	{
		const char* Name;
		FVector A, B, C, Start;
		FVector Out;
	};
	// The output is still a usable point: (1, 0, 0) drops onto the line y = x at (0.5, 0.5, 0),
	// and a triangle shrunk to one spot gives that spot.
	const FCase Cases[] = {
		{"collinear", {0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {0, 0, 0}, {0.5f, 0.5f, 0}},
		{"collinear, with start", {0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {1, 1, 0}, {0.5f, 0.5f, 0}},
		{"coincident", {3, 3, 3}, {3, 3, 3}, {3, 3, 3}, {0, 0, 0}, {3, 3, 3}},
		{"coincident, with start", {3, 3, 3}, {3, 3, 3}, {3, 3, 3}, {1, 2, 3}, {3, 3, 3}},
	};
	for (const FCase& Case : Cases)
	{
		FVector Start = Case.Start, Point(1, 0, 0), A = Case.A, B = Case.B, C = Case.C;
		int32 Side = -5;
		FVector Out = Marker;
		EXPECT_FALSE(UKorvikBPLibrary::PointInsideTriangle(Start, Point, A, B, C, Side, Out, true)) << Case.Name;
		// The edge values carry no information here, and side 2 is reported as the first in the
		// order of examination.
		EXPECT_EQ(Side, 2) << Case.Name;
		ExpectVectorNear(Out, Case.Out, Case.Name);
	}
	for (const FVector& Bad : {FVector(NAN, 0, 0), FVector(INFINITY, 0, 0), FVector(-INFINITY, 1, 0)})
	{
		// Covers both modes, since the zero vector stands for no start.
		for (const FVector& StartPoint : {FVector(0, 0, 0), FVector(0.2f, 0.2f, 0)})
		{
			FVector Start = StartPoint, Point = Bad, A(0, 0, 0), B(0, 1, 0), C(1, 0, 0);
			int32 Side = -5;
			FVector Out;
			UKorvikBPLibrary::PointInsideTriangle(Start, Point, A, B, C, Side, Out, true);
			// Only the range of Side is promised for such points; the verdict and Out are left
			// open.
			EXPECT_TRUE(Side >= 0 && Side <= 2);
		}
	}
}

TEST(PointInsideTriPrism, OpenAlongTheNormalAndTolBelow)
{
	// TriNormal of this triangle is (0, 0, -1): "above" is -Z.
	FMeshData Mesh = MeshOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
	struct FCase
	{
		const char* Name;
		FVector Point;
		int32 Tri;
		float Tol;
		bool bExpected;
	};
	// The prism includes its border, so edges and corners count as inside, unlike in
	// PointInsideTriangle without a start. Tol extends it downwards alone: z = 0.5 is below by 0.5
	// and passes with Tol 1, while (0.6, 0.6) fails x + y <= 1 whatever Tol is. For INT_MAX the
	// position of the third corner would overflow an int32.
	const FCase Cases[] = {
		{"above", {0.2f, 0.3f, -5}, 0, 0, true},
		{"far above", {0.2f, 0.3f, -1e6f}, 0, 0, true},
		{"on the plane", {0.2f, 0.3f, 0}, 0, 0, true},
		{"on an edge", {0.5f, 0.5f, -1}, 0, 0, true},
		{"at a corner", {0, 0, -1}, 0, 0, true},
		{"below", {0.2f, 0.3f, 0.5f}, 0, 0, false},
		{"below within Tol", {0.2f, 0.3f, 0.5f}, 0, 1, true},
		{"below beyond Tol", {0.2f, 0.3f, 1.5f}, 0, 1, false},
		{"beside", {0.6f, 0.6f, -1}, 0, 0, false},
		{"beside, Tol does not widen", {0.6f, 0.6f, -1}, 0, 1, false},
		{"behind side A-C", {-0.1f, 0.5f, -1}, 0, 0, false},
		{"missing triangle", {0.2f, 0.3f, -1}, 1, 0, false},
		{"negative position", {0.2f, 0.3f, -1}, -1, 0, false},
		{"huge position", {0.2f, 0.3f, -1}, INT_MAX, 0, false},
		{"NaN point", {NAN, 0.3f, -1}, 0, 0, false},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(UKorvikBPLibrary::PointInsideTriPrism(Mesh, Case.Point, Case.Tri, Case.Tol), Case.bExpected) << Case.Name;
	}
	// Corners on one line span no area and so give no normal to measure along.
	FMeshData Flat = MeshOf({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, {0, 1, 2});
	EXPECT_FALSE(UKorvikBPLibrary::PointInsideTriPrism(Flat, FVector(1, 1, 1), 0, 1.f));
	// Positions 5 and -2 name no vertex in an array of one, which has to end in false and not in a
	// read out of bounds.
	FMeshData Broken = MeshOf({{0, 0, 0}}, {0, 5, -2});
	EXPECT_FALSE(UKorvikBPLibrary::PointInsideTriPrism(Broken, FVector(0, 0, 0), 0, 1.f));
}

TEST(ProjectPointToTri, NearestPointOfTheClosedTriangle)
{
	// Position 3 selects vertices 1, 2 and 3. The first triangle is (9, 9, 9) three times, so
	// taking the wrong triangle or vertex would be far off.
	FMeshData Mesh = MeshOf({{9, 9, 9}, {0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {0, 0, 0, 1, 2, 3});
	struct FCase
	{
		const char* Name;
		FVector Point;
		FVector Expected;
	};
	// The rows visit each region around a triangle: the face from both sides, the three corners
	// and the three edges. Beyond the slanted edge, (2, 2, 1) lands on its middle at (1, 1, 0).
	const FCase Cases[] = {
		{"interior, lifted", {0.5f, 0.5f, 7}, {0.5f, 0.5f, 0}},
		{"interior, below", {1, 0.25f, -3}, {1, 0.25f, 0}},
		{"beyond corner V0", {-1, -1, 3}, {0, 0, 0}},
		{"beyond corner V1", {5, -1, 0}, {2, 0, 0}},
		{"beyond corner V2", {-1, 5, 0}, {0, 2, 0}},
		{"beyond edge V1-V2", {2, 2, 1}, {1, 1, 0}},
		{"beyond edge V0-V1", {1, -3, 0}, {1, 0, 0}},
		{"beyond edge V0-V2", {-3, 1, 2}, {0, 1, 0}},
	};
	for (const FCase& Case : Cases)
	{
		ExpectVectorNear(UKorvikBPLibrary::ProjectPointToTri(Mesh, Case.Point, 3), Case.Expected, Case.Name);
	}
	// No such triangle: the point comes back unchanged.
	for (const int32 Tri : {4, 6, -1, -3, INT_MAX, INT_MIN})
	{
		// Position 4 would need entries 4 to 6, but Tris ends at 5; 6 lies past the end and
		// INT_MAX would overflow when the other corners are added.
		EXPECT_EQ(UKorvikBPLibrary::ProjectPointToTri(Mesh, FVector(1, 2, 3), Tri), FVector(1, 2, 3)) << Tri;
		EXPECT_EQ(UKorvikBPLibrary::ProjectVectorToTri(Mesh, FVector(1, 2, 3), Tri), FVector(1, 2, 3)) << Tri;
	}
	FMeshData Broken = MeshOf({{0, 0, 0}, {1, 0, 0}}, {0, 1, 7});
	EXPECT_EQ(UKorvikBPLibrary::ProjectPointToTri(Broken, FVector(1, 2, 3), 0), FVector(1, 2, 3));
	// Zero-area triangles: the nearest point of their edges.
	FMeshData Line = MeshOf({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 1, 2});
	ExpectVectorNear(UKorvikBPLibrary::ProjectPointToTri(Line, FVector(1.5f, 1, 0), 0), FVector(1.5f, 0, 0), "collinear");
	ExpectVectorNear(UKorvikBPLibrary::ProjectPointToTri(Line, FVector(5, 1, 0), 0), FVector(2, 0, 0), "collinear, beyond");
	FMeshData Dot = MeshOf({{4, 4, 4}}, {0, 0, 0});
	EXPECT_EQ(UKorvikBPLibrary::ProjectPointToTri(Dot, FVector(1, 2, 3), 0), FVector(4, 4, 4));
	// Infinite or NaN corners and points give some vector without reading outside the arrays.
	FMeshData Wild = MeshOf({{0, 0, 0}, {INFINITY, 0, 0}, {0, NAN, 0}}, {0, 1, 2});
	// The results are ignored on purpose; these calls only have to return.
	UKorvikBPLibrary::ProjectPointToTri(Wild, FVector(1, 2, 3), 0);
	UKorvikBPLibrary::ProjectPointToTri(Mesh, FVector(NAN, 2, 3), 3);
	UKorvikBPLibrary::ProjectPointToTri(Mesh, FVector(-INFINITY, 2, 3), 3);
	EXPECT_EQ(UKorvikBPLibrary::ProjectVectorToTri(Broken, FVector(1, 2, 3), 0), FVector(1, 2, 3));
	FMeshData Empty;
	EXPECT_EQ(UKorvikBPLibrary::ProjectPointToTri(Empty, FVector(1, 2, 3), 0), FVector(1, 2, 3));
	EXPECT_FALSE(UKorvikBPLibrary::PointInsideTriPrism(Empty, FVector(1, 2, 3), 0, 1.f));
}

TEST(ProjectVectorToTri, RemovesTheNormalComponentOnly)
{
	FMeshData Mesh = MeshOf({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 5}}, {0, 1, 2, 0, 1, 3});
	EXPECT_EQ(UKorvikBPLibrary::ProjectVectorToTri(Mesh, FVector(1, 2, 3), 0), FVector(1, 2, 0));
	// Triangle 3 lies in the XZ plane, so Y is the part along its normal and is removed.
	ExpectVectorNear(UKorvikBPLibrary::ProjectVectorToTri(Mesh, FVector(1, 2, 3), 3), FVector(1, 0, 3), "XZ plane");
	EXPECT_EQ(UKorvikBPLibrary::ProjectVectorToTri(Mesh, FVector(0, 0, 3), 0), FVector(0, 0, 0)) << "length is not restored";
}

TEST(SnapPointToMesh, NearestTriangleWithEarlyStopAndLaterTies)
{
	// Triangle 0 in the plane z = 0, triangle 3 the same at z = 0.5, triangle 6 a copy of 3.
	FMeshData Mesh = MeshOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0.5f}, {1, 0, 0.5f}, {0, 1, 0.5f}}, {0, 1, 2, 3, 4, 5});
	struct FCase
	{
		const char* Name;
		float Tol;
		int32 TriIndex;
	};
	// Point (0.2, 0.2, 1) has squared distances of 1 to triangle 0 and 0.25 to triangle 3. With
	// Tol 1 the search stops at the first, since the limit is inclusive; with 0.9 it goes on and
	// finds the nearer one.
	const FCase Cases[] = {{"nearest", 0.f, 3}, {"first within Tol (a squared distance)", 1.f, 0}, {"Tol below the first", 0.9f, 3}};
	for (const FCase& Case : Cases)
	{
		bool bSuccess = false;
		int32 TriIndex = -9;
		const FVector Result = UKorvikBPLibrary::SnapPointToMesh(Mesh, FVector(0.2f, 0.2f, 1), bSuccess, TriIndex, Case.Tol);
		EXPECT_TRUE(bSuccess) << Case.Name;
		EXPECT_EQ(TriIndex, Case.TriIndex) << Case.Name;
		EXPECT_EQ(Result, FVector(0.2f, 0.2f, Case.TriIndex == 0 ? 0.f : 0.5f)) << Case.Name;
	}
	// A zero-area triangle is still a place to snap to: the nearest point of its edges.
	FMeshData Line = MeshOf({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 1, 2});
	bool bLineSuccess = false;
	int32 LineTri = -9;
	EXPECT_EQ(UKorvikBPLibrary::SnapPointToMesh(Line, FVector(1.5f, 2, 0), bLineSuccess, LineTri, 0.f), FVector(1.5f, 0, 0));
	EXPECT_TRUE(bLineSuccess);
	EXPECT_EQ(LineTri, 0);

	FMeshData Twice = Mesh;
	// Tris then has ten entries, so position 9 starts a triangle without its other two corners and
	// must be passed over.
	Twice.Tris.Append({3, 4, 5, 9}); // a copy of triangle 3 and a dangling entry
	bool bSuccess = false;
	int32 TriIndex = -9;
	UKorvikBPLibrary::SnapPointToMesh(Twice, FVector(0.2f, 0.2f, 1), bSuccess, TriIndex, 0.f);
	EXPECT_EQ(TriIndex, 6) << "a later triangle at the same distance replaces the earlier";
}

TEST(SnapPointToMesh, NothingWithinReachLeavesTheDefaults)
{
	struct FCase
	{
		const char* Name;
		FMeshData Mesh;
		FVector Point;
	};
	const FCase Cases[] = {
		{"empty", FMeshData(), {1, 1, 1}},
		{"farther than 10,000", MeshOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}), {0, 0, 20000}},
		{"corners that name no vertex", MeshOf({{0, 0, 0}}, {0, 4, -1}), {0, 0, 0}},
		{"short Tris", MeshOf({{0, 0, 0}, {1, 0, 0}}, {0, 1}), {0, 0, 0}},
		{"NaN point", MeshOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}), {NAN, 0, 0}},
	};
	for (const FCase& Case : Cases)
	{
		FMeshData Mesh = Case.Mesh;
		// Starts as true to prove that the call clears it, whereas TriIndex has to keep its -9
		// when nothing is found.
		bool bSuccess = true;
		int32 TriIndex = -9;
		EXPECT_EQ(UKorvikBPLibrary::SnapPointToMesh(Mesh, Case.Point, bSuccess, TriIndex, 0.f), FVector(0, 0, 0)) << Case.Name;
		EXPECT_FALSE(bSuccess) << Case.Name;
		EXPECT_EQ(TriIndex, -9) << Case.Name;
	}
}

TEST(PointTestsByName, OutputsThroughTheParameterBlock)
{
	struct FFlagCase
	{
		const char* Name;
		bool bPure;
	};
	const FFlagCase FlagCases[] = {{"PointInsideTriangle", false}, {"PointInsideTriPrism", false}, {"ProjectPointToTri", false}, {"ProjectVectorToTri", false},
		{"SnapPointToMesh", false}, {"LineIntersect3D", true}, {"LineIntersection", false}};
	// The flags are part of what callers by name see: LineIntersect3D is the one function in this
	// list marked pure.
	for (const FFlagCase& Case : FlagCases)
	{
		UFunction* Function = FindLibraryFunction("KorvikBPLibrary", Case.Name);
		ASSERT_NE(Function, nullptr) << Case.Name;
		EXPECT_EQ(Function->HasAnyFunctionFlags(FUNC_BlueprintPure), Case.bPure) << Case.Name;
		EXPECT_TRUE(Function->HasAllFunctionFlags(FUNC_HasOutParms | FUNC_HasDefaults | FUNC_Static | FUNC_BlueprintCallable)) << Case.Name;
	}

	FParamBlock Inside(FindLibraryFunction("KorvikBPLibrary", "PointInsideTriangle"));
	// A and the starting point are not set, and the expected results are those for zero in both:
	// side 0 has the value -1, and the foot on A-B is (0, 0.5, 0).
	Inside.Param<FVector>("Point") = FVector(-1, 0.5f, 0);
	Inside.Param<FVector>("B") = FVector(0, 1, 0);
	Inside.Param<FVector>("C") = FVector(1, 0, 0);
	Inside.Param<bool>("ClampToTri") = true;
	Inside.Call();
	EXPECT_FALSE(Inside.Return<bool>());
	EXPECT_EQ(Inside.Param<int32>("ClosestSide"), 0);
	EXPECT_EQ(Inside.Param<FVector>("Out"), FVector(0, 0.5f, 0));

	FParamBlock Line(FindLibraryFunction("KorvikBPLibrary", "LineIntersect3D"));
	// A1 is left unset as well and has to act as the origin for the crossing at x = 0.5.
	Line.Param<FVector>("A2") = FVector(1, 0, 0);
	Line.Param<FVector>("B1") = FVector(0.5f, -1, 1);
	Line.Param<FVector>("B2") = FVector(0.5f, 1, 1);
	Line.Param<bool>("ClampToSegment") = true;
	Line.Call();
	EXPECT_EQ(Line.Return<FVector>(), FVector(0.5f, 0, 0));
	EXPECT_TRUE(Line.Param<bool>("Intersected"));

	FParamBlock Snap(FindLibraryFunction("KorvikBPLibrary", "SnapPointToMesh"));
	Snap.Param<FMeshData>("Data") = MeshOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
	Snap.Param<FVector>("Point") = FVector(0.25f, 0.25f, 3);
	// A preset that the successful snap must overwrite with position 0.
	Snap.Param<int32>("TriIndex") = -4;
	Snap.Call();
	EXPECT_TRUE(Snap.Param<bool>("Success"));
	EXPECT_EQ(Snap.Param<int32>("TriIndex"), 0);
	EXPECT_EQ(Snap.Return<FVector>(), FVector(0.25f, 0.25f, 0));
}
