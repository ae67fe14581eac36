// Plane slicing of mesh collections: kept and far halves, cut points and their attributes, caps, and
// the rules about which records are cut.
#include "KorvikBPLibrary.h"
#include "KorvikTestHelpers.h"
#include <cmath>
#include <map>
#include <utility>
#include <vector>

using KorvikTestCompare::ExpectPoints;
using KorvikTestCompare::IsEmptyRecord;
using KorvikTestCompare::IsWellFormed;
using KorvikTestShapes::Box;
using KorvikTestShapes::ReverseWinding;

namespace
{
FMeshDataStorage Collection(std::initializer_list<FMeshData> Records)
{
	FMeshDataStorage Storage;
	for (const FMeshData& Record : Records)
	{
		Storage.Array.Add(Record);
	}
	return Storage;
}

// The edges left open after joining vertices within Tol: an edge crossed more often one way than the
// other, as often and in the direction it is left over.
std::vector<std::pair<FVector, FVector>> OpenEdgesByPosition(const FMeshData& Mesh, float Tol)
{
	TArray<int32> Id;
	TArray<FVector> Unique;
	for (const FVector& Vert : Mesh.Verts)
	{
		int32 Found = INDEX_NONE;
		for (int32 Index = 0; Index < Unique.Num() && Found == INDEX_NONE; ++Index)
		{
			Found = Unique[Index].Equals(Vert, Tol) ? Index : INDEX_NONE;
		}
		Id.Add(Found != INDEX_NONE ? Found : Unique.Add(Vert));
	}
	std::map<std::pair<int32, int32>, int32> Balance;
	for (int32 Tri = 0; Tri + 2 < Mesh.Tris.Num(); Tri += 3)
	{
		for (int32 K = 0; K < 3; ++K)
		{
			const int32 A = Id[Mesh.Tris[Tri + K]], B = Id[Mesh.Tris[Tri + (K + 1) % 3]];
			if (A != B)
			{
				Balance[{FMath::Min(A, B), FMath::Max(A, B)}] += A < B ? 1 : -1;
			}
		}
	}
	std::vector<std::pair<FVector, FVector>> Open;
	for (const auto& [Edge, Count] : Balance)
	{
		for (int32 Left = 0; Left < FMath::Abs(Count); ++Left)
		{
			Open.push_back(Count > 0 ? std::make_pair(Unique[Edge.first], Unique[Edge.second]) : std::make_pair(Unique[Edge.second], Unique[Edge.first]));
		}
	}
	return Open;
}

// Closed by position: after joining vertices within Tol, every edge is crossed once each way.
bool IsClosedByPosition(const FMeshData& Mesh, float Tol = 1e-4f) { return !Mesh.Tris.IsEmpty() && OpenEdgesByPosition(Mesh, Tol).empty(); }

// The volume enclosed by the cut triangles of one half and the flat patch that their border spans in
// the plane through Center: what a correct cap adds, worked out without it. The patch is a fan from
// Center over the open edges, turned against them, so an inner border takes away what it rings.
double VolumeClosedInPlane(const FMeshData& Open, const FVector& Center, float Tol = 1e-4f)
{
	double Signed = SignedVolume(Open);
	for (const auto& [A, B] : OpenEdgesByPosition(Open, Tol))
	{
		FMeshData Patch;
		Patch.Verts = {B, A, Center};
		Patch.Tris = {0, 1, 2};
		Signed += SignedVolume(Patch);
	}
	return -Signed;
}

FMeshData OutwardBox() { return Box(FVector(-1.f, -1.f, -1.f), FVector(1.f, 1.f, 1.f), true); }

FMeshData Triangle(const FVector& A, const FVector& B, const FVector& C)
{
	FMeshData Mesh;
	Mesh.Verts = {A, B, C};
	Mesh.Tris = {0, 1, 2};
	return Mesh;
}
} // namespace

