/*
 * Implements colour conversion, segment intersection, bounding boxes and the conversions between
 * rotators, quaternions, matrices and transforms. Rotators hold degrees, while the trigonometry
 * and the axis-angle quaternion use radians. Matrices keep the X, Y and Z axes in rows 0 to 2 and
 * the origin in row 3, and vectors multiply from the left, so in a matrix product the left operand
 * acts first; in a quaternion product the right one does. Rotators reach quaternions directly and
 * matrices through FRotationMatrix, and a transform is split out of a matrix by way of a
 * quaternion.
 */
#include "Box.h"
#include "Color.h"
#include "Rotation.h"

const FVector FVector::ZeroVector(0.f, 0.f, 0.f);
const FVector FVector::OneVector(1.f, 1.f, 1.f);
const FVector FVector::UpVector(0.f, 0.f, 1.f);
const FVector FVector::ForwardVector(1.f, 0.f, 0.f);
const FVector FVector::RightVector(0.f, 1.f, 0.f);
const FVector2D FVector2D::ZeroVector(0.f, 0.f);
const FVector2D FVector2D::UnitVector(1.f, 1.f);
const FLinearColor FLinearColor::White(1.f, 1.f, 1.f, 1.f);
const FLinearColor FLinearColor::Black(0.f, 0.f, 0.f, 1.f);
const FLinearColor FLinearColor::Transparent(0.f, 0.f, 0.f, 0.f);
const FLinearColor FLinearColor::Red(1.f, 0.f, 0.f, 1.f);
const FLinearColor FLinearColor::Green(0.f, 1.f, 0.f, 1.f);
const FLinearColor FLinearColor::Blue(0.f, 0.f, 1.f, 1.f);
const FColor FColor::White(255, 255, 255, 255);
const FColor FColor::Black(0, 0, 0, 255);
const FRotator FRotator::ZeroRotator(0.f, 0.f, 0.f);
const FQuat FQuat::Identity(0.f, 0.f, 0.f, 1.f);
// Depends on the default constructor producing the identity, as do FScaleMatrix, which sets just
// the diagonal, and the singular case of Inverse.
const FMatrix FMatrix::Identity;
const FTransform FTransform::Identity;

namespace
{
constexpr float DegToRad = PI / 180.f;
constexpr float RadToDeg = 180.f / PI;

// Decodes one sRGB byte, with a straight line near black and a power curve above it. Byte 10 is
// 0.0392 and takes the line; byte 11 is 0.0431 and takes the curve.
float SRGBToLinear(int32 Value)
{
	const double C = Value / 255.0;
	return static_cast<float>(C <= 0.04045 ? C / 12.92 : std::pow((C + 0.055) / 1.055, 2.4));
}

// Holds the decoded value of each possible byte, so converting a colour costs three lookups
// instead of three calls to pow. GetSRGBTable fills it once, on first use.
struct FSRGBTable
{
	float Values[256];
	FSRGBTable()
	{
		for (int32 Index = 0; Index < 256; ++Index)
		{
			Values[Index] = SRGBToLinear(Index);
		}
	}
};
const FSRGBTable& GetSRGBTable()
{
	static const FSRGBTable Table;
	return Table;
}

// Scaling by 255.999 and rounding down gives the 256 bytes nearly equal shares of the unit range:
// 0.5 becomes 127 and 1.0 becomes 255. The clamp catches values outside that range, which would
// wrap in the cast.
uint8 QuantiseUnit(float Value) { return static_cast<uint8>(FMath::Clamp(FMath::FloorToInt(Value * 255.999f), 0, 255)); }
} // namespace

FLinearColor::FLinearColor(const FColor& Color)
{
	const FSRGBTable& Table = GetSRGBTable();
	R = Table.Values[Color.R];
	G = Table.Values[Color.G];
	B = Table.Values[Color.B];
	// Alpha is coverage, not light, so it skips the sRGB table and is just divided by 255.
	A = static_cast<float>(Color.A) * (1.0f / 255.0f);
}

FColor FLinearColor::ToFColor(bool bSRGB) const
{
	// Clamping comes before encoding so that the power function gets no negative base and bright
	// values saturate at 1.
	float FloatR = FMath::Clamp(R, 0.f, 1.f);
	float FloatG = FMath::Clamp(G, 0.f, 1.f);
	float FloatB = FMath::Clamp(B, 0.f, 1.f);
	const float FloatA = FMath::Clamp(A, 0.f, 1.f);
	if (bSRGB)
	{
		// Inverse of the table's curve, with the matching break at 0.0031308. Linear 0.5 encodes
		// to about 0.735, which is then stored as byte 188.
		auto Encode = [](float C) { return C <= 0.0031308f ? C * 12.92f : FMath::Pow(C, 1.0f / 2.4f) * 1.055f - 0.055f; };
		FloatR = Encode(FloatR);
		FloatG = Encode(FloatG);
		FloatB = Encode(FloatB);
	}
	return FColor(QuantiseUnit(FloatR), QuantiseUnit(FloatG), QuantiseUnit(FloatB), QuantiseUnit(FloatA));
}

FLinearColor FLinearColor::LerpUsingHSV(const FLinearColor& From, const FLinearColor& To, float Progress) { return From + (To - From) * Progress; }

