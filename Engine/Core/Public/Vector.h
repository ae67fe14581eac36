/*
 * Supplies the float vectors in three and two dimensions, and an integer point, as plain values
 * that start at zero. Arithmetic operators work per component, while | and ^ are the dot and cross
 * products. Nothing records whether a vector has unit length: functions that take a normal rely on
 * the caller to have normalised it. Normalize does so in place and reports success, GetSafeNormal
 * returns a copy and falls back to zero. Comparison comes as exact == and as Equals with a
 * tolerance.
 */
#pragma once
#include "MathUtility.h"

// The declaration is enough for the return types below, and it lets Rotation.h include this header
// without a cycle.
struct FRotator;

struct FVector
{
	float X = 0.f;
	float Y = 0.f;
	float Z = 0.f;

	static const FVector ZeroVector;
	static const FVector OneVector;
	static const FVector UpVector;
	static const FVector ForwardVector;
	static const FVector RightVector;

	constexpr FVector() = default;
	constexpr FVector(float InX, float InY, float InZ) : X(InX), Y(InY), Z(InZ) {}
	// Explicit, so a number never becomes a vector unasked; FVector(2.f) is (2, 2, 2).
	constexpr explicit FVector(float InF) : X(InF), Y(InF), Z(InF) {}

	constexpr FVector operator+(const FVector& V) const { return {X + V.X, Y + V.Y, Z + V.Z}; }
	constexpr FVector operator-(const FVector& V) const { return {X - V.X, Y - V.Y, Z - V.Z}; }
	constexpr FVector operator*(const FVector& V) const { return {X * V.X, Y * V.Y, Z * V.Z}; }
	// Nothing guards against a zero component in V, which yields an infinity or a NaN on that
	// axis.
	constexpr FVector operator/(const FVector& V) const { return {X / V.X, Y / V.Y, Z / V.Z}; }
	constexpr FVector operator*(float S) const { return {X * S, Y * S, Z * S}; }
	// Divides once and multiplies three times, so the last bit may differ from a true division per
	// component. S must not be 0: the reciprocal would be infinite, and a component of 0 would
	// turn into NaN.
	FVector operator/(float S) const
	{
		const float Inv = 1.f / S;
		return {X * Inv, Y * Inv, Z * Inv};
	}
	constexpr FVector operator+(float S) const { return {X + S, Y + S, Z + S}; }
	constexpr FVector operator-(float S) const { return {X - S, Y - S, Z - S}; }
	constexpr FVector operator-() const { return {-X, -Y, -Z}; }
	FVector& operator+=(const FVector& V)
	{
		X += V.X;
		Y += V.Y;
		Z += V.Z;
		return *this;
	}
	FVector& operator-=(const FVector& V)
	{
		X -= V.X;
		Y -= V.Y;
		Z -= V.Z;
		return *this;
	}
	FVector& operator*=(const FVector& V)
	{
		X *= V.X;
		Y *= V.Y;
		Z *= V.Z;
		return *this;
	}
	// S is taken by value, so V *= V.X scales all three components by the old X.
	FVector& operator*=(float S)
	{
		X *= S;
		Y *= S;
		Z *= S;
		return *this;
	}
	FVector& operator/=(float S)
	{
		const float Inv = 1.f / S;
		X *= Inv;
		Y *= Inv;
		Z *= Inv;
		return *this;
	}
	// Dot and cross products, as the engine writes them.
	constexpr float operator|(const FVector& V) const { return X * V.X + Y * V.Y + Z * V.Z; }
	// Order matters, as B ^ A is the negation of A ^ B: (1, 0, 0) ^ (0, 1, 0) is (0, 0, 1). In C++
	// both | and ^ bind more loosely than arithmetic and comparison, so write (A | B) > 0.f with
	// the parentheses.
	constexpr FVector operator^(const FVector& V) const { return {Y * V.Z - Z * V.Y, Z * V.X - X * V.Z, X * V.Y - Y * V.X}; }
	static constexpr float DotProduct(const FVector& A, const FVector& B) { return A | B; }
	static constexpr FVector CrossProduct(const FVector& A, const FVector& B) { return A ^ B; }

