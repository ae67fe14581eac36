// The dynamic-mesh bridge, MeshBoolean and ConvexHull.
#include "KorvikDynamicMesh.h"
#include "EditingTestMeshes.h"
#include "KorvikBPLibrary.h"
#include "KorvikTestHelpers.h"
#include <cmath>

using namespace EditingTest;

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
		double Area;   // of the first mesh's kept part, for the trims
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
	// A degenerate transform (zero scale) flattens the second mesh into no volume.
	const FTransform Flat(FQuat::Identity, FVector(0.f, 0.f, 0.f), FVector(0.f, 1.f, 1.f));
	FMeshData CopyA = Good;
	const FMeshData Result = UKorvikBPLibrary::MeshBoolean(CopyA, Identity, Copy, Flat, BooleanType::E_Difference, 0.f, 0.f);
	EXPECT_TRUE(IsWellFormed(Result));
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
