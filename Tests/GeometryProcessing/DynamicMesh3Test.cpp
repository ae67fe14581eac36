#include "DynamicMesh3.h"
#include "TestMeshes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace Geometry;

namespace
{

FDynamicMesh3 MakeFourVertices()
{
	FDynamicMesh3 Mesh(true, true, true, true);
	Mesh.AppendVertex(FVector3d(0, 0, 0));
	Mesh.AppendVertex(FVector3d(1, 0, 0));
	Mesh.AppendVertex(FVector3d(0, 1, 0));
	Mesh.AppendVertex(FVector3d(0, 0, 1));
	return Mesh;
}

// The triangles AppendTriangle takes, in order, on a mesh of NumVertices vertices.
std::vector<unsigned int> TakenOneByOne(const std::vector<unsigned int>& Indices, unsigned int NumVertices)
{
	FDynamicMesh3 Mesh;
	for (unsigned int Vertex = 0; Vertex < NumVertices; ++Vertex)
	{
		Mesh.AppendVertex(FVector3d(Vertex, 0, 0));
	}
	std::vector<unsigned int> Taken;
	for (size_t i = 0; i + 2 < Indices.size(); i += 3)
	{
		const int T[3] = {static_cast<int>(Indices[i]), static_cast<int>(Indices[i + 1]), static_cast<int>(Indices[i + 2])};
		if (Mesh.AppendTriangle(T[0], T[1], T[2]) >= 0)
		{
			Taken.insert(Taken.end(), Indices.begin() + i, Indices.begin() + i + 3);
		}
	}
	return Taken;
}

std::vector<unsigned int> Triangles(const FDynamicMesh3& Mesh)
{
	std::vector<unsigned int> Indices;
	for (int TriangleID : Mesh.TriangleIndicesItr())
	{
		const FIndex3i T = Mesh.GetTriangle(TriangleID);
		Indices.insert(Indices.end(), {static_cast<unsigned int>(T.A), static_cast<unsigned int>(T.B), static_cast<unsigned int>(T.C)});
	}
	return Indices;
}

// The triangles in another order, each keeping its winding.
std::vector<unsigned int> Shuffled(const std::vector<unsigned int>& Indices, std::mt19937& Random)
{
	std::vector<size_t> Order(Indices.size() / 3);
	for (size_t i = 0; i < Order.size(); ++i)
	{
		Order[i] = i;
	}
	std::shuffle(Order.begin(), Order.end(), Random);
	std::vector<unsigned int> Out;
	for (size_t Tri : Order)
	{
		Out.insert(Out.end(), Indices.begin() + static_cast<std::ptrdiff_t>(3 * Tri), Indices.begin() + static_cast<std::ptrdiff_t>(3 * Tri + 3));
	}
	return Out;
}

} // namespace

TEST(DynamicMesh3, FreshIdsCountUpAndAttributesDefault)
{
	FDynamicMesh3 Mesh = MakeFourVertices();
	EXPECT_EQ(Mesh.VertexCount(), 4);
	EXPECT_EQ(Mesh.MaxVertexID(), 4);
	EXPECT_EQ(Mesh.AppendTriangle(0, 1, 2), 0);
	EXPECT_EQ(Mesh.AppendTriangle(0, 3, 1), 1);
	EXPECT_EQ(Mesh.GetTriangle(1), FIndex3i(0, 3, 1));
	EXPECT_EQ(Mesh.GetVertexNormal(2), FDynamicMesh3::DefaultNormal());
	EXPECT_EQ(Mesh.GetVertexColor(2), FDynamicMesh3::DefaultColor());
	EXPECT_EQ(Mesh.GetVertexUV(2), FDynamicMesh3::DefaultUV());
	Mesh.SetVertexNormal(2, FVector3f(1, 0, 0));
	Mesh.SetVertexColor(2, FVector3f(0.25f, 0.5f, 0.75f));
	Mesh.SetVertexUV(2, FVector2f(0.5f, 0.25f));
	EXPECT_EQ(Mesh.GetVertexNormal(2), FVector3f(1, 0, 0));
	EXPECT_EQ(Mesh.GetVertexColor(2), FVector3f(0.25f, 0.5f, 0.75f));
	EXPECT_EQ(Mesh.GetVertexUV(2), FVector2f(0.5f, 0.25f));
	EXPECT_TRUE(Mesh.CheckValidity());
}

