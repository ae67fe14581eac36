/*
 * Gives orientation and placement four interchangeable forms: angles, quaternion, matrix and
 * transform, with constructors and methods that convert between them. FTransform keeps rotation,
 * translation and scale apart and sends its point and vector mappings through FQuat::RotateVector
 * and UnrotateVector. Each form starts as the identity, so a default object moves nothing.
 * Composition order needs care when moving between types: a quaternion product applies its right
 * operand first, a transform product its left.
 */
#pragma once
// Rotators (degrees), quaternions, 4x4 matrices (row vectors: V' = V * M) and transforms.
#include "Vector.h"

// Declared ahead because FRotator names FQuat, and FQuat names FMatrix, before either is defined.
struct FQuat;
struct FMatrix;

struct FRotator
{
	float Pitch = 0.f;
	float Yaw = 0.f;
	float Roll = 0.f;

	static const FRotator ZeroRotator;

	constexpr FRotator() = default;
	constexpr FRotator(float InPitch, float InYaw, float InRoll) : Pitch(InPitch), Yaw(InYaw), Roll(InRoll) {}
	explicit FRotator(const FQuat& Quat);

	// The arithmetic works on each angle alone and never wraps: a yaw of 350 plus 20 gives 370
	// until the result is normalised. Adding rotators is therefore not the same as applying one
	// rotation after another; the quaternion product does that.
	constexpr FRotator operator+(const FRotator& R) const { return {Pitch + R.Pitch, Yaw + R.Yaw, Roll + R.Roll}; }
	constexpr FRotator operator-(const FRotator& R) const { return {Pitch - R.Pitch, Yaw - R.Yaw, Roll - R.Roll}; }
	constexpr FRotator operator*(float S) const { return {Pitch * S, Yaw * S, Roll * S}; }
	FRotator& operator+=(const FRotator& R)
	{
		Pitch += R.Pitch;
		Yaw += R.Yaw;
		Roll += R.Roll;
		return *this;
	}
	// Compares the stored angles exactly, so yaw 0 and yaw 360 are unequal although they face the
	// same way.
	constexpr bool operator==(const FRotator& R) const { return Pitch == R.Pitch && Yaw == R.Yaw && Roll == R.Roll; }
	constexpr bool operator!=(const FRotator& R) const { return !(*this == R); }
	bool Equals(const FRotator& R, float Tolerance = KINDA_SMALL_NUMBER) const;
	bool IsNearlyZero(float Tolerance = KINDA_SMALL_NUMBER) const;
	// Rests on IsFinite, so an infinite angle counts as well as a NaN.
	bool ContainsNaN() const { return !FMath::IsFinite(Pitch) || !FMath::IsFinite(Yaw) || !FMath::IsFinite(Roll); }

	// Angle in [0, 360).
	static float ClampAxis(float Angle);
	// Angle in (-180, 180].
	static float NormalizeAxis(float Angle);
	void Normalize();
	FRotator GetNormalized() const;

	FQuat Quaternion() const;
	// The direction the rotator points the X axis at.
	FVector Vector() const;
	FVector RotateVector(const FVector& V) const;
	FVector UnrotateVector(const FVector& V) const;
};

struct FQuat
{
	float X = 0.f;
	float Y = 0.f;
	float Z = 0.f;
	// With X, Y and Z at 0, a W of 1 is the rotation by nothing; all four at 0 would be no
	// rotation at all.
	float W = 1.f;

	static const FQuat Identity;

	constexpr FQuat() = default;
	constexpr FQuat(float InX, float InY, float InZ, float InW) : X(InX), Y(InY), Z(InZ), W(InW) {}
	// Rotation of AngleRad radians about a unit Axis.
	FQuat(const FVector& Axis, float AngleRad);
	explicit FQuat(const FRotator& Rotator);
	explicit FQuat(const FMatrix& Matrix);

