#pragma once
// Runs a program of the build (a command-line tool under test) without a shell and collects what it
// printed and how it ended.

#include <string>
#include <vector>

namespace hvsinger2::test
{

struct ProgramResult
{
    // The exit status; -1 when the program was killed by a signal.
    int status = -1;
    std::string output;
    std::string errors;
};

// arguments[0] is the program's path. std::runtime_error when it cannot be started.
ProgramResult RunProgram(const std::vector<std::string>& arguments);

} // namespace hvsinger2::test
