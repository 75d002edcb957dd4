#pragma once
// Runs another program and collects what it printed: the tools that drive other programs and the
// tests that run the tools share this one way of doing it.

#include <string>
#include <vector>

namespace hvsinger2::platform
{

struct ProgramResult
{
    // The exit status; -1 when the program was ended by a signal.
    int status = -1;
    std::string output;
    std::string errors;
};

// arguments[0] is the program: a path, or a name looked up on PATH. It runs without a shell, with
// nothing on its standard input; its standard output and error are collected. Raises
// std::runtime_error "RunProgram() cannot start <program>: <reason>." when it cannot be started.
ProgramResult RunProgram(const std::vector<std::string>& arguments);

} // namespace hvsinger2::platform
