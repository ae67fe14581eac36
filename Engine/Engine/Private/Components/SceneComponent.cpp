/*
 * Derives world transforms from relative ones: reads multiply up the chain of attach parents, and
 * writes take the parent's world transform out again. An actor reports its root component's
 * transform, or its own stored one when it has no root.
 */
#include "Components/SceneComponent.h"
#include "GameFramework/Actor.h"

KORVIK_IMPLEMENT_CLASS(UActorComponent, "/Script/Engine", nullptr)
KORVIK_IMPLEMENT_CLASS(USceneComponent, "/Script/Engine", nullptr)
KORVIK_IMPLEMENT_CLASS(UPrimitiveComponent, "/Script/Engine", nullptr)
KORVIK_IMPLEMENT_CLASS(UMeshComponent, "/Script/Engine", nullptr)

AActor* UActorComponent::GetOwner() const { return static_cast<AActor*>(OwnerPrivate.Get()); }

void UActorComponent::SetOwner(AActor* NewOwner) { OwnerPrivate = NewOwner; }

FTransform USceneComponent::GetComponentTransform() const
{
	// Attachment never forms a cycle, so the walk up ends.
	FTransform World = RelativeTransform;
	for (const USceneComponent* Parent = GetAttachParent(); Parent; Parent = Parent->GetAttachParent())
	{
		World = World * Parent->RelativeTransform;
	}
	return World;
}

void USceneComponent::SetWorldTransform(const FTransform& NewTransform)
{
	const USceneComponent* Parent = GetAttachParent();
	// Under an unrotated, unscaled parent at X = 10, a world X of 15 is stored as 5.
	RelativeTransform = Parent ? NewTransform * Parent->GetComponentTransform().Inverse() : NewTransform;
}

void USceneComponent::SetWorldLocation(const FVector& Location)
{
	FTransform World = GetComponentTransform();
	World.SetLocation(Location);
	SetWorldTransform(World);
}

bool USceneComponent::AttachToComponent(USceneComponent* Parent)
{
	// Starts at Parent itself, so attaching a component to itself is refused too. A null Parent
	// skips the loop and detaches.
	for (const USceneComponent* Walk = Parent; Walk; Walk = Walk->GetAttachParent())
	{
		if (Walk == this)
		{
			return false;
		}
	}
	// RelativeTransform is left as it is, so the world transform changes with the parent.
	AttachParent = Parent;
	return true;
}

FTransform AActor::GetActorTransform() const
{
	const USceneComponent* Root = GetRootComponent();
	return Root ? Root->GetComponentTransform() : ActorTransform;
}

void AActor::SetActorTransform(const FTransform& Transform)
{
	// Stored even when there is a root, as GetActorTransform returns it once there is none.
	ActorTransform = Transform;
	if (USceneComponent* Root = GetRootComponent())
	{
		Root->SetWorldTransform(Transform);
	}
}

USceneComponent* AActor::GetRootComponent() const { return static_cast<USceneComponent*>(RootComponent.Get()); }

void AActor::SetRootComponent(USceneComponent* NewRoot)
{
	RootComponent = NewRoot;
	if (NewRoot)
	{
		NewRoot->SetOwner(this);
	}
}