	// Hamilton product: (A * B) applies B first, then A.
	FQuat operator*(const FQuat& Q) const;
	// Compares components, not orientations: Q and its negation rotate vectors alike but are
	// unequal here.
	constexpr bool operator==(const FQuat& Q) const { return X == Q.X && Y == Q.Y && Z == Q.Z && W == Q.W; }
	bool Equals(const FQuat& Q, float Tolerance = KINDA_SMALL_NUMBER) const;
	FVector RotateVector(const FVector& V) const;
	FVector UnrotateVector(const FVector& V) const;
	// The conjugate, which undoes the rotation only for a unit quaternion. For (0, 0, 0, 2) it
	// returns the same value, and their product has W = 4 instead of 1, so normalise first when
	// the length may have drifted.
	FQuat Inverse() const { return {-X, -Y, -Z, W}; }
	float SizeSquared() const { return X * X + Y * Y + Z * Z + W * W; }
	void Normalize(float Tolerance = SMALL_NUMBER);
	FQuat GetNormalized(float Tolerance = SMALL_NUMBER) const;
	FRotator Rotator() const;
	// The three axis getters show where the rotation carries each unit axis, which is the rotated
	// local frame.
	FVector GetAxisX() const { return RotateVector(FVector(1.f, 0.f, 0.f)); }
	FVector GetAxisY() const { return RotateVector(FVector(0.f, 1.f, 0.f)); }
	FVector GetAxisZ() const { return RotateVector(FVector(0.f, 0.f, 1.f)); }
	static FQuat FindBetweenNormals(const FVector& A, const FVector& B);
	static FQuat Slerp(const FQuat& A, const FQuat& B, float Alpha);
};

struct FMatrix
{
	// Indexed as M[row][column], so the translation sits in row 3 and not in the last column.
	float M[4][4] = {{1.f, 0.f, 0.f, 0.f}, {0.f, 1.f, 0.f, 0.f}, {0.f, 0.f, 1.f, 0.f}, {0.f, 0.f, 0.f, 1.f}};

	static const FMatrix Identity;

	FMatrix() = default;
	// Rows: the three axes and the origin.
	FMatrix(const FVector& InX, const FVector& InY, const FVector& InZ, const FVector& InW);

	FMatrix operator*(const FMatrix& Other) const;
	FMatrix operator+(const FMatrix& Other) const;
	FMatrix operator*(float S) const;
	bool operator==(const FMatrix& Other) const;
	FVector TransformPosition(const FVector& V) const;
	FVector TransformVector(const FVector& V) const;
	FVector InverseTransformPosition(const FVector& V) const;
	FMatrix Inverse() const;
	FMatrix GetTransposed() const;
	float Determinant() const;
	FVector GetOrigin() const { return {M[3][0], M[3][1], M[3][2]}; }
	FVector GetScaledAxis(int32 Axis) const;
	void SetAxis(int32 Axis, const FVector& V);
	// Replaces the translation alone; the axes and M[3][3] stay as they were.
	void SetOrigin(const FVector& V)
	{
		M[3][0] = V.X;
		M[3][1] = V.Y;
		M[3][2] = V.Z;
	}
	FRotator Rotator() const;
	FQuat ToQuat() const { return FQuat(*this); }
};

// A rotation and translation as a matrix.
struct FRotationTranslationMatrix : FMatrix
{
	FRotationTranslationMatrix(const FRotator& Rot, const FVector& Origin);
};
// Like the other matrix structs derived here, it adds no fields, so copying one into a plain
// FMatrix loses nothing.
struct FRotationMatrix : FRotationTranslationMatrix
{
	explicit FRotationMatrix(const FRotator& Rot) : FRotationTranslationMatrix(Rot, FVector::ZeroVector) {}
	// Matrices whose X (and Y or Z) axes point along the given directions, built as the engine does.
	static FMatrix MakeFromX(const FVector& XAxis);
	static FMatrix MakeFromZ(const FVector& ZAxis);
	static FMatrix MakeFromXZ(const FVector& XAxis, const FVector& ZAxis);
	static FMatrix MakeFromXY(const FVector& XAxis, const FVector& YAxis);
	static FMatrix MakeFromZX(const FVector& ZAxis, const FVector& XAxis);
};
struct FScaleMatrix : FMatrix
{
	explicit FScaleMatrix(const FVector& Scale);
};
struct FTranslationMatrix : FMatrix
{
	explicit FTranslationMatrix(const FVector& Delta);
};