TEST(DynamicMesh3, AttributesSwitchedOffIgnoreSettersAndSwitchOnWithInitialValue)
{
	FDynamicMesh3 Mesh;
	const int V = Mesh.AppendVertex(FVector3d(1, 2, 3));
	Mesh.SetVertexNormal(V, FVector3f(1, 0, 0));
	EXPECT_FALSE(Mesh.HasVertexNormals());
	EXPECT_EQ(Mesh.GetVertexNormal(V), FDynamicMesh3::DefaultNormal());
	Mesh.EnableVertexColors(FVector3f(0.5f, 0.5f, 0.5f));
	EXPECT_EQ(Mesh.GetVertexColor(V), FVector3f(0.5f, 0.5f, 0.5f));
	Mesh.EnableVertexColors(FVector3f(0, 0, 0)); // already on: keeps the values
	EXPECT_EQ(Mesh.GetVertexColor(V), FVector3f(0.5f, 0.5f, 0.5f));
	EXPECT_FALSE(Mesh.HasAttributes());
	Mesh.EnableAttributes();
	ASSERT_TRUE(Mesh.HasAttributes());
	EXPECT_NE(Mesh.Attributes()->PrimaryNormals(), nullptr);
	EXPECT_NE(Mesh.Attributes()->PrimaryUV(), nullptr);
}

TEST(DynamicMesh3, AppendTriangleRefusesBadTriangles)
{
	struct FCase
	{
		const char* Name;
		FIndex3i Tri;
		int Expected;
	};
	// The mesh holds (0,1,2), (0,3,1) and (2,3,4); edge 0-1 has two triangles.
	const FCase Cases[] = {
		{"index naming no vertex", FIndex3i(0, 1, 7), InvalidID},
		{"negative index", FIndex3i(-1, 1, 2), InvalidID},
		{"repeated vertex", FIndex3i(2, 2, 3), InvalidID},
		{"third triangle on an edge", FIndex3i(1, 0, 4), NonManifoldID},
		{"existing triangle", FIndex3i(3, 4, 2), DuplicateTriangleID},
		{"existing triangle turned over", FIndex3i(4, 3, 2), DuplicateTriangleID},
	};
	for (const FCase& Case : Cases)
	{
		FDynamicMesh3 Mesh = MakeFourVertices();
		Mesh.AppendVertex(FVector3d(1, 1, 1));
		ASSERT_EQ(Mesh.AppendTriangle(0, 1, 2), 0);
		ASSERT_EQ(Mesh.AppendTriangle(0, 3, 1), 1);
		ASSERT_EQ(Mesh.AppendTriangle(2, 3, 4), 2);
		EXPECT_EQ(Mesh.AppendTriangle(Case.Tri), Case.Expected) << Case.Name;
		EXPECT_EQ(Mesh.TriangleCount(), 3) << Case.Name;
		EXPECT_TRUE(Mesh.CheckValidity()) << Case.Name;
	}
}

TEST(DynamicMesh3, RemovalLeavesGapsThatIterationSkipsAndReuses)
{
	FDynamicMesh3 Mesh = TestMeshes::MakeGrid(3);
	ASSERT_EQ(Mesh.TriangleCount(), 18);
	EXPECT_EQ(Mesh.RemoveTriangle(4), EMeshResult::Ok);
	EXPECT_EQ(Mesh.RemoveTriangle(4), EMeshResult::Failed_NotATriangle);
	EXPECT_EQ(Mesh.RemoveTriangle(9, false), EMeshResult::Ok);
	EXPECT_FALSE(Mesh.IsTriangle(4));
	EXPECT_EQ(Mesh.MaxTriangleID(), 18);
	EXPECT_EQ(Mesh.TriangleCount(), 16);
	std::vector<int> Seen;
	for (int T : Mesh.TriangleIndicesItr())
	{
		Seen.push_back(T);
	}
	ASSERT_EQ(Seen.size(), 16u);
	EXPECT_TRUE(std::is_sorted(Seen.begin(), Seen.end()));
	EXPECT_EQ(std::count(Seen.begin(), Seen.end(), 4), 0);

	// Corner vertex 0 is used by triangles 0 and 1 only; removing the vertex takes them.
	EXPECT_EQ(Mesh.RemoveVertex(0, false), EMeshResult::Failed_VertexStillReferenced);
	EXPECT_EQ(Mesh.RemoveVertex(0), EMeshResult::Ok);
	EXPECT_FALSE(Mesh.IsVertex(0));
	EXPECT_FALSE(Mesh.IsTriangle(0));
	EXPECT_EQ(Mesh.TriangleCount(), 14);
	EXPECT_TRUE(Mesh.CheckValidity());

	// The most recently freed ids come back first.
	const int V = Mesh.AppendVertex(FVector3d(5, 5, 5));
	EXPECT_EQ(V, 0);
	const int T = Mesh.AppendTriangle(V, 1, 5);
	EXPECT_TRUE(Mesh.IsTriangle(T));
	EXPECT_LT(T, 18);
	EXPECT_TRUE(Mesh.CheckValidity());
}

