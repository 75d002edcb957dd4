/*
 * Turns per-frame means and inverse variances of windowed features into trajectories by solving
 * one symmetric band system for each vector dimension. Generate builds the band and the right
 * side, factorises the band in place, substitutes forward and then runs backward into the result,
 * each step relying on the layout the one before it leaves. Load, Set and the image reader fill
 * the same flat coefficient list and widths; a successful fill ends in UpdateCenters, which
 * supplies the band width and the indices for coefficient lookup.
 */
#include "engine/hmm/MlpgWindow.h"

#include "engine/foundation/BinaryImage.h"
#include "engine/foundation/FormattedInput.h"
#include "engine/foundation/StreamTokenizer.h"
#include "engine/hmm/InputRandomAccessStreamShifter.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace hvsinger2
{

// The stored width counts zero coefficients at the edge, so the scan moves inward from it:
// coefficients 0 1 2 have stored width -1, but offset -1 holds 0 and the answer is 0. A window of
// zeros gives 0 too.
int MlpgWindow::GetLeftWidth(uint32_t window) const
{
    const int left = leftWidths_[window];
    if (left >= 0)
        return left;
    for (int offset = left; offset <= -1; ++offset)
        if (GetCoefficient(window, offset) != 0.0)
            return offset;
    return 0;
}

int MlpgWindow::GetRightWidth(uint32_t window) const
{
    const int right = rightWidths_[window];
    if (right <= 0)
        return right;
    for (int offset = right; offset >= 1; --offset)
        if (GetCoefficient(window, offset) != 0.0)
            return offset;
    return 0;
}

void MlpgWindow::Generate(const std::vector<const double*>& means, const std::vector<const double*>& inverseVariances,
                          uint32_t vectorLength, const std::vector<double*>& result) const
{
    if (means.size() != inverseVariances.size())
        throw std::logic_error("Numbers of vector list for mean and inversed variance are different.");
    const uint64_t frames = means.size();
    std::vector<double> p;
    std::vector<double> r;
    std::vector<double> g;
    for (uint32_t i = 0; i < vectorLength; ++i)
    {
        CalcWuwAndWum(means, inverseVariances, i, vectorLength, p, r);
        FactorizeLdl(p, frames);
        ForwardSubstitution(p, r, g);
        if (g.size() != frames)
            throw std::logic_error("Sizes of wuw and g are different.");
        if (result.size() != frames)
            throw std::logic_error("Sizes of result is wrong.");
        // Backward, since frame t needs the results of later frames: row[0] is the pivot and
        // row[k] the factor's entry for frame t + k. With pivots 4 and 4, factor 0.5 and g = 8,
        // 10, frame 1 becomes 2.5 and frame 0 becomes 8 / 4 - 0.5 * 2.5 = 0.75.
        for (uint64_t t = frames; t-- > 0;)
        {
            const double* row = p.data() + t * bandWidth_;
            double value = g[t] / row[0];
            for (uint64_t k = 1; k < bandWidth_ && t + k < frames; ++k)
                value -= row[k] * result[t + k][i];
            result[t][i] = value;
        }
    }
}

void MlpgWindow::CalcWuwAndWum(const std::vector<const double*>& means,
                               const std::vector<const double*>& inverseVariances, uint32_t dimension,
                               uint32_t vectorLength, std::vector<double>& p, std::vector<double>& r) const
{
    if (dimension >= vectorLength)
        throw std::logic_error("Index of vector is larger than or same as vector length.");
    const auto frames = static_cast<int64_t>(means.size());
    p.assign(static_cast<size_t>(frames) * bandWidth_, 0.0);
    r.assign(static_cast<size_t>(frames), 0.0);
    for (int64_t t = 0; t < frames; ++t)
    {
        double* row = p.data() + t * bandWidth_;
        for (uint32_t j = 0; j < windowCount_; ++j)
        {
            const uint64_t element = dimension + uint64_t{j} * vectorLength;
            // Frame t + s observes frame t through the window's offset -s: s runs over the mirrored
            // widths, so windows of even length are read inside their coefficients too.
            for (int s = -rightWidths_[j]; s <= -leftWidths_[j]; ++s)
            {
                // There are no observations outside the sequence, so frames near its ends get
                // fewer terms.
                if (t + s < 0 || t + s >= frames)
                    continue;
                const double c = At(j, -s);
                if (c == 0.0)
                    continue;
                const double u = c * inverseVariances[t + s][element];
                r[t] += u * means[t + s][element];
                // Only the upper half is stored, as the matrix is symmetric. For the window -0.5 0
                // 0.5, s = 1 adds 0.25 times the inverse variance to row[0] and -0.25 times it to
                // row[2].
                for (int64_t k = 0; k < bandWidth_ && t + k < frames && k <= s + rightWidths_[j]; ++k)
                {
                    const double d = At(j, static_cast<int>(k - s));
                    if (d != 0.0)
                        row[k] += u * d;
                }
            }
        }
    }
}

// Leaves the pivot in row[0] and the unit factor in row[k]. Rows must go in ascending order,
// because each subtracts the share of the finished rows above it. A diagonal of 4, 5 with 2 beside
// it gives pivot 4, factor 2 / 4 = 0.5, then pivot 5 - 0.5 * 0.5 * 4 = 4.
void MlpgWindow::FactorizeLdl(std::vector<double>& p, uint64_t frames) const
{
    const uint64_t w = bandWidth_;
    for (uint64_t t = 0; t < frames; ++t)
    {
        double* row = p.data() + t * w;
        for (uint64_t k = 1; k < w && k <= t; ++k)
        {
            const double* above = p.data() + (t - k) * w;
            row[0] -= above[k] * above[k] * above[0];
        }
        for (uint64_t k = 1; k < w; ++k)
        {
            for (uint64_t m = 1; k + m < w && m <= t; ++m)
            {
                const double* above = p.data() + (t - m) * w;
                row[k] -= above[m] * above[k + m] * above[0];
            }
            row[k] /= row[0];
        }
    }
}

// Removes the lower factor only; dividing by the pivots is left to Generate. A right side of 8, 14
// with factor 0.5 gives g = 8, 14 - 0.5 * 8 = 10.
void MlpgWindow::ForwardSubstitution(const std::vector<double>& p, const std::vector<double>& r,
                                     std::vector<double>& g) const
{
    // Without windows the band width is 0: this avoids the division, and a non-empty r then raises
    // the error below.
    const uint64_t frames = bandWidth_ == 0 ? 0 : p.size() / bandWidth_;
    if (r.size() != frames)
        throw std::logic_error("Sizes of wuw and wum are different.");
    g.assign(frames, 0.0);
    for (uint64_t t = 0; t < frames; ++t)
    {
        double value = r[t];
        for (uint64_t k = 1; k < bandWidth_ && k <= t; ++k)
            value -= p[(t - k) * bandWidth_ + k] * g[t - k];
        g[t] = value;
    }
}

bool MlpgWindow::Load(IInputRandomAccessStream& stream, const std::vector<ByteRange>& ranges)
{
    Clear();
    if (ranges.empty())
        return false;
    std::vector<double> window;
    for (const ByteRange& range : ranges)
    {
        if (!SeekTo(stream, range.first))
            return false;
        // Only the range's start is used; the count read from the text decides where the window
        // ends.
        InputRandomAccessStreamShifter text(stream);
        StreamTokenizer tokenizer(text);
        if (!tokenizer.Next())
            return false;
        const int32_t count = FormattedInputToInt32(tokenizer.token);
        if (count < 1)
            return false;
        // Coefficients are kept as they arrive, so a forged count costs only the text it has.
        window.clear();
        for (int32_t k = 0; k < count; ++k)
        {
            if (!tokenizer.Next())
                return false;
            window.push_back(FormattedInputToDouble(tokenizer.token));
        }
        AppendWindow(window);
    }
    UpdateCenters();
    return true;
}

bool MlpgWindow::Set(const std::vector<std::vector<double>>& windows)
{
    Clear();
    if (windows.empty())
        return false;
    for (const std::vector<double>& window : windows)
    {
        if (window.empty())
        {
            Clear();
            return false;
        }
        AppendWindow(window);
    }
    UpdateCenters();
    return true;
}

void MlpgWindow::AppendWindow(const std::vector<double>& coefficients)
{
    const auto n = static_cast<int>(coefficients.size());
    // Keeps right - left + 1 equal to n: 3 coefficients span -1 to 1, 4 span -2 to 1.
    leftWidths_.push_back(-(n / 2));
    rightWidths_.push_back(n / 2 - (n % 2 == 0 ? 1 : 0));
    coefficients_.insert(coefficients_.end(), coefficients.begin(), coefficients.end());
    ++windowCount_;
}

void MlpgWindow::UpdateCenters()
{
    centers_.clear();
    int64_t first = 0;
    uint32_t half = 0;
    for (uint32_t j = 0; j < windowCount_; ++j)
    {
        // Windows lie end to end, so the center is the window's first index plus its left reach:
        // sizes 1, 3, 3 give centers 0, 2, 5.
        centers_.push_back(first - leftWidths_[j]);
        first += int64_t{rightWidths_[j]} - leftWidths_[j] + 1;
        half =
            std::max({half, static_cast<uint32_t>(-int64_t{leftWidths_[j]}), static_cast<uint32_t>(rightWidths_[j])});
    }
    maxHalfWidth_ = half;
    // Two frames seen by one observation lie at most 2 * half apart, and the diagonal adds one:
    // half-width 1 needs 3 entries a row.
    bandWidth_ = 2 * half + 1;
}

void MlpgWindow::Clear()
{
    windowCount_ = 0;
    maxHalfWidth_ = 0;
    bandWidth_ = 0;
    leftWidths_.clear();
    rightWidths_.clear();
    coefficients_.clear();
    centers_.clear();
}

IInputStream& MlpgWindow::FromStream(IInputStream& input)
{
    return ReadAllOrNothing(
        input, [&] { ReadImage(input); }, [this] { Clear(); });
}

void MlpgWindow::ReadImage(IInputStream& input)
{
    constexpr const char* kEnd = "cannot read from IInputStream";
    uint32_t windows = 0;
    uint32_t half = 0;
    uint32_t band = 0;
    uint32_t coefficients = 0;
    input >> windows >> half >> band >> coefficients;
    ReadElementsChecked(input, windows, leftWidths_, kEnd);
    ReadElementsChecked(input, windows, rightWidths_, kEnd);
    ReadElementsChecked(input, coefficients, coefficients_, kEnd);
    windowCount_ = windows;
    uint64_t sizes = 0;
    for (uint32_t j = 0; j < windows; ++j)
    {
        // Offset 0 must lie inside each window, or its center would index another window's
        // coefficients.
        if (leftWidths_[j] > 0 || rightWidths_[j] < 0)
            throw StreamException("MlpgWindow::FromStream() Window widths are wrong.");
        sizes += uint64_t(int64_t{rightWidths_[j]} - leftWidths_[j] + 1);
    }
    if (sizes != coefficients)
        throw StreamException("MlpgWindow::FromStream() Window widths do not match the coefficients.");
    // The stored half-width and band width are only compared with the ones derived here, never
    // adopted.
    UpdateCenters();
    if (half != maxHalfWidth_ || band != bandWidth_)
        throw StreamException("MlpgWindow::FromStream() Window widths do not match the coefficients.");
}

IOutputStream& MlpgWindow::ToStream(IOutputStream& output) const
{
    output << windowCount_ << maxHalfWidth_ << bandWidth_ << static_cast<uint32_t>(coefficients_.size());
    WriteElements(output, leftWidths_);
    WriteElements(output, rightWidths_);
    WriteElements(output, coefficients_);
    return output;
}

} // namespace hvsinger2
