// The dynamic-mesh bridge, MeshBoolean and ConvexHull.
#include "KorvikDynamicMesh.h"
#include "EditingTestMeshes.h"
#include "KorvikBPLibrary.h"
#include "KorvikMeshChecks.h"
#include "KorvikTestHelpers.h"
#include "TempFolder.h"
#include <array>
#include <cmath>
#include <map>
#include <string>

using namespace EditingTest;
using KorvikMeshChecks::IsClosedByPosition;

namespace
{
double Area(const FMeshData& Mesh)
{
	double Sum = 0.0;
	for (int32 T = 0; T + 2 < Mesh.Tris.Num(); T += 3)
	{
		const FVector A = Mesh.Verts[Mesh.Tris[T]];
		const FVector AB = Mesh.Verts[Mesh.Tris[T + 1]] - A;
		const FVector AC = Mesh.Verts[Mesh.Tris[T + 2]] - A;
		const double X = double(AB.Y) * AC.Z - double(AB.Z) * AC.Y, Y = double(AB.Z) * AC.X - double(AB.X) * AC.Z,
					 Z = double(AB.X) * AC.Y - double(AB.Y) * AC.X;
		Sum += 0.5 * std::sqrt(X * X + Y * Y + Z * Z);
	}
	return Sum;
}

bool IsSoup(const FMeshData& Mesh)
{
	const int32 N = Mesh.Verts.Num();
	if (Mesh.Tris.Num() != N || Mesh.Normals.Num() != N || Mesh.UVs.Num() != N || Mesh.Colors.Num() != N || N % 3 != 0)
	{
		return false;
	}
	for (int32 i = 0; i < N; ++i)
	{
		if (Mesh.Tris[i] != i)
		{
			return false;
		}
	}
	return true;
}

const FTransform Identity;
const FTransform Moved(FQuat::Identity, FVector(0.5f, 0.5f, 0.5f));

bool HasCollapsedTriangle(const FMeshData& Mesh)
{
	for (int32 T = 0; T + 2 < Mesh.Tris.Num(); T += 3)
	{
		const FVector &A = Mesh.Verts[Mesh.Tris[T]], &B = Mesh.Verts[Mesh.Tris[T + 1]], &C = Mesh.Verts[Mesh.Tris[T + 2]];
		if (A == B || B == C || C == A)
		{
			return true;
		}
	}
	return false;
}

// The unit cube turned a quarter turn, stretched and moved: it overlaps the unit cube in
// 0.75 x 0.5 x 0.75, but the turn is not exact in single precision, so the cut leaves slivers.
const FTransform Turned(FRotator(0.f, 90.f, 0.f), FVector(1.25f, 0.5f, 0.25f), FVector(2.f, 1.f, 1.f));
} // namespace

TEST(DynamicMeshBridge, RoundTripGivesASoupWithTheCornersValues)
{
	FMeshData Welded = Decorated(Cube(FVector(0.f, 0.f, 0.f), 1.f));
	Welded.Verts.Add(FVector(9.f, 9.f, 9.f)); // used by no triangle
	Welded.Normals.Add(FVector(1.f, 0.f, 0.f));
	Welded.UVs.Add(FVector2D(0.f, 0.f));
	Welded.Colors.Add(FLinearColor(1.f, 1.f, 1.f, 0.5f));
	for (int32 i = 0; i < Welded.Colors.Num(); ++i)
	{
		Welded.Colors[i].A = 0.25f; // alpha is not carried
		Welded.Normals[i] = FVector(0.f, static_cast<float>(i), 1.f);
	}
	const FMeshData Back = KorvikDynamicMesh::DynamicMeshToMeshData(KorvikDynamicMesh::MeshDataToDynamicMesh(Welded));
	ASSERT_TRUE(IsSoup(Back));
	ASSERT_EQ(Back.Verts.Num(), 36);
	for (int32 Corner = 0; Corner < 36; ++Corner)
	{
		const int32 Source = Welded.Tris[Corner];
		EXPECT_EQ(Back.Verts[Corner], Welded.Verts[Source]);
		EXPECT_EQ(Back.Normals[Corner], Welded.Normals[Source]);
		EXPECT_EQ(Back.UVs[Corner], Welded.UVs[Source]);
		const FLinearColor Expected(Welded.Colors[Source].R, Welded.Colors[Source].G, Welded.Colors[Source].B, 1.f);
		EXPECT_EQ(Back.Colors[Corner], Expected);
	}
	EXPECT_EQ(Back.Time, 0.f);
	EXPECT_FALSE(Back.Updated);
	EXPECT_EQ(Back.BoundsRadius, 0.f);
}

