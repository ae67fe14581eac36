#include "Korvik.h"
#include "KorvikLog.h"

DEFINE_LOG_CATEGORY(LogKorvik);

void FKorvikModule::StartupModule() {}
void FKorvikModule::ShutdownModule() {}

IMPLEMENT_MODULE(FKorvikModule, Korvik)
