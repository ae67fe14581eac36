#include "Operations/MeshBoolean.h"
#include "TestMeshes.h"
#include "WindingNumber.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Geometry;
using EOp = FMeshBoolean::EBooleanOp;

namespace
{

struct FBooleanRun
{
	FDynamicMesh3 Result{true, true, true, false};
	bool bOk = false;
	FMeshBoolean::EMethod Method = FMeshBoolean::EMethod::None;
};

FBooleanRun RunBoolean(const FDynamicMesh3& A, const FDynamicMesh3& B, EOp Op, const FTransform3d& TA = FTransform3d(), const FTransform3d& TB = FTransform3d(),
	double WindingThreshold = 0.5)
{
	FBooleanRun Run;
	FMeshBoolean Boolean(&A, TA, &B, TB, &Run.Result, Op);
	Boolean.WindingThreshold = WindingThreshold;
	Run.bOk = Boolean.Compute();
	Run.Method = Boolean.MethodUsed();
	return Run;
}

// Two unit cubes, the second moved by (0.5, 0.5, 0.5): they share a cube of volume 1/8.
const FVector3d Offset(0.5, 0.5, 0.5);

} // namespace

TEST(MeshBoolean, VolumeOperationsOnOverlappingCubes)
{
	const FDynamicMesh3 A = TestMeshes::MakeBox(FVector3d(0, 0, 0), FVector3d(1, 1, 1), 3);
	const FDynamicMesh3 B = TestMeshes::MakeBox(FVector3d(0, 0, 0), FVector3d(1, 1, 1), 2);
	const FTransform3d Moved(FQuaterniond::Identity(), Offset);
	struct FCase
	{
		EOp Op;
		double Volume;
	};
	const FCase Cases[] = {
		{EOp::Union, 2.0 - 0.125},
		{EOp::Intersect, 0.125},
		{EOp::Difference, 1.0 - 0.125},
	};
	for (const FCase& Case : Cases)
	{
		const FBooleanRun Run = RunBoolean(A, B, Case.Op, FTransform3d(), Moved);
		EXPECT_TRUE(Run.bOk) << static_cast<int>(Case.Op);
		EXPECT_EQ(Run.Method, FMeshBoolean::EMethod::Corefined);
		EXPECT_TRUE(Run.Result.IsClosed()) << static_cast<int>(Case.Op);
		EXPECT_TRUE(Run.Result.CheckValidity());
		EXPECT_NEAR(TestMeshes::SignedVolume(Run.Result), Case.Volume, 1e-9) << static_cast<int>(Case.Op);
	}
}

TEST(MeshBoolean, CoplanarFacesAndTransformsAreApplied)
{
	// Two boxes side by side sharing the plane x = 1, then a rotated, scaled, mirrored second box.
	const FDynamicMesh3 A = TestMeshes::MakeBox(FVector3d(0, 0, 0), FVector3d(1, 1, 1));
	const FDynamicMesh3 B = TestMeshes::MakeBox(FVector3d(0, 0, 0), FVector3d(1, 1, 1));
	{
		const FBooleanRun Run = RunBoolean(A, B, EOp::Union, FTransform3d(), FTransform3d(FQuaterniond::Identity(), FVector3d(1, 0, 0)));
		EXPECT_TRUE(Run.Result.IsClosed());
		EXPECT_NEAR(TestMeshes::SignedVolume(Run.Result), 2.0, 1e-9);
		EXPECT_NEAR(TestMeshes::SurfaceArea(Run.Result), 10.0, 1e-9);
	}
	{
		// Same box in the same place: union and intersection are the box, difference is empty.
		EXPECT_NEAR(TestMeshes::SignedVolume(RunBoolean(A, B, EOp::Union).Result), 1.0, 1e-9);
		EXPECT_NEAR(TestMeshes::SignedVolume(RunBoolean(A, B, EOp::Intersect).Result), 1.0, 1e-9);
		EXPECT_NEAR(TestMeshes::SignedVolume(RunBoolean(A, B, EOp::Difference).Result), 0.0, 1e-9);
	}
	{
		// Mirrored and scaled by (-2, 1, 1) about the origin: B covers x in [-2, 0] and only
		// touches A; the union's volume is 1 + 2 and it stays outward.
		const FTransform3d Mirror(FQuaterniond::Identity(), FVector3d(), FVector3d(-2, 1, 1));
		const FBooleanRun Run = RunBoolean(A, B, EOp::Union, FTransform3d(), Mirror);
		EXPECT_NEAR(TestMeshes::SignedVolume(Run.Result), 3.0, 1e-9);
	}
	{
		// Rotated 45 degrees about Z around its own centre: intersection with the original has
		// the volume of the regular octagon prism, 2 (sqrt 2 - 1) per unit height.
		const FQuaterniond Spin = FQuaterniond::FromAxisAngle(FVector3d(0, 0, 1), 3.14159265358979323846 / 4);
		const FVector3d Centre(0.5, 0.5, 0.5);
		const FTransform3d Turn(Spin, Centre - Spin.Rotate(Centre));
		const FBooleanRun Run = RunBoolean(A, B, EOp::Intersect, FTransform3d(), Turn);
		EXPECT_EQ(Run.Method, FMeshBoolean::EMethod::Corefined);
		EXPECT_GT(Run.Result.TriangleCount(), 0);
		EXPECT_NEAR(TestMeshes::SignedVolume(Run.Result), 2 * (std::sqrt(2.0) - 1), 1e-9);
		EXPECT_TRUE(Run.Result.IsClosed());
	}
}