bool FMath::SegmentIntersection2D(const FVector& StartA, const FVector& EndA, const FVector& StartB, const FVector& EndB, FVector& OutPoint)
{
	// Solves StartA + T * VectorA = StartB + S * VectorB in X and Y. For A from (0,0) to (2,2) and
	// B from (0,2) to (2,0), both divisors are -8 and both numerators -4, so S and T are 0.5 and
	// the point is (1,1).
	const FVector VectorA = EndA - StartA;
	const FVector VectorB = EndB - StartB;
	const float S = (-VectorA.Y * (StartA.X - StartB.X) + VectorA.X * (StartA.Y - StartB.Y)) / (-VectorB.X * VectorA.Y + VectorA.X * VectorB.Y);
	const float T = (VectorB.X * (StartA.Y - StartB.Y) - VectorB.Y * (StartA.X - StartB.X)) / (-VectorB.X * VectorA.Y + VectorA.X * VectorB.Y);
	// Parallel segments divide by zero, and the resulting infinity or NaN fails these tests, so
	// they count as not crossing, even when they overlap. Touching end points do count.
	const bool bIntersects = S >= 0 && S <= 1 && T >= 0 && T <= 1;
	if (bIntersects)
	{
		// The height comes from segment A alone; B's Z plays no part. OutPoint is left untouched
		// when there is no crossing.
		OutPoint.X = StartA.X + (T * VectorA.X);
		OutPoint.Y = StartA.Y + (T * VectorA.Y);
		OutPoint.Z = StartA.Z + (T * VectorA.Z);
	}
	return bIntersects;
}

FRotator FVector::Rotation() const
{
	FRotator R;
	// Yaw is the heading in the XY plane and pitch the elevation above it: (1,1,0) gives yaw 45
	// and pitch 0. A direction says nothing about roll, so that is set to zero.
	R.Yaw = FMath::Atan2(Y, X) * RadToDeg;
	R.Pitch = FMath::Atan2(Z, FMath::Sqrt(X * X + Y * Y)) * RadToDeg;
	R.Roll = 0.f;
	return R;
}
FRotator FVector::ToOrientationRotator() const { return Rotation(); }

// ---- FRotator ----

FRotator::FRotator(const FQuat& Quat) { *this = Quat.Rotator(); }

bool FRotator::Equals(const FRotator& R, float Tolerance) const
{
	// The differences are wrapped before comparing, so yaw 359 equals yaw -1. Rotators that reach
	// one orientation through different angles still compare as unequal.
	return FMath::Abs(NormalizeAxis(Pitch - R.Pitch)) <= Tolerance && FMath::Abs(NormalizeAxis(Yaw - R.Yaw)) <= Tolerance &&
		FMath::Abs(NormalizeAxis(Roll - R.Roll)) <= Tolerance;
}
bool FRotator::IsNearlyZero(float Tolerance) const
{
	return FMath::Abs(NormalizeAxis(Pitch)) <= Tolerance && FMath::Abs(NormalizeAxis(Yaw)) <= Tolerance && FMath::Abs(NormalizeAxis(Roll)) <= Tolerance;
}
float FRotator::ClampAxis(float Angle)
{
	// Fmod keeps the sign of its input, so negative remainders are lifted by a full turn: -450
	// leaves -90, which becomes 270.
	Angle = FMath::Fmod(Angle, 360.f);
	if (Angle < 0.f)
	{
		Angle += 360.f;
	}
	return Angle;
}
float FRotator::NormalizeAxis(float Angle)
{
	// Wraps into the range above -180 up to and including 180: 270 becomes -90, while -180 becomes
	// 180.
	Angle = ClampAxis(Angle);
	if (Angle > 180.f)
	{
		Angle -= 360.f;
	}
	return Angle;
}
void FRotator::Normalize()
{
	Pitch = NormalizeAxis(Pitch);
	Yaw = NormalizeAxis(Yaw);
	Roll = NormalizeAxis(Roll);
}
FRotator FRotator::GetNormalized() const
{
	FRotator R(*this);
	R.Normalize();
	return R;
}
FQuat FRotator::Quaternion() const { return FQuat(*this); }
FVector FRotator::Vector() const
{
	float CP, SP, CY, SY;
	// Gives the rotated X axis, the same as row 0 of the rotation matrix, so roll has no effect.
	// Pitch 0 and yaw 90 give (0,1,0).
	FMath::SinCos(&SP, &CP, FMath::Fmod(Pitch, 360.f) * DegToRad);
	FMath::SinCos(&SY, &CY, FMath::Fmod(Yaw, 360.f) * DegToRad);
	return FVector(CP * CY, CP * SY, SP);
}
FVector FRotator::RotateVector(const FVector& V) const { return FRotationMatrix(*this).TransformVector(V); }
// The transpose of a pure rotation matrix is its inverse, which saves the general Inverse.
FVector FRotator::UnrotateVector(const FVector& V) const { return FRotationMatrix(*this).GetTransposed().TransformVector(V); }

// ---- FQuat ----

FQuat::FQuat(const FVector& Axis, float AngleRad)
{
	// Axis must have unit length, or the quaternion won't either. Half the angle is used because
	// rotating applies the quaternion twice; a half turn about Z gives (0,0,1,0).
	const float HalfAngle = 0.5f * AngleRad;
	float S, C;
	FMath::SinCos(&S, &C, HalfAngle);
	X = S * Axis.X;
	Y = S * Axis.Y;
	Z = S * Axis.Z;
	W = C;
}

FQuat::FQuat(const FRotator& R)
{
	const float HalfDegToRad = DegToRad / 2.f;
	float SP, SY, SR, CP, CY, CR;
	// Taking the remainder before halving can flip the sign of the whole quaternion for angles
	// beyond a full turn, but both signs mean the same rotation. Yaw 90 alone gives Z and W of
	// about 0.707.
	FMath::SinCos(&SP, &CP, FMath::Fmod(R.Pitch, 360.f) * HalfDegToRad);
	FMath::SinCos(&SY, &CY, FMath::Fmod(R.Yaw, 360.f) * HalfDegToRad);
	FMath::SinCos(&SR, &CR, FMath::Fmod(R.Roll, 360.f) * HalfDegToRad);
	X = CR * SP * SY - SR * CP * CY;
	Y = -CR * SP * CY - SR * CP * SY;
	Z = CR * CP * SY - SR * SP * CY;
	W = CR * CP * CY + SR * SP * SY;
}