TEST(SliceMeshData, ClosedBoxInEitherDirectionGivesTwoClosedHalvesOfTheWholeVolume)
{
	struct FCase
	{
		FVector Center;
		FVector Normal;
		double NearVolume;
	};
	const FCase Cases[] = {
		{FVector(0.f, 0.f, 0.3f), FVector(0.f, 0.f, 1.f), 5.2},
		{FVector(0.f, 0.f, 0.3f), FVector(0.f, 0.f, -1.f), 2.8},
		{FVector(0.f, 0.f, 0.1f), FVector(0.6f, 0.f, 0.8f), -1.0},
		{FVector(0.f, 0.f, 0.1f), FVector(-0.6f, 0.f, -0.8f), -1.0},
	};
	const double Whole = -SignedVolume(OutwardBox());
	ASSERT_NEAR(Whole, 8.0, 1e-9) << "TriNormal outward gives a negative signed volume";
	for (const FCase& Case : Cases)
	{
		FMeshDataStorage Data = Collection({OutwardBox()});
		FMeshDataStorage Other;
		UKorvikBPLibrary::SliceMeshData(Data, Case.Center, Case.Normal, true, Other, true);
		ASSERT_EQ(Data.Array.Num(), 1);
		ASSERT_EQ(Other.Array.Num(), 1);
		const FMeshData& Near = Data.Array[0];
		const FMeshData& Far = Other.Array[0];
		EXPECT_TRUE(IsWellFormed(Near) && IsWellFormed(Far));
		EXPECT_TRUE(IsClosedByPosition(Near)) << "near half of normal " << Case.Normal.X << ", " << Case.Normal.Z;
		EXPECT_TRUE(IsClosedByPosition(Far)) << "far half of normal " << Case.Normal.X << ", " << Case.Normal.Z;
		const double NearVolume = -SignedVolume(Near), FarVolume = -SignedVolume(Far);
		EXPECT_GT(NearVolume, 0.0);
		EXPECT_GT(FarVolume, 0.0);
		EXPECT_NEAR(NearVolume + FarVolume, Whole, 1e-4);
		if (Case.NearVolume > 0.0)
		{
			EXPECT_NEAR(NearVolume, Case.NearVolume, 1e-4);
		}
		for (const FVector& Vert : Near.Verts)
		{
			EXPECT_LE((Vert - Case.Center) | Case.Normal, 1e-5f) << "kept vertices lie behind the plane";
		}
	}
}

TEST(SliceMeshData, SphereThroughItsCentreGivesTwoClosedHalves)
{
	const FMeshData Sphere = KorvikTestShapes::ReverseWinding(KorvikTestShapes::UVSphere(32, 15, 2.f));
	FMeshDataStorage Data = Collection({Sphere});
	FMeshDataStorage Other;
	UKorvikBPLibrary::SliceMeshData(Data, FVector::ZeroVector, FVector(0.f, 0.f, 1.f), true, Other, true);
	ASSERT_EQ(Data.Array.Num(), 1);
	ASSERT_EQ(Other.Array.Num(), 1);
	EXPECT_TRUE(IsClosedByPosition(Data.Array[0]));
	EXPECT_TRUE(IsClosedByPosition(Other.Array[0]));
	EXPECT_NEAR(SignedVolume(Data.Array[0]), SignedVolume(Other.Array[0]), 1e-3);
	EXPECT_NEAR(SignedVolume(Data.Array[0]) + SignedVolume(Other.Array[0]), SignedVolume(Sphere), 1e-3);
}

TEST(SliceMeshData, CapsAreSeparateRecordsWithWhiteVerticesAndAReversedFarCopy)
{
	FMeshDataStorage Data = Collection({OutwardBox()});
	FMeshDataStorage Other;
	const FVector Normal(0.f, 0.f, 1.f);
	UKorvikBPLibrary::SliceMeshData(Data, FVector::ZeroVector, Normal, true, Other, false);
	ASSERT_EQ(Data.Array.Num(), 2);
	ASSERT_EQ(Other.Array.Num(), 2);
	const FMeshData& Cap = Data.Array[1];
	const FMeshData& FarCap = Other.Array[1];
	ASSERT_FALSE(Cap.Tris.IsEmpty());
	EXPECT_NEAR(SignedVolume(Data.Array[0]) + SignedVolume(Cap), -4.0, 1e-4) << "the cap closes the kept half";
	for (int32 Vertex = 0; Vertex < Cap.Verts.Num(); ++Vertex)
	{
		EXPECT_NEAR(Cap.Verts[Vertex].Z, 0.f, 1e-6f);
		EXPECT_EQ(Cap.Normals[Vertex], Normal);
		EXPECT_EQ(Cap.Colors[Vertex], FLinearColor(1.f, 1.f, 1.f, 1.f));
		EXPECT_EQ(FarCap.Normals[Vertex], -Normal);
	}
	EXPECT_EQ(FarCap.Verts, Cap.Verts);
	EXPECT_EQ(FarCap.UVs, Cap.UVs);
	TArray<int32> Reversed = Cap.Tris;
	Reversed.Reverse();
	EXPECT_EQ(FarCap.Tris, Reversed);
	EXPECT_EQ(FarCap.BoundsMax, Cap.BoundsMax);
	// Each cap triangle faces along Normal by TriNormal, out of the kept half.
	for (int32 Tri = 0; Tri < Cap.Tris.Num(); Tri += 3)
	{
		FVector A = Cap.Verts[Cap.Tris[Tri]], B = Cap.Verts[Cap.Tris[Tri + 1]], C = Cap.Verts[Cap.Tris[Tri + 2]];
		EXPECT_GT(UKorvikBPLibrary::TriNormal(A, B, C) | Normal, 0.99f);
	}
}

