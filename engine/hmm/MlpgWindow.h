#pragma once
// Delta windows read from an HMM voice file, and maximum-likelihood parameter generation over them:
// the band system W'U^-1W c = W'U^-1M is solved by an LDL' factorisation, one dimension at a time.

#include "engine/foundation/Stream.h"
#include "engine/hmm/HmmVoiceData.h"
#include "engine/hmm/IMlpgWindow.h"

#include <cstdint>
#include <vector>

namespace hvsinger2
{

class MlpgWindow : public IMlpgWindow, public IStreamable
{
public:
    int GetLeftWidth(uint32_t window) const override;
    int GetRightWidth(uint32_t window) const override;
    // Raises std::logic_error when the lists of means and inverse variances differ in length or
    // the result list has another length. Reads and writes nothing else; safe from several threads.
    void Generate(const std::vector<const double*>& means, const std::vector<const double*>& inverseVariances,
                  uint32_t vectorLength, const std::vector<double*>& result) const override;

    // One window per range: a coefficient count n, then n coefficients, in text from the range's
    // first byte. False for no ranges, a count below 1 or a missing number.
    bool Load(IInputRandomAccessStream& stream, const std::vector<ByteRange>& ranges);
    // Windows, coefficients given in window order, offsets -n/2 .. n/2 (one less on the right for
    // even n). False for an empty list or an empty window.
    bool Set(const std::vector<std::vector<double>>& windows);
    void Clear();

    uint32_t GetWindowCount() const { return windowCount_; }
    uint32_t GetMaxHalfWidth() const { return maxHalfWidth_; }
    uint32_t GetBandWidth() const { return bandWidth_; }
    // The coefficient of window j at offset o (left width <= o <= right width).
    double GetCoefficient(uint32_t window, int offset) const { return coefficients_[centers_[window] + offset]; }
    const std::vector<int>& GetLeftWidths() const { return leftWidths_; }
    const std::vector<int>& GetRightWidths() const { return rightWidths_; }
    const std::vector<double>& GetCoefficients() const { return coefficients_; }

    // Window count, maximum half-width, band width, coefficient count; left widths; right widths;
    // coefficients. A shape that does not match its coefficients raises StreamException.
    IInputStream& FromStream(IInputStream& input) override;
    IOutputStream& ToStream(IOutputStream& output) const override;

private:
    void ReadImage(IInputStream& input);
    void AppendWindow(const std::vector<double>& coefficients);
    void UpdateCenters();
    // Coefficient of window j at offset o, 0 outside its widths.
    double At(uint32_t window, int offset) const
    {
        return offset < leftWidths_[window] || offset > rightWidths_[window] ? 0.0 : GetCoefficient(window, offset);
    }

    // The upper band of W'U^-1W (p[t * band + k] is row t, column t + k) and W'U^-1M.
    void CalcWuwAndWum(const std::vector<const double*>& means, const std::vector<const double*>& inverseVariances,
                       uint32_t dimension, uint32_t vectorLength, std::vector<double>& p, std::vector<double>& r) const;
    void FactorizeLdl(std::vector<double>& p, uint64_t frames) const;
    void ForwardSubstitution(const std::vector<double>& p, const std::vector<double>& r, std::vector<double>& g) const;

    uint32_t windowCount_ = 0;
    uint32_t maxHalfWidth_ = 0;
    uint32_t bandWidth_ = 0;
    std::vector<int> leftWidths_;
    std::vector<int> rightWidths_;
    std::vector<double> coefficients_;
    // Index into coefficients_ of offset 0 of each window (an index, so that copies stay valid).
    std::vector<int64_t> centers_;
};

} // namespace hvsinger2