FQuat::FQuat(const FMatrix& Matrix)
{
	const auto& M = Matrix.M;
	const float Trace = M[0][0] + M[1][1] + M[2][2];
	// Expects a pure rotation, with scale already removed. A positive trace means W is large
	// enough to divide by; otherwise the largest of X, Y and Z is found first, so that the divisor
	// stays well away from zero.
	if (Trace > 0.f)
	{
		const float InvS = FMath::InvSqrt(Trace + 1.f);
		W = 0.5f * (1.f / InvS);
		const float S = 0.5f * InvS;
		X = (M[1][2] - M[2][1]) * S;
		Y = (M[2][0] - M[0][2]) * S;
		Z = (M[0][1] - M[1][0]) * S;
		return;
	}
	int32 I = 0;
	if (M[1][1] > M[0][0])
	{
		I = 1;
	}
	if (M[2][2] > M[I][I])
	{
		I = 2;
	}
	static const int32 Next[3] = {1, 2, 0};
	const int32 J = Next[I];
	const int32 K = Next[J];
	float S = M[I][I] - M[J][J] - M[K][K] + 1.0f;
	const float InvS = FMath::InvSqrt(S);
	float Qt[4];
	Qt[I] = 0.5f * (1.f / InvS);
	S = 0.5f * InvS;
	Qt[3] = (M[J][K] - M[K][J]) * S;
	Qt[J] = (M[I][J] + M[J][I]) * S;
	Qt[K] = (M[I][K] + M[K][I]) * S;
	X = Qt[0];
	Y = Qt[1];
	Z = Qt[2];
	W = Qt[3];
}

// Applies Q first and then this quaternion, so swapping the operands changes the result.
FQuat FQuat::operator*(const FQuat& Q) const
{
	return FQuat(W * Q.X + X * Q.W + Y * Q.Z - Z * Q.Y, W * Q.Y - X * Q.Z + Y * Q.W + Z * Q.X, W * Q.Z + X * Q.Y - Y * Q.X + Z * Q.W,
		W * Q.W - X * Q.X - Y * Q.Y - Z * Q.Z);
}
bool FQuat::Equals(const FQuat& Q, float Tolerance) const
{
	const bool Same =
		FMath::Abs(X - Q.X) <= Tolerance && FMath::Abs(Y - Q.Y) <= Tolerance && FMath::Abs(Z - Q.Z) <= Tolerance && FMath::Abs(W - Q.W) <= Tolerance;
	// A quaternion and its negation describe the same rotation, so a match against either one is
	// accepted.
	const bool Opposite =
		FMath::Abs(X + Q.X) <= Tolerance && FMath::Abs(Y + Q.Y) <= Tolerance && FMath::Abs(Z + Q.Z) <= Tolerance && FMath::Abs(W + Q.W) <= Tolerance;
	return Same || Opposite;
}
FVector FQuat::RotateVector(const FVector& V) const
{
	const FVector Q(X, Y, Z);
	// Expands the product of quaternion, vector and conjugate into two cross products. The short
	// form holds only for a unit quaternion; any other length distorts the vector.
	const FVector T = FVector::CrossProduct(Q, V) * 2.f;
	return V + (T * W) + FVector::CrossProduct(Q, T);
}
FVector FQuat::UnrotateVector(const FVector& V) const
{
	// Negating the vector part gives the conjugate, which undoes a unit quaternion's rotation.
	const FVector Q(-X, -Y, -Z);
	const FVector T = FVector::CrossProduct(Q, V) * 2.f;
	return V + (T * W) + FVector::CrossProduct(Q, T);
}
void FQuat::Normalize(float Tolerance)
{
	const float SquareSum = SizeSquared();
	// A quaternion too short to carry a direction becomes the identity, which avoids dividing by a
	// length near zero.
	if (SquareSum >= Tolerance)
	{
		const float Scale = FMath::InvSqrt(SquareSum);
		X *= Scale;
		Y *= Scale;
		Z *= Scale;
		W *= Scale;
	}
	else
	{
		*this = Identity;
	}
}
FQuat FQuat::GetNormalized(float Tolerance) const
{
	FQuat Q(*this);
	Q.Normalize(Tolerance);
	return Q;
}
FRotator FQuat::Rotator() const
{
	// This is half the sine of the pitch. Near plus or minus 90 degrees yaw and roll turn about
	// the same line and can't be told apart, so beyond the threshold, at about 89.92 degrees,
	// pitch is pinned and roll is derived from the chosen yaw.
	const float SingularityTest = Z * X - W * Y;
	const float YawY = 2.f * (W * Z + X * Y);
	const float YawX = (1.f - 2.f * (FMath::Square(Y) + FMath::Square(Z)));
	const float SingularityThreshold = 0.4999995f;
	FRotator R;
	if (SingularityTest < -SingularityThreshold)
	{
		R.Pitch = -90.f;
		R.Yaw = FMath::Atan2(YawY, YawX) * RadToDeg;
		R.Roll = FRotator::NormalizeAxis(-R.Yaw - (2.f * FMath::Atan2(X, W) * RadToDeg));
	}
	else if (SingularityTest > SingularityThreshold)
	{
		R.Pitch = 90.f;
		R.Yaw = FMath::Atan2(YawY, YawX) * RadToDeg;
		R.Roll = FRotator::NormalizeAxis(R.Yaw - (2.f * FMath::Atan2(X, W) * RadToDeg));
	}
	else
	{
		R.Pitch = FMath::Asin(2.f * SingularityTest) * RadToDeg;
		R.Yaw = FMath::Atan2(YawY, YawX) * RadToDeg;
		R.Roll = FMath::Atan2(-2.f * (W * X + Y * Z), (1.f - 2.f * (FMath::Square(X) + FMath::Square(Y)))) * RadToDeg;
	}
	return R;
}
FQuat FQuat::FindBetweenNormals(const FVector& A, const FVector& B)
{
	const float NormAB = 1.f;
	// The cross product with 1 plus the dot product is an unscaled quaternion for half the angle
	// between the inputs, and Normalize then fixes its length. Both inputs must be unit vectors.
	// From X to Y it gives (0,0,1,1), a quarter turn about Z.
	float Wv = NormAB + FVector::DotProduct(A, B);
	FQuat Result;
	if (Wv >= 1e-6f * NormAB)
	{
		Result = FQuat(A.Y * B.Z - A.Z * B.Y, A.Z * B.X - A.X * B.Z, A.X * B.Y - A.Y * B.X, Wv);
	}
	else
	{
		// Opposite vectors have no usable cross product, so a half turn about some axis
		// perpendicular to A is used. Choosing by the larger of X and Y keeps that axis from being
		// zero: A = (1,0,0) gives Z, and A = (0,0,1) gives -Y.
		Wv = 0.f;
		Result = FMath::Abs(A.X) > FMath::Abs(A.Y) ? FQuat(-A.Z, 0.f, A.X, Wv) : FQuat(0.f, -A.Z, A.Y, Wv);
	}
	Result.Normalize();
	return Result;
}
FQuat FQuat::Slerp(const FQuat& A, const FQuat& B, float Alpha)
{
	const float RawCosom = A.X * B.X + A.Y * B.Y + A.Z * B.Z + A.W * B.W;
	// A negative dot product means the long way round, so its sign is dropped here and B's weight
	// is negated below, which takes the shorter arc.
	const float Cosom = RawCosom >= 0.f ? RawCosom : -RawCosom;
	float Scale0, Scale1;
	// When the inputs nearly coincide, the sine of the angle nears zero, so plain linear weights
	// replace the division; the final normalisation restores unit length.
	if (Cosom < 0.9999f)
	{
		const float Omega = FMath::Acos(Cosom);
		const float InvSin = 1.f / FMath::Sin(Omega);
		Scale0 = FMath::Sin((1.f - Alpha) * Omega) * InvSin;
		Scale1 = FMath::Sin(Alpha * Omega) * InvSin;
	}
	else
	{
		Scale0 = 1.0f - Alpha;
		Scale1 = Alpha;
	}
	Scale1 = RawCosom >= 0.f ? Scale1 : -Scale1;
	FQuat Result(Scale0 * A.X + Scale1 * B.X, Scale0 * A.Y + Scale1 * B.Y, Scale0 * A.Z + Scale1 * B.Z, Scale0 * A.W + Scale1 * B.W);
	return Result.GetNormalized();
}