TEST(SliceMeshData, CutPointsFollowTheEdgeOrderAndCarryOnlyTheAttributesTheRecordHas)
{
	// Corner 0 behind the plane z = 0, corners 1 and 2 in front.
	FMeshData Tri = Triangle(FVector(0.f, 0.f, -1.f), FVector(4.f, 0.f, 1.f), FVector(0.f, 4.f, 3.f));
	Tri.Normals = {FVector(1.f, 0.f, 0.f), FVector(0.f, 1.f, 0.f), FVector(0.f, 0.f, 1.f)};
	Tri.UVs = {FVector2D(0.f, 0.f), FVector2D(1.f, 0.f), FVector2D(0.f, 1.f)};
	FMeshData Colourless = Tri; // no colours: the pieces get none
	FMeshData Short = Tri;
	Short.Colors = {FLinearColor(1.f, 0.f, 0.f, 1.f)}; // shorter than Verts: as good as none
	Tri.Colors = {FLinearColor(1.f, 0.f, 0.f, 1.f), FLinearColor(0.f, 1.f, 0.f, 1.f), FLinearColor(0.f, 0.f, 1.f, 1.f)};

	for (const FMeshData* Input : {&Tri, &Colourless, &Short})
	{
		FMeshDataStorage Data = Collection({*Input});
		FMeshDataStorage Other;
		UKorvikBPLibrary::SliceMeshData(Data, FVector::ZeroVector, FVector(0.f, 0.f, 1.f), true, Other, false);
		ASSERT_EQ(Data.Array.Num(), 2);
		const FMeshData& Near = Data.Array[0];
		// Kept vertex 0, then the cut on edge 0->1 (halfway) and on edge 2->0 (three quarters along).
		ExpectPoints(Near.Verts, {{0, 0, -1}, {2, 0, 0}, {0, 1, 0}}, "near vertices");
		EXPECT_EQ(Near.Tris, TArray<int32>({0, 1, 2}));
		ASSERT_EQ(Near.Normals.Num(), 3);
		EXPECT_TRUE(Near.Normals[1].Equals(FVector(0.5f, 0.5f, 0.f))) << "interpolated, not renormalised";
		EXPECT_TRUE(Near.UVs[2].Equals(FVector2D(0.f, 0.25f)));
		const bool bHasColours = Input == &Tri;
		EXPECT_EQ(Near.Colors.Num(), bHasColours ? 3 : 0);
		const FMeshData& Far = Other.Array[0];
		ExpectPoints(Far.Verts, {{4, 0, 1}, {0, 4, 3}, {2, 0, 0}, {0, 1, 0}}, "far vertices");
		EXPECT_EQ(Far.Tris, TArray<int32>({2, 0, 1, 2, 1, 3})) << "the far polygon fanned from its first entry";
		EXPECT_EQ(Far.Colors.Num(), bHasColours ? 4 : 0);
		if (bHasColours)
		{
			EXPECT_TRUE(Near.Colors[1].Equals(FLinearColor(0.5f, 0.5f, 0.f, 1.f)));
		}
		EXPECT_EQ(Near.Time, 0.f);
	}
}

