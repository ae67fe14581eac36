#pragma once
// Meshes built in code for the tests and the benchmarks: boxes, grids, spheres, a torus, pipes and
// blocks of cells, and the reshapings that make them look like real data (shuffled triangle order,
// soups, noisy sizes, rotated copies). Free of GoogleTest so that the benchmarks can use it too.
#include "KorvikTypes.h"
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <utility>

namespace KorvikTestShapes
{
inline constexpr double Pi = 3.14159265358979323846;

// Adds a closed axis-aligned box of 8 shared corners and 12 triangles, wound counter-clockwise seen
// from outside (TriNormal points inside); bTriNormalOutward turns every triangle over.
inline void AddBox(FMeshData& Mesh, const FVector& Min, const FVector& Max, bool bTriNormalOutward = false)
{
	const int32 First = Mesh.Verts.Num();
	for (int32 Corner = 0; Corner < 8; ++Corner)
	{
		Mesh.Verts.Add(FVector((Corner & 1) ? Max.X : Min.X, (Corner & 2) ? Max.Y : Min.Y, (Corner & 4) ? Max.Z : Min.Z));
	}
	static const int32 Tris[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4, 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
	for (int32 TriPos = 0; TriPos < 36; TriPos += 3)
	{
		Mesh.Tris.Add(First + Tris[TriPos]);
		Mesh.Tris.Add(First + Tris[TriPos + (bTriNormalOutward ? 2 : 1)]);
		Mesh.Tris.Add(First + Tris[TriPos + (bTriNormalOutward ? 1 : 2)]);
	}
}

inline FMeshData Box(const FVector& Min, const FVector& Max, bool bTriNormalOutward = false)
{
	FMeshData Mesh;
	AddBox(Mesh, Min, Max, bTriNormalOutward);
	return Mesh;
}

// A cube with its lowest corner at Origin.
inline FMeshData Cube(const FVector& Origin, float Size, bool bTriNormalOutward = false)
{
	return Box(Origin, Origin + FVector(Size, Size, Size), bTriNormalOutward);
}

// Adds a Columns x Rows grid of squares Spacing wide in the XY plane at Origin, row by row, two
// triangles per square facing +Z by TriNormal (the library's convention for flat geometry).
inline void AddGrid(FMeshData& Mesh, int32 Columns, int32 Rows, float Spacing = 1.f, const FVector& Origin = FVector(0.f, 0.f, 0.f))
{
	const int32 First = Mesh.Verts.Num();
	Mesh.Verts.Reserve(First + (Columns + 1) * (Rows + 1));
	Mesh.Tris.Reserve(Mesh.Tris.Num() + 6 * Columns * Rows);
	for (int32 Row = 0; Row <= Rows; ++Row)
	{
		for (int32 Column = 0; Column <= Columns; ++Column)
		{
			Mesh.Verts.Add(Origin + FVector(Spacing * static_cast<float>(Column), Spacing * static_cast<float>(Row), 0.f));
		}
	}
	for (int32 Row = 0; Row < Rows; ++Row)
	{
		for (int32 Column = 0; Column < Columns; ++Column)
		{
			const int32 A = First + Row * (Columns + 1) + Column;
			const int32 Above = A + Columns + 1;
			Mesh.Tris.Append({A, Above, A + 1, A + 1, Above, Above + 1});
		}
	}
}

inline FMeshData Grid(int32 Columns, int32 Rows, float Spacing = 1.f, const FVector& Origin = FVector(0.f, 0.f, 0.f))
{
	FMeshData Mesh;
	AddGrid(Mesh, Columns, Rows, Spacing, Origin);
	return Mesh;
}

// A square grid of about NumTris triangles with unit squares.
inline FMeshData GridOfAbout(int64_t NumTris)
{
	const int32 Side = std::max(1, static_cast<int32>(std::sqrt(static_cast<double>(NumTris) / 2.0)));
	return Grid(Side, Side);
}

// A welded latitude-longitude sphere: a pole vertex at each end and Stacks - 1 rings of Slices
// vertices, wound counter-clockwise seen from outside.
inline FMeshData UVSphere(int32 Slices, int32 Stacks, float Radius = 1.f, const FVector& Centre = FVector(0.f, 0.f, 0.f))
{
	FMeshData Mesh;
	const float FloatPi = 3.14159265f;
	Mesh.Verts.Reserve(2 + (Stacks - 1) * Slices);
	Mesh.Verts.Add(Centre + FVector(0.f, 0.f, Radius));
	for (int32 Stack = 1; Stack < Stacks; ++Stack)
	{
		for (int32 Slice = 0; Slice < Slices; ++Slice)
		{
			const float Phi = FloatPi * Stack / Stacks, Theta = 2.f * FloatPi * Slice / Slices;
			Mesh.Verts.Add(Centre + FVector(std::sin(Phi) * std::cos(Theta), std::sin(Phi) * std::sin(Theta), std::cos(Phi)) * Radius);
		}
	}
	Mesh.Verts.Add(Centre + FVector(0.f, 0.f, -Radius));
	const int32 Bottom = Mesh.Verts.Num() - 1;
	const auto Ring = [Slices](int32 Stack, int32 Slice) { return 1 + (Stack - 1) * Slices + (Slice % Slices); };
	Mesh.Tris.Reserve(6 * Slices * (Stacks - 1));
	for (int32 Slice = 0; Slice < Slices; ++Slice)
	{
		Mesh.Tris.Append({0, Ring(1, Slice), Ring(1, Slice + 1), Bottom, Ring(Stacks - 1, Slice + 1), Ring(Stacks - 1, Slice)});
	}
	for (int32 Stack = 1; Stack < Stacks - 1; ++Stack)
	{
		for (int32 Slice = 0; Slice < Slices; ++Slice)
		{
			Mesh.Tris.Append({Ring(Stack, Slice), Ring(Stack + 1, Slice), Ring(Stack + 1, Slice + 1), Ring(Stack, Slice), Ring(Stack + 1, Slice + 1),
				Ring(Stack, Slice + 1)});
		}
	}
	return Mesh;
}

// A welded sphere of about NumTris triangles, twice as many slices as stacks.
inline FMeshData SphereOfAbout(int64_t NumTris, float Radius = 1.f, const FVector& Centre = FVector(0.f, 0.f, 0.f))
{
	const int32 Stacks = std::max(3, static_cast<int32>(std::sqrt(static_cast<double>(NumTris) / 4.0)));
	return UVSphere(2 * Stacks, Stacks, Radius, Centre);
}

// A sphere whose vertices sit at radii varying by up to Noise (a fraction of Radius), so that
// triangle sizes are irregular as in scanned data; the same seed gives the same mesh.
inline FMeshData NoisySphere(int64_t NumTris, float Noise, uint32_t Seed, float Radius = 1.f, const FVector& Centre = FVector(0.f, 0.f, 0.f))
{
	FMeshData Mesh = SphereOfAbout(NumTris, 1.f);
	std::mt19937 Engine(Seed);
	std::uniform_real_distribution<float> Spread(-Noise, Noise);
	for (FVector& Vert : Mesh.Verts)
	{
		Vert = Centre + Vert * (Radius * (1.f + Spread(Engine)));
	}
	return Mesh;
}

// A star-shaped outline of Num points in the XY plane, as traced outlines are: Tips arms (the radius
// swings between 70 and 130 around 100) and every point's radius jittered by up to Noise segment
// lengths. Counter-clockwise seen from +Z unless bClockwise; the same seed gives the same outline.
inline FMeshData NoisyStar(int32 Num, int32 Tips, float Noise, uint32_t Seed, bool bClockwise)
{
	FMeshData Mesh;
	std::mt19937 Engine(Seed);
	const float Segment = static_cast<float>(2.0 * Pi * 100.0 / (Num > 0 ? Num : 1));
	std::uniform_real_distribution<float> Spread(-Noise * Segment, Noise * Segment);
	for (int32 Index = 0; Index < Num; ++Index)
	{
		const double Angle = (bClockwise ? -2.0 : 2.0) * Pi * Index / Num;
		const float Radius = 100.f + 30.f * static_cast<float>(std::cos(Tips * Angle)) + Spread(Engine);
		Mesh.Verts.Add(FVector(Radius * static_cast<float>(std::cos(Angle)), Radius * static_cast<float>(std::sin(Angle)), 0.f));
	}
	return Mesh;
}

// A closed, welded torus around +Z (genus one): Segments around the axis, Sides around the tube.
inline FMeshData Torus(int32 Segments, int32 Sides, float MajorRadius = 1.f, float MinorRadius = 0.3f)
{
	FMeshData Mesh;
	Mesh.Verts.Reserve(Segments * Sides);
	for (int32 Segment = 0; Segment < Segments; ++Segment)
	{
		const double Theta = 2.0 * Pi * Segment / Segments;
		for (int32 Side = 0; Side < Sides; ++Side)
		{
			const double Phi = 2.0 * Pi * Side / Sides;
			const double Ring = MajorRadius + MinorRadius * std::cos(Phi);
			Mesh.Verts.Add(FVector(
				static_cast<float>(Ring * std::cos(Theta)), static_cast<float>(Ring * std::sin(Theta)), static_cast<float>(MinorRadius * std::sin(Phi))));
		}
	}
	const auto At = [Segments, Sides](int32 Segment, int32 Side) { return (Segment % Segments) * Sides + (Side % Sides); };
	Mesh.Tris.Reserve(6 * Segments * Sides);
	for (int32 Segment = 0; Segment < Segments; ++Segment)
	{
		for (int32 Side = 0; Side < Sides; ++Side)
		{
			const int32 A = At(Segment, Side), B = At(Segment + 1, Side), C = At(Segment + 1, Side + 1), D = At(Segment, Side + 1);
			Mesh.Tris.Append({A, B, C, A, C, D});
		}
	}
	return Mesh;
}

// A closed pipe along +Z from Z0 to Z1: regular Segments-gons of radius Outer and Inner around the
// axis, with flat annular ends, wound counter-clockwise seen from outside (TriNormal points inside).
inline FMeshData Tube(int32 Segments, float Outer, float Inner, float Z0, float Z1)
{
	FMeshData Mesh;
	// Rings: outer bottom, outer top, inner bottom, inner top.
	for (const float Radius : {Outer, Inner})
	{
		for (const float Z : {Z0, Z1})
		{
			for (int32 Segment = 0; Segment < Segments; ++Segment)
			{
				const double Theta = 2.0 * Pi * Segment / Segments;
				Mesh.Verts.Add(FVector(static_cast<float>(Radius * std::cos(Theta)), static_cast<float>(Radius * std::sin(Theta)), Z));
			}
		}
	}
	const auto At = [Segments](int32 Ring, int32 Segment) { return Ring * Segments + Segment % Segments; };
	const auto Quad = [&Mesh](int32 A, int32 B, int32 C, int32 D) { Mesh.Tris.Append({A, B, C, A, C, D}); };
	for (int32 S = 0; S < Segments; ++S)
	{
		Quad(At(0, S), At(0, S + 1), At(1, S + 1), At(1, S)); // outer wall, facing out
		Quad(At(2, S), At(3, S), At(3, S + 1), At(2, S + 1)); // inner wall, facing the axis
		Quad(At(1, S), At(1, S + 1), At(3, S + 1), At(3, S)); // top
		Quad(At(0, S), At(2, S), At(2, S + 1), At(0, S + 1)); // bottom
	}
	return Mesh;
}

// A closed block of unit cells from Z0 to Z1 over a grid: cell (I, J) spans [I, I + 1] x [J, J + 1]
// and is there when Filled(I, J); cells outside the Columns x Rows grid are empty. Every face between
// a filled cell and an empty one is two triangles, corners shared, wound counter-clockwise seen from
// outside (TriNormal points inside). Keep filled cells from meeting only at a corner, or the block is
// not a manifold there.
template <typename FFilled>
FMeshData CellBlock(int32 Columns, int32 Rows, float Z0, float Z1, FFilled&& Filled)
{
	FMeshData Mesh;
	TArray<int32> Corner;
	Corner.Init(-1, (Columns + 1) * (Rows + 1) * 2);
	const auto Vertex = [&](int32 X, int32 Y, int32 Top) {
		int32& Index = Corner[(Y * (Columns + 1) + X) * 2 + Top];
		if (Index < 0)
		{
			Index = Mesh.Verts.Add(FVector(static_cast<float>(X), static_cast<float>(Y), Top ? Z1 : Z0));
		}
		return Index;
	};
	const auto Quad = [&Mesh](int32 A, int32 B, int32 C, int32 D) { Mesh.Tris.Append({A, B, C, A, C, D}); };
	const auto IsFilled = [&](int32 I, int32 J) { return I >= 0 && J >= 0 && I < Columns && J < Rows && Filled(I, J); };
	for (int32 J = 0; J < Rows; ++J)
	{
		for (int32 I = 0; I < Columns; ++I)
		{
			if (!IsFilled(I, J))
			{
				continue;
			}
			Quad(Vertex(I, J, 1), Vertex(I + 1, J, 1), Vertex(I + 1, J + 1, 1), Vertex(I, J + 1, 1));
			Quad(Vertex(I, J, 0), Vertex(I, J + 1, 0), Vertex(I + 1, J + 1, 0), Vertex(I + 1, J, 0));
			if (!IsFilled(I + 1, J))
			{
				Quad(Vertex(I + 1, J, 0), Vertex(I + 1, J + 1, 0), Vertex(I + 1, J + 1, 1), Vertex(I + 1, J, 1));
			}
			if (!IsFilled(I - 1, J))
			{
				Quad(Vertex(I, J, 0), Vertex(I, J, 1), Vertex(I, J + 1, 1), Vertex(I, J + 1, 0));
			}
			if (!IsFilled(I, J + 1))
			{
				Quad(Vertex(I, J + 1, 0), Vertex(I, J + 1, 1), Vertex(I + 1, J + 1, 1), Vertex(I + 1, J + 1, 0));
			}
			if (!IsFilled(I, J - 1))
			{
				Quad(Vertex(I, J, 0), Vertex(I + 1, J, 0), Vertex(I + 1, J, 1), Vertex(I, J, 1));
			}
		}
	}
	return Mesh;
}

// Fills Normals, UVs and Colors for every vertex: a fixed normal, the XY position as texture
// coordinate and white, so that operations that carry attributes have some to carry.
inline FMeshData WithAttributes(FMeshData Mesh, const FVector& Normal = FVector(0.f, 0.f, 1.f))
{
	const int32 NumVerts = Mesh.Verts.Num();
	Mesh.Normals.Init(Normal, NumVerts);
	Mesh.UVs.SetNum(NumVerts);
	Mesh.Colors.Init(FLinearColor(1.f, 1.f, 1.f, 1.f), NumVerts);
	for (int32 Vertex = 0; Vertex < NumVerts; ++Vertex)
	{
		Mesh.UVs[Vertex] = FVector2D(Mesh.Verts[Vertex].X, Mesh.Verts[Vertex].Y);
	}
	return Mesh;
}

// Turns every triangle over by swapping its second and third corners (the triangle order stays).
inline FMeshData ReverseWinding(FMeshData Mesh)
{
	for (int32 TriPos = 0; TriPos + 2 < Mesh.Tris.Num(); TriPos += 3)
	{
		std::swap(Mesh.Tris[TriPos + 1], Mesh.Tris[TriPos + 2]);
	}
	return Mesh;
}

// The same triangles in a random order, as exported meshes come; the same seed gives the same order.
inline FMeshData ShuffledTriangles(FMeshData Mesh, uint32_t Seed)
{
	const int32 NumTris = Mesh.Tris.Num() / 3;
	std::mt19937 Engine(Seed);
	for (int32 Tri = NumTris - 1; Tri > 0; --Tri)
	{
		const int32 Other = static_cast<int32>(Engine() % static_cast<uint32_t>(Tri + 1));
		for (int32 Corner = 0; Corner < 3; ++Corner)
		{
			std::swap(Mesh.Tris[3 * Tri + Corner], Mesh.Tris[3 * Other + Corner]);
		}
	}
	return Mesh;
}

// The same triangles with a vertex of their own at every corner; attribute arrays that cover every
// vertex are carried along, shorter ones are dropped.
inline FMeshData Soup(const FMeshData& Mesh)
{
	FMeshData Out;
	const int32 NumVerts = Mesh.Verts.Num();
	const bool bNormals = Mesh.Normals.Num() >= NumVerts, bUVs = Mesh.UVs.Num() >= NumVerts, bColors = Mesh.Colors.Num() >= NumVerts;
	const int32 NumCorners = Mesh.Tris.Num() / 3 * 3;
	Out.Verts.Reserve(NumCorners);
	Out.Tris.Reserve(NumCorners);
	for (int32 Corner = 0; Corner < NumCorners; ++Corner)
	{
		const int32 Index = Mesh.Tris[Corner];
		Out.Tris.Add(Out.Verts.Add(Mesh.Verts[Index]));
		if (bNormals)
		{
			Out.Normals.Add(Mesh.Normals[Index]);
		}
		if (bUVs)
		{
			Out.UVs.Add(Mesh.UVs[Index]);
		}
		if (bColors)
		{
			Out.Colors.Add(Mesh.Colors[Index]);
		}
	}
	return Out;
}

// A copy with every position (and normal) moved by Transform: rotated copies for booleans and hulls.
inline FMeshData Transformed(FMeshData Mesh, const FTransform& Transform)
{
	for (FVector& Vert : Mesh.Verts)
	{
		Vert = Transform.TransformPosition(Vert);
	}
	for (FVector& Normal : Mesh.Normals)
	{
		Normal = Transform.TransformVectorNoScale(Normal);
	}
	return Mesh;
}
// Signed volume of a record's triangles in double precision, for checking the library's own measures
// and the results of booleans and slices (a soup's triangles close up when the mesh does).
template <typename MeshType>
double SignedVolume(const MeshType& Mesh)
{
	double Volume = 0.0;
	for (int32 TriPos = 0; TriPos + 2 < Mesh.Tris.Num(); TriPos += 3)
	{
		const auto& A = Mesh.Verts[Mesh.Tris[TriPos]];
		const auto& B = Mesh.Verts[Mesh.Tris[TriPos + 1]];
		const auto& C = Mesh.Verts[Mesh.Tris[TriPos + 2]];
		Volume += (double(A.X) * (double(B.Y) * C.Z - double(B.Z) * C.Y) - double(A.Y) * (double(B.X) * C.Z - double(B.Z) * C.X) +
					  double(A.Z) * (double(B.X) * C.Y - double(B.Y) * C.X)) /
			6.0;
	}
	return Volume;
}
} // namespace KorvikTestShapes
