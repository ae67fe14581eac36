#pragma once
#include "Components/ActorComponent.h"

namespace EBoneSpaces
{
enum Type : uint8
{
	WorldSpace,
	ComponentSpace
};
}

// A component with a place in the world: a transform relative to its attach parent, or to the world
// when it has none (or the parent is gone or pending kill).
class USceneComponent : public UActorComponent
{
	KORVIK_DECLARE_CLASS(USceneComponent, UActorComponent)
public:
	const FTransform& GetRelativeTransform() const { return RelativeTransform; }
	void SetRelativeTransform(const FTransform& NewTransform) { RelativeTransform = NewTransform; }
	void SetRelativeLocation(const FVector& Location) { RelativeTransform.SetLocation(Location); }
	void SetRelativeRotation(const FRotator& Rotation) { RelativeTransform.SetRotation(Rotation.Quaternion()); }
	void SetRelativeScale3D(const FVector& Scale) { RelativeTransform.SetScale3D(Scale); }

	// Component to world.
	FTransform GetComponentTransform() const;
	FVector GetComponentLocation() const { return GetComponentTransform().GetLocation(); }
	void SetWorldTransform(const FTransform& NewTransform);
	void SetWorldLocation(const FVector& Location);

	// Refuses (false) a parent that is this component or one of its descendants.
	bool AttachToComponent(USceneComponent* Parent);
	void DetachFromComponent() { AttachParent.Reset(); }
	USceneComponent* GetAttachParent() const { return AttachParent.Get(); }

private:
	FTransform RelativeTransform;
	TWeakObjectPtr<USceneComponent> AttachParent;
};

// A scene component that the renderer draws and the physics collides.
class UPrimitiveComponent : public USceneComponent
{
	KORVIK_DECLARE_CLASS(UPrimitiveComponent, USceneComponent)
};

// A primitive component drawn from triangle meshes.
class UMeshComponent : public UPrimitiveComponent
{
	KORVIK_DECLARE_CLASS(UMeshComponent, UPrimitiveComponent)
};