TEST(MeshBoolean, TrimAndNewGroupClassifyTheFirstMesh)
{
	const FDynamicMesh3 A = TestMeshes::MakeBox(FVector3d(0, 0, 0), FVector3d(1, 1, 1), 2);
	const FDynamicMesh3 B = TestMeshes::MakeBox(FVector3d(0, 0, 0), FVector3d(1, 1, 1));
	const FTransform3d Moved(FQuaterniond::Identity(), Offset);
	const FBooleanRun Inside = RunBoolean(A, B, EOp::TrimInside, FTransform3d(), Moved);
	const FBooleanRun Outside = RunBoolean(A, B, EOp::TrimOutside, FTransform3d(), Moved);
	// Of A's surface area 6, the part inside B is three quarter-faces.
	EXPECT_NEAR(TestMeshes::SurfaceArea(Inside.Result), 6.0 - 0.75, 1e-9);
	EXPECT_NEAR(TestMeshes::SurfaceArea(Outside.Result), 0.75, 1e-9);
	EXPECT_FALSE(Inside.Result.IsClosed());

	for (EOp Op : {EOp::NewGroupInside, EOp::NewGroupOutside})
	{
		const FBooleanRun Run = RunBoolean(A, B, Op, FTransform3d(), Moved);
		ASSERT_TRUE(Run.Result.HasTriangleGroups());
		EXPECT_NEAR(TestMeshes::SurfaceArea(Run.Result), 6.0, 1e-9);
		double TaggedArea = 0;
		for (int T : Run.Result.TriangleIndicesItr())
		{
			if (Run.Result.GetTriangleGroup(T) != 0)
			{
				TaggedArea += Run.Result.GetTriArea(T);
			}
		}
		EXPECT_NEAR(TaggedArea, Op == EOp::NewGroupInside ? 0.75 : 5.25, 1e-9);
	}
}

TEST(MeshBoolean, AttributesAreCarriedToTheResult)
{
	FDynamicMesh3 A = TestMeshes::MakeBox(FVector3d(0, 0, 0), FVector3d(1, 1, 1), 1, true);
	for (int V : A.VertexIndicesItr())
	{
		const FVector3d P = A.GetVertex(V);
		A.SetVertexColor(V, FVector3f(static_cast<float>(P.X), static_cast<float>(P.Y), static_cast<float>(P.Z)));
	}
	const FDynamicMesh3 B = TestMeshes::MakeBox(FVector3d(0, 0, 0), FVector3d(1, 1, 1));
	const FBooleanRun Run = RunBoolean(A, B, EOp::TrimInside, FTransform3d(), FTransform3d(FQuaterniond::Identity(), Offset));
	ASSERT_GT(Run.Result.TriangleCount(), 0);
	// The colour field is linear in position, so interpolation reproduces it at new vertices.
	for (int V : Run.Result.VertexIndicesItr())
	{
		const FVector3d P = Run.Result.GetVertex(V);
		const FVector3f C = Run.Result.GetVertexColor(V);
		EXPECT_NEAR(C.X, P.X, 1e-5);
		EXPECT_NEAR(C.Y, P.Y, 1e-5);
		EXPECT_NEAR(C.Z, P.Z, 1e-5);
	}
}

