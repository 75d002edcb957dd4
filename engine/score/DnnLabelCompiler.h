#pragma once
// Turns the analysed label of the current phoneme and the frame's timing into the input vector of a
// DNN voice: one double per question of the voice's question text, in text order. The text is
// compiled once when the voice loads; Compile then runs for every frame, on any number of threads,
// without allocating.

#include "engine/foundation/Stream.h"
#include "engine/score/AnalyzedContext.h"
#include "engine/score/DnnQuestions.h"
#include "engine/score/LabelAnalyzer.h"
#include "engine/score/LabelPatternPool.h"
#include "engine/score/QuestionTable.h"
#include "engine/score/StatusCode.h"
#include "engine/score/TimingInfo.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hvsinger2
{

class DnnLabelCompiler
{
public:
    enum QuestionKind : uint8_t
    {
        kPosition = 1,
        kPatternList = 2,
        kNumber = 3,
        kNoteScale = 4,
        kScaleDelta = 5,
        kDynamics = 6,
        kAccent = 7,
    };

    // Both must outlive the compiler; the pool is shared with the voice's other users.
    DnnLabelCompiler(const LabelAnalyzer* analyzer, LabelPatternPool* pool);
    DnnLabelCompiler(const DnnLabelCompiler&) = delete;
    DnnLabelCompiler& operator=(const DnnLabelCompiler&) = delete;
    virtual ~DnnLabelCompiler();

    // Reads the question-text image (u64 length, then the text) and compiles it: 0, or 2 when a
    // line fails (the questions before it stay; clear or reload before compiling vectors).
    StatusCode FromStream(IInputStream& input);
    StatusCode CompileText(IInputStream& input);
    bool CompileLine(const std::string& line);
    // Empties the questions; the pool keeps its patterns.
    void Clear();

    // Writes output[i] for first <= i < min(last, element count): 0, or 6 when an element cannot
    // be computed (elements before it keep their new values, later ones their old).
    StatusCode Compile(const AnalyzedContext& context, const TimingInfo& timing, double* output, uint64_t first,
                       uint64_t last) const;
    // Compile split in two: the elements that depend on the label alone, the same for every frame
    // of a phoneme, and the frame-position elements, which depend on the timing alone. Same codes.
    StatusCode CompileContext(const AnalyzedContext& context, double* output, uint64_t first, uint64_t last) const;
    StatusCode CompilePositions(const TimingInfo& timing, double* output, uint64_t first, uint64_t last) const;

    uint64_t GetElementCount() const;
    const std::vector<uint8_t>& GetKinds() const { return kinds_; }

private:
    bool AddQuestion(uint8_t kind, const std::string& name, uint64_t index, const std::string& pattern,
                     const QuestionScale& scale);

    const LabelAnalyzer* analyzer_;
    std::vector<uint8_t> kinds_;
    QuestionTable questionTable_;
    std::vector<uint32_t> elementMap_;
    std::vector<std::unique_ptr<IPositionCompiler>> positionCompilers_;
    std::vector<std::unique_ptr<IContextCompiler>> contextCompilers_;
    // Element indexes of the position questions, ascending.
    std::vector<uint32_t> positionElements_;
};

// One question line taken apart; `valid` follows the line grammar's rule.
struct QuestionLine
{
    std::string name;
    std::string pattern;
    std::string min;
    std::string max;
    std::string clipMin;
    std::string clipMax;
    bool hasPattern = false;
    bool valid = false;
};

QuestionLine ParseQuestionLine(const std::string& line);
// Whether the first "%d" of a pattern is a number placeholder rather than an escaped one.
bool HasNumberPlaceholder(const std::string& pattern);
// Collapses doubled '%' except in front of 'd'.
std::string NormalizePercent(const std::string& pattern);
// The separators around the "%d" of a number pattern such as "*/E:%d]*".
bool SplitNumberPattern(const std::string& pattern, std::string& before, std::string& after);

} // namespace hvsinger2
