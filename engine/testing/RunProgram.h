#pragma once
// Tests run the programs of the build (a command-line tool under test) through the engine's one
// program runner.

#include "engine/platform/ChildProcess.h"

namespace hvsinger2::test
{

using platform::ProgramResult;
using platform::RunProgram;

} // namespace hvsinger2::test