// Bad input of every kind gives a sound answer: never a crash, never an exception.
TEST(MeshBoolean, BadInputRegressions)
{
	const FDynamicMesh3 Box = TestMeshes::MakeBox(FVector3d(0, 0, 0), FVector3d(1, 1, 1), 2);
	const FTransform3d Moved(FQuaterniond::Identity(), Offset);

	// Self-intersecting: two boxes overlapping in one mesh. The library would crash on this
	// without the checks.
	FDynamicMesh3 SelfIntersecting = TestMeshes::MakeBox(FVector3d(0, 0, 0), FVector3d(1, 1, 1));
	{
		const FDynamicMesh3 Second = TestMeshes::MakeBox(FVector3d(0.3, 0.3, 0.3), FVector3d(1.3, 1.3, 1.3));
		std::vector<int> Map(Second.MaxVertexID());
		for (int V : Second.VertexIndicesItr())
			Map[V] = SelfIntersecting.AppendVertex(Second.GetVertex(V));
		for (int T : Second.TriangleIndicesItr())
		{
			const FIndex3i Tri = Second.GetTriangle(T);
			SelfIntersecting.AppendTriangle(Map[Tri.A], Map[Tri.B], Map[Tri.C]);
		}
	}
	// Non-manifold: two boxes sharing a single corner vertex (a bow tie at that vertex).
	FDynamicMesh3 BowTie = TestMeshes::MakeBox(FVector3d(0, 0, 0), FVector3d(1, 1, 1));
	{
		const FDynamicMesh3 Second = TestMeshes::MakeBox(FVector3d(1, 1, 1), FVector3d(2, 2, 2));
		std::vector<int> Map(Second.MaxVertexID());
		int Shared = -1;
		for (int V : BowTie.VertexIndicesItr())
			if (BowTie.GetVertex(V) == FVector3d(1, 1, 1))
				Shared = V;
		for (int V : Second.VertexIndicesItr())
			Map[V] = Second.GetVertex(V) == FVector3d(1, 1, 1) ? Shared : BowTie.AppendVertex(Second.GetVertex(V));
		for (int T : Second.TriangleIndicesItr())
		{
			const FIndex3i Tri = Second.GetTriangle(T);
			ASSERT_GE(BowTie.AppendTriangle(Map[Tri.A], Map[Tri.B], Map[Tri.C]), 0);
		}
	}
	FDynamicMesh3 Open = Box;
	Open.RemoveTriangle(0);
	Open.RemoveTriangle(1);
	FDynamicMesh3 InsideOut = Box;
	for (int T : InsideOut.TriangleIndicesItr())
		InsideOut.ReverseTriOrientation(T);
	FDynamicMesh3 WithNaN = Box;
	WithNaN.SetVertex(0, FVector3d(std::nan(""), 0, 0));
	FDynamicMesh3 Degenerate = Box;
	{
		const int V0 = Degenerate.AppendVertex(FVector3d(3, 3, 3));
		const int V1 = Degenerate.AppendVertex(FVector3d(4, 4, 4));
		const int V2 = Degenerate.AppendVertex(FVector3d(5, 5, 5));
		Degenerate.AppendTriangle(V0, V1, V2);
	}
	const FDynamicMesh3 Empty;

	struct FCase
	{
		const char* Name;
		const FDynamicMesh3* Input;
		double UnionVolumeLow, UnionVolumeHigh; // union of the input with the moved box
	};
	const FCase Cases[] = {
		// Whole-triangle classification of a broken mesh has no exact volume to check.
		{"self-intersecting", &SelfIntersecting, -1e9, 1e9},
		{"non-manifold vertex", &BowTie, -1e9, 1e9},
		// The missing face lies in the plane x = 0 and adds nothing to the signed volume.
		{"open", &Open, 1.875 - 1e-9, 1.875 + 1e-9},
		{"inside-out", &InsideOut, 1.875 - 1e-9, 1.875 + 1e-9},
		{"non-finite", &WithNaN, 0.0, 0.0},
		{"degenerate triangle", &Degenerate, 1.875 - 1e-9, 1.875 + 1e-9},
		{"empty", &Empty, 1.0 - 1e-9, 1.0 + 1e-9},
	};
	for (const FCase& Case : Cases)
	{
		for (EOp Op : {EOp::Union, EOp::Intersect, EOp::Difference, EOp::TrimInside, EOp::TrimOutside, EOp::NewGroupInside, EOp::NewGroupOutside})
		{
			FBooleanRun Run;
			EXPECT_NO_THROW(Run = RunBoolean(*Case.Input, Box, Op, FTransform3d(), Moved)) << Case.Name;
			EXPECT_TRUE(Run.Result.CheckValidity()) << Case.Name;
			for (int V : Run.Result.VertexIndicesItr())
			{
				EXPECT_TRUE(Run.Result.GetVertex(V).IsFinite()) << Case.Name;
			}
			if (Op == EOp::Union)
			{
				const double Volume = TestMeshes::SignedVolume(Run.Result);
				EXPECT_GE(Volume, Case.UnionVolumeLow) << Case.Name;
				EXPECT_LE(Volume, Case.UnionVolumeHigh) << Case.Name;
			}
		}
		// And with the bad mesh second.
		for (EOp Op : {EOp::Union, EOp::Difference, EOp::TrimOutside})
		{
			FBooleanRun Run;
			EXPECT_NO_THROW(Run = RunBoolean(Box, *Case.Input, Op, Moved, FTransform3d())) << Case.Name;
			EXPECT_TRUE(Run.Result.CheckValidity()) << Case.Name;
		}
	}
}

