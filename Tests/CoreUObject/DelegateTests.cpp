// Weak object pointers and dynamic delegates bound to a weak object and a function name.
#include "KorvikBPLibrary.h"
#include "KorvikScript.h"
#include "KorvikTestHelpers.h"

// Checks that weak pointers stop resolving once their object is destroyed, and that delegates,
// which pair an object with a function name, call only objects that are still live. Probe classes
// record what they receive, so a test can tell whether a call arrived. Further tests cover
// binders, the functions that make a delegate of a given type, first through hand-written script
// code and then through compiled source. Each test starts the engine before creating objects and
// destroys those objects itself.
class UDelegateProbe : public UObject
{
	KORVIK_DECLARE_CLASS(UDelegateProbe, UObject)
public:
	int32 Calls = 0;
	// Starts at -1 so that a call with an empty mesh, which stores 0, differs from no call at all.
	int32 LastVertCount = -1;
	float LastTime = 0.f;
	void OnMeshReady(const FMeshData& out)
	{
		++Calls;
		LastVertCount = out.Verts.Num();
		LastTime = out.Time;
	}
};

// Registers the class and, on the next line, its function with its parameter text. Delegates find
// the function by this registered name, so renaming the method affects the strings in the tests.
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
	// Passing true also returns an object marked as pending kill. The mark can be taken back,
	// whereas after DestroyObject even this form yields null.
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
	// Stale means that the pointer once had an object and lost it; one made from null never had
	// any.
	EXPECT_FALSE(Null.IsStale());
}

// Three vertices and a time of 2.5 differ from the probe's initial values, so a delivered mesh is
// recognisable. 2.5 is exact in binary and can be compared for equality.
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
	// The empty mesh overwrites the recorded count of 3 with 0, which proves that this second call
	// reached the probe with its own argument.
	Copy.Execute(FMeshData());
	EXPECT_EQ(Object->Calls, 2);
	EXPECT_EQ(Object->LastVertCount, 0);

	Delegate.Unbind();
	EXPECT_FALSE(Delegate.ExecuteIfBound(ThreeVertMesh()));
	EXPECT_EQ(Object->Calls, 2);
	DestroyObject(Object);
}

// Covers three ways for a target to be unusable: the function does not exist, the object is
// pending kill, or it is destroyed. In each case firing does nothing.
TEST(DynamicDelegates, ObjectGoneOrFunctionMissingFiresNothing)
{
	EnsureEngineStarted();
	UDelegateProbe* Missing = NewObject<UDelegateProbe>();
	FAsyncBooleanDelegate WrongName;
	WrongName.BindUFunction(Missing, FName("NoSuchFunction"));
	// A live object is not enough: the name must also resolve to a function before the delegate
	// counts as bound.
	EXPECT_FALSE(WrongName.IsBound());
	EXPECT_FALSE(WrongName.ExecuteIfBound(ThreeVertMesh()));
	EXPECT_EQ(Missing->Calls, 0);

	FAsyncBooleanDelegate PendingKill;
	PendingKill.BindUFunction(Missing, FName("OnMeshReady"));
	Missing->MarkPendingKill();
	EXPECT_FALSE(PendingKill.ExecuteIfBound(ThreeVertMesh()));
	// Execute gives no result to test here, so the unchanged call count is the evidence that
	// nothing ran.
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
	// The name outlives the target: only the object half of the binding is lost on destruction.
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
	// Matching flags and block size, together with the equal parameter count above, let arguments
	// laid out for the delegate's signature serve the bound function.
	EXPECT_EQ(Target->ChildProperties[0]->PropertyFlags, Signature->ChildProperties[0]->PropertyFlags);
	EXPECT_EQ(Target->ParmsSize, Signature->ParmsSize);
}
} // namespace

// A second delegate type, so that binders and their choice are seen with more than one.
DECLARE_DYNAMIC_DELEGATE_OneParam(FCountDelegate, int32, Count)
	KORVIK_DELEGATE_SIGNATURE(FCountDelegate, "CountDelegate", "/Script/CoreUObjectTests", "int32 Count")

		class UCountProbe : public UObject
{
	KORVIK_DECLARE_CLASS(UCountProbe, UObject)
public:
	int32 Last = -1;
	void OnCount(int32 Count) { Last = Count; }
	static UCountProbe* NewCountProbe() { return NewObject<UCountProbe>(); }
	// Fires through ExecuteIfBound, so a script may pass an unbound delegate and nothing happens.
	static void FireCount(FCountDelegate Delegate, int32 Count) { Delegate.ExecuteIfBound(Count); }
};

KORVIK_IMPLEMENT_CLASS(UCountProbe, "/Script/CoreUObjectTests", nullptr)
KORVIK_FUNCTION(UCountProbe, OnCount, 0, "int32 Count")
KORVIK_FUNCTION(UCountProbe, NewCountProbe, 0, "")
KORVIK_FUNCTION(UCountProbe, FireCount, 0, "FCountDelegate Delegate, int32 Count")