TEST(DynamicMeshBridge, ShortArraysTrailingIndicesAndRefusedTriangles)
{
	struct FCase
	{
		const char* Name;
		TArray<int32> Tris;
		int32 ExpectedTriangles;
	};
	const FCase Cases[] = {
		{"3T + 1 entries", {0, 1, 2, 0}, 1},
		{"3T + 2 entries", {0, 1, 2, 2, 1}, 1},
		{"repeated vertex", {0, 1, 2, 1, 1, 3}, 1},
		{"vertex beyond Verts", {0, 1, 2, 1, 3, 4}, 1},
		{"negative index", {0, 1, 2, -1, 2, 3}, 1},
		{"third triangle on an edge", {0, 1, 2, 1, 0, 3, 0, 1, 3}, 2},
		{"existing triangle", {0, 1, 2, 1, 2, 0}, 1},
	};
	for (const FCase& Case : Cases)
	{
		FMeshData Data;
		Data.Verts = {FVector(0.f, 0.f, 0.f), FVector(1.f, 0.f, 0.f), FVector(0.f, 1.f, 0.f), FVector(0.f, 0.f, 1.f)};
		Data.Tris = Case.Tris;
		Data.Normals = {FVector(1.f, 0.f, 0.f)}; // only vertex 0 has one
		Data.UVs = {FVector2D(0.5f, 0.5f), FVector2D(0.25f, 0.25f)};
		const Geometry::FDynamicMesh3 Mesh = KorvikDynamicMesh::MeshDataToDynamicMesh(Data);
		EXPECT_EQ(Mesh.TriangleCount(), Case.ExpectedTriangles) << Case.Name;
		EXPECT_EQ(Mesh.VertexCount(), 4) << Case.Name;
		EXPECT_EQ(Mesh.GetVertexNormal(0), Geometry::FVector3f(1.f, 0.f, 0.f));
		EXPECT_EQ(Mesh.GetVertexNormal(1), Geometry::FDynamicMesh3::DefaultNormal());
		EXPECT_EQ(Mesh.GetVertexUV(1), Geometry::FVector2f(0.25f, 0.25f));
		EXPECT_EQ(Mesh.GetVertexUV(2), Geometry::FDynamicMesh3::DefaultUV());
		EXPECT_EQ(Mesh.GetVertexColor(0), Geometry::FDynamicMesh3::DefaultColor());
		EXPECT_TRUE(Mesh.HasAttributes());
	}
}

TEST(MeshBoolean, NoneReturnsTheFirstMeshAsItIs)
{
	FMeshData A = Decorated(Cube(FVector(0.f, 0.f, 0.f), 1.f));
	FMeshData B = Cube(FVector(5.f, 0.f, 0.f), 1.f);
	B.Tris.Add(99);
	const FMeshData Result = UKorvikBPLibrary::MeshBoolean(A, Moved, B, FTransform(FVector(NaN(), 0.f, 0.f)), BooleanType::E_None, NaN(), -1.f);
	EXPECT_TRUE(SameArrays(Result, A));
	EXPECT_EQ(Result.Time, A.Time);
	EXPECT_EQ(Result.Updated, A.Updated);
	EXPECT_EQ(Result.BoundsRadius, A.BoundsRadius);
	EXPECT_EQ(Result.BoundsMin, A.BoundsMin);
}

