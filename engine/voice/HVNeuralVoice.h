#pragma once
// One loaded voice. It must outlive every HVSinger initialised from it, and must not be loaded
// again or cleared while such a singer holds a synthesizer (finalise the singer first).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hvsinger2
{

class ISynthesizerCreator;
class NeuralVoice;

class HVNeuralVoice
{
public:
    HVNeuralVoice();
    virtual ~HVNeuralVoice();
    HVNeuralVoice(const HVNeuralVoice&) = delete;
    HVNeuralVoice& operator=(const HVNeuralVoice&) = delete;

    // Reads the voice file; `libraryFolders` are where the voice's own libraries are looked for.
    // 0, or 2 for a file that cannot be read or is not a voice. Never throws.
    int64_t Load(const std::string& path, const std::vector<std::string>& libraryFolders);
    void Clear();
    // The languages the loaded voice sings (1 Japanese ... 6 French, as in IHVScore); none before a load.
    std::vector<uint32_t> GetLanguages() const;

    NeuralVoice& GetVoice() { return *impl_; }
    ISynthesizerCreator& GetCreator();

private:
    std::unique_ptr<NeuralVoice> impl_;
};

} // namespace hvsinger2
