#include "engine/synthesis/ConverterFromPdfToParameter.h"

#include "engine/stages/SeekPosition.h"
#include "engine/stages/StageGuard.h"
#include "engine/stages/SynthesizerException.h"

#include <stdexcept>

namespace hvsinger2
{

ConverterFromPdfToParameter::ConverterFromPdfToParameter(const IPdfSelector* model, ITimingInfoGetter* timing,
                                                         uint32_t vectorLength, bool multiSpace)
    : model_(model), timing_(timing), vectorLength_(vectorLength), multiSpace_(multiSpace)
{
    if (model == nullptr || timing == nullptr)
        throw std::invalid_argument("ConverterFromPdfToParameter::ConverterFromPdfToParameter() Null pointer.");
}

bool ConverterFromPdfToParameter::Open(const ILabel& labels)
{
    if (labels_ != nullptr)
        Close();
    labels_ = &labels;
    position_ = 0;
    return true;
}

void ConverterFromPdfToParameter::Close()
{
    labels_ = nullptr;
    position_ = 0;
}

int64_t ConverterFromPdfToParameter::Seek(int32_t offset, int32_t origin)
{
    RequireOpen(labels_ != nullptr, "Failed to seek. Converter from PDF to parameters is not opened.");
    return MovePosition(position_, offset, origin);
}

int64_t ConverterFromPdfToParameter::GetPosition()
{
    RequireOpen(labels_ != nullptr, "Failed to get offset. Convereter from PDF to parameters is not opened.");
    return static_cast<int64_t>(position_);
}

uint64_t ConverterFromPdfToParameter::Read(uint64_t count, IParameters<double>& out)
{
    RequireOpen(labels_ != nullptr, "Failed to read. Converter from PDF to parameteres is not opened.");
    const uint64_t dimension = GetParameterDimension();
    if (dimension == 0)
        throw SynthesizerException("ConverterFromPdfToParameter::Read() Parameter dimension is zero.");
    if (out.GetVectorLength() != dimension)
        throw SynthesizerException("ConverterFromPdfToParameter::Read() Dimension of parameter is wrong.");

    uint64_t delivered = 0;
    uint64_t phoneme = 0;
    for (; delivered < count; ++delivered)
    {
        const TimingInfo* timing = timing_->GetTimingInfo(position_);
        if (!timing->IsDescribed() || timing->phonemeIndex >= labels_->GetSize())
            break;
        // Consecutive frames of one phoneme keep the copied label; only the state changes.
        if (delivered == 0 || timing->phonemeIndex != phoneme)
        {
            phoneme = timing->phonemeIndex;
            query_.context = labels_->GetContext(phoneme);
        }
        query_.stateIndex = timing->stateIndex;
        const float* pdf = model_->GetPdfIndex(query_);
        if (pdf == nullptr)
            break;
        double* vector = out.GetVector(delivered);
        for (uint64_t i = 0; i < dimension; ++i)
            vector[i] = static_cast<double>(pdf[i]);
        ++position_;
    }
    return delivered;
}

} // namespace hvsinger2
