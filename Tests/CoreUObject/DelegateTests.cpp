// Weak object pointers and dynamic delegates bound to a weak object and a function name.
#include "KorvikBPLibrary.h"
#include "KorvikTestHelpers.h"

class UDelegateProbe : public UObject
{
	KORVIK_DECLARE_CLASS(UDelegateProbe, UObject)
public:
	int32 Calls = 0;
	int32 LastVertCount = -1;
	float LastTime = 0.f;
	void OnMeshReady(const FMeshData& out)
	{
		++Calls;
		LastVertCount = out.Verts.Num();
		LastTime = out.Time;
	}
};

KORVIK_IMPLEMENT_CLASS(UDelegateProbe, "/Script/KorvikTests", nullptr)
KORVIK_FUNCTION(UDelegateProbe, OnMeshReady, 0, "const FMeshData& out")

namespace
{
TEST(WeakPointers, StopResolvingWhenTheObjectIsDestroyed)
{
	EnsureEngineStarted();
	UDelegateProbe* Object = NewObject<UDelegateProbe>();
	ASSERT_NE(Object, nullptr);
	TWeakObjectPtr<UDelegateProbe> Weak(Object);
	EXPECT_EQ(Weak.Get(), Object);
	EXPECT_TRUE(Weak.IsValid());
	EXPECT_FALSE(Weak.IsStale());

	Object->MarkPendingKill();
	EXPECT_EQ(Weak.Get(), nullptr) << "pending kill hides the object";
	EXPECT_EQ(Weak.Get(true), Object);
	Object->ClearPendingKill();

	DestroyObject(Object);
	EXPECT_EQ(Weak.Get(), nullptr);
	EXPECT_EQ(Weak.Get(true), nullptr);
	EXPECT_TRUE(Weak.IsStale());
	// A new object may take the freed table entry; the old pointer must not see it.
	UDelegateProbe* Next = NewObject<UDelegateProbe>();
	EXPECT_EQ(Weak.Get(), nullptr);
	TWeakObjectPtr<UDelegateProbe> NextWeak(Next);
	EXPECT_EQ(NextWeak.Get(), Next);
	DestroyObject(Next);

	const FWeakObjectPtr Null(nullptr);
	EXPECT_EQ(Null.Get(), nullptr);
	EXPECT_FALSE(Null.IsStale());
}

FMeshData ThreeVertMesh()
{
	FMeshData Mesh;
	Mesh.Verts = {FVector(0.f, 0.f, 0.f), FVector(1.f, 0.f, 0.f), FVector(0.f, 1.f, 0.f)};
	Mesh.Time = 2.5f;
	return Mesh;
}

TEST(DynamicDelegates, FireTheNamedFunctionOfALiveObject)
{
	EnsureEngineStarted();
	UDelegateProbe* Object = NewObject<UDelegateProbe>();
	FAsyncBooleanDelegate Delegate;
	EXPECT_FALSE(Delegate.IsBound());
	EXPECT_FALSE(Delegate.ExecuteIfBound(ThreeVertMesh()));

	Delegate.BindUFunction(Object, FName("OnMeshReady"));
	EXPECT_TRUE(Delegate.IsBound());
	EXPECT_EQ(Delegate.GetUObject(), Object);
	EXPECT_TRUE(Delegate.ExecuteIfBound(ThreeVertMesh()));
	EXPECT_EQ(Object->Calls, 1);
	EXPECT_EQ(Object->LastVertCount, 3);
	EXPECT_EQ(Object->LastTime, 2.5f);

	// A copy of the delegate is bound to the same target.
	const FAsyncBooleanDelegate Copy = Delegate;
	EXPECT_TRUE(Copy == Delegate);
	Copy.Execute(FMeshData());
	EXPECT_EQ(Object->Calls, 2);
	EXPECT_EQ(Object->LastVertCount, 0);

	Delegate.Unbind();
	EXPECT_FALSE(Delegate.ExecuteIfBound(ThreeVertMesh()));
	EXPECT_EQ(Object->Calls, 2);
	DestroyObject(Object);
}

TEST(DynamicDelegates, ObjectGoneOrFunctionMissingFiresNothing)
{
	EnsureEngineStarted();
	UDelegateProbe* Missing = NewObject<UDelegateProbe>();
	FAsyncBooleanDelegate WrongName;
	WrongName.BindUFunction(Missing, FName("NoSuchFunction"));
	EXPECT_FALSE(WrongName.IsBound());
	EXPECT_FALSE(WrongName.ExecuteIfBound(ThreeVertMesh()));
	EXPECT_EQ(Missing->Calls, 0);

	FAsyncBooleanDelegate PendingKill;
	PendingKill.BindUFunction(Missing, FName("OnMeshReady"));
	Missing->MarkPendingKill();
	EXPECT_FALSE(PendingKill.ExecuteIfBound(ThreeVertMesh()));
	PendingKill.Execute(ThreeVertMesh());
	EXPECT_EQ(Missing->Calls, 0);
	DestroyObject(Missing);

	UDelegateProbe* Destroyed = NewObject<UDelegateProbe>();
	FAsyncBooleanDelegate Delegate;
	Delegate.BindUFunction(Destroyed, FName("OnMeshReady"));
	DestroyObject(Destroyed);
	EXPECT_FALSE(Delegate.IsBound());
	EXPECT_FALSE(Delegate.ExecuteIfBound(ThreeVertMesh()));
	Delegate.Execute(ThreeVertMesh()); // must not reach the freed object
	EXPECT_EQ(Delegate.GetUObject(), nullptr);
	EXPECT_EQ(Delegate.GetFunctionName(), FName("OnMeshReady"));
}

TEST(DynamicDelegates, TargetFunctionMatchesTheSignature)
{
	EnsureEngineStarted();
	UFunction* Target = UDelegateProbe::StaticClass()->FindFunctionByName(FName("OnMeshReady"));
	ASSERT_NE(Target, nullptr);
	EXPECT_FALSE(Target->HasAnyFunctionFlags(FUNC_Static));
	UFunction* Signature = KorvikReflection::FindDelegateSignatureByType(typeid(FAsyncBooleanDelegate));
	ASSERT_EQ(Target->ChildProperties.Num(), Signature->ChildProperties.Num());
	EXPECT_EQ(Target->ChildProperties[0]->PropertyFlags, Signature->ChildProperties[0]->PropertyFlags);
	EXPECT_EQ(Target->ParmsSize, Signature->ParmsSize);
}
} // namespace