TEST(MeshBoolean, CombinesTransformedCubes)
{
	FMeshData A = Cube(FVector(0.f, 0.f, 0.f), 1.f);
	FMeshData B = Cube(FVector(0.f, 0.f, 0.f), 1.f);
	struct FCase
	{
		BooleanType Type;
		double Volume; // of the closed results
		double Area; // of the first mesh's kept part, for the trims
	};
	const FCase Cases[] = {
		{BooleanType::E_Union, 1.875, -1},
		{BooleanType::E_Intersection, 0.125, -1},
		{BooleanType::E_Difference, 0.875, -1},
		{BooleanType::E_TrimInside, -1, 5.25},
		{BooleanType::E_TrimOutside, -1, 0.75},
		{BooleanType::E_NewGroupInside, -1, 6.0},
		{BooleanType::E_NewGroupOutside, -1, 6.0},
	};
	for (const FCase& Case : Cases)
	{
		const FMeshData Result = UKorvikBPLibrary::MeshBoolean(A, Identity, B, Moved, Case.Type, 0.f, 0.f);
		EXPECT_TRUE(IsSoup(Result)) << static_cast<int>(Case.Type);
		EXPECT_EQ(Result.Time, 0.f);
		EXPECT_EQ(Result.BoundsRadius, 0.f);
		if (Case.Volume >= 0)
		{
			EXPECT_NEAR(SignedVolume(Result), Case.Volume, 1e-5) << static_cast<int>(Case.Type);
		}
		if (Case.Area >= 0)
		{
			EXPECT_NEAR(Area(Result), Case.Area, 1e-5) << static_cast<int>(Case.Type);
		}
	}
	// The result lies in the space of the transforms: moving both moves the result.
	const FTransform Far(FQuat::Identity, FVector(10.f, 0.f, 0.f));
	const FTransform FarMoved(FQuat::Identity, FVector(10.5f, 0.5f, 0.5f));
	const FMeshData Shifted = UKorvikBPLibrary::MeshBoolean(A, Far, B, FarMoved, BooleanType::E_Intersection, 0.f, 0.f);
	ASSERT_FALSE(Shifted.Verts.IsEmpty());
	for (const FVector& V : Shifted.Verts)
	{
		EXPECT_GE(V.X, 10.5f - 1e-5f);
		EXPECT_LE(V.X, 11.f + 1e-5f);
	}
}

TEST(MeshBoolean, ToleranceFallbacksMatchTheDefaults)
{
	FMeshData A = Cube(FVector(0.f, 0.f, 0.f), 1.f);
	FMeshData B = Cube(FVector(0.f, 0.f, 0.f), 1.f);
	// An open second mesh makes the winding threshold matter.
	B.Tris.SetNum(30);
	const FMeshData Reference = UKorvikBPLibrary::MeshBoolean(A, Identity, B, Moved, BooleanType::E_TrimInside, 1e-7f, 0.1f);
	for (float Bad : BadTolerances)
	{
		if (Bad > 0.f)
		{
			continue;
		}
		const FMeshData Result = UKorvikBPLibrary::MeshBoolean(A, Identity, B, Moved, BooleanType::E_TrimInside, Bad, Bad);
		EXPECT_TRUE(SameArrays(Result, Reference)) << Bad;
	}
}

TEST(MeshBoolean, BadInputNeverCrashes)
{
	const FMeshData Good = Cube(FVector(0.f, 0.f, 0.f), 1.f);
	for (FMeshData Bad : BadMeshes())
	{
		for (int32 Type = 1; Type <= 9; ++Type) // 8 and 9 lie outside the enumeration
		{
			FMeshData Copy = Good;
			const FMeshData First = UKorvikBPLibrary::MeshBoolean(Bad, Identity, Copy, Moved, static_cast<BooleanType>(Type), 0.f, 0.f);
			const FMeshData Second = UKorvikBPLibrary::MeshBoolean(Copy, Moved, Bad, Identity, static_cast<BooleanType>(Type), 0.f, 0.f);
			EXPECT_TRUE(IsWellFormed(First));
			EXPECT_TRUE(IsWellFormed(Second));
			if (Type > 7)
			{
				EXPECT_TRUE(First.Verts.IsEmpty());
			}
		}
	}
	// Empty inputs go through the boolean unchanged: union with nothing is the other mesh.
	FMeshData Empty;
	FMeshData Copy = Good;
	EXPECT_NEAR(SignedVolume(UKorvikBPLibrary::MeshBoolean(Empty, Identity, Copy, Moved, BooleanType::E_Union, 0.f, 0.f)), 1.0, 1e-6);
	EXPECT_TRUE(UKorvikBPLibrary::MeshBoolean(Empty, Identity, Copy, Moved, BooleanType::E_Intersection, 0.f, 0.f).Verts.IsEmpty());
	// Vertices whose only triangle loses its area when the snap tolerance merges two corners: no face
	// is left, which is no surface to be inside of (the side test once searched a tree of no faces).
	FMeshData Faceless;
	Faceless.Verts = {FVector(0.f, 0.f, 0.f), FVector(1.f, 2.f, 1.f), FVector(0.f, 0.f, 1e-6f)};
	Faceless.Tris = {0, 1, 2};
	for (int32 Type = 1; Type <= 7; ++Type)
	{
		for (const bool bFacelessFirst : {true, false})
		{
			FMeshData Box = Good, Points = Faceless;
			const FMeshData Result = bFacelessFirst
				? UKorvikBPLibrary::MeshBoolean(Points, Identity, Box, Identity, static_cast<BooleanType>(Type), 0.01f, 0.5f)
				: UKorvikBPLibrary::MeshBoolean(Box, Identity, Points, Identity, static_cast<BooleanType>(Type), 0.01f, 0.5f);
			EXPECT_TRUE(IsWellFormed(Result)) << "type " << Type << (bFacelessFirst ? ", faceless first" : ", faceless second");
			// Nothing to add or take away: the box stays whole in a union and when it comes first in a
			// difference, and nothing is common to both.
			const BooleanType Kind = static_cast<BooleanType>(Type);
			if (Kind == BooleanType::E_Union || (Kind == BooleanType::E_Difference && !bFacelessFirst))
			{
				EXPECT_NEAR(SignedVolume(Result), 1.0, 1e-6) << "type " << Type << (bFacelessFirst ? ", faceless first" : ", faceless second");
			}
			if (Kind == BooleanType::E_Intersection)
			{
				EXPECT_NEAR(SignedVolume(Result), 0.0, 1e-9) << (bFacelessFirst ? "faceless first" : "faceless second");
			}
		}
	}
	// A degenerate transform (zero scale) flattens the second mesh into no volume.
	const FTransform Flat(FQuat::Identity, FVector(0.f, 0.f, 0.f), FVector(0.f, 1.f, 1.f));
	FMeshData CopyA = Good;
	const FMeshData Result = UKorvikBPLibrary::MeshBoolean(CopyA, Identity, Copy, Flat, BooleanType::E_Difference, 0.f, 0.f);
	EXPECT_TRUE(IsWellFormed(Result));
}