	constexpr bool operator==(const FVector& V) const { return X == V.X && Y == V.Y && Z == V.Z; }
	constexpr bool operator!=(const FVector& V) const { return !(*this == V); }
	// Tests each axis by itself, bounds included, so it accepts a box and not a sphere: with
	// Tolerance 1 a difference of (1, 1, 1) passes although its length is about 1.73. A NaN
	// component makes it false.
	bool Equals(const FVector& V, float Tolerance = KINDA_SMALL_NUMBER) const
	{
		return FMath::Abs(X - V.X) <= Tolerance && FMath::Abs(Y - V.Y) <= Tolerance && FMath::Abs(Z - V.Z) <= Tolerance;
	}

	float& operator[](int32 Index)
	{
		// The check carries the range, since the selection below sends every index other than 0
		// and 1 to Z.
		check(Index >= 0 && Index < 3);
		return Index == 0 ? X : (Index == 1 ? Y : Z);
	}
	float operator[](int32 Index) const
	{
		check(Index >= 0 && Index < 3);
		return Index == 0 ? X : (Index == 1 ? Y : Z);
	}
	float& Component(int32 Index) { return (*this)[Index]; }
	float Component(int32 Index) const { return (*this)[Index]; }

	float Size() const { return FMath::Sqrt(X * X + Y * Y + Z * Z); }
	// Spares the square root; enough for comparing lengths, provided the other side is squared
	// too.
	constexpr float SizeSquared() const { return X * X + Y * Y + Z * Z; }
	float Size2D() const { return FMath::Sqrt(X * X + Y * Y); }
	constexpr float SizeSquared2D() const { return X * X + Y * Y; }
	bool IsZero() const { return X == 0.f && Y == 0.f && Z == 0.f; }
	bool IsNearlyZero(float Tolerance = KINDA_SMALL_NUMBER) const
	{
		return FMath::Abs(X) <= Tolerance && FMath::Abs(Y) <= Tolerance && FMath::Abs(Z) <= Tolerance;
	}
	// Infinite components count as well, because the test is for finite values.
	bool ContainsNaN() const { return !FMath::IsFinite(X) || !FMath::IsFinite(Y) || !FMath::IsFinite(Z); }
	// Measures the squared length, which departs from 1 about twice as fast as the length: a
	// length of 1.01 gives 1.0201.
	bool IsNormalized() const { return FMath::Abs(1.f - SizeSquared()) < THRESH_VECTOR_NORMALIZED; }

	// Scales to unit length only when the squared length exceeds Tolerance; otherwise leaves the vector
	// unchanged (not zeroed) and returns false.
	bool Normalize(float Tolerance = SMALL_NUMBER)
	{
		const float SquareSum = X * X + Y * Y + Z * Z;
		// Tolerance is held against the squared length, so a vector of length 0.01 is judged as
		// 0.0001. A NaN sum fails the comparison and takes the false path.
		if (SquareSum > Tolerance)
		{
			const float Scale = FMath::InvSqrt(SquareSum);
			X *= Scale;
			Y *= Scale;
			Z *= Scale;
			return true;
		}
		return false;
	}
	// The unit vector, or the zero vector when the length is too small.
	FVector GetSafeNormal(float Tolerance = SMALL_NUMBER) const
	{
		const float SquareSum = X * X + Y * Y + Z * Z;
		// A vector already at exactly unit length comes back bit for bit, with no root taken and
		// no rounding added.
		if (SquareSum == 1.f)
		{
			return *this;
		}
		// Tolerance has to be above 0 for this test to catch the zero vector. A sum equal to
		// Tolerance is still scaled here, whereas Normalize declines it.
		if (SquareSum < Tolerance)
		{
			return ZeroVector;
		}
		const float Scale = FMath::InvSqrt(SquareSum);
		return {X * Scale, Y * Scale, Z * Scale};
	}
	// Has no length test, so the caller must know that the vector is not zero.
	FVector GetUnsafeNormal() const
	{
		const float Scale = FMath::InvSqrt(X * X + Y * Y + Z * Z);
		return {X * Scale, Y * Scale, Z * Scale};
	}
	FVector GetAbs() const { return {FMath::Abs(X), FMath::Abs(Y), FMath::Abs(Z)}; }
	// The largest signed component: (-5, 1, 2) gives 2, while GetAbsMax gives 5.
	float GetMax() const { return FMath::Max3(X, Y, Z); }
	float GetMin() const { return FMath::Min3(X, Y, Z); }
	float GetAbsMax() const { return FMath::Max3(FMath::Abs(X), FMath::Abs(Y), FMath::Abs(Z)); }
	// Picks per axis, so the result may be neither input: (1, 5, 0) and (3, 2, 4) give (1, 2, 0).
	FVector ComponentMin(const FVector& V) const { return {FMath::Min(X, V.X), FMath::Min(Y, V.Y), FMath::Min(Z, V.Z)}; }
	FVector ComponentMax(const FVector& V) const { return {FMath::Max(X, V.X), FMath::Max(Y, V.Y), FMath::Max(Z, V.Z)}; }
	// Dividing by A | A lets A have any length but zero. Projecting (3, 4, 0) onto (2, 0, 0) gives
	// 6 / 4 = 1.5 and so (3, 0, 0).
	FVector ProjectOnTo(const FVector& A) const { return A * ((*this | A) / (A | A)); }
	// Saves the division and is right only for a unit Normal; (2, 0, 0) in the example above would
	// give (12, 0, 0).
	FVector ProjectOnToNormal(const FVector& Normal) const { return Normal * (*this | Normal); }