// ---- FMatrix ----

// clang-format off: one matrix row a line
FMatrix::FMatrix(const FVector& InX, const FVector& InY, const FVector& InZ, const FVector& InW)
{
	// The first three arguments become rows and InW the origin. The last column of 0, 0, 0, 1
	// keeps the matrix affine.
	M[0][0] = InX.X;
	M[0][1] = InX.Y;
	M[0][2] = InX.Z;
	M[0][3] = 0.f;
	M[1][0] = InY.X;
	M[1][1] = InY.Y;
	M[1][2] = InY.Z;
	M[1][3] = 0.f;
	M[2][0] = InZ.X;
	M[2][1] = InZ.Y;
	M[2][2] = InZ.Z;
	M[2][3] = 0.f;
	M[3][0] = InW.X;
	M[3][1] = InW.Y;
	M[3][2] = InW.Z;
	M[3][3] = 1.f;
}
// clang-format on
FMatrix FMatrix::operator*(const FMatrix& Other) const
{
	FMatrix Result;
	for (int32 Row = 0; Row < 4; ++Row)
	{
		for (int32 Col = 0; Col < 4; ++Col)
		{
			Result.M[Row][Col] = M[Row][0] * Other.M[0][Col] + M[Row][1] * Other.M[1][Col] + M[Row][2] * Other.M[2][Col] + M[Row][3] * Other.M[3][Col];
		}
	}
	return Result;
}
FMatrix FMatrix::operator+(const FMatrix& Other) const
{
	FMatrix Result;
	for (int32 Row = 0; Row < 4; ++Row)
	{
		for (int32 Col = 0; Col < 4; ++Col)
		{
			Result.M[Row][Col] = M[Row][Col] + Other.M[Row][Col];
		}
	}
	return Result;
}
FMatrix FMatrix::operator*(float S) const
{
	FMatrix Result;
	for (int32 Row = 0; Row < 4; ++Row)
	{
		for (int32 Col = 0; Col < 4; ++Col)
		{
			// Scales all sixteen elements, including the origin and M[3][3], so this isn't the
			// same as multiplying by an FScaleMatrix.
			Result.M[Row][Col] = M[Row][Col] * S;
		}
	}
	return Result;
}
bool FMatrix::operator==(const FMatrix& Other) const
{
	for (int32 Row = 0; Row < 4; ++Row)
	{
		for (int32 Col = 0; Col < 4; ++Col)
		{
			// An exact comparison with no tolerance: rounding differences make matrices unequal,
			// and one holding a NaN doesn't even equal itself.
			if (M[Row][Col] != Other.M[Row][Col])
			{
				return false;
			}
		}
	}
	return true;
}
FVector FMatrix::TransformPosition(const FVector& V) const
{
	// Row 3 adds the translation. The last column is ignored and there is no divide by W, so a
	// perspective matrix would lose its projection here.
	return FVector(V.X * M[0][0] + V.Y * M[1][0] + V.Z * M[2][0] + M[3][0], V.X * M[0][1] + V.Y * M[1][1] + V.Z * M[2][1] + M[3][1],
		V.X * M[0][2] + V.Y * M[1][2] + V.Z * M[2][2] + M[3][2]);
}
FVector FMatrix::TransformVector(const FVector& V) const
{
	// Leaves out row 3, since directions don't move with the origin; scale in the rows still
	// applies and the result isn't renormalised.
	return FVector(V.X * M[0][0] + V.Y * M[1][0] + V.Z * M[2][0], V.X * M[0][1] + V.Y * M[1][1] + V.Z * M[2][1], V.X * M[0][2] + V.Y * M[1][2] + V.Z * M[2][2]);
}
// Inverts the whole matrix on each call, so for many points it is cheaper to call Inverse once and
// keep the result.
FVector FMatrix::InverseTransformPosition(const FVector& V) const { return Inverse().TransformPosition(V); }
FMatrix FMatrix::GetTransposed() const
{
	FMatrix Result;
	for (int32 Row = 0; Row < 4; ++Row)
	{
		for (int32 Col = 0; Col < 4; ++Col)
		{
			Result.M[Row][Col] = M[Col][Row];
		}
	}
	return Result;
}
// clang-format off: cofactor expansions, one term a line
float FMatrix::Determinant() const
{
	// Expands down the first column; a negative result tells the FTransform constructor that the
	// matrix mirrors.
	return M[0][0] *
		(M[1][1] * (M[2][2] * M[3][3] - M[2][3] * M[3][2]) - M[2][1] * (M[1][2] * M[3][3] - M[1][3] * M[3][2]) +
			M[3][1] * (M[1][2] * M[2][3] - M[1][3] * M[2][2])) -
		M[1][0] *
		(M[0][1] * (M[2][2] * M[3][3] - M[2][3] * M[3][2]) - M[2][1] * (M[0][2] * M[3][3] - M[0][3] * M[3][2]) +
			M[3][1] * (M[0][2] * M[2][3] - M[0][3] * M[2][2])) +
		M[2][0] *
		(M[0][1] * (M[1][2] * M[3][3] - M[1][3] * M[3][2]) - M[1][1] * (M[0][2] * M[3][3] - M[0][3] * M[3][2]) +
			M[3][1] * (M[0][2] * M[1][3] - M[0][3] * M[1][2])) -
		M[3][0] *
		(M[0][1] * (M[1][2] * M[2][3] - M[1][3] * M[2][2]) - M[1][1] * (M[0][2] * M[2][3] - M[0][3] * M[2][2]) +
			M[2][1] * (M[0][2] * M[1][3] - M[0][3] * M[1][2]));
}
FMatrix FMatrix::Inverse() const
{
	// Cofactor expansion in double precision; a singular matrix gives the identity.
	double Src[16];
	for (int32 Index = 0; Index < 16; ++Index)
	{
		// Flattens row by row, so Src[6] is M[1][2].
		Src[Index] = M[Index / 4][Index % 4];
	}
	double Inv[16];
	// Inv collects the cofactors already transposed, so dividing by the determinant is all that
	// remains. The assignments run down one column of the result at a time: 0, 4, 8, 12, then 1, 5
	// and so on.
	Inv[0] = Src[5] * Src[10] * Src[15] - Src[5] * Src[11] * Src[14] - Src[9] * Src[6] * Src[15] + Src[9] * Src[7] * Src[14] + Src[13] * Src[6] * Src[11] -
		Src[13] * Src[7] * Src[10];
	Inv[4] = -Src[4] * Src[10] * Src[15] + Src[4] * Src[11] * Src[14] + Src[8] * Src[6] * Src[15] - Src[8] * Src[7] * Src[14] - Src[12] * Src[6] * Src[11] +
		Src[12] * Src[7] * Src[10];
	Inv[8] = Src[4] * Src[9] * Src[15] - Src[4] * Src[11] * Src[13] - Src[8] * Src[5] * Src[15] + Src[8] * Src[7] * Src[13] + Src[12] * Src[5] * Src[11] -
		Src[12] * Src[7] * Src[9];
	Inv[12] = -Src[4] * Src[9] * Src[14] + Src[4] * Src[10] * Src[13] + Src[8] * Src[5] * Src[14] - Src[8] * Src[6] * Src[13] - Src[12] * Src[5] * Src[10] +
		Src[12] * Src[6] * Src[9];
	Inv[1] = -Src[1] * Src[10] * Src[15] + Src[1] * Src[11] * Src[14] + Src[9] * Src[2] * Src[15] - Src[9] * Src[3] * Src[14] - Src[13] * Src[2] * Src[11] +
		Src[13] * Src[3] * Src[10];
	Inv[5] = Src[0] * Src[10] * Src[15] - Src[0] * Src[11] * Src[14] - Src[8] * Src[2] * Src[15] + Src[8] * Src[3] * Src[14] + Src[12] * Src[2] * Src[11] -
		Src[12] * Src[3] * Src[10];
	Inv[9] = -Src[0] * Src[9] * Src[15] + Src[0] * Src[11] * Src[13] + Src[8] * Src[1] * Src[15] - Src[8] * Src[3] * Src[13] - Src[12] * Src[1] * Src[11] +
		Src[12] * Src[3] * Src[9];
	Inv[13] = Src[0] * Src[9] * Src[14] - Src[0] * Src[10] * Src[13] - Src[8] * Src[1] * Src[14] + Src[8] * Src[2] * Src[13] + Src[12] * Src[1] * Src[10] -
		Src[12] * Src[2] * Src[9];
	Inv[2] = Src[1] * Src[6] * Src[15] - Src[1] * Src[7] * Src[14] - Src[5] * Src[2] * Src[15] + Src[5] * Src[3] * Src[14] + Src[13] * Src[2] * Src[7] -
		Src[13] * Src[3] * Src[6];
	Inv[6] = -Src[0] * Src[6] * Src[15] + Src[0] * Src[7] * Src[14] + Src[4] * Src[2] * Src[15] - Src[4] * Src[3] * Src[14] - Src[12] * Src[2] * Src[7] +
		Src[12] * Src[3] * Src[6];
	Inv[10] = Src[0] * Src[5] * Src[15] - Src[0] * Src[7] * Src[13] - Src[4] * Src[1] * Src[15] + Src[4] * Src[3] * Src[13] + Src[12] * Src[1] * Src[7] -
		Src[12] * Src[3] * Src[5];
	Inv[14] = -Src[0] * Src[5] * Src[14] + Src[0] * Src[6] * Src[13] + Src[4] * Src[1] * Src[14] - Src[4] * Src[2] * Src[13] - Src[12] * Src[1] * Src[6] +
		Src[12] * Src[2] * Src[5];
	Inv[3] = -Src[1] * Src[6] * Src[11] + Src[1] * Src[7] * Src[10] + Src[5] * Src[2] * Src[11] - Src[5] * Src[3] * Src[10] - Src[9] * Src[2] * Src[7] +
		Src[9] * Src[3] * Src[6];
	Inv[7] = Src[0] * Src[6] * Src[11] - Src[0] * Src[7] * Src[10] - Src[4] * Src[2] * Src[11] + Src[4] * Src[3] * Src[10] + Src[8] * Src[2] * Src[7] -
		Src[8] * Src[3] * Src[6];
	Inv[11] = -Src[0] * Src[5] * Src[11] + Src[0] * Src[7] * Src[9] + Src[4] * Src[1] * Src[11] - Src[4] * Src[3] * Src[9] - Src[8] * Src[1] * Src[7] +
		Src[8] * Src[3] * Src[5];
	Inv[15] = Src[0] * Src[5] * Src[10] - Src[0] * Src[6] * Src[9] - Src[4] * Src[1] * Src[10] + Src[4] * Src[2] * Src[9] + Src[8] * Src[1] * Src[6] -
		Src[8] * Src[2] * Src[5];
	// The first row times the first column of Inv is the determinant, so no separate expansion is
	// needed.
	const double Det = Src[0] * Inv[0] + Src[1] * Inv[4] + Src[2] * Inv[8] + Src[3] * Inv[12];
	// Det differs from itself only when it is NaN. The zero test is exact, so a nearly singular
	// matrix is still inverted and can give very large values.
	if (Det == 0.0 || Det != Det)
	{
		return FMatrix();
	}
	FMatrix Result;
	for (int32 Index = 0; Index < 16; ++Index)
	{
		Result.M[Index / 4][Index % 4] = static_cast<float>(Inv[Index] / Det);
	}
	return Result;
}
// clang-format on
FVector FMatrix::GetScaledAxis(int32 Axis) const
{
	check(Axis >= 0 && Axis < 3);
	return FVector(M[Axis][0], M[Axis][1], M[Axis][2]);
}
void FMatrix::SetAxis(int32 Axis, const FVector& V)
{
	check(Axis >= 0 && Axis < 3);
	M[Axis][0] = V.X;
	M[Axis][1] = V.Y;
	M[Axis][2] = V.Z;
}
FRotator FMatrix::Rotator() const
{
	const FVector XAxis = GetScaledAxis(0);
	const FVector YAxis = GetScaledAxis(1);
	const FVector ZAxis = GetScaledAxis(2);
	// The X axis alone fixes pitch and yaw, because roll turns around it.
	FRotator R(FMath::Atan2(XAxis.Z, FMath::Sqrt(FMath::Square(XAxis.X) + FMath::Square(XAxis.Y))) * RadToDeg, FMath::Atan2(XAxis.Y, XAxis.X) * RadToDeg, 0.f);
	// Roll is measured against the Y axis that the same pitch and yaw would have with no roll.
	// With pitch and yaw 0 and roll 90, Z is (0,1,0) and Y is (0,0,-1), so the arguments are 1 and
	// 0 and the angle is 90.
	const FVector SYAxis = FRotationMatrix(R).GetScaledAxis(1);
	R.Roll = FMath::Atan2(ZAxis | SYAxis, YAxis | SYAxis) * RadToDeg;
	return R;
}