// Every boolean returns a soup; feeding it back in must cut it as the closed solid it is. Each
// step is checked against the same step on a welded copy, and the steps with known volumes
// against those.
TEST(MeshBoolean, ChainedBooleansCutTheSoupOfAClosedSolidExactly)
{
	const FMeshData Cube1 = Cube(FVector(0.f, 0.f, 0.f), 1.f);
	const FMeshData Ball = KorvikTestShapes::UVSphere(16, 8, 0.45f);
	struct FStep
	{
		const char* Name;
		FMeshData Other;
		FTransform Place;
		BooleanType Type;
		double Volume; // when known independently, else negative
	};
	const FStep Steps[] = {
		{"union with a turned box", Cube1, Turned, BooleanType::E_Union, 3.0 - 0.28125},
		{"union with a moved cube", Cube1, FTransform(FVector(0.5f, 0.75f, 0.6f)), BooleanType::E_Union, 3.23125},
		{"less a turned sphere", Ball, FTransform(FRotator(20.f, 35.f, 10.f), FVector(0.9f, 1.1f, 1.4f)), BooleanType::E_Difference, -1},
		{"with a second sphere", Ball, FTransform(FRotator(-15.f, 60.f, 5.f), FVector(0.1f, 0.2f, 1.0f)), BooleanType::E_Union, -1},
		{"within a turned box", Cube1, FTransform(FRotator(10.f, 25.f, -5.f), FVector(-0.2f, -0.1f, 0.1f), FVector(1.6f, 1.7f, 1.5f)),
			BooleanType::E_Intersection, -1},
	};
	FMeshData Chained = Cube1;
	for (const FStep& Step : Steps)
	{
		FMeshData Other = Step.Other;
		FMeshData Welded = UKorvikBPLibrary::WeldMeshData(Chained, 100000.f, false, true);
		const FMeshData Reference = UKorvikBPLibrary::MeshBoolean(Welded, Identity, Other, Step.Place, Step.Type, 0.f, 0.f);
		Chained = UKorvikBPLibrary::MeshBoolean(Chained, Identity, Other, Step.Place, Step.Type, 0.f, 0.f);
		EXPECT_NEAR(SignedVolume(Chained), SignedVolume(Reference), 1e-6) << Step.Name;
		if (Step.Volume >= 0)
		{
			EXPECT_NEAR(SignedVolume(Chained), Step.Volume, 1e-5) << Step.Name;
		}
		EXPECT_TRUE(IsClosedByPosition(Chained)) << Step.Name;
		EXPECT_GT(SignedVolume(Chained), 0.1) << Step.Name;
	}
	// The soup of the first union against a cube, both ways the issue measured them.
	FMeshData Other = Cube1;
	FMeshData First = Cube1;
	FMeshData Union = UKorvikBPLibrary::MeshBoolean(First, Identity, Other, Turned, BooleanType::E_Union, 0.f, 0.f);
	const FTransform At(FVector(0.5f, 0.75f, 0.6f));
	EXPECT_NEAR(SignedVolume(UKorvikBPLibrary::MeshBoolean(Union, Identity, Other, At, BooleanType::E_Union, 0.f, 0.f)), 3.23125, 1e-5);
	EXPECT_NEAR(SignedVolume(UKorvikBPLibrary::MeshBoolean(Union, Identity, Other, At, BooleanType::E_Intersection, 0.f, 0.f)), 0.4875, 1e-5);
}

