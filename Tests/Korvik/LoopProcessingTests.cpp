// Reshaping loops and completing half loops by their mirror image.
#include "KorvikBPLibrary.h"
#include "KorvikTestHelpers.h"
#include <cmath>
#include <random>
#include <vector>

namespace
{
using KorvikTestCompare::ExpectPoints;
TArray<FVector> Square() { return {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}; }

// Splitting long segments as it was first written: each segment's new points inserted into the
// middle of the loop as it goes. Kept as the reference for the one-pass build.
void ReferenceUniform(TArray<FVector>& Loop, float Amount)
{
	const int32 Num = Loop.Num();
	if (Num < 3 || !(Amount > 0.f))
	{
		return;
	}
	const TArray<FVector> Source = Loop;
	TArray<FVector> Points = Source;
	TArray<float> Dists;
	const float Total = UKorvikBPLibrary::GetLoopDistances(Points, Dists);
	const float SegmentLength = Total / static_cast<float>(Num) / Amount;
	if (!(SegmentLength > 0.f) || !FMath::IsFinite(SegmentLength))
	{
		return;
	}
	const int64 MaxInsertedPoints = 1 << 22;
	int64 Inserted = 0;
	for (int32 Index = 0; Index < Num; ++Index)
	{
		const float Dist = Dists[Index];
		if (!(Dist > 2.f * SegmentLength))
		{
			continue;
		}
		const double Pieces = FMath::FloorToFloat(Dist / SegmentLength);
		const int64 Count = FMath::Min<int64>(static_cast<int64>(FMath::Min(Pieces, 2147483646.0)), MaxInsertedPoints - Inserted);
		if (Count <= 0)
		{
			break;
		}
		const FVector& From = Source[Index == 0 ? Num - 1 : Index - 1];
		const FVector Delta = Source[Index] - From;
		const int32 At = Index + static_cast<int32>(Inserted);
		std::vector<FVector> NewPoints;
		for (int64 Piece = 1; Piece <= Count; ++Piece)
		{
			const float Fraction = static_cast<float>(Piece) / static_cast<float>(Count + 1);
			NewPoints.push_back(From + Delta * Fraction);
		}
		std::vector<FVector>& Storage = Loop.GetStdVector();
		Storage.insert(Storage.begin() + At, NewPoints.begin(), NewPoints.end());
		Inserted += Count;
	}
}

// A closed loop of Num points around a wobbly circle with irregular gaps, so that some segments are
// far longer than the mean and others far shorter.
TArray<FVector> IrregularLoop(int32 Num, uint32_t Seed)
{
	std::mt19937 Engine(Seed);
	std::uniform_real_distribution<float> Unit(0.f, 1.f);
	TArray<float> Steps;
	float Sum = 0.f;
	for (int32 Index = 0; Index < Num; ++Index)
	{
		const float Step = Unit(Engine) < 0.1f ? 5.f + 20.f * Unit(Engine) : 0.05f + Unit(Engine);
		Steps.Add(Step);
		Sum += Step;
	}
	TArray<FVector> Loop;
	float Angle = 0.f;
	for (int32 Index = 0; Index < Num; ++Index)
	{
		const float Radius = 100.f + 10.f * Unit(Engine);
		Loop.Add(FVector(Radius * std::cos(Angle), Radius * std::sin(Angle), 5.f * Unit(Engine)));
		Angle += 6.2831853f * Steps[Index] / Sum;
	}
	return Loop;
}

} // namespace

TEST(PreProcessLoop, UniformSplitsOnlySegmentsLongerThanTwiceTheMean)
{
	TArray<FVector> Loop = Square();
	UKorvikBPLibrary::PreProcessLoop(Loop, LoopPreProcessType::E_Uniform, 1.f);
	EXPECT_EQ(Loop, Square());

	UKorvikBPLibrary::PreProcessLoop(Loop, LoopPreProcessType::E_Uniform, 4.f);
	ASSERT_EQ(Loop.Num(), 20);
	// The first four points cut the closing segment (0,10,0) -> (0,0,0) into fifths.
	ExpectPoints(TArray<FVector>(Loop.GetData(), 6), {{0, 8, 0}, {0, 6, 0}, {0, 4, 0}, {0, 2, 0}, {0, 0, 0}, {2, 0, 0}}, "uniform");
	EXPECT_EQ(Loop[9], FVector(10, 0, 0));

	// One long segment among short ones: only it is cut.
	TArray<FVector> Uneven = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 30, 0}};
	UKorvikBPLibrary::PreProcessLoop(Uneven, LoopPreProcessType::E_Uniform, 2.f);
	ASSERT_EQ(Uneven.Num(), 10) << "three points on each of the two long segments";
	EXPECT_EQ(Uneven[3], FVector(0, 0, 0));
	EXPECT_EQ(Uneven[4], FVector(1, 0, 0));
	EXPECT_EQ(Uneven[5], FVector(2, 0, 0));
	EXPECT_TRUE(Uneven[6].Equals(FVector(2, 7.5f, 0), 1e-5f));
}

