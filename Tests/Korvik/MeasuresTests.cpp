// Mesh measures: volume in both units and centre of mass of closed meshes in either winding and
// anywhere in space; the single-triangle, flat, empty and bad-index cases.
#include "KorvikBPLibrary.h"
#include "KorvikTestHelpers.h"
#include <cmath>

namespace
{
using KorvikTestShapes::AddBox;
using KorvikTestShapes::Box;
} // namespace

// Coordinates are in centimetres, so the 100-unit cube measures 1 cubic metre. Inward boxes expect
// the same positive volume and the same centre as outward ones, so the sign given by the winding
// must not reach either result.
TEST(MeshMeasures, ClosedBoxesInEitherWindingAnywhere)
{
	struct FCase
	{
		const char* Name;
		FVector Min, Max;
		bool bInward;
		// Expected cubic metres: the slab is 200 * 300 * 10 = 600000 cubic centimetres, hence 0.6.
		float CubicM;
		// Wider for the moved boxes, whose signed tetrahedra from the origin are larger than the
		// box and have to cancel.
		float Tol;
	};
	const FCase Cases[] = {
		{"unit cube at the origin", {0, 0, 0}, {100, 100, 100}, false, 1.f, 1e-6f},
		{"inward", {0, 0, 0}, {100, 100, 100}, true, 1.f, 1e-6f},
		{"centred", {-50, -50, -50}, {50, 50, 50}, false, 1.f, 1e-6f},
		{"moved away", {1000, -500, 250}, {1100, -400, 350}, false, 1.f, 1e-4f},
		{"moved away, inward", {1000, -500, 250}, {1100, -400, 350}, true, 1.f, 1e-4f},
		{"flat slab", {0, 0, 0}, {200, 300, 10}, false, 0.6f, 1e-6f},
	};
	for (const FCase& Case : Cases)
	{
		FMeshData Mesh = Box(Case.Min, Case.Max, Case.bInward);
		// Starting at -1, which no volume can be, shows an output that was left unwritten.
		float CubicM = -1.f, CubicCm = -1.f;
		UKorvikBPLibrary::GetMeshVolume(Mesh, CubicM, CubicCm);
		EXPECT_NEAR(CubicM, Case.CubicM, Case.Tol) << Case.Name;
		// Exact on purpose: the centimetre figure has to be the returned metre figure times a
		// million in single precision, not a sum rounded separately.
		EXPECT_EQ(CubicCm, CubicM * 1000000.f) << Case.Name;
		const FVector Center = (Case.Min + Case.Max) * 0.5f;
		// The tolerance grows with the largest coordinate: a centre of (1050, -450, 300) allows
		// 1.05, while a centre at the origin still allows 0.001.
		ExpectNearVector(UKorvikBPLibrary::GetCenterOfMass(Mesh), Center, 1e-3f * FMath::Max(1.f, Center.GetAbsMax()), Case.Name);
	}
	FMeshData Cube = Box(FVector(0, 0, 0), FVector(100, 100, 100));
	float CubicM = 0.f, CubicCm = 0.f;
	UKorvikBPLibrary::GetMeshVolume(Cube, CubicM, CubicCm);
	EXPECT_NEAR(CubicCm, 1000000.f, 1.f);
}

TEST(MeshMeasures, SolidsOtherThanBoxes)
{
	// A tetrahedron away from the origin: volume |det| / 6, centre the mean of its corners.
	FMeshData Tetra;
	Tetra.Verts = {FVector(300, 100, 50), FVector(500, 100, 50), FVector(300, 400, 50), FVector(300, 100, 650)};
	// Every edge is walked once in each direction, so the four faces wind alike. Turning one face
	// round would change the signed sum.
	Tetra.Tris = {0, 2, 1, 0, 1, 3, 1, 2, 3, 0, 3, 2};
	float CubicM = 0.f, CubicCm = 0.f;
	UKorvikBPLibrary::GetMeshVolume(Tetra, CubicM, CubicCm);
	// The edges from the first corner are 200, 300 and 600 long and lie along the axes: 2 * 3 * 6
	// / 6 = 6 cubic metres.
	EXPECT_NEAR(CubicM, 2.f * 3.f * 6.f / 6.f, 1e-5f);
	ExpectNearVector(UKorvikBPLibrary::GetCenterOfMass(Tetra), FVector(350, 175, 200), 1e-3f, "tetrahedron");

	// Two boxes of volumes 1 and 8: the centre is weighted by volume.
	FMeshData Pair = Box(FVector(0, 0, 0), FVector(100, 100, 100));
	AddBox(Pair, FVector(300, 0, 0), FVector(500, 200, 200));
	UKorvikBPLibrary::GetMeshVolume(Pair, CubicM, CubicCm);
	EXPECT_NEAR(CubicM, 9.f, 1e-5f);
	// In X this is (50 + 400 * 8) / 9 = 361.1; an unweighted mean would give 225.
	ExpectNearVector(UKorvikBPLibrary::GetCenterOfMass(Pair), (FVector(50, 50, 50) + FVector(400, 100, 100) * 8.f) / 9.f, 1e-3f, "pair");
}