TEST(MeshBoolean, SoupLoadedFromAnObjFileIsCutAsAClosedSolid)
{
	EnsureEngineStarted();
	// A cube written as a soup: every face has vertex lines of its own.
	const FMeshData Welded = Cube(FVector(0.f, 0.f, 0.f), 1.f);
	std::string Text;
	for (int32 T = 0; T < Welded.Tris.Num(); T += 3)
	{
		for (int32 K = 0; K < 3; ++K)
		{
			const FVector& P = Welded.Verts[Welded.Tris[T + K]];
			Text += "v " + std::to_string(P.X) + " " + std::to_string(P.Y) + " " + std::to_string(P.Z) + "\n";
		}
		Text += "f " + std::to_string(T + 1) + " " + std::to_string(T + 2) + " " + std::to_string(T + 3) + "\n";
	}
	FTempFolder Temp;
	Temp.WriteText("soup.obj", Text);
	FMeshData Soup;
	ASSERT_TRUE(UKorvikBPLibrary::LoadMeshDataFromObj(Temp.Dir(), FString("soup"), Soup, false));
	ASSERT_EQ(Soup.Verts.Num(), 36);
	FMeshData Other = Cube(FVector(0.f, 0.f, 0.f), 1.f);
	const FTransform Spun(FRotator(0.f, 30.f, 0.f), FVector(0.5f, 0.5f, 0.5f));
	FMeshData WeldedCopy = Welded;
	for (BooleanType Type : {BooleanType::E_Union, BooleanType::E_Intersection, BooleanType::E_Difference})
	{
		const FMeshData FromSoup = UKorvikBPLibrary::MeshBoolean(Soup, Identity, Other, Spun, Type, 0.f, 0.f);
		const FMeshData FromWelded = UKorvikBPLibrary::MeshBoolean(WeldedCopy, Identity, Other, Spun, Type, 0.f, 0.f);
		EXPECT_NEAR(std::abs(SignedVolume(FromSoup)), SignedVolume(FromWelded), 1e-6) << static_cast<int>(Type);
		EXPECT_TRUE(IsClosedByPosition(FromSoup)) << static_cast<int>(Type);
	}
}

// Rounding the exact result to single precision can pull two corners of a sliver together; the
// result must hold no such triangle and stay closed by position.
TEST(MeshBoolean, ResultsOfRotatedInputsAreClosedByPosition)
{
	struct FCase
	{
		const char* Name;
		FTransform Place;
	};
	const FCase Cases[] = {
		{"quarter turn, stretched", Turned},
		{"pitched up and turned", FTransform(FRotator(90.f, 30.f, 0.f), FVector(1.25f, 0.5f, 0.25f), FVector(2.f, 1.f, 1.f))},
		{"half turn", FTransform(FRotator(0.f, 180.f, 0.f), FVector(1.25f, 0.5f, 0.25f))},
		{"half turn, tilted", FTransform(FRotator(45.f, 180.f, 0.f), FVector(1.25f, 0.5f, 0.25f), FVector(1.5f, 0.7f, 1.3f))},
		{"turned about every axis", FTransform(FRotator(33.f, 47.f, 71.f), FVector(0.4f, 0.3f, 0.2f), FVector(1.3f, 0.7f, 1.1f))},
	};
	FMeshData A = Cube(FVector(0.f, 0.f, 0.f), 1.f);
	for (const FCase& Case : Cases)
	{
		for (BooleanType Type : {BooleanType::E_Union, BooleanType::E_Intersection, BooleanType::E_Difference})
		{
			FMeshData B = Cube(FVector(0.f, 0.f, 0.f), 1.f);
			const FMeshData Result = UKorvikBPLibrary::MeshBoolean(A, Identity, B, Case.Place, Type, 0.f, 0.f);
			EXPECT_FALSE(HasCollapsedTriangle(Result)) << Case.Name << " " << static_cast<int>(Type);
			EXPECT_TRUE(IsClosedByPosition(Result)) << Case.Name << " " << static_cast<int>(Type);
		}
	}
}

