#pragma once
// Owns one CRF model and its tagger, loaded from a model file or from a model image in a stream,
// and tags token sequences (each token a row of feature columns) with one tag name per token.

#include "engine/foundation/CrfModel.h"
#include "engine/foundation/CrfTagger.h"
#include "engine/foundation/Stream.h"

#include <memory>
#include <string>
#include <vector>

namespace hvsinger2
{

class CrfClassifier
{
public:
    using Token = std::vector<std::string>;
    using TokenSequence = std::vector<Token>;

    CrfClassifier() = default;
    virtual ~CrfClassifier();
    CrfClassifier(const CrfClassifier&) = delete;
    CrfClassifier& operator=(const CrfClassifier&) = delete;

    bool LoadFile(const std::string& path);
    // The stream holds exactly one binary model image and ends right after it.
    bool LoadFromStream(IInputStream& input);
    void Unload();
    bool IsLoaded() const { return model_ && tagger_; }

    // Raises std::logic_error when nothing is loaded; false (empty result) when tagging fails.
    bool estimate(const TokenSequence& tokens, std::vector<std::string>& result);

private:
    // Keeps the model and a tagger for it; false, with nothing loaded, when either is missing.
    bool Adopt(std::unique_ptr<CrfModel> model);

    // The tagger refers to the model, so it is declared after it and released before it.
    std::unique_ptr<CrfModel> model_;
    std::unique_ptr<CrfTagger> tagger_;
};

} // namespace hvsinger2
