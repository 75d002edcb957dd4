#include "engine/voice/HVNeuralVoice.h"

#include "engine/voice/NeuralVoice.h"
#include "engine/voicebase/ResultCode.h"

namespace hvsinger2
{

HVNeuralVoice::HVNeuralVoice() : impl_(std::make_unique<NeuralVoice>()) {}

HVNeuralVoice::~HVNeuralVoice() = default;

int64_t HVNeuralVoice::Load(const std::string& path, const std::vector<std::string>& libraryFolders)
{
    return CallMappingExceptions([&] { return impl_->Load(path, libraryFolders); });
}

void HVNeuralVoice::Clear()
{
    impl_->Clear();
}

std::vector<uint32_t> HVNeuralVoice::GetLanguages() const
{
    return impl_->GetDnnVoice().languages;
}

ISynthesizerCreator& HVNeuralVoice::GetCreator()
{
    return *impl_;
}

} // namespace hvsinger2