TEST(MeshBoolean, InsideOutInputIsTurnedRightWayFirst)
{
	const FDynamicMesh3 Box = TestMeshes::MakeBox(FVector3d(0, 0, 0), FVector3d(1, 1, 1));
	FDynamicMesh3 InsideOut = Box;
	for (int T : InsideOut.TriangleIndicesItr())
		InsideOut.ReverseTriOrientation(T);
	const FTransform3d Moved(FQuaterniond::Identity(), Offset);
	EXPECT_NEAR(TestMeshes::SignedVolume(RunBoolean(InsideOut, Box, EOp::Intersect, FTransform3d(), Moved).Result), 0.125, 1e-9);
	EXPECT_NEAR(TestMeshes::SignedVolume(RunBoolean(Box, InsideOut, EOp::Difference, FTransform3d(), Moved).Result), 0.875, 1e-9);
}

TEST(MeshBoolean, OpenSecondMeshTrimsByWindingNumber)
{
	// A box without its top trims a plate through its middle: the plate's part inside the open
	// box still counts as inside (winding number near 1 well inside, near 0.5 at the opening).
	FDynamicMesh3 OpenBox = TestMeshes::MakeBox(FVector3d(0, 0, 0), FVector3d(1, 1, 1), 4);
	std::vector<int> Top;
	for (int T : OpenBox.TriangleIndicesItr())
	{
		if (OpenBox.GetTriCentroid(T).Z > 1 - 1e-9)
			Top.push_back(T);
	}
	for (int T : Top)
		OpenBox.RemoveTriangle(T);
	ASSERT_FALSE(OpenBox.IsClosed());
	const FDynamicMesh3 Plate = TestMeshes::MakeGrid(4, 3.0);
	const FTransform3d PlateAt(FQuaterniond::Identity(), FVector3d(-1, -1, 0.25));
	const FBooleanRun Inside = RunBoolean(Plate, OpenBox, EOp::TrimOutside, PlateAt, FTransform3d(), 0.1);
	EXPECT_EQ(Inside.Method, FMeshBoolean::EMethod::Corefined);
	EXPECT_NEAR(TestMeshes::SurfaceArea(Inside.Result), 1.0, 1e-9);
	const FBooleanRun Outside = RunBoolean(Plate, OpenBox, EOp::TrimInside, PlateAt, FTransform3d(), 0.1);
	EXPECT_NEAR(TestMeshes::SurfaceArea(Outside.Result), 8.0, 1e-9);
}

namespace
{
// The same triangles, each with three vertices of its own, optionally moved by up to Jitter.
FDynamicMesh3 SoupOf(const FDynamicMesh3& Mesh, double Jitter = 0)
{
	FDynamicMesh3 Soup;
	int Count = 0;
	for (int T : Mesh.TriangleIndicesItr())
	{
		const FIndex3i Tri = Mesh.GetTriangle(T);
		int V[3];
		for (int K = 0; K < 3; ++K)
		{
			const double Shift = Jitter * (((Count++ * 7) % 5) - 2) / 2.0;
			V[K] = Soup.AppendVertex(Mesh.GetVertex(Tri[K]) + FVector3d(Shift, -Shift, Shift * 0.5));
		}
		Soup.AppendTriangle(V[0], V[1], V[2]);
	}
	return Soup;
}
} // namespace