TEST(MeshBoolean, SaysWhyItCouldNotCutOrCombine)
{
	FMeshData Good = Cube(FVector(0.f, 0.f, 0.f), 1.f);
	FMeshData Crossing = Cube(FVector(0.f, 0.f, 0.f), 1.f);
	const FMeshData Second = Cube(FVector(0.3f, 0.3f, 0.3f), 1.f);
	for (int32 Index : Second.Tris)
	{
		Crossing.Tris.Add(Index + 8);
	}
	Crossing.Verts.Append(Second.Verts);
	FMeshData WithNaN = Good;
	WithNaN.Verts[0].X = NaN();
	struct FCase
	{
		FMeshData* Input;
		BooleanType Type;
		const char* Reason; // nullptr: nothing to report
	};
	const FCase Cases[] = {
		{&Good, BooleanType::E_Union, nullptr},
		{&Crossing, BooleanType::E_Union, "intersects itself"},
		{&WithNaN, BooleanType::E_Difference, "not finite"},
		{&Good, static_cast<BooleanType>(9), "names no operation"},
	};
	for (const FCase& Case : Cases)
	{
		FLogCapture Log;
		UKorvikBPLibrary::MeshBoolean(*Case.Input, Identity, Good, Moved, Case.Type, 0.f, 0.f);
		if (Case.Reason)
		{
			EXPECT_TRUE(Log.Contains(Case.Reason)) << Case.Reason;
			EXPECT_TRUE(Log.Contains("MeshBoolean")) << Case.Reason;
		}
		else
		{
			EXPECT_TRUE(Log.Lines.empty());
		}
	}
	FMeshData Flat;
	Flat.Verts = {FVector(0.f, 0.f, 0.f), FVector(1.f, 0.f, 0.f), FVector(0.f, 1.f, 0.f), FVector(1.f, 1.f, 0.f)};
	FLogCapture Log;
	EXPECT_TRUE(UKorvikBPLibrary::ConvexHull(Flat, 0).Verts.IsEmpty());
	EXPECT_TRUE(Log.Contains("ConvexHull"));
}

TEST(MeshBoolean, CalledByNameThroughTheScriptMachine)
{
	UFunction* Function = FindLibraryFunction("KorvikBPLibrary", "MeshBoolean");
	ASSERT_NE(Function, nullptr);
	FParamBlock Block(Function);
	Block.Param<FMeshData>("MeshA") = Cube(FVector(0.f, 0.f, 0.f), 1.f);
	Block.Param<FMeshData>("MeshB") = Cube(FVector(0.f, 0.f, 0.f), 1.f);
	Block.Param<FTransform>("TransformA") = Identity;
	Block.Param<FTransform>("TransformB") = Moved;
	Block.Param<BooleanType>("Type") = BooleanType::E_Intersection;
	Block.Call();
	EXPECT_NEAR(SignedVolume(Block.Return<FMeshData>()), 0.125, 1e-5);
}

TEST(ConvexHull, HullOfAMeshAndItsFaceCount)
{
	// A cube with an extra vertex inside and one no triangle uses outside: the hull takes all.
	FMeshData Data = Decorated(Cube(FVector(0.f, 0.f, 0.f), 2.f));
	Data.Verts.Add(FVector(1.f, 1.f, 1.f));
	Data.Verts.Add(FVector(1.f, 1.f, 4.f));
	const FMeshData Hull = UKorvikBPLibrary::ConvexHull(Data, 0);
	EXPECT_TRUE(IsSoup(Hull));
	EXPECT_NEAR(SignedVolume(Hull), 8.0 + 8.0 / 3.0, 1e-4); // the cube and a pyramid of height 2 on it
	for (int32 i = 0; i < Hull.Verts.Num(); ++i)
	{
		EXPECT_EQ(Hull.Colors[i], FLinearColor(0.f, 0.f, 0.f, 0.f));
		EXPECT_EQ(Hull.UVs[i], FVector2D(0.f, 0.f));
		EXPECT_NEAR(Hull.Normals[i].Size(), 1.f, 1e-5f);
	}

	// A finely tessellated sphere hull with a face budget.
	FMeshData Sphere;
	for (int32 i = 0; i < 600; ++i)
	{
		const float Z = 1.f - 2.f * (i + 0.5f) / 600.f;
		const float R = std::sqrt(1.f - Z * Z);
		const float Phi = 2.399963f * i;
		Sphere.Verts.Add(FVector(R * std::cos(Phi), R * std::sin(Phi), Z));
	}
	const FMeshData Full = UKorvikBPLibrary::ConvexHull(Sphere, 0);
	EXPECT_EQ(Full.Tris.Num() / 3, 2 * 600 - 4);
	for (int32 Budget : {100, 20})
	{
		const FMeshData Reduced = UKorvikBPLibrary::ConvexHull(Sphere, Budget);
		EXPECT_LE(Reduced.Tris.Num() / 3, Budget);
		EXPECT_GT(SignedVolume(Reduced), 1.0);
	}
}