TEST(SliceMeshData, RecordsByTheirBoxes)
{
	// Every cached box holds the origin, which lies in front of the plane z = -0.5.
	const FVector Center(0.f, 0.f, -0.5f);
	FMeshData InFront = KorvikTestShapes::Cube(FVector(0.f, 0.f, 5.f), 1.f, true);
	InFront.Time = 3.f;
	// Reaches the plane with its lowest face, which counts as in front: cut, with nothing behind.
	FMeshData OnPlane = KorvikTestShapes::Cube(FVector(0.f, 0.f, -0.5f), 1.f, true);
	OnPlane.Time = 4.f;
	OnPlane.Updated = true;
	// Wholly behind, but its box reaches the origin: cut, with nothing in front.
	FMeshData Behind = KorvikTestShapes::Cube(FVector(0.f, 0.f, -6.f), 1.f, true);
	Behind.Time = 5.f;
	FMeshData Crossing = OutwardBox();
	FMeshData Empty;
	Empty.Verts = {FVector(1.f, 1.f, 1.f)};

	FMeshDataStorage Data = Collection({InFront, OnPlane, Behind, Empty, Crossing});
	FMeshDataStorage Other;
	UKorvikBPLibrary::SliceMeshData(Data, Center, FVector(0.f, 0.f, 1.f), true, Other, false);

	ASSERT_EQ(Data.Array.Num(), 6);
	EXPECT_TRUE(KorvikTestCompare::SameReflectedFields(Data.Array[0], InFront)) << "a record in front stays";
	EXPECT_TRUE(KorvikTestCompare::SameReflectedFields(Data.Array[1], OnPlane)) << "nothing behind: unchanged";
	EXPECT_EQ(Data.Array[2].Verts, Behind.Verts);
	EXPECT_EQ(Data.Array[2].Tris, Behind.Tris);
	EXPECT_EQ(Data.Array[2].Time, 0.f) << "a cut record loses Time and Updated";
	EXPECT_TRUE(KorvikTestCompare::SameReflectedFields(Data.Array[3], Empty)) << "no triangles: skipped";
	EXPECT_NEAR(SignedVolume(Data.Array[4]) + SignedVolume(Data.Array[5]), -2.0, 1e-4);

	// One record per far or cut record, in record order, then the far cap.
	ASSERT_EQ(Other.Array.Num(), 5);
	EXPECT_TRUE(KorvikTestCompare::SameReflectedFields(Other.Array[0], InFront)) << "and it is copied to the far half";
	EXPECT_EQ(Other.Array[1].Verts, OnPlane.Verts) << "the far part of the record with nothing behind";
	EXPECT_EQ(Other.Array[1].Tris, OnPlane.Tris);
	EXPECT_TRUE(IsEmptyRecord(Other.Array[2])) << "nothing in front still gives a record";
	EXPECT_NEAR(SignedVolume(Other.Array[3]) + SignedVolume(Other.Array[4]), -6.0, 1e-4);
	EXPECT_TRUE(IsClosedByPosition(Other.Array[3]) == false) << "the far part alone is open";
}

TEST(SliceMeshData, OneCapServesTheCollectionAndJoinsRecordZeroWithAppendCaps)
{
	FMeshData Left = Box(FVector(-3.f, -1.f, -1.f), FVector(-2.f, 1.f, 1.f), true);
	FMeshData Right = Box(FVector(2.f, -1.f, -1.f), FVector(3.f, 1.f, 1.f), true);
	FMeshData Away = KorvikTestShapes::Cube(FVector(0.f, 0.f, -9.f), 1.f, true);

	FMeshDataStorage Separate = Collection({Away, Left, Right});
	FMeshDataStorage Other;
	UKorvikBPLibrary::SliceMeshData(Separate, FVector::ZeroVector, FVector(0.f, 0.f, 1.f), false, Other, false);
	ASSERT_EQ(Separate.Array.Num(), 4);
	EXPECT_TRUE(Other.Array.IsEmpty());
	EXPECT_NEAR(SignedVolume(Separate.Array[3]), 0.0, 1e-9);
	EXPECT_NEAR(-SignedVolume(Separate.Array[1]) - SignedVolume(Separate.Array[2]) - SignedVolume(Separate.Array[3]), 4.0, 1e-4)
		<< "two rectangles in one cap close both halves";

	FMeshDataStorage Joined = Collection({Away, Left, Right});
	UKorvikBPLibrary::CalcStorageBounds(Joined, true);
	const FVector AwayMax = Joined.Array[0].BoundsMax;
	UKorvikBPLibrary::SliceMeshData(Joined, FVector::ZeroVector, FVector(0.f, 0.f, 1.f), false, Other, true);
	ASSERT_EQ(Joined.Array.Num(), 3);
	EXPECT_EQ(Joined.Array[0].Verts.Num(), 8 + Separate.Array[3].Verts.Num()) << "the cap joins record 0, which was not cut";
	EXPECT_EQ(Joined.Array[0].BoundsMax, AwayMax) << "without growing its box";
	EXPECT_EQ(Joined.Array[0].Colors.Num(), Joined.Array[0].Verts.Num());
}