FRotationTranslationMatrix::FRotationTranslationMatrix(const FRotator& Rot, const FVector& Origin)
{
	float SP, SY, SR, CP, CY, CR;
	FMath::SinCos(&SP, &CP, Rot.Pitch * DegToRad);
	FMath::SinCos(&SY, &CY, Rot.Yaw * DegToRad);
	FMath::SinCos(&SR, &CR, Rot.Roll * DegToRad);
	// Rows 0 to 2 are the turned axes, with roll applied first, then pitch, then yaw. Yaw 90 alone
	// gives X = (0,1,0) and Y = (-1,0,0).
	M[0][0] = CP * CY;
	M[0][1] = CP * SY;
	M[0][2] = SP;
	M[0][3] = 0.f;
	M[1][0] = SR * SP * CY - CR * SY;
	M[1][1] = SR * SP * SY + CR * CY;
	M[1][2] = -SR * CP;
	M[1][3] = 0.f;
	M[2][0] = -(CR * SP * CY + SR * SY);
	M[2][1] = CY * SR - CR * SP * SY;
	M[2][2] = CR * CP;
	M[2][3] = 0.f;
	M[3][0] = Origin.X;
	M[3][1] = Origin.Y;
	M[3][2] = Origin.Z;
	M[3][3] = 1.f;
}