	static float Dist(const FVector& A, const FVector& B) { return (B - A).Size(); }
	static float Distance(const FVector& A, const FVector& B) { return Dist(A, B); }
	static constexpr float DistSquared(const FVector& A, const FVector& B) { return (B - A).SizeSquared(); }
	// Signed: positive on the side PlaneNormal points to, negative behind. It is a true distance
	// only when PlaneNormal has unit length.
	static float PointPlaneDist(const FVector& Point, const FVector& PlaneBase, const FVector& PlaneNormal) { return (Point - PlaneBase) | PlaneNormal; }
	static FVector PointPlaneProject(const FVector& Point, const FVector& PlaneBase, const FVector& PlaneNormal)
	{
		// Steps back along the normal by the signed distance, so it works from either side. Point
		// (1, 2, 5) with base (0, 0, 1) and normal (0, 0, 1) lies 4 away and lands on (1, 2, 1).
		return Point - PlaneNormal * PointPlaneDist(Point, PlaneBase, PlaneNormal);
	}
	// Takes no plane base because V is a direction: only its part along the unit normal is
	// removed.
	static FVector VectorPlaneProject(const FVector& V, const FVector& PlaneNormal) { return V - V.ProjectOnToNormal(PlaneNormal); }

	// The rotator that points the X axis along this vector (no roll).
	FRotator Rotation() const;
	FRotator ToOrientationRotator() const;
};

inline constexpr FVector operator*(float S, const FVector& V) { return V * S; }

inline uint32 GetTypeHash(const FVector& V)
{
	uint32 Bits[3];
	// Guards the copy below: padding or an added field in FVector would stop the build here.
	static_assert(sizeof(Bits) == sizeof(FVector));
	__builtin_memcpy(Bits, &V, sizeof(Bits));
	// A different multiplier for each axis keeps vectors with swapped components from cancelling
	// into the same hash. The products wrap as unsigned values.
	return Bits[0] * 73856093u ^ Bits[1] * 19349663u ^ Bits[2] * 83492791u;
}

struct FVector2D
{
	float X = 0.f;
	float Y = 0.f;

	static const FVector2D ZeroVector;
	static const FVector2D UnitVector;

	constexpr FVector2D() = default;
	constexpr FVector2D(float InX, float InY) : X(InX), Y(InY) {}
	// Drops Z, hence explicit.
	constexpr explicit FVector2D(const FVector& V) : X(V.X), Y(V.Y) {}