namespace
{
// Finds the binder whose return type carries the signature of the given delegate type, or returns
// null if there is none. The return property is tested before use, as a function may lack one.
UFunction* BinderFor(std::type_index Type)
{
	UFunction* Signature = KorvikReflection::FindDelegateSignatureByType(Type);
	for (UFunction* Binder : KorvikReflection::GetDelegateBinders())
	{
		if (Binder->GetReturnProperty() && Binder->GetReturnProperty()->SignatureFunction == Signature)
		{
			return Binder;
		}
	}
	return nullptr;
}

TEST(DelegateBinders, EachDelegateTypeHasItsOwnThatBindsThroughScriptCode)
{
	EnsureEngineStarted();
	UFunction* MeshBinder = BinderFor(typeid(FAsyncBooleanDelegate));
	UFunction* CountBinder = BinderFor(typeid(FCountDelegate));
	ASSERT_NE(MeshBinder, nullptr);
	ASSERT_NE(CountBinder, nullptr);
	EXPECT_NE(MeshBinder, CountBinder);
	EXPECT_EQ(CountBinder->GetReturnProperty()->CppType.ToUtf8(), "FCountDelegate");
	EXPECT_EQ(CountBinder->OwnerClass, nullptr) << "binders belong to no class, so no listing shows them";
	EXPECT_EQ(CountBinder->GetSignatureText().ToUtf8(),
		"/Script/CoreUObjectTests.Bind(UObject* Object, FName FunctionName) -> FCountDelegate  [Final Native Static Public]");

	UCountProbe* Probe = NewObject<UCountProbe>();
	// The same code runs for a live object and for null. Binding null is no error but yields an
	// unbound delegate that refuses to fire.
	for (UObject* Object : {static_cast<UObject*>(Probe), static_cast<UObject*>(nullptr)})
	{
		const TArray<FProperty*>& Params = CountBinder->ChildProperties;
		const FName FunctionName("OnCount");
		TArray<uint8> Code;
		FScriptWriter Writer(Code);
		Writer.BeginCall(CountBinder);
		// The literals must follow the order of the binder's parameters, object first and then
		// function name, between BeginCall and EndCall.
		Writer.Literal(Params[0], &Object);
		Writer.Literal(Params[1], &FunctionName);
		Writer.EndCall();
		// Provides constructed storage for the returned delegate. It must outlive the reference
		// taken below, which points into it.
		FReflectedValues Result(CountBinder->GetReturnProperty());
		FFrame Frame(nullptr, Code.GetData(), nullptr);
		// Runs the single call expression in the code and writes its return value into the result
		// storage.
		Frame.Step(nullptr, Result.GetData());
		const FCountDelegate& Delegate = *reinterpret_cast<const FCountDelegate*>(Result.GetData());
		EXPECT_EQ(Delegate.IsBound(), Object != nullptr);
		EXPECT_EQ(Delegate.ExecuteIfBound(5), Object != nullptr);
	}
	// The value comes from the first pass; the null pass delivered nothing.
	EXPECT_EQ(Probe->Last, 5);
	DestroyObject(Probe);
}

// The host picks the binder from what receives the delegate, else from the bound function.
TEST(DelegateBinders, ScriptsGetTheDelegateTheirReceiverOrFunctionTakes)
{
	EnsureEngineStarted();
	auto Compile = [](const std::string& Source, KorvikScript::FDiagnostic& Error) {
		return KorvikScript::FProgram::Compile(Source, "b.kvs", "out/b/", Error);
	};
	KorvikScript::FDiagnostic Error;
	// The Bind inside FireCount gets its type from the parameter that receives it. The variables d
	// and m have no type yet, so theirs comes from the functions OnCount and OnMesh.
	std::unique_ptr<KorvikScript::FProgram> Program = Compile("p = NewCountProbe()\n"
															  "FireCount(Bind(p, \"OnCount\"), 7)\n"
															  "d = Bind(p, \"OnCount\")\n"
															  "sink = NewEventSink(\"s\")\n"
															  "m = Bind(sink, \"OnMesh\")\n",
		Error);
	ASSERT_TRUE(Program) << Error.ToString();
	ASSERT_TRUE(Program->Run(Error)) << Error.ToString();
	UCountProbe* Probe = *Program->Variable<UCountProbe*>("p");
	EXPECT_EQ(Probe->Last, 7);
	EXPECT_EQ(Program->FindVariable("d")->CppType.ToUtf8(), "FCountDelegate");
	EXPECT_EQ(Program->FindVariable("m")->CppType.ToUtf8(), "FAsyncBooleanDelegate");
	// The delegate held in the script variable can be fired from C++ after the run and reaches the
	// same probe.
	EXPECT_TRUE(Program->Variable<FCountDelegate>("d")->ExecuteIfBound(9));
	EXPECT_EQ(Probe->Last, 9);

	struct FCase
	{
		const char* Source;
		const char* Message;
	};
	// The sources fail because nothing settles the type, the function does not fit the receiver,
	// or the variable already has another type. The expected text includes line and column: 2:19
	// is the opening quote of "OnMesh", the argument at fault.
	const FCase Cases[] = {
		{"d = Bind(null, \"OnCount\")",
			"b.kvs:1:5: Bind could make FAsyncBooleanDelegate or FCountDelegate here; pass it where a delegate parameter or variable gives its type"},
		{"s = NewEventSink(\"s\")\nFireCount(Bind(s, \"OnMesh\"), 1)",
			"b.kvs:2:19: KorvikEventSink.OnMesh does not take what FCountDelegate passes: /Script/CoreUObjectTests.CountDelegate__DelegateSignature(int32 "
			"Count) -> void  [Public Delegate BlueprintCallable]"},
		{"x = 1\nx = Bind(null, \"OnCount\")", "b.kvs:2:5: the variable 'x' wants int32 (an integer), but Bind makes FAsyncBooleanDelegate or FCountDelegate"},
	};
	for (const FCase& Case : Cases)
	{
		// Compilation must come first: it returns null on failure and fills the Error that the
		// next line reads.
		EXPECT_EQ(Compile(Case.Source, Error), nullptr) << Case.Source;
		EXPECT_EQ(Error.ToString(), Case.Message) << Case.Source;
	}
	DestroyObject(Probe);
}
} // namespace
