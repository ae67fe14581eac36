// Reshaping point loops: splitting long segments, halving all of them, merging points per grid cell,
// dropping points where the loop runs straight on, and completing a half loop by its mirror image.
#include "KorvikBPLibrary.h"
#include "KorvikLog.h"

namespace
{
// A huge Amount asks for unbounded numbers of points (a tiny mean length over it); one call adds at
// most this many, so bad input cannot exhaust memory.
constexpr int64 MaxInsertedPoints = 1 << 22;

// Each long segment's new points go directly before its end point; the loop is rebuilt in one pass,
// so the cost stays linear in the points written.
void SplitLongSegments(TArray<FVector>& Loop, const TArray<FVector>& Source, float Amount)
{
	const int32 Num = Source.Num();
	TArray<FVector> Points = Source;
	TArray<float> Dists;
	const float Total = UKorvikBPLibrary::GetLoopDistances(Points, Dists);
	const float SegmentLength = Total / static_cast<float>(Num) / Amount;
	if (!(SegmentLength > 0.f) || !FMath::IsFinite(SegmentLength))
	{
		return; // coincident points or non-finite input: nothing to split
	}
	// The number of new points before each point, so the result is allocated once.
	TArray<int32> Counts;
	Counts.Init(0, Num);
	int64 Inserted = 0;
	bool bBudgetSpent = false;
	for (int32 Index = 0; Index < Num; ++Index)
	{
		const float Dist = Dists[Index];
		if (!(Dist > 2.f * SegmentLength))
		{
			continue;
		}
		const double Pieces = FMath::FloorToFloat(Dist / SegmentLength);
		const int64 Wanted = static_cast<int64>(FMath::Min(Pieces, 2147483646.0));
		const int64 Count = FMath::Min<int64>(Wanted, MaxInsertedPoints - Inserted);
		if (Count < Wanted && !bBudgetSpent)
		{
			bBudgetSpent = true;
			UE_LOG(LogKorvik, Warning, "PreProcessLoop: E_Uniform adds at most %lld points; from segment %d on, segments are cut coarser or kept whole",
				static_cast<long long>(MaxInsertedPoints), Index);
		}
		if (Count <= 0)
		{
			break; // the budget is spent: later segments stay as they are
		}
		Counts[Index] = static_cast<int32>(Count);
		Inserted += Count;
	}
	if (Inserted == 0)
	{
		return;
	}
	Loop.Reset(Num + static_cast<int32>(Inserted));
	for (int32 Index = 0; Index < Num; ++Index)
	{
		const int32 Count = Counts[Index];
		if (Count > 0)
		{
			const FVector& From = Source[Index == 0 ? Num - 1 : Index - 1];
			const FVector Delta = Source[Index] - From;
			for (int64 Piece = 1; Piece <= Count; ++Piece)
			{
				const float Fraction = static_cast<float>(Piece) / static_cast<float>(Count + 1);
				Loop.Add(From + Delta * Fraction);
			}
		}
		Loop.Add(Source[Index]);
	}
}

void HalveSegments(TArray<FVector>& Loop, const TArray<FVector>& Source)
{
	const int32 Num = Source.Num();
	Loop.Reset(Num * 2);
	for (int32 Index = 0; Index < Num; ++Index)
	{
		const FVector& From = Source[Index == 0 ? Num - 1 : Index - 1];
		Loop.Add((From + Source[Index]) * 0.5f);
		Loop.Add(Source[Index]);
	}
}

void MergePerCell(TArray<FVector>& Loop, const TArray<FVector>& Source, float Amount)
{
	const int32 Num = Source.Num();
	TArray<FVector> Points = Source;
	const float Perimeter = UKorvikBPLibrary::TotalLoopLength(Points);
	// The cell scale is the mean segment length over Amount: cells are 1/Scale wide.
	const float Scale = Perimeter / static_cast<float>(Num) / Amount;
	TMap<FCoord, int32> Counts;
	TMap<FCoord, FVector> Sums;
	TMap<int32, FCoord> FirstOfCell;
	for (int32 Index = 0; Index < Num; ++Index)
	{
		const FVector& Point = Source[Index];
		const FCoord Cell(FMath::TruncToInt(Scale * Point.X), FMath::TruncToInt(Scale * Point.Y), FMath::TruncToInt(Scale * Point.Z), 0);
		int32* Count = Counts.Find(Cell);
		if (!Count)
		{
			FirstOfCell.Add(Index, Cell);
			Count = &Counts.Add(Cell, 0);
			Sums.Add(Cell, FVector::ZeroVector);
		}
		++*Count;
		Sums.FindChecked(Cell) += Point;
	}
	Loop.Reset(Counts.Num());
	for (int32 Index = 0; Index < Num; ++Index)
	{
		if (const FCoord* Cell = FirstOfCell.Find(Index))
		{
			Loop.Add(Sums.FindChecked(*Cell) * (1.f / static_cast<float>(Counts.FindChecked(*Cell))));
		}
	}
}

void RemoveStraightRuns(TArray<FVector>& Loop, const TArray<FVector>& Source, float Amount)
{
	const int32 Num = Source.Num();
	TArray<FVector> Directions;
	Directions.Reserve(Num);
	for (int32 Index = 0; Index < Num; ++Index)
	{
		FVector Direction = Source[Index] - Source[Index == 0 ? Num - 1 : Index - 1];
		Direction.Normalize(); // a segment too short to normalise keeps its raw difference
		Directions.Add(Direction);
	}
	const float Limit = Amount * Amount;
	Loop.Reset(Num);
	for (int32 Index = 0; Index < Num; ++Index)
	{
		const bool bEnd = Index == 0 || Index == Num - 1;
		if (bEnd || (Directions[Index] - Directions[Index + 1]).SizeSquared() > Limit)
		{
			Loop.Add(Source[Index]);
		}
	}
}

float& Coordinate(FVector& Point, AxisEnum Axis) { return Axis == AxisEnum::E_X ? Point.X : (Axis == AxisEnum::E_Y ? Point.Y : Point.Z); }
} // namespace