namespace
{
FMatrix MakeFromAxes(const FVector& X, const FVector& Y, const FVector& Z) { return FMatrix(X, Y, Z, FVector::ZeroVector); }
} // namespace

FMatrix FRotationMatrix::MakeFromX(const FVector& XAxis)
{
	const FVector NewX = XAxis.GetSafeNormal();
	// World up serves as the helper unless X is nearly vertical; then their cross product would
	// vanish, so world X steps in.
	const FVector UpVector = (FMath::Abs(NewX.Z) < (1.f - KINDA_SMALL_NUMBER)) ? FVector(0, 0, 1.f) : FVector(1.f, 0, 0);
	// The order of the cross products sets the handedness: from X = (1,0,0) they give Y = (0,1,0)
	// and then Z = (0,0,1). Swapping operands would mirror the basis.
	const FVector NewY = (UpVector ^ NewX).GetSafeNormal();
	const FVector NewZ = NewX ^ NewY;
	return MakeFromAxes(NewX, NewY, NewZ);
}
FMatrix FRotationMatrix::MakeFromZ(const FVector& ZAxis)
{
	const FVector NewZ = ZAxis.GetSafeNormal();
	const FVector UpVector = (FMath::Abs(NewZ.Z) < (1.f - KINDA_SMALL_NUMBER)) ? FVector(0, 0, 1.f) : FVector(1.f, 0, 0);
	const FVector NewX = (UpVector ^ NewZ).GetSafeNormal();
	const FVector NewY = NewZ ^ NewX;
	return MakeFromAxes(NewX, NewY, NewZ);
}
FMatrix FRotationMatrix::MakeFromXZ(const FVector& XAxis, const FVector& ZAxis)
{
	const FVector NewX = XAxis.GetSafeNormal();
	FVector Norm = ZAxis.GetSafeNormal();
	// Parallel or opposite inputs span no plane, so the second is replaced by a helper axis that
	// can't be parallel to NewX.
	if (FMath::IsNearlyEqual(FMath::Abs(NewX | Norm), 1.f))
	{
		Norm = (FMath::Abs(NewX.Z) < (1.f - KINDA_SMALL_NUMBER)) ? FVector(0, 0, 1.f) : FVector(1.f, 0, 0);
	}
	// XAxis is kept exactly and ZAxis only shows which way is up. X = (1,0,0) with Z = (1,0,1)
	// gives Y = (0,1,0), and Z is straightened to (0,0,1).
	const FVector NewY = (Norm ^ NewX).GetSafeNormal();
	const FVector NewZ = NewX ^ NewY;
	return MakeFromAxes(NewX, NewY, NewZ);
}
FMatrix FRotationMatrix::MakeFromXY(const FVector& XAxis, const FVector& YAxis)
{
	const FVector NewX = XAxis.GetSafeNormal();
	FVector Norm = YAxis.GetSafeNormal();
	if (FMath::IsNearlyEqual(FMath::Abs(NewX | Norm), 1.f))
	{
		Norm = (FMath::Abs(NewX.Z) < (1.f - KINDA_SMALL_NUMBER)) ? FVector(0, 0, 1.f) : FVector(1.f, 0, 0);
	}
	// Here X is kept and YAxis is the hint: Z is built perpendicular to both, then Y is recomputed
	// so that the three axes are at right angles.
	const FVector NewZ = (NewX ^ Norm).GetSafeNormal();
	const FVector NewY = NewZ ^ NewX;
	return MakeFromAxes(NewX, NewY, NewZ);
}
FMatrix FRotationMatrix::MakeFromZX(const FVector& ZAxis, const FVector& XAxis)
{
	const FVector NewZ = ZAxis.GetSafeNormal();
	FVector Norm = XAxis.GetSafeNormal();
	if (FMath::IsNearlyEqual(FMath::Abs(NewZ | Norm), 1.f))
	{
		Norm = (FMath::Abs(NewZ.Z) < (1.f - KINDA_SMALL_NUMBER)) ? FVector(0, 0, 1.f) : FVector(1.f, 0, 0);
	}
	// Z has priority this time, and XAxis is adjusted to be perpendicular to it.
	const FVector NewY = (NewZ ^ Norm).GetSafeNormal();
	const FVector NewX = NewY ^ NewZ;
	return MakeFromAxes(NewX, NewY, NewZ);
}

