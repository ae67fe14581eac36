#pragma once
// Comparers shared by the test programs: vectors within a tolerance, point lists, whole records and
// the checks that a result is a sound mesh.
#include "KorvikMeshChecks.h"
#include "KorvikTypes.h"
#include <gtest/gtest.h>
#include <limits>

namespace KorvikTestCompare
{
using KorvikMeshChecks::IsEmptyRecord;
using KorvikMeshChecks::IsWellFormed;
using KorvikMeshChecks::SameArrays;
using KorvikMeshChecks::SameReflectedFields;

inline void ExpectNearVector(const FVector& Actual, const FVector& Expected, float Tolerance, const char* What = "")
{
	EXPECT_NEAR(Actual.X, Expected.X, Tolerance) << What;
	EXPECT_NEAR(Actual.Y, Expected.Y, Tolerance) << What;
	EXPECT_NEAR(Actual.Z, Expected.Z, Tolerance) << What;
}

// Same length, and each point within Tolerance on every axis.
inline void ExpectPoints(const TArray<FVector>& Actual, const TArray<FVector>& Expected, const char* What = "", float Tolerance = 1e-5f)
{
	ASSERT_EQ(Actual.Num(), Expected.Num()) << What;
	for (int32 Index = 0; Index < Expected.Num(); ++Index)
	{
		EXPECT_TRUE(Actual[Index].Equals(Expected[Index], Tolerance)) << What << " point " << Index;
	}
}

inline void ExpectSameCallerFieldsAndBounds(const FMeshData& A, const FMeshData& B)
{
	EXPECT_EQ(A.Time, B.Time);
	EXPECT_EQ(A.Updated, B.Updated);
	EXPECT_EQ(A.BoundsMin, B.BoundsMin);
	EXPECT_EQ(A.BoundsMax, B.BoundsMax);
	EXPECT_EQ(A.BoundsSize, B.BoundsSize);
	EXPECT_EQ(A.BoundsCenter, B.BoundsCenter);
	EXPECT_EQ(A.BoundsRadius, B.BoundsRadius);
}

// Every field, the cached bounds included.
inline void ExpectEqualMesh(const FMeshData& A, const FMeshData& B)
{
	EXPECT_EQ(A.Verts, B.Verts);
	EXPECT_EQ(A.Tris, B.Tris);
	EXPECT_EQ(A.Normals, B.Normals);
	EXPECT_EQ(A.UVs, B.UVs);
	EXPECT_EQ(A.Colors, B.Colors);
	ExpectSameCallerFieldsAndBounds(A, B);
}

inline float Inf() { return std::numeric_limits<float>::infinity(); }
inline float NaN() { return std::numeric_limits<float>::quiet_NaN(); }
} // namespace KorvikTestCompare
