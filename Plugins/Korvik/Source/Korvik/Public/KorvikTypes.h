#pragma once
// The library's records, keys, enumerations and the background boolean's delegate type.
#include "CoreUObject.h"

// A mesh: positions, triangle corners (three per triangle), per-vertex attributes in the order of
// Verts, two fields of the caller's own, and a cached box that scripts do not see.
struct FMeshData
{
	TArray<FVector> Verts;
	TArray<int32> Tris;
	TArray<FVector> Normals;
	TArray<FVector2D> UVs;
	TArray<FLinearColor> Colors;
	float Time = 0.f;
	bool Updated = false;

	// Cached bounds; a radius of 0 marks the cache as stale.
	FVector BoundsMin;
	FVector BoundsMax;
	FVector BoundsSize;
	FVector BoundsCenter;
	float BoundsRadius = 0.f;

	// Copies are deep; a move takes the arrays and leaves the source's empty while both keep Time,
	// Updated and the cached bounds.
	FMeshData() = default;
	FMeshData(const FMeshData&) = default;
	FMeshData(FMeshData&&) noexcept = default;
	FMeshData& operator=(const FMeshData&) = default;
	FMeshData& operator=(FMeshData&&) noexcept = default;
};

// A named collection of meshes, with a cached box over the meshes of Array.
struct FMeshDataStorage
{
	TArray<FMeshData> Array;
	TMap<FName, FMeshData> Map;
	FName Name;
	float Time = 0.f;
	bool Updated = false;

	FVector BoundsMin;
	FVector BoundsMax;
	FVector BoundsSize;
	FVector BoundsCenter;
	float BoundsRadius = 0.f;
};

// Spheres whose vertices collapse onto target points.
struct FCollapseVerts
{
	TArray<FVector> Locations;
	TArray<float> Radii;
	TArray<FVector> CollapseTo;
};

// A pair of integers: as an edge-map key two vertex indices, as its value two triangle positions.
// (1, 2) and (2, 1) are different keys.
struct FTriEdge
{
	int32 A = 0;
	int32 B = 0;

	FTriEdge() = default;
	FTriEdge(int32 InA, int32 InB) : A(InA), B(InB) {}
	bool operator==(const FTriEdge& Other) const { return A == Other.A && B == Other.B; }
	bool operator!=(const FTriEdge& Other) const { return !(*this == Other); }
};

// A grid cell, pixel position or neighbour offset.
struct FCoord
{
	int32 X = 0;
	int32 Y = 0;
	int32 Z = 0;
	int32 A = 0;

	FCoord() = default;
	FCoord(int32 InX, int32 InY, int32 InZ, int32 InA = 0) : X(InX), Y(InY), Z(InZ), A(InA) {}
	bool operator==(const FCoord& Other) const { return X == Other.X && Y == Other.Y && Z == Other.Z && A == Other.A; }
	bool operator!=(const FCoord& Other) const { return !(*this == Other); }
};

// Products and sums wrap in 32 bits, as signed arithmetic on the target does.
inline uint32 GetTypeHash(const FTriEdge& Edge) { return static_cast<uint32>(Edge.A) * 137u + static_cast<uint32>(Edge.B) * 149u; }
inline uint32 GetTypeHash(const FCoord& Cell)
{
	return static_cast<uint32>(Cell.X) * 137u + static_cast<uint32>(Cell.Y) * 149u + static_cast<uint32>(Cell.Z) * 163u + static_cast<uint32>(Cell.A) * 191u;
}
// Maps file cells by a hash of their own: the registered one above gives a dense 3D grid of cells
// far fewer values than cells. Y, Z and A are spread by large odd factors; X is added as it is, so
// the cells along a row stay in neighbouring buckets.
template <>
struct TMapKeyHash<FCoord>
{
	static uint32 Hash(const FCoord& Cell)
	{
		return static_cast<uint32>(Cell.X) + static_cast<uint32>(Cell.Y) * 0x9E3779B1u + static_cast<uint32>(Cell.Z) * 0x85EBCA77u +
			static_cast<uint32>(Cell.A) * 0xC2B2AE3Du;
	}
};

enum class AxisEnum : uint8
{
	E_X = 0,
	E_Y = 1,
	E_Z = 2,
	E_None = 3
};

enum class BooleanType : uint8
{
	E_None = 0,
	E_Union = 1,
	E_Intersection = 2,
	E_Difference = 3,
	E_TrimInside = 4,
	E_TrimOutside = 5,
	E_NewGroupInside = 6,
	E_NewGroupOutside = 7
};

enum class ColorChannelEnum : uint8
{
	E_R = 0,
	E_G = 1,
	E_B = 2,
	E_A = 3,
	E_None = 4
};

enum class InterpolationTypeEnum : uint8
{
	E_None = 0,
	E_Nearest = 1,
	E_Linear = 2
};

enum class LoopPreProcessType : uint8
{
	E_None = 0,
	E_Uniform = 1,
	E_SubDivide = 2,
	E_Reduce = 3,
	E_RemoveColinear = 4
};

enum class StripSide : uint8
{
	E_LeftSided = 0,
	E_Centered = 1,
	E_RightSided = 2
};

DECLARE_DYNAMIC_DELEGATE_OneParam(FAsyncBooleanDelegate, const FMeshData&, out)
