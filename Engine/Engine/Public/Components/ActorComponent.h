#pragma once
#include "CoreUObject.h"

class AActor;

// A part of an actor. Components stand on their own as well: tests and the host make them without
// an actor.
class UActorComponent : public UObject
{
	KORVIK_DECLARE_CLASS(UActorComponent, UObject)
public:
	// The actor that took this component as its root; null when there is none or it is gone.
	AActor* GetOwner() const;
	void SetOwner(AActor* NewOwner);

private:
	FWeakObjectPtr OwnerPrivate;
};