TEST(MeshBoolean, SoupOfAClosedSolidIsCutExactly)
{
	const FDynamicMesh3 Box = TestMeshes::MakeBox(FVector3d(0, 0, 0), FVector3d(1, 1, 1), 2);
	const FTransform3d Moved(FQuaterniond::Identity(), Offset);
	struct FCase
	{
		const char* Name;
		FDynamicMesh3 Input;
		double SnapTolerance;
	};
	const FCase Cases[] = {
		{"exact soup", SoupOf(Box), 0.0},
		{"soup within the snap tolerance", SoupOf(Box, 1e-8), 1e-7},
	};
	for (const FCase& Case : Cases)
	{
		for (const auto& [Op, Volume] : {std::pair{EOp::Union, 1.875}, std::pair{EOp::Intersect, 0.125}, std::pair{EOp::Difference, 0.875}})
		{
			FDynamicMesh3 Result(true, true, true, false);
			FMeshBoolean Boolean(&Case.Input, FTransform3d(), &Box, Moved, &Result, Op);
			Boolean.SnapTolerance = Case.SnapTolerance;
			EXPECT_TRUE(Boolean.Compute()) << Case.Name;
			EXPECT_EQ(Boolean.MethodUsed(), FMeshBoolean::EMethod::Corefined) << Case.Name;
			EXPECT_TRUE(Boolean.GetProblem().empty()) << Case.Name;
			EXPECT_NEAR(TestMeshes::SignedVolume(Result), Volume, 1e-6) << Case.Name;
			EXPECT_TRUE(Result.IsClosed()) << Case.Name;
		}
	}
	// An open soup stays open: the gap of a missing face is far wider than the tolerance.
	FDynamicMesh3 Open = SoupOf(Box);
	Open.RemoveTriangle(0);
	const FBooleanRun Run = RunBoolean(Open, Box, EOp::TrimInside, FTransform3d(), Moved);
	EXPECT_FALSE(Run.Result.IsClosed());
	EXPECT_EQ(Run.Method, FMeshBoolean::EMethod::Corefined);
}

TEST(MeshBoolean, SameSurfaceTwiceNeedsNoCut)
{
	// An open grid against itself and a box against a copy in the same place: every face lies on
	// the other mesh, so the result is the surface itself (or nothing, for the difference).
	const FDynamicMesh3 Grid = TestMeshes::MakeGrid(6);
	const FBooleanRun GridUnion = RunBoolean(Grid, Grid, EOp::Union);
	EXPECT_EQ(GridUnion.Method, FMeshBoolean::EMethod::Corefined);
	EXPECT_EQ(GridUnion.Result.TriangleCount(), Grid.TriangleCount());
	EXPECT_NEAR(TestMeshes::SurfaceArea(GridUnion.Result), 1.0, 1e-12);
	const FDynamicMesh3 Box = TestMeshes::MakeBox(FVector3d(0, 0, 0), FVector3d(1, 1, 1), 2);
	const FDynamicMesh3 Copy = SoupOf(Box);
	for (const auto& [Op, Volume] : {std::pair{EOp::Union, 1.0}, std::pair{EOp::Intersect, 1.0}, std::pair{EOp::Difference, 0.0}})
	{
		const FBooleanRun Run = RunBoolean(Box, Copy, Op);
		EXPECT_EQ(Run.Method, FMeshBoolean::EMethod::Corefined);
		EXPECT_NEAR(TestMeshes::SignedVolume(Run.Result), Volume, 1e-12);
		EXPECT_EQ(Run.Result.TriangleCount(), Volume > 0 ? Box.TriangleCount() : 0);
	}
}

TEST(WindingNumber, FastTreeAgreesWithExactSum)
{
	const FDynamicMesh3 Sphere = TestMeshes::MakeSphere(1.0, 64, 32);
	std::vector<FVector3d> Positions;
	for (int V = 0; V < Sphere.MaxVertexID(); ++V)
		Positions.push_back(Sphere.GetVertex(V));
	std::vector<FIndex3i> Tris;
	for (int T : Sphere.TriangleIndicesItr())
		Tris.push_back(Sphere.GetTriangle(T));
	const FFastWindingTree Tree(Positions, Tris);
	const FVector3d Queries[] = {{0, 0, 0}, {0.5, 0.2, -0.3}, {0.97, 0, 0}, {1.05, 0, 0}, {3, 2, 1}, {0, 0, -20}};
	for (const FVector3d& Q : Queries)
	{
		const double Exact = Tree.WindingNumberExact(Q);
		EXPECT_NEAR(Tree.WindingNumber(Q), Exact, 2e-2);
		EXPECT_NEAR(Exact, Q.Length() < 0.95 ? 1.0 : (Q.Length() > 1.01 ? 0.0 : Exact), 1e-6);
	}
	EXPECT_EQ(Tree.WindingNumber(FVector3d(std::nan(""), 0, 0)), 0.0);
}
