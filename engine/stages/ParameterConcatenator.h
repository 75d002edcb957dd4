#pragma once
// Joins the frames of several stages side by side: generator k fills the columns after those of
// generators 0 .. k-1. A generator of width 0 is opened and closed with the others but never sought
// or read. All generators of non-zero width stand on one common position.

#include "engine/stages/IRandomAccessParameter.h"

#include <cstdint>
#include <vector>

namespace hvsinger2
{

template <typename T>
class ParameterConcatenator : public IRandomAccessParameter<T>
{
public:
    // Raises std::invalid_argument for a null generator.
    void PushBackGenerator(IRandomAccessParameter<T>* generator, uint64_t width);

    // Open, Seek, GetPosition and Read raise std::logic_error without generators; Close does nothing.
    bool Open(const ILabel& labels) override;
    void Close() override;
    int64_t Seek(int32_t offset, int32_t origin) override;
    int64_t GetPosition() override;
    // Later generators are asked only for as many frames as every earlier one delivered. Raises
    // SynthesizerException when out is narrower than the sum of the widths.
    uint64_t Read(uint64_t count, IParameters<T>& out) override;

    uint64_t GetTotalWidth() const;

private:
    uint64_t SeekAll(uint64_t target);

    std::vector<IRandomAccessParameter<T>*> generators_;
    std::vector<uint64_t> widths_;
};

extern template class ParameterConcatenator<double>;

} // namespace hvsinger2
