#pragma once
// The base of stages that only transform values: Open, Close, Seek and GetPosition go to the one
// upper stage unchanged; the stage implements Read.

#include "engine/stages/IRandomAccessParameter.h"

#include <stdexcept>

namespace hvsinger2
{

template <typename T>
class PassThroughParameter : public IRandomAccessParameter<T>
{
public:
    // Raises std::invalid_argument for a null upper stage.
    explicit PassThroughParameter(IRandomAccessParameter<T>* upper) : upper_(upper)
    {
        if (upper == nullptr)
            throw std::invalid_argument("PassThroughParameter::PassThroughParameter() Upper stage is nullptr.");
    }

    bool Open(const ILabel& labels) override { return upper_->Open(labels); }
    void Close() override { upper_->Close(); }
    int64_t Seek(int32_t offset, int32_t origin) override { return upper_->Seek(offset, origin); }
    int64_t GetPosition() override { return upper_->GetPosition(); }

    IRandomAccessParameter<T>* GetUpper() const { return upper_; }

protected:
    IRandomAccessParameter<T>* upper_;
};

} // namespace hvsinger2
