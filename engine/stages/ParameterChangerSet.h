#pragma once
// Fans one parameter change out to every changer that applies it, and the synthesizer's name tables
// of such sets (global parameters, vocoder parameters).

#include "engine/stages/IParameterChanger.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace hvsinger2
{

template <typename T>
class ParameterChangerSet : public IParameterChanger<T>
{
public:
    // Raises std::invalid_argument for a null changer. The changers are not owned.
    void PushBack(IParameterChanger<T>* changer);
    // Both raise SynthesizerException without changers; GetChange answers the first changer's value.
    void SetChange(uint64_t index, T value) override;
    T GetChange(uint64_t index) const override;

    uint64_t GetSize() const { return changers_.size(); }

private:
    std::vector<IParameterChanger<T>*> changers_;
};

extern template class ParameterChangerSet<double>;

using ParameterChangerTable = std::map<std::string, ParameterChangerSet<double>>;

// Adds the changer under the name, creating the set for a new name. Returns true (the insertion of a
// new name cannot fail otherwise); raises std::invalid_argument for a null changer, before any change.
bool RegisterParameterChanger(ParameterChangerTable& table, const std::string& name,
                              IParameterChanger<double>* changer);

} // namespace hvsinger2