// Scale, then rotate, then translate.
struct FTransform
{
	FQuat Rotation;
	FVector Translation;
	// Set explicitly because a default FVector is zero, and a zero scale would collapse every
	// point onto Translation.
	FVector Scale3D = FVector(1.f, 1.f, 1.f);

	static const FTransform Identity;

	FTransform() = default;
	// Explicit, so that a bare vector does not silently turn into a transform.
	explicit FTransform(const FVector& InTranslation) : Translation(InTranslation) {}
	FTransform(const FQuat& InRotation, const FVector& InTranslation, const FVector& InScale = FVector(1.f, 1.f, 1.f))
		: Rotation(InRotation), Translation(InTranslation), Scale3D(InScale)
	{}
	FTransform(const FRotator& InRotation, const FVector& InTranslation, const FVector& InScale = FVector(1.f, 1.f, 1.f))
		: Rotation(InRotation), Translation(InTranslation), Scale3D(InScale)
	{}
	explicit FTransform(const FMatrix& Matrix);

	// Scaling comes first so that it acts along the local axes. With scale 2, no rotation and
	// translation (10, 0, 0), the point (1, 0, 0) goes to (2, 0, 0) and then (12, 0, 0).
	FVector TransformPosition(const FVector& V) const { return Rotation.RotateVector(Scale3D * V) + Translation; }
	FVector TransformPositionNoScale(const FVector& V) const { return Rotation.RotateVector(V) + Translation; }
	// Leaves Translation out, as suits directions and offsets, which have no position.
	FVector TransformVector(const FVector& V) const { return Rotation.RotateVector(Scale3D * V); }
	FVector TransformVectorNoScale(const FVector& V) const { return Rotation.RotateVector(V); }
	// The inverse mapping; an axis whose scale is nearly zero maps to 0.
	FVector InverseTransformPosition(const FVector& V) const { return Rotation.UnrotateVector(V - Translation) * GetSafeScaleReciprocal(Scale3D); }
	// Undoes TransformPositionNoScale in reverse order: the translation has to come off before the
	// rotation is turned back.
	FVector InverseTransformPositionNoScale(const FVector& V) const { return Rotation.UnrotateVector(V - Translation); }
	// The scale is divided out last because TransformVector applied it first, along the unrotated
	// axes.
	FVector InverseTransformVector(const FVector& V) const { return Rotation.UnrotateVector(V) * GetSafeScaleReciprocal(Scale3D); }
	FVector InverseTransformVectorNoScale(const FVector& V) const { return Rotation.UnrotateVector(V); }
	// Q acts first and this transform's rotation second; scale plays no part.
	FQuat TransformRotation(const FQuat& Q) const { return Rotation * Q; }

	FVector GetLocation() const { return Translation; }
	FVector GetTranslation() const { return Translation; }
	FQuat GetRotation() const { return Rotation; }
	FRotator Rotator() const { return Rotation.Rotator(); }
	FVector GetScale3D() const { return Scale3D; }
	void SetLocation(const FVector& V) { Translation = V; }
	void SetTranslation(const FVector& V) { Translation = V; }
	// Stores the quaternion as given, without normalising it.
	void SetRotation(const FQuat& Q) { Rotation = Q; }
	void SetScale3D(const FVector& S) { Scale3D = S; }
	FMatrix ToMatrixWithScale() const;
	FMatrix ToMatrixNoScale() const;
	// A * B applies A first, then B.
	FTransform operator*(const FTransform& Other) const;
	FTransform Inverse() const;
	bool Equals(const FTransform& Other, float Tolerance = KINDA_SMALL_NUMBER) const;

	static FVector GetSafeScaleReciprocal(const FVector& Scale, float Tolerance = SMALL_NUMBER);
};