TEST(SliceMeshData, DegenerateCutsOpenMeshesAndStaleBoxes)
{
	// Two corners behind, one on the plane: that corner is in front, and both cut points fall on it.
	FMeshDataStorage Touch = Collection({Triangle(FVector(0.f, 0.f, -1.f), FVector(1.f, 0.f, -1.f), FVector(0.f, 0.f, 0.f))});
	FMeshDataStorage Other;
	UKorvikBPLibrary::SliceMeshData(Touch, FVector::ZeroVector, FVector(0.f, 0.f, 1.f), false, Other, false);
	ASSERT_EQ(Touch.Array.Num(), 2) << "a cap record for the zero-length segment";
	ExpectPoints(Touch.Array[0].Verts, {{0, 0, -1}, {1, 0, -1}, {0, 0, 0}, {0, 0, 0}});
	EXPECT_EQ(Touch.Array[0].Tris, TArray<int32>({0, 1, 2, 0, 2, 3}));
	EXPECT_TRUE(Touch.Array[1].Verts.IsEmpty());

	// An open grid crossing the plane: its chain does not close, so its cap record stays empty.
	FMeshDataStorage Open = Collection({KorvikTestShapes::Grid(4, 4, 1.f, FVector(-2.f, -2.f, 0.f))});
	UKorvikBPLibrary::SliceMeshData(Open, FVector::ZeroVector, FVector(1.f, 0.f, 0.f), false, Other, false);
	ASSERT_EQ(Open.Array.Num(), 2);
	EXPECT_TRUE(IsWellFormed(Open.Array[0]));
	EXPECT_FALSE(Open.Array[0].Tris.IsEmpty());
	EXPECT_TRUE(Open.Array[1].Tris.IsEmpty());

	// A mesh moved after its box was cached is judged by the old box until the caller refreshes it.
	FMeshDataStorage Moved = Collection({OutwardBox()});
	UKorvikBPLibrary::CalcStorageBounds(Moved, true);
	for (FVector& Vert : Moved.Array[0].Verts)
	{
		Vert.Z += 10.f;
	}
	FMeshDataStorage Stale = Moved;
	UKorvikBPLibrary::SliceMeshData(Stale, FVector(0.f, 0.f, 10.f), FVector(0.f, 0.f, 1.f), false, Other, false);
	EXPECT_EQ(Stale.Array.Num(), 1) << "the stale box lies wholly behind";
	UKorvikBPLibrary::CalcStorageBounds(Moved, true);
	UKorvikBPLibrary::SliceMeshData(Moved, FVector(0.f, 0.f, 10.f), FVector(0.f, 0.f, 1.f), false, Other, false);
	EXPECT_EQ(Moved.Array.Num(), 2);
}

TEST(SliceMeshData, BadInputCompletesSafely)
{
	const float NaN = KorvikTestCompare::NaN();
	FMeshData Ragged = OutwardBox();
	Ragged.Tris.Append({0, 1}); // trailing part
	Ragged.Tris.Append({0, 99, -4}); // corners that name no vertex
	FMeshData Nan = OutwardBox();
	Nan.Verts[7] = FVector(NaN, 0.f, 0.f);
	struct FCase
	{
		FMeshData Mesh;
		FVector Center;
		FVector Normal;
	};
	const FCase Cases[] = {
		{Ragged, FVector::ZeroVector, FVector(0.f, 0.f, 1.f)},
		{Nan, FVector::ZeroVector, FVector(0.f, 0.f, 1.f)},
		{OutwardBox(), FVector::ZeroVector, FVector(0.f, 0.f, 0.f)},
		{OutwardBox(), FVector(NaN, 0.f, 0.f), FVector(0.f, 0.f, 1.f)},
		{OutwardBox(), FVector::ZeroVector, FVector(NaN, 0.f, 1.f)},
		{OutwardBox(), FVector(0.f, 0.f, 0.5f), FVector(0.f, 0.f, 1e30f)},
		{OutwardBox(), FVector(0.f, 0.f, 0.5f), FVector(0.f, 0.f, 1e-30f)},
	};
	for (const FCase& Case : Cases)
	{
		for (const bool bAppend : {false, true})
		{
			FMeshDataStorage Data = Collection({Case.Mesh, Case.Mesh});
			FMeshDataStorage Other;
			UKorvikBPLibrary::SliceMeshData(Data, Case.Center, Case.Normal, true, Other, bAppend);
			for (const FMeshData& Record : Data.Array)
			{
				EXPECT_TRUE(IsWellFormed(Record) || &Record == &Data.Array[0] || &Record == &Data.Array[1]);
			}
			for (const FMeshData& Record : Other.Array)
			{
				EXPECT_TRUE(IsWellFormed(Record));
			}
		}
	}
	// A zero normal puts everything in front of the plane and cuts nothing.
	FMeshDataStorage Zero = Collection({OutwardBox()});
	FMeshDataStorage Other;
	UKorvikBPLibrary::SliceMeshData(Zero, FVector::ZeroVector, FVector::ZeroVector, true, Other, false);
	EXPECT_EQ(Zero.Array.Num(), 1);
	EXPECT_EQ(Zero.Array[0].Verts, OutwardBox().Verts);
}