TEST(ConvexHull, BadInputGivesEmptyOrSoundHull)
{
	FMeshData Empty;
	EXPECT_TRUE(IsEmptyRecord(UKorvikBPLibrary::ConvexHull(Empty, 0)));
	FMeshData Flat;
	Flat.Verts = {FVector(0.f, 0.f, 0.f), FVector(1.f, 0.f, 0.f), FVector(0.f, 1.f, 0.f), FVector(1.f, 1.f, 0.f)};
	EXPECT_TRUE(UKorvikBPLibrary::ConvexHull(Flat, 4).Verts.IsEmpty());
	for (FMeshData Bad : BadMeshes())
	{
		for (int32 Count : {-5, 0, 1, 1000})
		{
			const FMeshData Hull = UKorvikBPLibrary::ConvexHull(Bad, Count);
			EXPECT_TRUE(IsWellFormed(Hull));
			for (const FLinearColor& C : Hull.Colors)
			{
				EXPECT_EQ(C, FLinearColor(0.f, 0.f, 0.f, 0.f));
			}
		}
	}
}

namespace
{
// A prism 100 long along X over a hexagon in (Y, Z): six corners at each end, each side two
// triangles, each cap a fan of six from its centroid; 14 vertices, every face outward.
FMeshData HexagonalPrism()
{
	const float Corners[6][2] = {{0.f, 0.f}, {30.f, -5.f}, {55.f, 10.f}, {60.f, 40.f}, {35.f, 60.f}, {5.f, 45.f}};
	FMeshData Mesh;
	for (const float X : {0.f, 100.f})
	{
		for (const auto& C : Corners)
		{
			Mesh.Verts.Add(FVector(X, C[0], C[1]));
		}
	}
	Mesh.Verts.Add(FVector(0.f, 185.f / 6.f, 150.f / 6.f));
	Mesh.Verts.Add(FVector(100.f, 185.f / 6.f, 150.f / 6.f));
	const FVector Inside(50.f, 185.f / 6.f, 150.f / 6.f);
	const auto Add = [&Mesh, &Inside](int32 A, int32 B, int32 C) {
		const FVector PA = Mesh.Verts[A], PB = Mesh.Verts[B], PC = Mesh.Verts[C];
		const FVector Normal = FVector::CrossProduct(PB - PA, PC - PA);
		const bool bOutward = FVector::DotProduct(Normal, (PA + PB + PC) / 3.f - Inside) > 0.f;
		Mesh.Tris.Append(bOutward ? TArray<int32>{A, B, C} : TArray<int32>{A, C, B});
	};
	for (int32 i = 0; i < 6; ++i)
	{
		const int32 j = (i + 1) % 6;
		Add(i, j, 6 + j);
		Add(i, 6 + j, 6 + i);
		Add(12, i, j);
		Add(13, 6 + i, 6 + j);
	}
	return Mesh;
}
} // namespace

