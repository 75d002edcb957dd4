// The standalone program's entry point.
#include "standalone/app/HostAppApplication.h"

START_JUCE_APPLICATION(HostAppApplication)