TEST(SliceMeshData, ResetsTheOtherHalfAndEmptiesACollectionPassedAsBoth)
{
	FMeshDataStorage Data;
	FMeshDataStorage Other = Collection({OutwardBox()});
	Other.Name = FName("Old");
	Other.Time = 2.f;
	UKorvikBPLibrary::SliceMeshData(Data, FVector::ZeroVector, FVector(0.f, 0.f, 1.f), false, Other, false);
	EXPECT_TRUE(Data.Array.IsEmpty());
	EXPECT_TRUE(Other.Array.IsEmpty());
	EXPECT_EQ(Other.Name, NAME_None);
	EXPECT_EQ(Other.Time, 0.f);

	FMeshDataStorage Both = Collection({OutwardBox()});
	UKorvikBPLibrary::SliceMeshData(Both, FVector::ZeroVector, FVector(0.f, 0.f, 1.f), true, Both, true);
	EXPECT_TRUE(Both.Array.IsEmpty()) << "the documented outcome: there is no sensible merged result";
}

TEST(SliceMeshData, ThroughTheScriptInterfaceWithDefaults)
{
	UFunction* Function = FindLibraryFunction("KorvikBPLibrary", "SliceMeshData");
	ASSERT_NE(Function, nullptr);
	EXPECT_TRUE(Function->HasAnyFunctionFlags(FUNC_HasDefaults));
	FParamBlock Block(Function);
	Block.Param<FMeshDataStorage>("Data") = Collection({OutwardBox()});
	Block.Param<FVector>("Normal") = FVector(0.f, 0.f, 1.f);
	Block.Param<bool>("CreateOtherHalf") = true;
	Block.Param<bool>("AppendCaps") = true;
	Block.Call();
	EXPECT_TRUE(IsClosedByPosition(Block.Param<FMeshDataStorage>("Data").Array[0]));
	EXPECT_TRUE(IsClosedByPosition(Block.Param<FMeshDataStorage>("OtherHalf").Array[0]));
}

namespace
{
struct FCutCase
{
	const char* Name;
	FMeshData Mesh; // closed, TriNormal outward
	FVector Center;
	FVector Normal;
	double NearVolume; // when known exactly; otherwise below 0
};

// Cuts each case with caps into two halves and checks that both are closed by position, that each
// encloses what its cut triangles and the flat region inside their border enclose, and that the two
// add up to the whole; then that, as a record of its own, every cap triangle faces along Normal and
// the cap covers the region inside the border (holes left open, islands filled).
void ExpectClosedHalvesOfTheWhole(const FCutCase& Case, float Tol = 1e-4f, const FVector& VolumeOrigin = FVector::ZeroVector, double VolumeTol = 1e-5)
{
	SCOPED_TRACE(Case.Name);
	auto Shifted = [&VolumeOrigin](FMeshData Mesh) {
		for (FVector& Vert : Mesh.Verts)
		{
			Vert -= VolumeOrigin;
		}
		return Mesh;
	};
	const double Whole = -SignedVolume(Shifted(Case.Mesh));
	ASSERT_GT(Whole, 0.0);

	FMeshDataStorage Data = Collection({Case.Mesh});
	FMeshDataStorage Other;
	UKorvikBPLibrary::SliceMeshData(Data, Case.Center, Case.Normal, true, Other, true);
	ASSERT_EQ(Data.Array.Num(), 1);
	ASSERT_EQ(Other.Array.Num(), 1);
	EXPECT_TRUE(IsClosedByPosition(Data.Array[0], Tol)) << "near half";
	EXPECT_TRUE(IsClosedByPosition(Other.Array[0], Tol)) << "far half";

	FMeshDataStorage Open = Collection({Case.Mesh});
	FMeshDataStorage OpenOther;
	UKorvikBPLibrary::SliceMeshData(Open, Case.Center, Case.Normal, true, OpenOther, false);
	ASSERT_EQ(Open.Array.Num(), 2);
	const double Near = -SignedVolume(Shifted(Data.Array[0]));
	const double Far = -SignedVolume(Shifted(Other.Array[0]));
	const double Scale = VolumeTol * Whole;
	EXPECT_NEAR(Near, VolumeClosedInPlane(Shifted(Open.Array[0]), Case.Center - VolumeOrigin, Tol), Scale);
	EXPECT_NEAR(Far, VolumeClosedInPlane(Shifted(OpenOther.Array[0]), Case.Center - VolumeOrigin, Tol), Scale);
	EXPECT_NEAR(Near + Far, Whole, Scale);
	if (Case.NearVolume >= 0.0)
	{
		EXPECT_NEAR(Near, Case.NearVolume, Scale);
	}

	const FMeshData& Cap = Open.Array[1];
	ASSERT_FALSE(Cap.Tris.IsEmpty());
	double CapArea = 0.0;
	int32 Backward = 0;
	for (int32 Tri = 0; Tri + 2 < Cap.Tris.Num(); Tri += 3)
	{
		const FVector A = Shifted(Cap).Verts[Cap.Tris[Tri]], B = Shifted(Cap).Verts[Cap.Tris[Tri + 1]], C = Shifted(Cap).Verts[Cap.Tris[Tri + 2]];
		// The right-handed normal points against Normal: by TriNormal the triangle faces along it.
		const double Area = -0.5 * (((B - A) ^ (C - A)) | Case.Normal);
		Backward += Area < -1e-6 * Whole ? 1 : 0;
		CapArea += Area;
	}
	EXPECT_EQ(Backward, 0) << "cap triangles facing into the kept half";
	// A cone over the border from a point of the plane spans the region inside it, once.
	double BorderArea = 0.0;
	for (const auto& [A, B] : OpenEdgesByPosition(Shifted(Open.Array[0]), Tol))
	{
		BorderArea += 0.5 * (((A - (Case.Center - VolumeOrigin)) ^ (B - (Case.Center - VolumeOrigin))) | Case.Normal);
	}
	EXPECT_NEAR(CapArea, BorderArea, 1e-4 * FMath::Abs(BorderArea));
}

// Cells at Chebyshev distance Ring from the centre cell of a Size x Size grid.
int32 RingOf(int32 Size, int32 I, int32 J) { return FMath::Max(FMath::Abs(I - Size / 2), FMath::Abs(J - Size / 2)); }
} // namespace