TEST(DynamicMesh3, EdgesBordersAndClosedness)
{
	FDynamicMesh3 Box = TestMeshes::MakeBox(FVector3d(0, 0, 0), FVector3d(1, 1, 1), 2);
	EXPECT_EQ(Box.TriangleCount(), 48);
	EXPECT_EQ(Box.VertexCount(), 26);
	EXPECT_EQ(Box.EdgeCount(), 72);
	EXPECT_TRUE(Box.IsClosed());
	EXPECT_NEAR(TestMeshes::SignedVolume(Box), 1.0, 1e-12);
	Box.RemoveTriangle(0);
	EXPECT_FALSE(Box.IsClosed());

	FDynamicMesh3 Grid = TestMeshes::MakeGrid(2);
	EXPECT_TRUE(Grid.IsBoundaryVertex(0));
	EXPECT_FALSE(Grid.IsBoundaryVertex(4));
	const int E = Grid.FindEdge(0, 1);
	ASSERT_NE(E, InvalidID);
	EXPECT_TRUE(Grid.IsBoundaryEdge(E));
	EXPECT_EQ(Grid.FindEdge(0, 8), InvalidID);
	std::vector<int> Tris;
	Grid.GetVtxTriangles(4, Tris);
	EXPECT_EQ(Tris.size(), 6u);
}

TEST(DynamicMesh3, ReverseCopyAndGroups)
{
	FDynamicMesh3 Mesh = TestMeshes::MakeBox(FVector3d(0, 0, 0), FVector3d(1, 1, 1));
	FDynamicMesh3 Copy(Mesh);
	for (int T : Copy.TriangleIndicesItr())
	{
		Copy.ReverseTriOrientation(T);
	}
	EXPECT_TRUE(Copy.CheckValidity());
	EXPECT_NEAR(TestMeshes::SignedVolume(Copy), -1.0, 1e-12);
	EXPECT_NEAR(TestMeshes::SignedVolume(Mesh), 1.0, 1e-12);

	EXPECT_EQ(Mesh.GetTriangleGroup(0), 0);
	Mesh.EnableTriangleGroups(0);
	Mesh.SetTriangleGroup(3, Mesh.AllocateTriangleGroup());
	EXPECT_EQ(Mesh.GetTriangleGroup(3), 1);
	EXPECT_EQ(Mesh.MaxGroupID(), 1);
}

TEST(DynamicMesh3, HighValenceFanBuildsQuickly)
{
	// A fan of 200,000 triangles around one vertex: edge lookups walk the rim vertex's short
	// list, not the centre's long one.
	FDynamicMesh3 Mesh;
	const int Centre = Mesh.AppendVertex(FVector3d(0, 0, 0));
	const int N = 200000;
	for (int i = 0; i < N; ++i)
	{
		const double A = 2 * 3.14159265358979323846 * i / N;
		Mesh.AppendVertex(FVector3d(std::cos(A), std::sin(A), 0));
	}
	for (int i = 0; i < N; ++i)
	{
		ASSERT_GE(Mesh.AppendTriangle(Centre, 1 + i, 1 + (i + 1) % N), 0);
	}
	EXPECT_TRUE(Mesh.IsClosed() == false);
	EXPECT_EQ(Mesh.EdgeCount(), 2 * N);
}

// Removing every triangle at once leaves what removing them one by one leaves: the same ids come
// back for the same appends, triangles and edges alike, on a mesh with gaps and non-manifold
// refusals.
TEST(DynamicMesh3, RemoveAllTrianglesMatchesRemovingThemOneByOne)
{
	FDynamicMesh3 Mesh = TestMeshes::MakeSphere(1.0, 12, 6);
	Mesh.EnableAttributes();
	Mesh.RemoveTriangle(5, false);
	Mesh.RemoveTriangle(17, false);
	Mesh.AppendTriangle(0, 3, 9);
	FDynamicMesh3 AtOnce = Mesh, OneByOne = Mesh;
	AtOnce.RemoveAllTriangles();
	std::vector<int> Ids;
	for (int T : OneByOne.TriangleIndicesItr())
		Ids.push_back(T);
	for (int T : Ids)
		OneByOne.RemoveTriangle(T, false);
	EXPECT_EQ(AtOnce.TriangleCount(), 0);
	EXPECT_EQ(AtOnce.EdgeCount(), OneByOne.EdgeCount());
	EXPECT_EQ(AtOnce.VertexCount(), OneByOne.VertexCount());
	unsigned int State = 99;
	for (int Append = 0; Append < 150; ++Append)
	{
		State = State * 1103515245u + 12345u;
		const int A = static_cast<int>((State >> 8) % 62), B = static_cast<int>((State >> 14) % 62), C = static_cast<int>((State >> 20) % 62);
		const int First = AtOnce.AppendTriangle(A, B, C), Second = OneByOne.AppendTriangle(A, B, C);
		ASSERT_EQ(First, Second) << Append;
		if (First >= 0)
		{
			ASSERT_EQ(AtOnce.GetTriEdges(First).A, OneByOne.GetTriEdges(Second).A);
			ASSERT_EQ(AtOnce.GetTriEdges(First).B, OneByOne.GetTriEdges(Second).B);
			ASSERT_EQ(AtOnce.GetTriEdges(First).C, OneByOne.GetTriEdges(Second).C);
		}
	}
	EXPECT_TRUE(AtOnce.CheckValidity());
	EXPECT_EQ(AtOnce.EdgeCount(), OneByOne.EdgeCount());
}

