// hello-monitor: lists the running hello doors, or shows one node's screen and types on it.
#include "hello.h"

int main(int argc, char** argv) { return kit::RunMonitor(argc, argv, kHelloDoor); }
