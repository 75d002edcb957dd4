#pragma once
// Something a global parameter value can be handed to: one value per element index.

#include <cstdint>

namespace hvsinger2
{

template <typename T>
class IParameterChanger
{
public:
    virtual ~IParameterChanger() = default;
    virtual void SetChange(uint64_t index, T value) = 0;
    virtual T GetChange(uint64_t index) const = 0;
};

} // namespace hvsinger2
