// World transforms of scene components and actors.
#include "Components/SceneComponent.h"
#include "GameFramework/Actor.h"
#include "KorvikTestHelpers.h"

TEST(SceneComponent, WorldTransformComposesAttachParents)
{
	EnsureEngineStarted();
	USceneComponent* Parent = NewObject<USceneComponent>();
	USceneComponent* Child = NewObject<USceneComponent>();
	// The middle argument of the rotator is the yaw, the turn about Z.
	Parent->SetRelativeTransform(FTransform(FRotator(0.f, 90.f, 0.f), FVector(10.f, 0.f, 0.f), FVector(2.f, 2.f, 2.f)));
	Child->SetRelativeLocation(FVector(1.f, 0.f, 0.f));
	ASSERT_TRUE(Child->AttachToComponent(Parent));
	// (1, 0, 0) scaled by 2, turned 90 degrees about Z, moved by (10, 0, 0).
	ExpectNearVector(Child->GetComponentLocation(), FVector(10.f, 2.f, 0.f), 1e-3f);

	// Placing the child in the world keeps that place under its parent.
	Child->SetWorldLocation(FVector(10.f, 0.f, 4.f));
	ExpectNearVector(Child->GetComponentLocation(), FVector(10.f, 0.f, 4.f), 1e-3f);
	// The parent's transform is undone in reverse: (10, 0, 4) less (10, 0, 0) is (0, 0, 4), the
	// turn about Z leaves it, and dividing by 2 gives (0, 0, 2).
	ExpectNearVector(Child->GetRelativeTransform().GetLocation(), FVector(0.f, 0.f, 2.f), 1e-3f);

	// A parent that is pending kill or gone no longer places the child.
	Parent->MarkPendingKill();
	// Without a usable parent the relative location counts as the world location.
	ExpectNearVector(Child->GetComponentLocation(), FVector(0.f, 0.f, 2.f), 1e-3f);
	Parent->ClearPendingKill();
	DestroyObject(Parent);
	EXPECT_EQ(Child->GetAttachParent(), nullptr);
	DestroyObject(Child);
}

TEST(SceneComponent, AttachmentRefusesCycles)
{
	EnsureEngineStarted();
	USceneComponent* A = NewObject<USceneComponent>();
	USceneComponent* B = NewObject<USceneComponent>();
	EXPECT_FALSE(A->AttachToComponent(A));
	ASSERT_TRUE(B->AttachToComponent(A));
	// B already hangs below A, so this would close a loop and composing a world transform would
	// not end.
	EXPECT_FALSE(A->AttachToComponent(B));
	EXPECT_EQ(A->GetAttachParent(), nullptr);
	DestroyObject(A);
	DestroyObject(B);
}

TEST(SceneComponent, ActorFollowsItsRootComponent)
{
	EnsureEngineStarted();
	AActor* Actor = NewObject<AActor>();
	Actor->SetActorTransform(FTransform(FVector(1.f, 2.f, 3.f)));
	// The actor has no root component yet, so it must hold the transform itself.
	ExpectNearVector(Actor->GetActorLocation(), FVector(1.f, 2.f, 3.f), 1e-3f);

	USceneComponent* Root = NewObject<USceneComponent>();
	Root->SetRelativeLocation(FVector(5.f, 0.f, 0.f));
	Actor->SetRootComponent(Root);
	EXPECT_EQ(Root->GetOwner(), Actor);
	// Once a root is set, its place counts and the earlier (1, 2, 3) no longer does.
	ExpectNearVector(Actor->GetActorLocation(), FVector(5.f, 0.f, 0.f), 1e-3f);
	Actor->SetActorTransform(FTransform(FVector(0.f, 7.f, 0.f)));
	ExpectNearVector(Root->GetComponentLocation(), FVector(0.f, 7.f, 0.f), 1e-3f);

	DestroyObject(Actor);
	// The component outlives its actor here and loses its owner, so the test destroys it
	// separately.
	EXPECT_EQ(Root->GetOwner(), nullptr);
	DestroyObject(Root);
}
