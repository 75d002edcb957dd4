#pragma once
// Serves a source's frames from a cache filled from the start of their package. A package is a run
// of labels that ends where a label matches a dividing pattern, so whatever the source computes over
// a package (vibrato) does not depend on where reading started. The cache takes a whole package at
// once, or, for a source whose computation starts afresh at every unset frame, runs that end at an
// unset frame, as far as the read needs: the same frames at a fraction of the cost.

#include "engine/score/LabelAnalyzer.h"
#include "engine/score/LabelPatternList.h"
#include "engine/score/LabelPatternPool.h"
#include "engine/stages/IParameterCache.h"
#include "engine/stages/IRandomAccessParameter.h"
#include "engine/stages/ITimingInfoGetter.h"
#include "engine/stages/ParameterCache.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hvsinger2
{

class PackageGenerator : public IRandomAccessParameter<double>, public IParameterCacheReleaser
{
public:
    // Nothing is owned; the analyzer reads the patterns. std::invalid_argument for a null pointer.
    PackageGenerator(IRandomAccessParameter<double>* source, ITimingInfoGetter* timing, const LabelAnalyzer* analyzer,
                     uint64_t vectorLength);
    ~PackageGenerator() override { Clear(); }

    // Comma-separated label patterns (blanks around them and empty ones ignored); false as soon as
    // one does not fit the label format, with the patterns before it kept.
    bool SetDividePatterns(const std::string& text) { return SetPatterns(divide_, text); }
    bool SetKeepPatterns(const std::string& text) { return SetPatterns(keep_, text); }
    // Forgets the labels, the packages and every pattern.
    void Clear();

    bool Open(const ILabel& labels) override;
    void Close() override;
    int64_t Seek(int32_t offset, int32_t origin) override;
    int64_t GetPosition() override;
    // A frame without timing, or one the source cannot give, ends the read.
    uint64_t Read(uint64_t count, IParameters<double>& out) override;
    void ReleaseCache() override;

    // The source's value at a frame depends on nothing before the last unset frame (column 0) and
    // nothing after the next: the package is then read in such runs rather than whole.
    void SetRestartsAtUnsetFrames(bool restarts) { restartsAtUnsetFrames_ = restarts; }

    // The package of each label and the first label of each package, after Open.
    const std::vector<uint64_t>& GetPackageOfLabels() const { return packageOfLabel_; }
    const std::vector<uint64_t>& GetPackageStarts() const { return packageStarts_; }

private:
    bool SetPatterns(LabelPatternList& list, const std::string& text);
    void Reset();
    void Divide(const ILabel& labels);
    // The frames [start, end) of the package of the frame's label; false without timing there.
    bool FindPackage(uint64_t frame);
    // Caches the frames of the current package from `from` (or from where the cache may start for
    // it) up to `need`; false when the source ends before, with what it gave cached.
    bool Fill(uint64_t from, uint64_t need);
    // For a restarting source: the last unset frame at or before `frame` in the package (found by
    // reading back from it), or the package's start.
    uint64_t RestartBefore(uint64_t frame);
    // Reads frames [begin, end) of the source into the scratch; the number that came.
    uint64_t ReadSource(uint64_t begin, uint64_t end);
    bool IsUnset(uint64_t scratchFrame) const;

    IRandomAccessParameter<double>* source_;
    ITimingInfoGetter* timing_;
    LabelPatternPool pool_;
    LabelPatternList divide_{&pool_};
    LabelPatternList keep_{&pool_};
    LabelPatternList longPhrase_{&pool_};
    uint64_t lengthLimit_ = UINT64_MAX;
    uint64_t vectorLength_;
    std::vector<uint64_t> packageOfLabel_;
    std::vector<uint64_t> packageStarts_;
    const ILabel* labels_ = nullptr;
    uint64_t position_ = 0;
    uint64_t packageBegin_ = 0;
    uint64_t packageEnd_ = 0;
    bool restartsAtUnsetFrames_ = false;
    // Frames [cachedBegin_, cachedEnd_) of the package that starts at cachedPackage_, row after row;
    // cachedBegin_ is the package's start or, for a restarting source, an unset frame in it.
    std::vector<double> cached_;
    uint64_t cachedPackage_ = UINT64_MAX;
    uint64_t cachedBegin_ = 0;
    uint64_t cachedEnd_ = 0;
    std::vector<double> scratch_;
};

} // namespace hvsinger2
