/*
 * Pairs a float colour for arithmetic with a four-byte colour for compact storage. Bytes become
 * floats by two paths: the FLinearColor constructor decodes sRGB, while ReinterpretAsLinear only
 * divides by 255. To get the same bytes back, the bSRGB argument of ToFColor has to match the path
 * taken. The inline arithmetic treats alpha like the other channels and never clamps, so results
 * can leave the 0 to 1 range.
 */
#pragma once
#include "Vector.h"

struct FColor;

struct FLinearColor
{
	float R = 0.f;
	float G = 0.f;
	float B = 0.f;
	float A = 0.f;

	static const FLinearColor White;
	static const FLinearColor Black;
	static const FLinearColor Transparent;
	static const FLinearColor Red;
	static const FLinearColor Green;
	static const FLinearColor Blue;

	constexpr FLinearColor() = default;
	// Leaving out alpha gives an opaque colour, whereas the default constructor leaves alpha at 0.
	constexpr FLinearColor(float InR, float InG, float InB, float InA = 1.f) : R(InR), G(InG), B(InB), A(InA) {}
	constexpr explicit FLinearColor(const FVector& V) : R(V.X), G(V.Y), B(V.Z), A(1.f) {}
	// 8-bit colours are sRGB-encoded in red, green and blue; alpha is linear (divided by 255).
	explicit FLinearColor(const FColor& Color);
	static FLinearColor FromSRGBColor(const FColor& Color) { return FLinearColor(Color); }

	// Quantises to 8 bits; with bSRGB the red, green and blue channels are sRGB-encoded first.
	FColor ToFColor(bool bSRGB) const;

	constexpr FLinearColor operator+(const FLinearColor& C) const { return {R + C.R, G + C.G, B + C.B, A + C.A}; }
	constexpr FLinearColor operator-(const FLinearColor& C) const { return {R - C.R, G - C.G, B - C.B, A - C.A}; }
	constexpr FLinearColor operator*(const FLinearColor& C) const { return {R * C.R, G * C.G, B * C.B, A * C.A}; }
	constexpr FLinearColor operator*(float S) const { return {R * S, G * S, B * S, A * S}; }
	FLinearColor operator/(float S) const
	{
		// One division serves all four channels; an S of 0 makes Inv infinite, which turns a zero
		// channel into NaN.
		const float Inv = 1.f / S;
		return {R * Inv, G * Inv, B * Inv, A * Inv};
	}
	FLinearColor& operator+=(const FLinearColor& C)
	{
		R += C.R;
		G += C.G;
		B += C.B;
		A += C.A;
		return *this;
	}
	FLinearColor& operator*=(float S)
	{
		R *= S;
		G *= S;
		B *= S;
		A *= S;
		return *this;
	}
	constexpr bool operator==(const FLinearColor& C) const { return R == C.R && G == C.G && B == C.B && A == C.A; }
	constexpr bool operator!=(const FLinearColor& C) const { return !(*this == C); }
	bool Equals(const FLinearColor& C, float Tolerance = KINDA_SMALL_NUMBER) const
	{
		return FMath::Abs(R - C.R) <= Tolerance && FMath::Abs(G - C.G) <= Tolerance && FMath::Abs(B - C.B) <= Tolerance && FMath::Abs(A - C.A) <= Tolerance;
	}
	float& Component(int32 Index)
	{
		check(Index >= 0 && Index < 4);
		return Index == 0 ? R : (Index == 1 ? G : (Index == 2 ? B : A));
	}
	// The cast lets both overloads share the index check; the channel is returned by value, so a
	// const colour stays unchanged.
	float Component(int32 Index) const { return const_cast<FLinearColor*>(this)->Component(Index); }
	static FLinearColor LerpUsingHSV(const FLinearColor& From, const FLinearColor& To, float Progress);
};

inline constexpr FLinearColor operator*(float S, const FLinearColor& C) { return C * S; }

struct FColor
{
	// Memory order is B, G, R, A although the constructor takes R, G, B, A; reordering these
	// fields would change the meaning of raw byte copies.
	uint8 B = 0;
	uint8 G = 0;
	uint8 R = 0;
	uint8 A = 0;

	static const FColor White;
	static const FColor Black;

	constexpr FColor() = default;
	constexpr FColor(uint8 InR, uint8 InG, uint8 InB, uint8 InA = 255) : B(InB), G(InG), R(InR), A(InA) {}
	constexpr bool operator==(const FColor& C) const { return R == C.R && G == C.G && B == C.B && A == C.A; }
	constexpr bool operator!=(const FColor& C) const { return !(*this == C); }
	// Byte 128 becomes 128 / 255, about 0.502, in any channel.
	FLinearColor ReinterpretAsLinear() const { return FLinearColor(R / 255.f, G / 255.f, B / 255.f, A / 255.f); }
};
