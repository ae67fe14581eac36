/*
 * Holds an axis-aligned box as two corners and a flag; the inline measuring, containment and
 * ExpandBy code works from the corners alone without reading IsValid, so callers must check it
 * themselves.
 */
#pragma once
#include "Vector.h"

struct FBox
{
	FVector Min;
	FVector Max;
	uint8 IsValid = 0;

	FBox() = default;
	FBox(const FVector& InMin, const FVector& InMax) : Min(InMin), Max(InMax), IsValid(1) {}
	explicit FBox(const FVector* Points, int32 Count);

	FBox& operator+=(const FVector& Point);
	FBox& operator+=(const FBox& Other);
	FBox operator+(const FVector& Point) const
	{
		FBox Result(*this);
		return Result += Point;
	}
	bool operator==(const FBox& Other) const { return Min == Other.Min && Max == Other.Max && IsValid == Other.IsValid; }
	FVector GetCenter() const { return (Min + Max) * 0.5f; }
	FVector GetExtent() const { return (Max - Min) * 0.5f; }
	FVector GetSize() const { return Max - Min; }
	void GetCenterAndExtents(FVector& OutCenter, FVector& OutExtent) const
	{
		/* The half size is reused for the centre: Min 2 and Max 10 give extent 4 and centre 2 + 4
		   = 6. */
		OutExtent = GetExtent();
		OutCenter = Min + OutExtent;
	}
	bool IsInside(const FVector& P) const { return P.X > Min.X && P.X < Max.X && P.Y > Min.Y && P.Y < Max.Y && P.Z > Min.Z && P.Z < Max.Z; }
	bool IsInsideOrOn(const FVector& P) const { return P.X >= Min.X && P.X <= Max.X && P.Y >= Min.Y && P.Y <= Max.Y && P.Z >= Min.Z && P.Z <= Max.Z; }
	bool Intersect(const FBox& Other) const;
	/* A negative W shrinks the box; the two-corner constructor marks the result valid whatever
	   this box's flag was. */
	FBox ExpandBy(float W) const { return FBox(Min - FVector(W), Max + FVector(W)); }
};
