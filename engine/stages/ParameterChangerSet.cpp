/*
 * Broadcasts each change to the registered changers and reads back from the first, with named sets
 * built up in a table by registration.
 */
#include "engine/stages/ParameterChangerSet.h"

#include "engine/stages/SynthesizerException.h"

#include <stdexcept>

namespace hvsinger2
{

template <typename T>
void ParameterChangerSet<T>::PushBack(IParameterChanger<T>* changer)
{
    if (changer == nullptr)
        throw std::invalid_argument("ParameterChangerSet::PushBack() NULL pointer.");
    changers_.push_back(changer);
}

template <typename T>
void ParameterChangerSet<T>::SetChange(uint64_t index, T value)
{
    if (changers_.empty())
        throw SynthesizerException("ParameterChangerSet::GetChange() Cannot set change. No changers.");
    // Applied in registration order; an exception from one changer leaves the later ones without
    // the new value.
    for (IParameterChanger<T>* changer : changers_)
        changer->SetChange(index, value);
}

template <typename T>
T ParameterChangerSet<T>::GetChange(uint64_t index) const
{
    if (changers_.empty())
        throw SynthesizerException("ParameterChangerSet::GetChange() Cannot get change. No changers.");
    return changers_.front()->GetChange(index);
}

template class ParameterChangerSet<double>;

bool RegisterParameterChanger(ParameterChangerTable& table, const std::string& name, IParameterChanger<double>* changer)
{
    // Checked before table[name], which would insert an empty set for a new name, and an empty set
    // throws on both SetChange and GetChange.
    if (changer == nullptr)
        throw std::invalid_argument("ParameterChangerSet::PushBack() NULL pointer.");
    table[name].PushBack(changer);
    return true;
}

} // namespace hvsinger2
