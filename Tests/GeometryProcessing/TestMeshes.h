// Small meshes built in code for the geometry tests.
#pragma once

#include "DynamicMesh3.h"

namespace Geometry::TestMeshes
{

// Axis-aligned box from Min to Max, outward faces, optionally subdivided N times per side.
inline FDynamicMesh3 MakeBox(const FVector3d& Min, const FVector3d& Max, int N = 1, bool bAttributes = false)
{
	FDynamicMesh3 Mesh(bAttributes, bAttributes, bAttributes, false);
	// Each face is a grid over (U, V) with its normal along +W; corners shared along the box edges
	// are found by position so the box is closed.
	std::vector<std::pair<FVector3d, int>> Known;
	const auto VertexAt = [&](const FVector3d& P) {
		for (const auto& [Q, ID] : Known)
		{
			if ((P - Q).SquaredLength() < 1e-20)
				return ID;
		}
		const int ID = Mesh.AppendVertex(P);
		Known.push_back({P, ID});
		return ID;
	};
	const FVector3d Size = Max - Min;
	for (int Axis = 0; Axis < 3; ++Axis)
	{
		for (int Side = 0; Side < 2; ++Side)
		{
			const int U = (Axis + 1) % 3, V = (Axis + 2) % 3;
			std::vector<int> Grid((N + 1) * (N + 1));
			for (int i = 0; i <= N; ++i)
			{
				for (int j = 0; j <= N; ++j)
				{
					FVector3d P;
					P[Axis] = Side ? Max[Axis] : Min[Axis];
					P[U] = Min[U] + Size[U] * i / N;
					P[V] = Min[V] + Size[V] * j / N;
					Grid[i * (N + 1) + j] = VertexAt(P);
				}
			}
			for (int i = 0; i < N; ++i)
			{
				for (int j = 0; j < N; ++j)
				{
					const int A = Grid[i * (N + 1) + j], B = Grid[(i + 1) * (N + 1) + j];
					const int C = Grid[(i + 1) * (N + 1) + j + 1], D = Grid[i * (N + 1) + j + 1];
					// U x V = +Axis: counter-clockwise seen from +Axis
					if (Side)
					{
						Mesh.AppendTriangle(A, B, C);
						Mesh.AppendTriangle(A, C, D);
					}
					else
					{
						Mesh.AppendTriangle(A, C, B);
						Mesh.AppendTriangle(A, D, C);
					}
				}
			}
		}
	}
	return Mesh;
}

// Flat grid in the XY plane from (0,0) to (Size,Size), N cells per side, facing +Z.
inline FDynamicMesh3 MakeGrid(int N, double Size = 1.0)
{
	FDynamicMesh3 Mesh;
	for (int i = 0; i <= N; ++i)
	{
		for (int j = 0; j <= N; ++j)
		{
			Mesh.AppendVertex(FVector3d(Size * i / N, Size * j / N, 0));
		}
	}
	for (int i = 0; i < N; ++i)
	{
		for (int j = 0; j < N; ++j)
		{
			const int A = i * (N + 1) + j, B = (i + 1) * (N + 1) + j, C = (i + 1) * (N + 1) + j + 1, D = i * (N + 1) + j + 1;
			Mesh.AppendTriangle(A, B, C);
			Mesh.AppendTriangle(A, C, D);
		}
	}
	return Mesh;
}

// UV sphere of radius R at the origin.
inline FDynamicMesh3 MakeSphere(double R, int Slices, int Stacks)
{
	FDynamicMesh3 Mesh;
	const double Pi = 3.14159265358979323846;
	const int Top = Mesh.AppendVertex(FVector3d(0, 0, R));
	std::vector<int> Rings;
	for (int s = 1; s < Stacks; ++s)
	{
		const double Phi = Pi * s / Stacks;
		for (int k = 0; k < Slices; ++k)
		{
			const double Theta = 2 * Pi * k / Slices;
			Rings.push_back(Mesh.AppendVertex(FVector3d(R * std::sin(Phi) * std::cos(Theta), R * std::sin(Phi) * std::sin(Theta), R * std::cos(Phi))));
		}
	}
	const int Bottom = Mesh.AppendVertex(FVector3d(0, 0, -R));
	const auto Ring = [&](int s, int k) { return Rings[(s - 1) * Slices + (k % Slices)]; };
	for (int k = 0; k < Slices; ++k)
	{
		Mesh.AppendTriangle(Top, Ring(1, k), Ring(1, k + 1));
		Mesh.AppendTriangle(Bottom, Ring(Stacks - 1, k + 1), Ring(Stacks - 1, k));
	}
	for (int s = 1; s < Stacks - 1; ++s)
	{
		for (int k = 0; k < Slices; ++k)
		{
			Mesh.AppendTriangle(Ring(s, k), Ring(s + 1, k), Ring(s + 1, k + 1));
			Mesh.AppendTriangle(Ring(s, k), Ring(s + 1, k + 1), Ring(s, k + 1));
		}
	}
	return Mesh;
}

// Signed volume by the divergence theorem; positive for a closed outward mesh.
inline double SignedVolume(const FDynamicMesh3& Mesh)
{
	double Volume = 0;
	for (int T : Mesh.TriangleIndicesItr())
	{
		const FIndex3i Tri = Mesh.GetTriangle(T);
		Volume += Mesh.GetVertex(Tri.A).Dot(Mesh.GetVertex(Tri.B).Cross(Mesh.GetVertex(Tri.C))) / 6.0;
	}
	return Volume;
}

inline double SurfaceArea(const FDynamicMesh3& Mesh)
{
	double Area = 0;
	for (int T : Mesh.TriangleIndicesItr())
	{
		Area += Mesh.GetTriArea(T);
	}
	return Area;
}

} // namespace Geometry::TestMeshes
