#pragma once
// The run-time failure of the synthesis stages and their builders. Messages name the class and the
// operation, then the reason: "GenerationSkipper::Read() Not opened.".

#include <stdexcept>
#include <string>

namespace hvsinger2
{

class SynthesizerException : public std::runtime_error
{
public:
    explicit SynthesizerException(const std::string& message) : std::runtime_error(message) {}
};

} // namespace hvsinger2
