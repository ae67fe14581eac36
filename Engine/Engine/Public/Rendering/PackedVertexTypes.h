#pragma once
// Compact vertex attribute encodings of the render data.
#include "CoreMinimal.h"

// An IEEE 754 binary16 value.
struct FFloat16
{
	uint16 Encoded = 0;

	FFloat16() = default;
	explicit FFloat16(float Value) { Set(Value); }
	// Rounds to the nearest value, ties to even; overflow gives infinity, NaN stays NaN.
	void Set(float Value);
	// Exact: every half value, subnormals, infinities and NaN included, has a single-precision equal.
	float GetFloat() const;
};

struct FVector2DHalf
{
	FFloat16 X;
	FFloat16 Y;

	FVector2DHalf() = default;
	explicit FVector2DHalf(const FVector2D& V) : X(V.X), Y(V.Y) {}
	FVector2D ToFVector2D() const { return FVector2D(X.GetFloat(), Y.GetFloat()); }
};

// Four signed 8-bit components; decoding scales x, y and z by 1/127 (so -128 gives slightly below -1).
struct FPackedNormal
{
	int8 Components[4] = {0, 0, 0, 0};

	FPackedNormal() = default;
	// Encodes each component of a vector in [-1, 1] as round(c * 127); the fourth is W * 127.
	explicit FPackedNormal(const FVector& V, float W = 1.f);
	FVector ToFVector() const;
};

// Four signed 16-bit components; decoding scales x, y and z by 1/32767.
struct FPackedRGBA16N
{
	int16 Components[4] = {0, 0, 0, 0};

	FPackedRGBA16N() = default;
	explicit FPackedRGBA16N(const FVector& V, float W = 1.f);
	FVector ToFVector() const;
};
