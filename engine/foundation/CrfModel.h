#pragma once
// A conditional-random-field tagging model in the CRF++ model formats (binary image or text):
// labels, U/B feature templates, the feature dictionary and the weights. Models are made by the
// option-style factory; the reason of the last failed creation is kept as the last-error text.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hvsinger2
{

class CrfTagger;

// One feature template ("U01:%x[-1,0]/%x[0,0]"), cut into literal text and %x[row,col] macros.
class CrfTemplate
{
public:
    // Rows reach at most this far before or after the current token ("_B-1" ... "_B-8" padding).
    static constexpr int kMaxContext = 8;

    // False for a macro other than %x[row,col], a row beyond the context or a column >= `columnCount`.
    bool Parse(const std::string& text, size_t columnCount);
    // The feature string of the template at `position` of `rows`.
    void Expand(const std::vector<std::vector<std::string>>& rows, size_t position, std::string& out) const;
    const std::string& GetText() const { return text_; }

private:
    struct Piece
    {
        std::string literal;
        bool macro = false;
        int row = 0;
        size_t column = 0;
    };
    std::string text_;
    std::vector<Piece> pieces_;
};

class CrfModel
{
public:
    static constexpr uint32_t kVersion = 100;

    // Reads a model file in the binary or the text format; false with the last-error text set.
    bool Open(const std::string& path);
    // Reads a binary model image that has to end exactly where the model ends.
    bool OpenImage(const void* data, size_t size);

    // Null (with the last-error text set) when the model cannot tag.
    std::unique_ptr<CrfTagger> CreateTagger() const;

    size_t GetColumnCount() const { return columnCount_; }
    size_t GetLabelCount() const { return labels_.size(); }
    const std::string& GetLabel(size_t index) const { return labels_.at(index); }
    double GetCostFactor() const { return costFactor_; }
    uint64_t GetWeightCount() const { return weights_.size(); }
    double GetWeight(uint64_t id) const { return weights_[id]; }
    const std::vector<CrfTemplate>& GetUnigramTemplates() const { return unigrams_; }
    const std::vector<CrfTemplate>& GetBigramTemplates() const { return bigrams_; }
    // First weight id of a feature string, or -1 when the model does not know it.
    int64_t FindFeature(std::string_view key) const;

private:
    struct Unit
    {
        int32_t base;
        uint32_t check;
    };

    void Reset();
    bool ReadBinary(const uint8_t* data, size_t size);
    bool ReadText(const std::string& text);
    bool AddTemplate(const std::string& text);
    bool Fail(const std::string& reason);

    double costFactor_ = 1.0;
    size_t columnCount_ = 0;
    std::vector<std::string> labels_;
    std::vector<CrfTemplate> unigrams_;
    std::vector<CrfTemplate> bigrams_;
    // Binary models keep their double-array dictionary, text models a map.
    std::vector<Unit> units_;
    std::map<std::string, int64_t, std::less<>> textFeatures_;
    std::vector<double> weights_;
};

// Option-style factory: argv[0] is a program name, the model is named by "-m <path>", "-m<path>",
// "--model <path>" or "--model=<path>". Null on failure, with the last-error text set.
std::unique_ptr<CrfModel> CreateCrfModel(int argc, const char* const* argv);
// The same options (the model path is not needed) with the binary model image held in memory.
std::unique_ptr<CrfModel> CreateCrfModelFromImage(int argc, const char* const* argv, const void* image, size_t size);
// Why the last model creation on this thread failed (empty when it succeeded).
const std::string& GetCrfLastError();

} // namespace hvsinger2
