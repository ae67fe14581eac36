#pragma once
#include "CoreUObject.h"

class USceneComponent;

class AActor : public UObject
{
	KORVIK_DECLARE_CLASS(AActor, UObject)
public:
	// The actor's transform while it has no root component; with one, the root's world transform
	// is the actor's.
	FTransform ActorTransform;
	FTransform GetActorTransform() const;
	void SetActorTransform(const FTransform& Transform);
	FVector GetActorLocation() const { return GetActorTransform().GetLocation(); }

	USceneComponent* GetRootComponent() const;
	// The root takes the actor as its owner.
	void SetRootComponent(USceneComponent* NewRoot);

private:
	FWeakObjectPtr RootComponent;
};