// Faces of the two meshes in one plane: identical inputs under one transform, and copies moved
// within their face planes. Every result is closed by position, has the exact volume and logs
// nothing.
TEST(MeshBoolean, FacesInOnePlaneAreKeptOnceOrNotAtAll)
{
	struct FCase
	{
		const char* Name;
		FMeshData Mesh;
		FTransform TransformA, TransformB;
		double Union, Intersection, Difference;
	};
	const FMeshData UnitCube = Cube(FVector(0.f, 0.f, 0.f), 1.f);
	const FMeshData Prism = HexagonalPrism();
	const FCase Cases[] = {
		{"cube, both yawed 30", UnitCube, FTransform(FRotator(0.f, 30.f, 0.f), FVector(0.f, 0.f, 0.f)),
			FTransform(FRotator(0.f, 30.f, 0.f), FVector(0.f, 0.f, 0.f)), 1.0, 1.0, 0.0},
		{"cube, both pitched 30", UnitCube, FTransform(FRotator(30.f, 0.f, 0.f), FVector(0.f, 0.f, 0.f)),
			FTransform(FRotator(30.f, 0.f, 0.f), FVector(0.f, 0.f, 0.f)), 1.0, 1.0, 0.0},
		{"cube, both turned about every axis", UnitCube, FTransform(FRotator(17.f, 41.f, -73.f), FVector(3.f, 2.f, 1.f)),
			FTransform(FRotator(17.f, 41.f, -73.f), FVector(3.f, 2.f, 1.f)), 1.0, 1.0, 0.0},
		{"hexagonal prism with itself", Prism, Identity, Identity, 282500.0, 282500.0, 0.0},
		{"hexagonal prism moved along its axis", Prism, Identity, FTransform(FVector(20.f, 0.f, 0.f)), 339000.0, 226000.0, 56500.0},
		{"hexagonal prism moved off its planes", Prism, Identity, FTransform(FVector(20.f, 0.5f, 0.3f)), -1, -1, -1},
	};
	for (const FCase& Case : Cases)
	{
		const double Whole = SignedVolume(Case.Mesh);
		double Volumes[3] = {};
		const BooleanType Types[3] = {BooleanType::E_Union, BooleanType::E_Intersection, BooleanType::E_Difference};
		for (int32 Op = 0; Op < 3; ++Op)
		{
			FMeshData A = Case.Mesh, B = Case.Mesh;
			FLogCapture Log;
			const FMeshData Result = UKorvikBPLibrary::MeshBoolean(A, Case.TransformA, B, Case.TransformB, Types[Op], 0.f, 0.f);
			Volumes[Op] = SignedVolume(Result);
			EXPECT_TRUE(Log.Lines.empty()) << Case.Name << " " << Op << ": " << (Log.Lines.empty() ? "" : Log.Lines[0]);
			EXPECT_TRUE(Result.Tris.IsEmpty() || IsClosedByPosition(Result)) << Case.Name << " " << Op;
			EXPECT_FALSE(HasCollapsedTriangle(Result)) << Case.Name << " " << Op;
		}
		const double Expected[3] = {Case.Union, Case.Intersection, Case.Difference};
		for (int32 Op = 0; Op < 3; ++Op)
		{
			if (Expected[Op] >= 0)
			{
				EXPECT_NEAR(Volumes[Op], Expected[Op], 1e-5 * Whole) << Case.Name << " " << Op;
			}
		}
		// The identities hold for every placement.
		EXPECT_NEAR(Volumes[0] + Volumes[1], 2 * Whole, 1e-5 * Whole) << Case.Name;
		EXPECT_NEAR(Volumes[2], Whole - Volumes[1], 1e-5 * Whole) << Case.Name;
	}
}

// Where the exact result of two closed solids cannot be held closed, the boolean says why rather
// than hand back an open mesh silently.
TEST(MeshBoolean, AnOpenResultOfClosedSolidsIsReported)
{
	// The same cube placed twice by turns that round each corner its own way: its faces lie a
	// rounding apart, and the difference is slivers of no volume.
	const FQuat Turn = FQuat(FRotator(0.f, 30.f, 0.f));
	const FTransform First(Turn, FVector(0.f, 0.f, 0.f));
	const FTransform Second(Turn, Turn.RotateVector(FVector(0.5f, 0.f, 0.f)));
	for (BooleanType Type : {BooleanType::E_Union, BooleanType::E_Intersection, BooleanType::E_Difference})
	{
		FMeshData A = Cube(FVector(0.f, 0.f, 0.f), 1.f), B = A;
		FLogCapture Log;
		const FMeshData Result = UKorvikBPLibrary::MeshBoolean(A, First, B, Second, Type, 0.f, 0.f);
		EXPECT_TRUE(IsClosedByPosition(Result) || Log.Contains("MeshBoolean")) << static_cast<int>(Type);
		EXPECT_EQ(Log.Lines.empty(), IsClosedByPosition(Result)) << static_cast<int>(Type);
	}
}
