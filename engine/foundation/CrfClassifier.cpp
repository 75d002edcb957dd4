#include "engine/foundation/CrfClassifier.h"

#include <new>
#include <stdexcept>

namespace hvsinger2
{

CrfClassifier::~CrfClassifier()
{
    Unload();
}

void CrfClassifier::Unload()
{
    tagger_.reset();
    model_.reset();
}

bool CrfClassifier::LoadFile(const std::string& path)
{
    Unload();
    try
    {
        const char* const arguments[] = {"dummy", "-m", path.c_str()};
        return Adopt(CreateCrfModel(3, arguments));
    }
    catch (...)
    {
        Unload();
        throw;
    }
}

bool CrfClassifier::LoadFromStream(IInputStream& input)
{
    Unload();
    try
    {
        // The image is what the stream holds up to its end; memory grows only with bytes that arrive.
        std::vector<uint8_t> image;
        uint8_t chunk[64 * 1024];
        for (;;)
        {
            const uint64_t got = input.Read(chunk, sizeof(chunk));
            if (got == 0)
                break;
            image.insert(image.end(), chunk, chunk + got);
        }
        const char* const arguments[] = {"dummy"};
        return Adopt(CreateCrfModelFromImage(1, arguments, image.data(), image.size()));
    }
    catch (const StreamException&)
    {
        Unload();
        return false;
    }
    catch (...)
    {
        Unload();
        throw;
    }
}

bool CrfClassifier::Adopt(std::unique_ptr<CrfModel> model)
{
    model_ = std::move(model);
    if (!model_)
        return false;
    tagger_ = model_->CreateTagger();
    if (!tagger_)
    {
        Unload();
        return false;
    }
    return true;
}

bool CrfClassifier::estimate(const TokenSequence& tokens, std::vector<std::string>& result)
{
    if (!IsLoaded())
        throw std::logic_error("CrfClassifier::estimate() CRF is not loaded");
    result.clear();
    if (tokens.empty())
        return true;
    tagger_->Clear();
    for (const Token& token : tokens)
    {
        if (!tagger_->Add(token))
        {
            tagger_->Clear();
            return false;
        }
    }
    if (!tagger_->Parse())
    {
        tagger_->Clear();
        return false;
    }
    result.resize(tokens.size());
    for (size_t i = 0; i < tokens.size(); ++i)
        result[i] = tagger_->GetTagName(i);
    tagger_->Clear();
    return true;
}

} // namespace hvsinger2
