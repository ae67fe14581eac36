/*
 * Converts floats to and from the compact forms used in vertex data: 16-bit floats, and directions
 * packed into signed 8-bit or 16-bit integers. The half-float code works directly on the bit
 * fields, using memcpy to reach them without breaking aliasing rules. Packing loses precision, so
 * a value read back is the nearest storable one, not always the one given.
 */
#include "Rendering/PackedVertexTypes.h"
#include <cstring>

void FFloat16::Set(float Value)
{
	uint32 Bits;
	std::memcpy(&Bits, &Value, sizeof(Bits));
	const uint32 Sign = (Bits >> 16) & 0x8000u;
	const uint32 Exponent = (Bits >> 23) & 0xFFu;
	uint32 Mantissa = Bits & 0x7FFFFFu;
	if (Exponent == 0xFFu)
	{
		// Infinity, or a NaN that keeps a set quiet bit.
		Encoded = static_cast<uint16>(Sign | 0x7C00u | (Mantissa ? 0x200u | (Mantissa >> 13) : 0u));
		return;
	}
	// Rebases the exponent from the float bias of 127 to the half bias of 15. Results from 1 to 30
	// are normal halves; 31 and above overflow to infinity.
	const int32 HalfExponent = static_cast<int32>(Exponent) - 127 + 15;
	if (HalfExponent >= 31)
	{
		Encoded = static_cast<uint16>(Sign | 0x7C00u);
		return;
	}
	if (HalfExponent <= 0)
	{
		// Subnormal half (or zero): shift the full mantissa, implicit bit included, and round.
		if (HalfExponent < -10)
		{
			// Anything below 2^-25 is less than half the smallest step and becomes zero, with its
			// sign kept.
			Encoded = static_cast<uint16>(Sign);
			return;
		}
		Mantissa |= 0x800000u;
		// The shift expresses the value in steps of 2^-24. For 2^-15, HalfExponent is 0 and the
		// shift 14, so 0x800000 becomes 0x200, which is 512 steps.
		const uint32 Shift = static_cast<uint32>(14 - HalfExponent);
		uint32 Half = Mantissa >> Shift;
		const uint32 Remainder = Mantissa & ((1u << Shift) - 1u);
		const uint32 HalfWay = 1u << (Shift - 1u);
		if (Remainder > HalfWay || (Remainder == HalfWay && (Half & 1u)))
		{
			// A carry from 0x3FF to 0x400 gives the encoding of the smallest normal half, so it
			// needs no special case.
			++Half;
		}
		Encoded = static_cast<uint16>(Sign | Half);
		return;
	}
	uint32 Half = (static_cast<uint32>(HalfExponent) << 10) | (Mantissa >> 13);
	const uint32 Remainder = Mantissa & 0x1FFFu;
	if (Remainder > 0x1000u || (Remainder == 0x1000u && (Half & 1u)))
	{
		// A carry out of the mantissa steps the exponent, up to infinity: still correct.
		++Half;
	}
	Encoded = static_cast<uint16>(Sign | Half);
}

float FFloat16::GetFloat() const
{
	const uint32 Sign = (static_cast<uint32>(Encoded) & 0x8000u) << 16;
	const uint32 Exponent = (Encoded >> 10) & 0x1Fu;
	uint32 Mantissa = Encoded & 0x3FFu;
	uint32 Bits;
	if (Exponent == 0x1Fu)
	{
		Bits = Sign | 0x7F800000u | (Mantissa << 13);
	}
	else if (Exponent != 0)
	{
		Bits = Sign | ((Exponent - 15u + 127u) << 23) | (Mantissa << 13);
	}
	else if (Mantissa == 0)
	{
		Bits = Sign;
	}
	else
	{
		// Subnormal: normalise.
		int32 Shift = 0;
		// Each shift moves the leading bit towards the implicit position and costs one exponent
		// step. Mantissa 1 takes 10 shifts, giving exponent 103, which is 2^-24. Zero was handled
		// above and would loop forever here.
		while ((Mantissa & 0x400u) == 0)
		{
			Mantissa <<= 1;
			++Shift;
		}
		Mantissa &= 0x3FFu;
		Bits = Sign | (static_cast<uint32>(127 - 15 + 1 - Shift) << 23) | (Mantissa << 13);
	}
	float Value;
	std::memcpy(&Value, &Bits, sizeof(Value));
	return Value;
}

namespace
{
// Clamping first keeps the scaled value within TInt. The scale is symmetric, so -1 packs to -127
// in 8 bits and -128 is not produced; 0.25 packs to 32 and reads back as about 0.252.
template <typename TInt>
TInt PackComponent(float Value, float Scale)
{
	const float Clamped = FMath::Clamp(Value, -1.f, 1.f);
	return static_cast<TInt>(FMath::RoundToInt(Clamped * Scale));
}
} // namespace

FPackedNormal::FPackedNormal(const FVector& V, float W)
{
	Components[0] = PackComponent<int8>(V.X, 127.f);
	Components[1] = PackComponent<int8>(V.Y, 127.f);
	Components[2] = PackComponent<int8>(V.Z, 127.f);
	Components[3] = PackComponent<int8>(W, 127.f);
}

// Returns only the three direction components, without renormalising; W has to be read from
// Components[3].
FVector FPackedNormal::ToFVector() const
{
	const float Scale = 1.f / 127.f;
	return FVector(static_cast<float>(Components[0]) * Scale, static_cast<float>(Components[1]) * Scale, static_cast<float>(Components[2]) * Scale);
}

FPackedRGBA16N::FPackedRGBA16N(const FVector& V, float W)
{
	Components[0] = PackComponent<int16>(V.X, 32767.f);
	Components[1] = PackComponent<int16>(V.Y, 32767.f);
	Components[2] = PackComponent<int16>(V.Z, 32767.f);
	Components[3] = PackComponent<int16>(W, 32767.f);
}

FVector FPackedRGBA16N::ToFVector() const
{
	const float Scale = 1.f / 32767.f;
	return FVector(static_cast<float>(Components[0]) * Scale, static_cast<float>(Components[1]) * Scale, static_cast<float>(Components[2]) * Scale);
}
