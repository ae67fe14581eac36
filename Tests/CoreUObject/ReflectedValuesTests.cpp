// The owner of reflected values: storage aligned for its types, every value constructed on creation
// and destroyed with the owner (the leak checker of the sanitizer build sees anything left behind).
#include "KorvikBPLibrary.h"
#include "KorvikTestHelpers.h"

namespace
{
TEST(ReflectedValues, OneValueIsAlignedConstructedAndMovedWithoutCopying)
{
	EnsureEngineStarted();
	FProperty* Type = KorvikReflection::CreateProperty<TArray<FVector>>(FName("Points"), 0);
	{
		FReflectedValues Owner(Type);
		ASSERT_NE(Owner.GetData(), nullptr);
		EXPECT_EQ(reinterpret_cast<uintptr_t>(Owner.GetData()) % alignof(TArray<FVector>), 0u);
		TArray<FVector>& Points = *reinterpret_cast<TArray<FVector>*>(Owner.GetData());
		EXPECT_EQ(Points.Num(), 0);
		Points.SetNum(1000);
		uint8* const Storage = Owner.GetData();
		FReflectedValues Moved(std::move(Owner));
		EXPECT_EQ(Moved.GetData(), Storage) << "a move hands the storage over";
		EXPECT_EQ(Owner.GetData(), nullptr);
		FReflectedValues Assigned;
		Assigned = std::move(Moved);
		EXPECT_EQ(reinterpret_cast<TArray<FVector>*>(Assigned.GetData())->Num(), 1000);
		Assigned = FReflectedValues(Type); // the old value is destroyed before the new one takes its place
		EXPECT_EQ(reinterpret_cast<TArray<FVector>*>(Assigned.GetData())->Num(), 0);
	}
	delete Type;
}

TEST(ReflectedValues, AParameterBlockHoldsEveryParameterAtItsOffset)
{
	EnsureEngineStarted();
	UFunction* Retrieve = FindLibraryFunction("KorvikBPLibrary", "RetrieveMeshData");
	ASSERT_NE(Retrieve, nullptr);
	FReflectedValues Block(Retrieve);
	EXPECT_EQ(reinterpret_cast<uintptr_t>(Block.GetData()) % static_cast<uintptr_t>(Retrieve->MinAlignment), 0u);
	const FProperty* Found = Retrieve->FindPropertyByName(FName("Found"));
	EXPECT_FALSE(Block.Get<bool>(Found));
	FMeshData& Result = Block.Get<FMeshData>(Retrieve->GetReturnProperty());
	EXPECT_EQ(Result.Verts.Num(), 0);
	Result.Verts.SetNum(100);
	Block.Get<bool>(Found) = true;
	// A call by name reads and writes the block in place.
	Block.Get<FName>(Retrieve->FindPropertyByName(FName("Name"))) = FName("no such mesh");
	Retrieve->OwnerClass->GetDefaultObject()->ProcessEvent(Retrieve, Block.GetData());
	EXPECT_FALSE(Block.Get<bool>(Found));
	EXPECT_EQ(Result.Verts.Num(), 0);
}
} // namespace