	constexpr FVector2D operator+(const FVector2D& V) const { return {X + V.X, Y + V.Y}; }
	constexpr FVector2D operator-(const FVector2D& V) const { return {X - V.X, Y - V.Y}; }
	constexpr FVector2D operator*(const FVector2D& V) const { return {X * V.X, Y * V.Y}; }
	constexpr FVector2D operator/(const FVector2D& V) const { return {X / V.X, Y / V.Y}; }
	constexpr FVector2D operator*(float S) const { return {X * S, Y * S}; }
	FVector2D operator/(float S) const
	{
		const float Inv = 1.f / S;
		return {X * Inv, Y * Inv};
	}
	constexpr FVector2D operator+(float S) const { return {X + S, Y + S}; }
	constexpr FVector2D operator-(float S) const { return {X - S, Y - S}; }
	constexpr FVector2D operator-() const { return {-X, -Y}; }
	FVector2D& operator+=(const FVector2D& V)
	{
		X += V.X;
		Y += V.Y;
		return *this;
	}
	FVector2D& operator-=(const FVector2D& V)
	{
		X -= V.X;
		Y -= V.Y;
		return *this;
	}
	FVector2D& operator*=(float S)
	{
		X *= S;
		Y *= S;
		return *this;
	}
	FVector2D& operator*=(const FVector2D& V)
	{
		X *= V.X;
		Y *= V.Y;
		return *this;
	}
	constexpr float operator|(const FVector2D& V) const { return X * V.X + Y * V.Y; }
	// In two dimensions the cross product is a single number, the Z of the 3D one. Its sign tells
	// the turn from this vector to V: (1, 0) ^ (0, 1) is 1, and swapped it is -1.
	constexpr float operator^(const FVector2D& V) const { return X * V.Y - Y * V.X; }
	constexpr bool operator==(const FVector2D& V) const { return X == V.X && Y == V.Y; }
	constexpr bool operator!=(const FVector2D& V) const { return !(*this == V); }
	bool Equals(const FVector2D& V, float Tolerance = KINDA_SMALL_NUMBER) const { return FMath::Abs(X - V.X) <= Tolerance && FMath::Abs(Y - V.Y) <= Tolerance; }
	float Size() const { return FMath::Sqrt(X * X + Y * Y); }
	constexpr float SizeSquared() const { return X * X + Y * Y; }
	static float Distance(const FVector2D& A, const FVector2D& B) { return (B - A).Size(); }
	static constexpr float DistSquared(const FVector2D& A, const FVector2D& B) { return (B - A).SizeSquared(); }
	// Same contract as FVector::Normalize: a vector that is too short stays as it is and the
	// result is false.
	bool Normalize(float Tolerance = SMALL_NUMBER)
	{
		const float SquareSum = X * X + Y * Y;
		if (SquareSum > Tolerance)
		{
			const float Scale = FMath::InvSqrt(SquareSum);
			X *= Scale;
			Y *= Scale;
			return true;
		}
		return false;
	}
	FVector2D GetSafeNormal(float Tolerance = SMALL_NUMBER) const
	{
		const float SquareSum = X * X + Y * Y;
		if (SquareSum == 1.f)
		{
			return *this;
		}
		// Unlike Normalize, a vector that is too short comes back as zero, so callers need no
		// separate success flag.
		if (SquareSum < Tolerance)
		{
			return ZeroVector;
		}
		const float Scale = FMath::InvSqrt(SquareSum);
		return {X * Scale, Y * Scale};
	}
	bool ContainsNaN() const { return !FMath::IsFinite(X) || !FMath::IsFinite(Y); }
};

inline constexpr FVector2D operator*(float S, const FVector2D& V) { return V * S; }

struct FIntPoint
{
	int32 X = 0;
	int32 Y = 0;
	constexpr FIntPoint() = default;
	constexpr FIntPoint(int32 InX, int32 InY) : X(InX), Y(InY) {}
	constexpr bool operator==(const FIntPoint& P) const { return X == P.X && Y == P.Y; }
	constexpr bool operator!=(const FIntPoint& P) const { return !(*this == P); }
};

// The casts come before the multiplication so that negative or large coordinates wrap as unsigned
// values; the signed product could overflow, which C++ leaves undefined. An X of -1 enters as
// 4294967295.
inline uint32 GetTypeHash(const FIntPoint& P) { return static_cast<uint32>(P.X) * 73856093u ^ static_cast<uint32>(P.Y) * 19349663u; }
