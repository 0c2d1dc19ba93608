#include "app/ConfigStream.h"

// Set only while start-up reads the configuration file and while the main panel writes it.
ConfigStream* g_configFile = nullptr;