FScaleMatrix::FScaleMatrix(const FVector& Scale)
{
	M[0][0] = Scale.X;
	M[1][1] = Scale.Y;
	M[2][2] = Scale.Z;
}
FTranslationMatrix::FTranslationMatrix(const FVector& Delta) { SetOrigin(Delta); }

// ---- FTransform ----

FTransform::FTransform(const FMatrix& Matrix)
{
	FMatrix Work = Matrix;
	for (int32 Axis = 0; Axis < 3; ++Axis)
	{
		const float Length = Work.GetScaledAxis(Axis).Size();
		(&Scale3D.X)[Axis] = Length;
		// An axis of almost no length is left as it is, since dividing by its length would blow
		// up; its scale still records the small value.
		if (Length > SMALL_NUMBER)
		{
			Work.SetAxis(Axis, Work.GetScaledAxis(Axis) / Length);
		}
	}
	// A quaternion can't express mirroring, so it is moved into a negative X scale. A matrix that
	// mirrors Y comes back as X scale -1 with a half turn about Z, which is the same mapping in
	// other terms.
	if (Work.Determinant() < 0.f)
	{
		Scale3D.X = -Scale3D.X;
		Work.SetAxis(0, -Work.GetScaledAxis(0));
	}
	Rotation = FQuat(Work).GetNormalized();
	Translation = Matrix.GetOrigin();
}