TEST(PreProcessLoop, UniformBuildsInOnePassWhatInsertingIntoTheMiddleGave)
{
	// Irregular loops of many sizes and amounts, the same points in the same order, bit for bit.
	const int32 Sizes[] = {3, 4, 7, 50, 333, 2000};
	const float Amounts[] = {0.3f, 1.f, 2.f, 4.f, 37.f};
	for (const int32 Size : Sizes)
	{
		for (const float Amount : Amounts)
		{
			const TArray<FVector> Input = IrregularLoop(Size, static_cast<uint32_t>(Size * 31 + static_cast<int32>(Amount * 10.f)));
			TArray<FVector> Ours = Input, Expected = Input;
			UKorvikBPLibrary::PreProcessLoop(Ours, LoopPreProcessType::E_Uniform, Amount);
			ReferenceUniform(Expected, Amount);
			ASSERT_EQ(Ours.Num(), Expected.Num()) << Size << " points, amount " << Amount;
			EXPECT_TRUE(Ours == Expected) << Size << " points, amount " << Amount;
		}
	}
	// The point budget runs out in the third segment, which is cut more coarsely, and the later
	// segments stay whole.
	const TArray<FVector> Input = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 5, 0}};
	TArray<FVector> Ours = Input, Expected = Input;
	UKorvikBPLibrary::PreProcessLoop(Ours, LoopPreProcessType::E_Uniform, 1.5e6f);
	ReferenceUniform(Expected, 1.5e6f);
	ASSERT_EQ(Ours.Num(), Expected.Num());
	EXPECT_EQ(Ours.Num(), Input.Num() + (1 << 22));
	EXPECT_TRUE(Ours == Expected);
}

TEST(PreProcessLoop, SubDivideReduceAndRemoveColinear)
{
	TArray<FVector> Triangle = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}};
	UKorvikBPLibrary::PreProcessLoop(Triangle, LoopPreProcessType::E_SubDivide, 0.5f);
	ExpectPoints(Triangle, {{0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}, {0, 2, 0}}, "subdivide");

	// A coarse grid merges everything into the cell at zero: one point, the mean.
	TArray<FVector> Loop = Square();
	UKorvikBPLibrary::PreProcessLoop(Loop, LoopPreProcessType::E_Reduce, 1000.f);
	ExpectPoints(Loop, {{5, 5, 0}}, "reduce to one");

	// Truncation toward zero: -0.5 and 0.5 share a cell; cells are first reached in loop order.
	TArray<FVector> Around = {{-0.5f, 0, 0}, {0.5f, 0, 0}, {5, 0, 0}, {5.2f, 0, 0}, {0.2f, 0, 0}};
	// Perimeter 11.4 over 5 points over 2.28 gives scale 1: cells at x truncated.
	UKorvikBPLibrary::PreProcessLoop(Around, LoopPreProcessType::E_Reduce, 2.28f);
	ExpectPoints(Around, {{(-0.5f + 0.5f + 0.2f) / 3.f, 0, 0}, {5.1f, 0, 0}}, "reduce cells");

	TArray<FVector> Straight = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
	UKorvikBPLibrary::PreProcessLoop(Straight, LoopPreProcessType::E_RemoveColinear, 0.01f);
	ExpectPoints(Straight, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, "colinear");

	// Repeated points: a zero segment keeps its raw (zero) direction and is not a straight run.
	TArray<FVector> Repeated = {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}};
	UKorvikBPLibrary::PreProcessLoop(Repeated, LoopPreProcessType::E_RemoveColinear, 0.01f);
	EXPECT_EQ(Repeated.Num(), 4);
}