// The refusals without the mesh match what AppendTriangle takes, on lists over a few vertices that
// hit every refusal often: repeated corners, third triangles on an edge, repeats in any winding and
// indices that name no vertex (negative ones among them); and on whole surfaces with one such fault
// or none.
TEST(DynamicMesh3, AcceptedTrianglesMatchWhatAppendTriangleTakes)
{
	std::mt19937 Random(17);
	for (int Round = 0; Round < 40; ++Round)
	{
		const int NumVertices = 3 + Round % 9;
		std::uniform_int_distribution<int> Pick(-1, NumVertices);
		std::vector<unsigned int> Indices(3 * (20 + 10 * Round));
		for (unsigned int& Index : Indices)
		{
			Index = static_cast<unsigned int>(Pick(Random));
		}
		EXPECT_EQ(FDynamicMesh3::AcceptedTriangles(Indices.data(), Indices.size(), NumVertices), TakenOneByOne(Indices, NumVertices)) << "round " << Round;
	}
	// Clean surfaces, where nothing is refused, and the same with one fault each: a third triangle
	// on an edge, a repeat in either winding, a repeated corner, a corner that names no vertex. Forty
	// triangles meet at the sphere's pole, and two fans of thirty are joined by one face between
	// their centres, so faults at vertices with wide fans are met as well.
	std::vector<unsigned int> TwoFans = {0, 1, 62};
	for (unsigned int Step = 0; Step < 29; ++Step)
	{
		TwoFans.insert(TwoFans.end(), {0, 2 + Step, 3 + Step, 1, 32 + Step, 33 + Step});
	}
	const std::vector<unsigned int> Surfaces[] = {Triangles(TestMeshes::MakeSphere(1.0, 40, 12)), Triangles(TestMeshes::MakeGrid(9)), TwoFans};
	enum EFault
	{
		None,
		ThirdOnAnEdge,
		SameWinding,
		OtherWinding,
		RepeatedCorner,
		NoSuchVertex,
		NumFaults
	};
	for (const std::vector<unsigned int>& Surface : Surfaces)
	{
		const unsigned int NumVertices = *std::max_element(Surface.begin(), Surface.end()) + 1;
		for (int Fault = None; Fault < NumFaults; ++Fault)
		{
			for (int Round = 0; Round < 6; ++Round)
			{
				// Every other round the spoilt face is the surface's first (on the pole, for the sphere).
				const size_t Victim = Round % 2 == 0 ? 0 : 3 * std::uniform_int_distribution<size_t>(0, Surface.size() / 3 - 1)(Random);
				const unsigned int A = Surface[Victim], B = Surface[Victim + 1], C = Surface[Victim + 2];
				std::vector<unsigned int> Indices = Shuffled(Surface, Random);
				const unsigned int Added[NumFaults][3] = {{}, {A, B, Round % 2 ? 0u : NumVertices - 1}, {B, C, A}, {A, C, B}, {A, A, C},
					{A, Round % 2 ? NumVertices : ~0u, C}};
				if (Fault != None)
				{
					// Before or after the face it spoils.
					const size_t At = 3 * std::uniform_int_distribution<size_t>(0, Indices.size() / 3)(Random);
					Indices.insert(Indices.begin() + static_cast<std::ptrdiff_t>(At), Added[Fault], Added[Fault] + 3);
				}
				EXPECT_EQ(FDynamicMesh3::AcceptedTriangles(Indices.data(), Indices.size(), static_cast<int>(NumVertices)), TakenOneByOne(Indices, NumVertices))
					<< "fault " << Fault << ", round " << Round;
			}
		}
	}
	// No vertices or no whole triangle: nothing is taken.
	const unsigned int Two[] = {0, 1};
	EXPECT_TRUE(FDynamicMesh3::AcceptedTriangles(Two, 2, 3).empty());
	const unsigned int One[] = {0, 1, 2};
	EXPECT_TRUE(FDynamicMesh3::AcceptedTriangles(One, 3, 0).empty());
	EXPECT_TRUE(FDynamicMesh3::AcceptedTriangles(nullptr, 0, 3).empty());
}
