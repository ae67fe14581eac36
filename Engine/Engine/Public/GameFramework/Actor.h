#pragma once
#include "CoreUObject.h"

class AActor : public UObject
{
	KORVIK_DECLARE_CLASS(AActor, UObject)
public:
	FTransform ActorTransform;
	const FTransform& GetActorTransform() const { return ActorTransform; }
	void SetActorTransform(const FTransform& Transform) { ActorTransform = Transform; }
	FVector GetActorLocation() const { return ActorTransform.GetLocation(); }
};