TEST(SliceMeshData, TorusCutThroughItsHoleCapsTheAnnulusOnBothHalves)
{
	const FMeshData Torus = ReverseWinding(KorvikTestShapes::Torus(48, 24, 1.f, 0.3f));
	const FCutCase Cases[] = {
		{"below, kept side down", Torus, FVector(0.f, 0.f, 0.1f), FVector(0.f, 0.f, 1.f), -1.0},
		{"kept side up", Torus, FVector(0.f, 0.f, 0.1f), FVector(0.f, 0.f, -1.f), -1.0},
		{"tilted, off the axis", Torus, FVector(0.2f, 0.1f, -0.05f), FVector(0.1f, 0.05f, 1.f).GetSafeNormal(), -1.0},
	};
	for (const FCutCase& Case : Cases)
	{
		ExpectClosedHalvesOfTheWhole(Case);
	}
}

TEST(SliceMeshData, PipeCutAcrossAndAlong)
{
	const int32 Sides = 32;
	const FMeshData Pipe = ReverseWinding(KorvikTestShapes::Tube(Sides, 2.f, 1.2f, -1.f, 1.f));
	const double Ring = 0.5 * Sides * std::sin(2.0 * KorvikTestShapes::Pi / Sides) * (2.0 * 2.0 - 1.2 * 1.2);
	const FCutCase Cases[] = {
		{"across", Pipe, FVector(0.f, 0.f, 0.3f), FVector(0.f, 0.f, 1.f), Ring * 1.3},
		{"across, tilted", Pipe, FVector(0.f, 0.f, 0.3f), FVector(0.2f, 0.1f, 1.f).GetSafeNormal(), -1.0},
		{"along, through the bore", Pipe, FVector(0.1f, 0.f, 0.f), FVector(1.f, 0.f, 0.f), -1.0},
		{"along, through one wall", Pipe, FVector(1.6f, 0.f, 0.f), FVector(1.f, 0.f, 0.f), -1.0},
	};
	for (const FCutCase& Case : Cases)
	{
		ExpectClosedHalvesOfTheWhole(Case);
	}
}