TEST(MeshMeasures, SingleTriangleFlatAndEmptyMeshes)
{
	struct FCase
	{
		const char* Name;
		TArray<FVector> Verts;
		TArray<int32> Tris;
		float CubicM;
		// False wherever the total volume is zero, because the centre is then not a number.
		bool bFiniteCenter;
	};
	// The flat square lists both its sides, so each non-zero tetrahedron with the origin meets its
	// opposite and the sum is zero. The single triangle gives 100 * 100 * 100 / 6 cubic
	// centimetres, a sixth of a cubic metre.
	const FCase Cases[] = {
		{"single triangle: its tetrahedron with the origin", {{100, 0, 0}, {0, 100, 0}, {0, 0, 100}}, {0, 1, 2}, 1.f / 6.f, true},
		{"plane through the origin", {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}}, {0, 1, 2}, 0.f, false},
		{"flat square off the origin", {{0, 0, 5}, {100, 0, 5}, {100, 100, 5}, {0, 100, 5}}, {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2}, 0.f, false},
		{"empty", {}, {}, 0.f, false},
		{"vertices only", {{1, 2, 3}}, {}, 0.f, false},
		{"partial triple only", {{100, 0, 0}, {0, 100, 0}}, {0, 1}, 0.f, false},
	};
	for (const FCase& Case : Cases)
	{
		FMeshData Mesh;
		Mesh.Verts = Case.Verts;
		Mesh.Tris = Case.Tris;
		float CubicM = -1.f, CubicCm = -1.f;
		UKorvikBPLibrary::GetMeshVolume(Mesh, CubicM, CubicCm);
		EXPECT_NEAR(CubicM, Case.CubicM, 1e-7f) << Case.Name;
		EXPECT_NEAR(CubicCm, Case.CubicM * 1e6f, 0.1f) << Case.Name;
		const FVector Center = UKorvikBPLibrary::GetCenterOfMass(Mesh);
		EXPECT_EQ(!Center.ContainsNaN(), Case.bFiniteCenter) << Case.Name;
	}
	FMeshData Empty;
	EXPECT_TRUE(std::isnan(UKorvikBPLibrary::GetCenterOfMass(Empty).X)) << "0 times an infinity";
}

TEST(MeshMeasures, BadIndicesAreSkippedAndTrailingEntriesIgnored)
{
	const FMeshData Clean = Box(FVector(0, 0, 0), FVector(100, 100, 100));
	FMeshData Dirty = Clean;
	Dirty.Tris.Append({0, 99, 1, -1, 2, 3, 0, 1}); // two triangles naming no vertex, a partial triple
	float CleanM = 0.f, CleanCm = 0.f, DirtyM = 0.f, DirtyCm = 0.f;
	// The measuring calls get this copy because Clean is const.
	FMeshData CleanCopy = Clean;
	UKorvikBPLibrary::GetMeshVolume(CleanCopy, CleanM, CleanCm);
	UKorvikBPLibrary::GetMeshVolume(Dirty, DirtyM, DirtyCm);
	// Equality rather than nearness: a skipped triangle must add nothing at all, not even a
	// rounding difference.
	EXPECT_EQ(DirtyM, CleanM);
	EXPECT_EQ(UKorvikBPLibrary::GetCenterOfMass(Dirty), UKorvikBPLibrary::GetCenterOfMass(CleanCopy));

	FMeshData WithNaN = Clean;
	// The index stays valid and only the position is bad, so the triangles here are not skipped
	// and the NaN spreads into both results.
	WithNaN.Verts[3] = FVector(NAN, 0, 0);
	float CubicM = 0.f, CubicCm = 0.f;
	UKorvikBPLibrary::GetMeshVolume(WithNaN, CubicM, CubicCm);
	EXPECT_TRUE(std::isnan(CubicM));
	EXPECT_TRUE(UKorvikBPLibrary::GetCenterOfMass(WithNaN).ContainsNaN());
}

