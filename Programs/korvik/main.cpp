// The korvik command-line host; everything it does lives in the KorvikHost library.
#include "HostCommands.h"

int main(int argc, char** argv) { return KorvikHost::Main(argc, argv); }
