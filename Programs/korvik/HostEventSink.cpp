/*
 * Gives a script something to bind to a mesh delegate: OnMesh stores and counts each arriving mesh
 * and prints a line through the host output, and EventSinkMesh returns the stored one.
 */
#include "HostEventSink.h"
#include "ScriptValues.h"

KORVIK_IMPLEMENT_CLASS(UKorvikEventSink, "/Script/KorvikHost", nullptr)

void UKorvikEventSink::OnMesh(const FMeshData& out)
{
	// Each arrival replaces the previous mesh; the deep copy stays valid after the caller's mesh
	// is gone.
	LastMesh = out;
	++ReceivedCount;
	KorvikScript::HostOutput() << Label.ToUtf8() << ": " << KorvikScript::FormatMeshData(out) << "\n";
	KorvikScript::HostOutput().flush();
}

UKorvikEventSink* UKorvikHostLibrary::NewEventSink(FString Label)
{
	// The object takes the label as its name, so printing the sink shows the label.
	UKorvikEventSink* Sink = NewObject<UKorvikEventSink>(nullptr, Label.IsEmpty() ? FName(NAME_None) : FName(Label));
	Sink->Label = Label;
	return Sink;
}

FMeshData UKorvikHostLibrary::EventSinkMesh(UKorvikEventSink* Sink) { return Sink ? Sink->LastMesh : FMeshData(); }

KORVIK_FUNCTION(UKorvikEventSink, OnMesh, 0, "const FMeshData& out")
KORVIK_FUNCTION(UKorvikHostLibrary, NewEventSink, 0, "FString Label")
KORVIK_FUNCTION(UKorvikHostLibrary, EventSinkMesh, 0, "UKorvikEventSink* Sink")
