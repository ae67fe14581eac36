#include "Korvik.h"

void FKorvikModule::StartupModule() {}
void FKorvikModule::ShutdownModule() {}

IMPLEMENT_MODULE(FKorvikModule, Korvik)