TEST(PreProcessLoop, LeavesShortLoopsAndBadSettingsAlone)
{
	const float NaN = std::numeric_limits<float>::quiet_NaN();
	const struct
	{
		TArray<FVector> Loop;
		LoopPreProcessType Operation;
		float Amount;
	} Cases[] = {
		{{{0, 0, 0}, {5, 0, 0}}, LoopPreProcessType::E_SubDivide, 1.f},
		{{}, LoopPreProcessType::E_Uniform, 1.f},
		{Square(), LoopPreProcessType::E_SubDivide, 0.f},
		{Square(), LoopPreProcessType::E_SubDivide, -1.f},
		{Square(), LoopPreProcessType::E_SubDivide, NaN},
		{Square(), LoopPreProcessType::E_None, 1.f},
		{Square(), static_cast<LoopPreProcessType>(9), 1.f},
		// All points coincide: nothing to split.
		{{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, LoopPreProcessType::E_Uniform, 5.f},
	};
	for (const auto& Case : Cases)
	{
		TArray<FVector> Loop = Case.Loop;
		UKorvikBPLibrary::PreProcessLoop(Loop, Case.Operation, Case.Amount);
		EXPECT_EQ(Loop, Case.Loop);
	}
}

TEST(PreProcessLoop, HugeAmountIsBoundedAndNaNPointsDoNotCrash)
{
	TArray<FVector> Loop = Square();
	{
		FLogCapture Log;
		UKorvikBPLibrary::PreProcessLoop(Loop, LoopPreProcessType::E_Uniform, 1.e30f);
		EXPECT_TRUE(Log.Contains("PreProcessLoop: E_Uniform adds at most 4194304 points; from segment 0 on")) << "the budget says why";
		EXPECT_EQ(Log.Lines.size(), 1u) << "said once";
	}
	EXPECT_LE(Loop.Num(), 4 + (1 << 22));

	const float NaN = std::numeric_limits<float>::quiet_NaN();
	for (LoopPreProcessType Operation :
		{LoopPreProcessType::E_Uniform, LoopPreProcessType::E_SubDivide, LoopPreProcessType::E_Reduce, LoopPreProcessType::E_RemoveColinear})
	{
		TArray<FVector> Bad = {{0, 0, 0}, {NaN, 1, 0}, {1, 1, 0}, {1, 0, 0}};
		UKorvikBPLibrary::PreProcessLoop(Bad, Operation, 1.f);
		EXPECT_GE(Bad.Num(), 1);
	}
}

TEST(MirrorLoop, AppendsTheReversedMirrorImage)
{
	FMeshData Data;
	Data.Verts = {{0, 0, 0}, {1, 1, 0}, {0, 2, 0}};
	Data.Tris = {0, 1, 2};
	bool Mirrored = false;
	FMeshData Result = UKorvikBPLibrary::MirrorLoop(Data, AxisEnum::E_X, false, Mirrored, 0.01f);
	EXPECT_TRUE(Mirrored);
	ASSERT_EQ(Result.Verts.Num(), 6);
	EXPECT_EQ(Result.Verts[3], FVector(0, 2, 0));
	EXPECT_TRUE(std::signbit(Result.Verts[3].X)) << "negated zero is -0";
	EXPECT_EQ(Result.Verts[4], FVector(-1, 1, 0));
	EXPECT_TRUE(std::signbit(Result.Verts[5].X));
	EXPECT_EQ(Result.Tris, (TArray<int32>{0, 1, 2})) << "other arrays are not extended";
	EXPECT_EQ(Data.Verts.Num(), 3) << "Data is left as it was";

	FMeshData InPlace = UKorvikBPLibrary::MirrorLoop(Data, AxisEnum::E_X, true, Mirrored, 0.01f);
	EXPECT_TRUE(Mirrored);
	EXPECT_EQ(Data.Verts.Num(), 6);
	EXPECT_EQ(InPlace.Verts.Num(), 0);
	EXPECT_EQ(InPlace.Tris.Num(), 0);
}

TEST(MirrorLoop, ReturnsAnUnchangedCopyWhenItCannotMirror)
{
	const float NaN = std::numeric_limits<float>::quiet_NaN();
	const struct
	{
		TArray<FVector> Verts;
		AxisEnum Axis;
		float Threshold;
	} Cases[] = {
		{{{0, 0, 0}, {1, 1, 0}, {0, 2, 0}}, AxisEnum::E_X, 0.f},
		{{{0, 0, 0}, {1, 1, 0}, {0.5f, 2, 0}}, AxisEnum::E_X, 0.01f},
		{{{0, 0, 0}, {1, 1, 0}, {0, 2, 0}}, AxisEnum::E_None, 0.01f},
		{{{0, 0, 0}, {1, 1, 0}, {0, 2, 0}}, static_cast<AxisEnum>(7), 0.01f},
		{{{0, 0, 0}}, AxisEnum::E_X, 0.01f},
		{{}, AxisEnum::E_Y, 0.01f},
		{{{0, 0, 0}, {1, 1, 0}, {0, 2, 0}}, AxisEnum::E_X, NaN},
		{{{NaN, 0, 0}, {0, 2, 0}}, AxisEnum::E_X, 1.f},
	};
	for (const auto& Case : Cases)
	{
		FMeshData Data;
		Data.Verts = Case.Verts;
		Data.Time = 2.f;
		bool Mirrored = true;
		FMeshData Result = UKorvikBPLibrary::MirrorLoop(Data, Case.Axis, true, Mirrored, Case.Threshold);
		EXPECT_FALSE(Mirrored);
		EXPECT_EQ(Data.Verts.Num(), Case.Verts.Num());
		EXPECT_EQ(Result.Verts.Num(), Case.Verts.Num());
		EXPECT_EQ(Result.Time, 2.f);
	}
}
