#pragma once
// FMath: single-precision helpers. The build forbids fused or reordered float arithmetic, so these give
// the same results on every machine.
#include "CoreTypes.h"
#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>

#undef PI
constexpr float PI = 3.1415926535897932f;
constexpr float SMALL_NUMBER = 1.e-8f;
constexpr float KINDA_SMALL_NUMBER = 1.e-4f;
constexpr float BIG_NUMBER = 3.4e+38f;
constexpr float THRESH_POINT_ON_PLANE = 0.10f;
constexpr float THRESH_VECTOR_NORMALIZED = 0.01f;

struct FVector;

struct FMath
{
	template <typename T>
	static constexpr T Min(T A, T B)
	{
		return A <= B ? A : B;
	}
	template <typename T>
	static constexpr T Max(T A, T B)
	{
		return A >= B ? A : B;
	}
	template <typename T>
	static constexpr T Min3(T A, T B, T C)
	{
		return Min(Min(A, B), C);
	}
	template <typename T>
	static constexpr T Max3(T A, T B, T C)
	{
		return Max(Max(A, B), C);
	}
	template <typename T>
	static constexpr T Clamp(T X, T Lo, T Hi)
	{
		return X < Lo ? Lo : (X < Hi ? X : Hi);
	}
	template <typename T>
	static constexpr T Abs(T X)
	{
		return X >= T(0) ? X : -X;
	}
	template <typename T>
	static constexpr T Sign(T X)
	{
		return X > T(0) ? T(1) : (X < T(0) ? T(-1) : T(0));
	}
	template <typename T>
	static constexpr T Square(T X)
	{
		return X * X;
	}
	template <typename T, typename U>
	static constexpr T Lerp(const T& A, const T& B, const U& Alpha)
	{
		return static_cast<T>(A + Alpha * (B - A));
	}

	static float Sqrt(float X) { return std::sqrt(X); }
	// The reciprocal square root that vector normalisation uses: a 12-bit estimate refined by two
	// Newton-Raphson steps, each r <- r + r*(0.5 - (0.5*X)*(r*r)). The estimate is made in software
	// (1/sqrt in double precision cut to 12 significant bits) rather than by the processor's estimate
	// instruction, whose tables differ between vendors, so every machine gets the same bits; an exact
	// estimate stays exact (InvSqrt(1) is 1, InvSqrt(4) is 0.5). Zero, subnormal, infinite, negative
	// and NaN arguments skip the refinement, which would overflow there, and get 1/sqrt directly.
	static float InvSqrt(float X)
	{
		const float Direct = static_cast<float>(1.0 / std::sqrt(static_cast<double>(X)));
		if (!(X >= std::numeric_limits<float>::min() && X <= std::numeric_limits<float>::max()))
		{
			return Direct;
		}
		const float HalfX = 0.5f * X;
		float R = std::bit_cast<float>(std::bit_cast<uint32>(Direct) & ~uint32(0xFFF));
		R = R + R * (0.5f - HalfX * (R * R));
		R = R + R * (0.5f - HalfX * (R * R));
		return R;
	}
	static float Sin(float X) { return std::sin(X); }
	static float Cos(float X) { return std::cos(X); }
	static float Tan(float X) { return std::tan(X); }
	static float Asin(float X) { return std::asin(X < -1.f ? -1.f : (X < 1.f ? X : 1.f)); }
	static float Acos(float X) { return std::acos(X < -1.f ? -1.f : (X < 1.f ? X : 1.f)); }
	static float Atan(float X) { return std::atan(X); }
	static float Atan2(float Y, float X) { return std::atan2(Y, X); }
	static void SinCos(float* OutSin, float* OutCos, float Value)
	{
		*OutSin = std::sin(Value);
		*OutCos = std::cos(Value);
	}
	static float Pow(float A, float B) { return std::pow(A, B); }
	static float Exp(float X) { return std::exp(X); }
	static float Loge(float X) { return std::log(X); }
	// The floating-point remainder; a divisor too small to divide by gives 0.
	static float Fmod(float X, float Y)
	{
		if (std::fabs(Y) <= 1.e-8f)
		{
			return 0.f;
		}
		return std::fmod(X, Y);
	}
	static float FloorToFloat(float X) { return std::floor(X); }
	static float CeilToFloat(float X) { return std::ceil(X); }
	static float RoundToFloat(float X) { return std::floor(X + 0.5f); }
	static float TruncToFloat(float X) { return std::trunc(X); }
	static float Frac(float X) { return X - std::floor(X); }
	// Conversions to int32 saturate and send NaN to 0 instead of invoking undefined behaviour.
	static int32 TruncToInt(float X) { return SaturateToInt(std::trunc(static_cast<double>(X))); }
	static int32 FloorToInt(float X) { return SaturateToInt(std::floor(static_cast<double>(X))); }
	static int32 CeilToInt(float X) { return SaturateToInt(std::ceil(static_cast<double>(X))); }
	static int32 RoundToInt(float X) { return SaturateToInt(std::floor(static_cast<double>(X) + 0.5)); }
	static int32 SaturateToInt(double X)
	{
		if (X != X)
		{
			return 0;
		}
		if (X >= 2147483647.0)
		{
			return 2147483647;
		}
		if (X <= -2147483648.0)
		{
			return -2147483647 - 1;
		}
		return static_cast<int32>(X);
	}

	static bool IsNaN(float X) { return X != X; }
	static bool IsFinite(float X) { return std::isfinite(X); }
	static bool IsNearlyZero(float X, float Tolerance = SMALL_NUMBER) { return std::fabs(X) <= Tolerance; }
	static bool IsNearlyEqual(float A, float B, float Tolerance = SMALL_NUMBER) { return std::fabs(A - B) <= Tolerance; }
	static bool IsPowerOfTwo(uint32 X) { return X != 0 && (X & (X - 1)) == 0; }
	static float RadiansToDegrees(float Radians) { return Radians * (180.f / PI); }
	static float DegreesToRadians(float Degrees) { return Degrees * (PI / 180.f); }

	// The C library's generator, seeded by the host; the library never seeds it.
	static int32 Rand() { return std::rand(); }
	static float FRand() { return static_cast<float>(std::rand()) / static_cast<float>(RAND_MAX); }
	static int32 RandHelper(int32 A) { return A > 0 ? Min(TruncToInt(FRand() * static_cast<float>(A)), A - 1) : 0; }
	static int32 RandRange(int32 Lo, int32 Hi) { return Lo + RandHelper(Hi - Lo + 1); }
	static float FRandRange(float Lo, float Hi) { return Lo + (Hi - Lo) * FRand(); }

	// Intersection of segments A and B in the XY plane (Z of the result interpolated along A).
	static bool SegmentIntersection2D(const FVector& StartA, const FVector& EndA, const FVector& StartB, const FVector& EndB, FVector& OutPoint);
};