TEST(MeshMeasures, ByNameThroughTheParameterBlock)
{
	UFunction* Volume = FindLibraryFunction("KorvikBPLibrary", "GetMeshVolume");
	UFunction* Center = FindLibraryFunction("KorvikBPLibrary", "GetCenterOfMass");
	ASSERT_NE(Volume, nullptr);
	ASSERT_NE(Center, nullptr);
	EXPECT_TRUE(Volume->HasAllFunctionFlags(FUNC_BlueprintPure | FUNC_HasOutParms));
	EXPECT_FALSE(Volume->HasAnyFunctionFlags(FUNC_HasDefaults));
	EXPECT_TRUE(Center->HasAllFunctionFlags(FUNC_BlueprintPure | FUNC_HasOutParms | FUNC_HasDefaults));

	FParamBlock VolumeCall(Volume);
	// An inward box 200 on a side: 8 cubic metres, positive through this route too.
	VolumeCall.Param<FMeshData>("Data") = Box(FVector(-100, -100, -100), FVector(100, 100, 100), true);
	VolumeCall.Call();
	EXPECT_NEAR(VolumeCall.Param<float>("CubicM"), 8.f, 1e-5f);
	EXPECT_NEAR(VolumeCall.Param<float>("CubicCm"), 8e6f, 8.f);
	EXPECT_EQ(VolumeCall.Param<FMeshData>("Data").Verts.Num(), 8) << "the mesh is only read";

	FParamBlock CenterCall(Center);
	CenterCall.Param<FMeshData>("Data") = Box(FVector(10, 20, 30), FVector(110, 220, 330));
	CenterCall.Call();
	ExpectNearVector(CenterCall.Return<FVector>(), FVector(60, 120, 180), 1e-3f, "by name");
}

// A large closed mesh away from the origin: the tetrahedra cancel in sign, so the sum must not lose
// digits. The reference sums the same tetrahedra in long double.
TEST(MeshMeasures, LargeClosedMeshKeepsItsDigits)
{
	FMeshData Sphere = KorvikTestShapes::NoisySphere(200000, 0.01f, 3, 150.f, FVector(2000.f, -1200.f, 700.f));
	long double Reference = 0.0L;
	// Stops before a partial triple, as the measured function does.
	for (int32 Tri = 0; Tri + 2 < Sphere.Tris.Num(); Tri += 3)
	{
		const FVector& A = Sphere.Verts[Sphere.Tris[Tri]];
		const FVector& B = Sphere.Verts[Sphere.Tris[Tri + 1]];
		const FVector& C = Sphere.Verts[Sphere.Tris[Tri + 2]];
		// B x C, with one factor widened before each product so that nothing is rounded to single
		// precision on the way.
		const long double Cross[3] = {static_cast<long double>(B.Y) * C.Z - static_cast<long double>(B.Z) * C.Y,
			static_cast<long double>(B.Z) * C.X - static_cast<long double>(B.X) * C.Z,
			static_cast<long double>(B.X) * C.Y - static_cast<long double>(B.Y) * C.X};
		Reference += (A.X * Cross[0] + A.Y * Cross[1] + A.Z * Cross[2]) / 6.0L;
	}
	// The absolute value drops the sign of the winding, as the library's result does.
	const double Expected = std::fabs(static_cast<double>(Reference)) * 1e-6; // cubic metres
	float CubicM = 0.f, CubicCm = 0.f;
	UKorvikBPLibrary::GetMeshVolume(Sphere, CubicM, CubicCm);
	// One part in a million leaves room for rounding the result to a float, but not for a running
	// sum kept in single precision.
	EXPECT_NEAR(CubicM, Expected, Expected * 1e-6);
	EXPECT_NEAR(CubicCm, Expected * 1e6, Expected * 1e6 * 1e-6);
}
