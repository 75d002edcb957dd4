#pragma once
// Sums the frames of several stages value by value. A short input shortens the result and the
// inputs read before it are moved back, so that all inputs stand after the last frame returned.

#include "engine/stages/GeneratedParameters.h"
#include "engine/stages/IRandomAccessParameter.h"

#include <cstdint>
#include <vector>

namespace hvsinger2
{

class ParameterAdder : public IRandomAccessParameter<double>
{
public:
    ParameterAdder() = default;
    ~ParameterAdder() override { Clear(); }

    // Not owned; std::invalid_argument for a null stage.
    void PushBackGenerator(IRandomAccessParameter<double>* generator);
    void Clear();

    // Inputs opened before a refusal stay open.
    bool Open(const ILabel& labels) override;
    void Close() override;
    int64_t Seek(int32_t offset, int32_t origin) override;
    int64_t GetPosition() override;
    uint64_t Read(uint64_t count, IParameters<double>& out) override;

private:
    std::vector<IRandomAccessParameter<double>*> inputs_;
    GeneratedParameters<double> work_;
};

} // namespace hvsinger2