TEST(SliceMeshData, HolesAndIslandsByNesting)
{
	// Blocks of unit cells from z = -1 to 1, cut at z = 0.2: every region is a prism, 1.2 of it kept.
	const auto Block = [](int32 Columns, int32 Rows, auto&& Filled) { return ReverseWinding(KorvikTestShapes::CellBlock(Columns, Rows, -1.f, 1.f, Filled)); };
	const FMeshData TwoHoles = Block(5, 3, [](int32 I, int32 J) { return J != 1 || (I != 1 && I != 3); });
	const FMeshData IslandInAHole = Block(7, 7, [](int32 I, int32 J) { return RingOf(7, I, J) != 2; });
	const FMeshData FourDeep = Block(11, 11, [](int32 I, int32 J) { return RingOf(11, I, J) % 2 == 1 || RingOf(11, I, J) == 0; });
	// Rings at depth 0 and 1 (the pipe), 2 (a rod in its bore) and, inside a second pipe, 4.
	FMeshData Nested = KorvikTestShapes::Tube(24, 3.f, 2.5f, -1.f, 1.f);
	const FMeshData Inner = KorvikTestShapes::Tube(24, 2.f, 1.f, -1.f, 1.f);
	for (const int32 Index : Inner.Tris)
	{
		Nested.Tris.Add(Index + Nested.Verts.Num());
	}
	Nested.Verts.Append(Inner.Verts);
	KorvikTestShapes::AddBox(Nested, FVector(-0.5f, -0.5f, -1.f), FVector(0.5f, 0.5f, 1.f));
	Nested = ReverseWinding(Nested);

	const FVector Cut(0.f, 0.f, 0.2f);
	const FVector Up(0.f, 0.f, 1.f);
	const FCutCase Cases[] = {
		{"two holes side by side", TwoHoles, Cut, Up, 13 * 1.2},
		{"an island in a hole", IslandInAHole, Cut, Up, 33 * 1.2},
		{"four deep", FourDeep, Cut, Up, 73 * 1.2},
		{"four deep, tilted", FourDeep, Cut, FVector(0.02f, 0.04f, 1.f).GetSafeNormal(), -1.0},
		{"round pipes around a rod", Nested, Cut, Up, -1.0},
		{"round pipes around a rod, tilted", Nested, Cut, FVector(-0.1f, 0.2f, 1.f).GetSafeNormal(), -1.0},
	};
	for (const FCutCase& Case : Cases)
	{
		ExpectClosedHalvesOfTheWhole(Case);
	}
	// The bridges from each hole reach whatever points the rays meet: planes turned and moved step by
	// step give a different set each time.
	for (int32 Step = 0; Step < 24; ++Step)
	{
		const float Tilt = 0.02f + 0.012f * Step;
		const FVector Normal = FVector(Tilt * std::cos(2.4f * Step), Tilt * std::sin(2.4f * Step), Step % 2 ? -1.f : 1.f).GetSafeNormal();
		const FVector Center(0.3f * std::cos(1.7f * Step), 0.3f * std::sin(1.7f * Step), -0.5f + 0.04f * Step);
		SCOPED_TRACE(Step);
		ExpectClosedHalvesOfTheWhole({"round pipes around a rod, turned", Nested, Center, Normal, -1.0});
	}
	// Tilted so far that the plane leaves through the bottom and passes a corner of a hole there:
	// outlines that touch at a point complete without a bad index.
	FMeshDataStorage Touching = Collection({FourDeep});
	FMeshDataStorage TouchingOther;
	UKorvikBPLibrary::SliceMeshData(Touching, Cut, FVector(0.05f, 0.1f, 1.f).GetSafeNormal(), true, TouchingOther, false);
	ASSERT_EQ(Touching.Array.Num(), 2);
	EXPECT_TRUE(IsWellFormed(Touching.Array[0]) && IsWellFormed(Touching.Array[1]) && IsWellFormed(TouchingOther.Array[1]));
	EXPECT_FALSE(Touching.Array[1].Tris.IsEmpty());
}

TEST(SliceMeshData, CapsCloseFarFromTheOrigin)
{
	// Neighbouring cut points lie 0.65 (and 0.065) apart, so far out that their coordinates carry
	// rounding of 0.008 (and 0.001): their segments must meet by the points themselves, not by a
	// distance measured against the coordinates.
	struct FFar
	{
		FVector Centre;
		float Radius;
		float Tol;
	};
	const FFar Balls[] = {{FVector(100000.f, 0.f, 0.f), 5.f, 0.02f}, {FVector(10000.f, 0.f, 0.f), 0.5f, 0.002f}};
	for (const FFar& Ball : Balls)
	{
		const FMeshData Sphere = ReverseWinding(KorvikTestShapes::UVSphere(48, 24, Ball.Radius, Ball.Centre));
		ExpectClosedHalvesOfTheWhole(
			{"far ball", Sphere, Ball.Centre + FVector(0.f, 0.f, 0.14f * Ball.Radius), FVector(0.f, 0.f, 1.f), -1.0}, Ball.Tol, Ball.Centre, 1e-4);
	}
}