void UKorvikBPLibrary::PreProcessLoop(TArray<FVector>& Loop, LoopPreProcessType Operation, float Amount)
{
	if (Loop.Num() < 3 || !(Amount > 0.f))
	{
		return;
	}
	const TArray<FVector> Source = Loop; // every method decides on the points as they came in
	switch (Operation)
	{
	case LoopPreProcessType::E_Uniform:
		SplitLongSegments(Loop, Source, Amount);
		break;
	case LoopPreProcessType::E_SubDivide:
		HalveSegments(Loop, Source);
		break;
	case LoopPreProcessType::E_Reduce:
		MergePerCell(Loop, Source, Amount);
		break;
	case LoopPreProcessType::E_RemoveColinear:
		RemoveStraightRuns(Loop, Source, Amount);
		break;
	default:
		break;
	}
}

FMeshData UKorvikBPLibrary::MirrorLoop(FMeshData& Data, AxisEnum axis, bool InPlace, bool& Mirrored, float Threshold)
{
	FMeshData Copy = Data;
	Mirrored = false;
	const int32 Num = Data.Verts.Num();
	if (Num >= 2 && (axis == AxisEnum::E_X || axis == AxisEnum::E_Y || axis == AxisEnum::E_Z))
	{
		FVector First = Data.Verts[0];
		FVector Last = Data.Verts[Num - 1];
		Mirrored = FMath::Abs(Coordinate(First, axis)) < Threshold && FMath::Abs(Coordinate(Last, axis)) < Threshold;
	}
	if (!Mirrored)
	{
		return Copy;
	}
	TArray<FVector> MirroredPoints;
	MirroredPoints.Reserve(Num);
	for (int32 Index = Num - 1; Index >= 0; --Index)
	{
		FVector Point = Data.Verts[Index];
		float& Value = Coordinate(Point, axis);
		Value = -Value;
		MirroredPoints.Add(Point);
	}
	if (InPlace)
	{
		Data.Verts.Append(MirroredPoints);
		return FMeshData();
	}
	Copy.Verts.Append(MirroredPoints);
	return Copy;
}

KORVIK_FUNCTION(UKorvikBPLibrary, PreProcessLoop, 0, "TArray<FVector>& Loop, LoopPreProcessType Operation, float Amount")
KORVIK_FUNCTION(UKorvikBPLibrary, MirrorLoop, 0, "FMeshData& Data, AxisEnum axis, bool InPlace, bool& Mirrored [out], float Threshold")
