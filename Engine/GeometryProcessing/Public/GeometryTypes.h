// Small value types of the geometry-processing layer. They depend on nothing but the standard
// library so the layer can be built and tested on its own; the engine layer converts its own
// vectors and transforms into these at the boundary.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace Geometry
{

// Programming errors inside the layer (ids out of range and the like) stop the program in every
// build, so a fault never reads memory silently.
[[noreturn]] inline void CheckFailed(const char* Expr, const char* File, int Line)
{
	std::fprintf(stderr, "GeometryProcessing check failed: %s (%s:%d)\n", Expr, File, Line);
	std::abort();
}

#define GEOMETRY_CHECK(Expr) ((Expr) ? (void)0 : ::Geometry::CheckFailed(#Expr, __FILE__, __LINE__))

template <typename RealType>
struct TVector3
{
	RealType X = 0, Y = 0, Z = 0;

	constexpr TVector3() = default;
	constexpr TVector3(RealType InX, RealType InY, RealType InZ) : X(InX), Y(InY), Z(InZ) {}
	template <typename OtherType>
	explicit constexpr TVector3(const TVector3<OtherType>& Other)
		: X(static_cast<RealType>(Other.X)), Y(static_cast<RealType>(Other.Y)), Z(static_cast<RealType>(Other.Z))
	{}

	static constexpr TVector3 Zero() { return TVector3(0, 0, 0); }
	static constexpr TVector3 One() { return TVector3(1, 1, 1); }
	static constexpr TVector3 UnitX() { return TVector3(1, 0, 0); }
	static constexpr TVector3 UnitY() { return TVector3(0, 1, 0); }
	static constexpr TVector3 UnitZ() { return TVector3(0, 0, 1); }

	RealType& operator[](int Index) { return Index == 0 ? X : (Index == 1 ? Y : Z); }
	RealType operator[](int Index) const { return Index == 0 ? X : (Index == 1 ? Y : Z); }

	constexpr TVector3 operator+(const TVector3& V) const { return TVector3(X + V.X, Y + V.Y, Z + V.Z); }
	constexpr TVector3 operator-(const TVector3& V) const { return TVector3(X - V.X, Y - V.Y, Z - V.Z); }
	constexpr TVector3 operator-() const { return TVector3(-X, -Y, -Z); }
	constexpr TVector3 operator*(RealType S) const { return TVector3(X * S, Y * S, Z * S); }
	constexpr TVector3 operator/(RealType S) const { return TVector3(X / S, Y / S, Z / S); }
	TVector3& operator+=(const TVector3& V)
	{
		X += V.X;
		Y += V.Y;
		Z += V.Z;
		return *this;
	}
	TVector3& operator-=(const TVector3& V)
	{
		X -= V.X;
		Y -= V.Y;
		Z -= V.Z;
		return *this;
	}
	TVector3& operator*=(RealType S)
	{
		X *= S;
		Y *= S;
		Z *= S;
		return *this;
	}
	constexpr bool operator==(const TVector3& V) const { return X == V.X && Y == V.Y && Z == V.Z; }
	constexpr bool operator!=(const TVector3& V) const { return !(*this == V); }

	constexpr RealType Dot(const TVector3& V) const { return X * V.X + Y * V.Y + Z * V.Z; }
	constexpr TVector3 Cross(const TVector3& V) const { return TVector3(Y * V.Z - Z * V.Y, Z * V.X - X * V.Z, X * V.Y - Y * V.X); }
	constexpr RealType SquaredLength() const { return X * X + Y * Y + Z * Z; }
	RealType Length() const { return std::sqrt(SquaredLength()); }
	bool IsFinite() const { return std::isfinite(X) && std::isfinite(Y) && std::isfinite(Z); }

	// Leaves a vector that is too short to have a direction as it is and reports it.
	bool Normalize(RealType Epsilon = 0)
	{
		const RealType Len = Length();
		if (!(Len > Epsilon))
		{
			return false;
		}
		X /= Len;
		Y /= Len;
		Z /= Len;
		return true;
	}
	TVector3 Normalized(RealType Epsilon = 0) const
	{
		TVector3 Copy(*this);
		return Copy.Normalize(Epsilon) ? Copy : TVector3::Zero();
	}
};

template <typename RealType>
constexpr TVector3<RealType> operator*(RealType S, const TVector3<RealType>& V)
{
	return V * S;
}

template <typename RealType>
struct TVector2
{
	RealType X = 0, Y = 0;

	constexpr TVector2() = default;
	constexpr TVector2(RealType InX, RealType InY) : X(InX), Y(InY) {}

	static constexpr TVector2 Zero() { return TVector2(0, 0); }
	constexpr TVector2 operator+(const TVector2& V) const { return TVector2(X + V.X, Y + V.Y); }
	constexpr TVector2 operator-(const TVector2& V) const { return TVector2(X - V.X, Y - V.Y); }
	constexpr TVector2 operator*(RealType S) const { return TVector2(X * S, Y * S); }
	constexpr bool operator==(const TVector2& V) const { return X == V.X && Y == V.Y; }
	constexpr bool operator!=(const TVector2& V) const { return !(*this == V); }
};

using FVector3d = TVector3<double>;
using FVector3f = TVector3<float>;
using FVector2d = TVector2<double>;
using FVector2f = TVector2<float>;

struct FIndex2i
{
	int A = -1, B = -1;

	constexpr FIndex2i() = default;
	constexpr FIndex2i(int InA, int InB) : A(InA), B(InB) {}
	int& operator[](int Index) { return Index == 0 ? A : B; }
	int operator[](int Index) const { return Index == 0 ? A : B; }
	constexpr bool operator==(const FIndex2i& O) const { return A == O.A && B == O.B; }
	constexpr bool operator!=(const FIndex2i& O) const { return !(*this == O); }
	static constexpr FIndex2i Invalid() { return FIndex2i(-1, -1); }
};

struct FIndex3i
{
	int A = -1, B = -1, C = -1;

	constexpr FIndex3i() = default;
	constexpr FIndex3i(int InA, int InB, int InC) : A(InA), B(InB), C(InC) {}
	int& operator[](int Index) { return Index == 0 ? A : (Index == 1 ? B : C); }
	int operator[](int Index) const { return Index == 0 ? A : (Index == 1 ? B : C); }
	constexpr bool operator==(const FIndex3i& O) const { return A == O.A && B == O.B && C == O.C; }
	constexpr bool operator!=(const FIndex3i& O) const { return !(*this == O); }
	constexpr bool Contains(int V) const { return A == V || B == V || C == V; }
	constexpr int IndexOf(int V) const { return A == V ? 0 : (B == V ? 1 : (C == V ? 2 : -1)); }
	static constexpr FIndex3i Invalid() { return FIndex3i(-1, -1, -1); }
};

struct FQuaterniond
{
	double X = 0, Y = 0, Z = 0, W = 1;

	constexpr FQuaterniond() = default;
	constexpr FQuaterniond(double InX, double InY, double InZ, double InW) : X(InX), Y(InY), Z(InZ), W(InW) {}

	static constexpr FQuaterniond Identity() { return FQuaterniond(0, 0, 0, 1); }

	static FQuaterniond FromAxisAngle(const FVector3d& Axis, double AngleRadians)
	{
		const FVector3d N = Axis.Normalized();
		const double S = std::sin(AngleRadians * 0.5);
		return FQuaterniond(N.X * S, N.Y * S, N.Z * S, std::cos(AngleRadians * 0.5));
	}

	// A quaternion that is not of unit length is normalised before use, so a sloppy caller still
	// gets a rotation; a zero quaternion reads as no rotation.
	FQuaterniond Normalized() const
	{
		const double Len = std::sqrt(X * X + Y * Y + Z * Z + W * W);
		if (!(Len > 0) || !std::isfinite(Len))
		{
			return Identity();
		}
		return FQuaterniond(X / Len, Y / Len, Z / Len, W / Len);
	}

	FVector3d Rotate(const FVector3d& V) const
	{
		// v' = v + 2w (q x v) + 2 q x (q x v)
		const FVector3d Q(X, Y, Z);
		const FVector3d T = Q.Cross(V) * 2.0;
		return V + T * W + Q.Cross(T);
	}
	FVector3d InverseRotate(const FVector3d& V) const { return FQuaterniond(-X, -Y, -Z, W).Rotate(V); }
};

// Scale, then rotation, then translation.
struct FTransform3d
{
	FQuaterniond Rotation;
	FVector3d Translation;
	FVector3d Scale3D = FVector3d::One();

	FTransform3d() = default;
	FTransform3d(const FQuaterniond& InRotation, const FVector3d& InTranslation, const FVector3d& InScale = FVector3d::One())
		: Rotation(InRotation), Translation(InTranslation), Scale3D(InScale)
	{}
	static FTransform3d Identity() { return FTransform3d(); }

	FVector3d TransformPosition(const FVector3d& P) const
	{
		const FVector3d Scaled(P.X * Scale3D.X, P.Y * Scale3D.Y, P.Z * Scale3D.Z);
		return Rotation.Normalized().Rotate(Scaled) + Translation;
	}

	// Normals follow the inverse transpose: divide by the scale, rotate, renormalise. A zero scale
	// component gives no usable direction, so the normal is then left at zero.
	FVector3d TransformNormal(const FVector3d& N) const
	{
		if (Scale3D.X == 0 || Scale3D.Y == 0 || Scale3D.Z == 0)
		{
			return FVector3d::Zero();
		}
		const FVector3d Scaled(N.X / Scale3D.X, N.Y / Scale3D.Y, N.Z / Scale3D.Z);
		return Rotation.Normalized().Rotate(Scaled).Normalized();
	}

	// A mirroring transform turns triangles inside out; callers flip them back.
	bool ReversesOrientation() const { return Scale3D.X * Scale3D.Y * Scale3D.Z < 0; }
};

} // namespace Geometry
