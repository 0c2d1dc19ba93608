// Test support library; its headers carry most of it.
#include "FakeClock.h"
#include "Recorder.h"
