#pragma once
// Small meshes shared by the editing tests.
#include "KorvikBPLibrary.h"
#include "KorvikTestCompare.h"
#include "KorvikTestShapes.h"
#include <gtest/gtest.h>
#include <limits>

namespace EditingTest
{
using KorvikTestShapes::Cube;

// A record whose arrays are all non-empty and whose caller fields and bounds are set.
inline FMeshData Decorated(FMeshData Mesh, float Time = 7.f)
{
	for (int32 Index = 0; Index < Mesh.Verts.Num(); ++Index)
	{
		Mesh.Normals.Add(FVector(0.f, 0.f, 1.f));
		Mesh.UVs.Add(FVector2D(static_cast<float>(Index), 0.5f));
		Mesh.Colors.Add(FLinearColor(0.f, 0.f, static_cast<float>(Index), 1.f));
	}
	Mesh.Time = Time;
	Mesh.Updated = true;
	Mesh.BoundsMin = FVector(-1.f, -1.f, -1.f);
	Mesh.BoundsMax = FVector(1.f, 1.f, 1.f);
	Mesh.BoundsRadius = 3.f;
	return Mesh;
}

using KorvikTestCompare::Inf;
using KorvikTestCompare::IsEmptyRecord;
using KorvikTestCompare::IsWellFormed;
using KorvikTestCompare::NaN;
using KorvikTestCompare::SameArrays;

// The meshes of the bad-input list: each must pass through an operation without a crash or a read
// outside an array.
inline TArray<FMeshData> BadMeshes()
{
	TArray<FMeshData> Meshes;
	Meshes.Add(FMeshData());
	{
		FMeshData Short = Decorated(Cube(FVector(0.f, 0.f, 0.f), 1.f));
		Short.Normals.SetNum(3);
		Short.UVs.SetNum(1);
		Short.Colors.SetNum(0);
		Meshes.Add(Short);
	}
	{
		FMeshData BadIndices = Decorated(Cube(FVector(0.f, 0.f, 0.f), 1.f));
		BadIndices.Tris.Add(-1);
		BadIndices.Tris.Add(8);
		BadIndices.Tris.Add(2147483647);
		BadIndices.Tris.Add(1); // a trailing incomplete triangle
		BadIndices.Tris[4] = -2147483647 - 1;
		Meshes.Add(BadIndices);
	}
	{
		FMeshData Strange = Decorated(Cube(FVector(0.f, 0.f, 0.f), 1.f));
		Strange.Verts[0] = FVector(NaN(), 0.f, 0.f);
		Strange.Verts[1] = FVector(Inf(), -Inf(), 0.f);
		Strange.Verts[2] = FVector(3e38f, -3e38f, 1e30f);
		Strange.Normals[3] = FVector(NaN(), NaN(), NaN());
		Meshes.Add(Strange);
	}
	{
		FMeshData NoTris;
		NoTris.Verts = {FVector(1.f, 2.f, 3.f), FVector(4.f, 5.f, 6.f)};
		NoTris.Tris = {0, 1};
		Meshes.Add(NoTris);
	}
	return Meshes;
}

inline const float BadTolerances[] = {0.f, -1.f, -0.f, 1e-45f, 1e30f, 3.4e38f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
	-std::numeric_limits<float>::infinity()};

// A million vertices at one position, joined by a third as many triangles.
inline FMeshData CoincidentMillion()
{
	FMeshData Mesh;
	const int32 Num = 1000000;
	Mesh.Verts.Init(FVector(0.25f, 0.25f, 0.25f), Num);
	Mesh.Normals.Init(FVector(0.f, 0.f, 1.f), Num);
	Mesh.Tris.SetNum(Num - Num % 3);
	for (int32 Index = 0; Index < Mesh.Tris.Num(); ++Index)
	{
		Mesh.Tris[Index] = Index;
	}
	return Mesh;
}
} // namespace EditingTest