FVector FTransform::GetSafeScaleReciprocal(const FVector& Scale, float Tolerance)
{
	FVector Result;
	// A scale near zero gets 0 rather than a huge or infinite reciprocal, so a flattened axis
	// stays flat when inverted.
	Result.X = FMath::Abs(Scale.X) <= Tolerance ? 0.f : 1.f / Scale.X;
	Result.Y = FMath::Abs(Scale.Y) <= Tolerance ? 0.f : 1.f / Scale.Y;
	Result.Z = FMath::Abs(Scale.Z) <= Tolerance ? 0.f : 1.f / Scale.Z;
	return Result;
}

FMatrix FTransform::ToMatrixNoScale() const
{
	FMatrix Out;
	// The doubled products are shared among the nine rotation terms. Rotation must be of unit
	// length, or the rows pick up unwanted scale.
	const float X2 = Rotation.X + Rotation.X, Y2 = Rotation.Y + Rotation.Y, Z2 = Rotation.Z + Rotation.Z;
	const float XX2 = Rotation.X * X2, YY2 = Rotation.Y * Y2, ZZ2 = Rotation.Z * Z2;
	const float XY2 = Rotation.X * Y2, WZ2 = Rotation.W * Z2, YZ2 = Rotation.Y * Z2, WX2 = Rotation.W * X2, XZ2 = Rotation.X * Z2, WY2 = Rotation.W * Y2;
	Out.M[0][0] = 1.0f - (YY2 + ZZ2);
	Out.M[0][1] = XY2 + WZ2;
	Out.M[0][2] = XZ2 - WY2;
	Out.M[0][3] = 0.f;
	Out.M[1][0] = XY2 - WZ2;
	Out.M[1][1] = 1.0f - (XX2 + ZZ2);
	Out.M[1][2] = YZ2 + WX2;
	Out.M[1][3] = 0.f;
	Out.M[2][0] = XZ2 + WY2;
	Out.M[2][1] = YZ2 - WX2;
	Out.M[2][2] = 1.0f - (XX2 + YY2);
	Out.M[2][3] = 0.f;
	Out.M[3][0] = Translation.X;
	Out.M[3][1] = Translation.Y;
	Out.M[3][2] = Translation.Z;
	Out.M[3][3] = 1.f;
	return Out;
}
FMatrix FTransform::ToMatrixWithScale() const
{
	FMatrix Out = ToMatrixNoScale();
	for (int32 Col = 0; Col < 3; ++Col)
	{
		// Scaling rows rather than columns applies the scale along the local axes, before
		// rotation. Row 3 is left alone, so the translation isn't scaled.
		Out.M[0][Col] *= Scale3D.X;
		Out.M[1][Col] *= Scale3D.Y;
		Out.M[2][Col] *= Scale3D.Z;
	}
	return Out;
}
FTransform FTransform::operator*(const FTransform& Other) const
{
	FTransform Result;
	Result.Rotation = Other.Rotation * Rotation;
	Result.Scale3D = Scale3D * Other.Scale3D;
	// This transform acts first, so its translation passes through Other's scale, then rotation,
	// then offset. Moving by (1,0,0), then scaling by 2 and moving by (0,0,5), gives (2,0,5).
	Result.Translation = Other.Rotation.RotateVector(Other.Scale3D * Translation) + Other.Translation;
	return Result;
}
FTransform FTransform::Inverse() const
{
	const FQuat InvRotation = Rotation.Inverse();
	const FVector InvScale = GetSafeScaleReciprocal(Scale3D);
	const FVector InvTranslation = InvRotation.RotateVector(InvScale * -Translation);
	return FTransform(InvRotation, InvTranslation, InvScale);
}
bool FTransform::Equals(const FTransform& Other, float Tolerance) const
{
	return Rotation.Equals(Other.Rotation, Tolerance) && Translation.Equals(Other.Translation, Tolerance) && Scale3D.Equals(Other.Scale3D, Tolerance);
}

// ---- FBox ----

FBox::FBox(const FVector* Points, int32 Count)
{
	for (int32 Index = 0; Index < Count; ++Index)
	{
		*this += Points[Index];
	}
}
FBox& FBox::operator+=(const FVector& Point)
{
	// IsValid marks whether the box holds anything yet. The first point sets both corners; merging
	// it with the old Min and Max instead would stretch the box to cover values that were never
	// added.
	if (IsValid)
	{
		Min = Min.ComponentMin(Point);
		Max = Max.ComponentMax(Point);
	}
	else
	{
		Min = Max = Point;
		IsValid = 1;
	}
	return *this;
}
FBox& FBox::operator+=(const FBox& Other)
{
	// An empty box on the right adds nothing, and an empty one on the left takes over the other
	// whole, so neither one's unset corners leak into the result.
	if (IsValid && Other.IsValid)
	{
		Min = Min.ComponentMin(Other.Min);
		Max = Max.ComponentMax(Other.Max);
	}
	else if (Other.IsValid)
	{
		*this = Other;
	}
	return *this;
}
bool FBox::Intersect(const FBox& Other) const
{
	// Looks for a gap along each axis; boxes that merely touch count as intersecting. Only Min and
	// Max are read, not IsValid, so callers should test for empty boxes first.
	return !(Min.X > Other.Max.X || Other.Min.X > Max.X || Min.Y > Other.Max.Y || Other.Min.Y > Max.Y || Min.Z > Other.Max.Z || Other.Min.Z > Max.Z);
}
