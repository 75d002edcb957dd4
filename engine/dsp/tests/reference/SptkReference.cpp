/*
 * Adapts SPTK's C routines to vectors, taking sizes from the vectors, where an order of M means M
 * + 1 coefficients. Apart from the in-place transforms, the wrappers hand SPTK copies because its
 * parameters are not const. Mseq and Amcep go through InChild, which forks, lets the child compute
 * and brings the doubles back through a temporary file, so static state changed there never
 * reaches the calling process.
 */
#include "engine/dsp/tests/reference/SptkReference.h"

#include <cstddef>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

extern "C"
{
#include <SPTK.h>
}

namespace sptk_reference
{

void Fft(std::vector<double>& real, std::vector<double>& imaginary)
{
    fft(real.data(), imaginary.data(), static_cast<int>(real.size()));
}

void Ifft(std::vector<double>& real, std::vector<double>& imaginary)
{
    ifft(real.data(), imaginary.data(), static_cast<int>(real.size()));
}

void Fftr(std::vector<double>& real, std::vector<double>& imaginary)
{
    // Sized here because SPTK writes through a bare pointer; the caller may pass an empty vector.
    imaginary.assign(real.size(), 0.0);
    fftr(real.data(), imaginary.data(), static_cast<int>(real.size()));
}

std::vector<double> Freqt(const std::vector<double>& c, int outputOrder, double alpha)
{
    std::vector<double> input = c;
    std::vector<double> output(static_cast<size_t>(outputOrder) + 1);
    freqt(input.data(), static_cast<int>(c.size()) - 1, output.data(), outputOrder, alpha);
    return output;
}

bool Theq(const std::vector<double>& t, const std::vector<double>& h, const std::vector<double>& b,
          std::vector<double>& a)
{
    std::vector<double> tt = t, hh = h, bb = b;
    a.assign(b.size(), 0.0);
    // SPTK reports success as 0, which becomes true here.
    return theq(tt.data(), hh.data(), a.data(), bb.data(), static_cast<int>(b.size()), -1.0) == 0;
}

std::vector<double> McepFromPeriodogram(const std::vector<double>& periodogram, int fftLength, int order, double alpha,
                                        int minIterations, int maxIterations, double endCondition)
{
    // The buffer has the full fftLength although only the first half is filled: at 512, 257 values
    // are copied and 255 stay zero. The periodogram must not be longer than fftLength.
    std::vector<double> input(static_cast<size_t>(fftLength));
    for (size_t k = 0; k < periodogram.size(); ++k)
    {
        input[k] = periodogram[k];
    }
    std::vector<double> mc(static_cast<size_t>(order) + 1);
    mcep(input.data(), fftLength, mc.data(), order, alpha, minIterations, maxIterations, endCondition, 0, 0.0, 1e-6, 4);
    return mc;
}

std::vector<double> McepFromFrame(const std::vector<double>& frame, int order, double alpha, int minIterations,
                                  int maxIterations, double endCondition, double floor)
{
    std::vector<double> input = frame;
    std::vector<double> mc(static_cast<size_t>(order) + 1);
    // Differs from McepFromPeriodogram in the last argument, which selects the kind of input, and
    // in the pair 1, floor, which turns on the added value.
    mcep(input.data(), static_cast<int>(frame.size()), mc.data(), order, alpha, minIterations, maxIterations,
         endCondition, 1, floor, 1e-6, 0);
    return mc;
}

void Mgc2sp(const std::vector<double>& mgc, double alpha, int fftLength, std::vector<double>& logAmplitude,
            std::vector<double>& phase)
{
    std::vector<double> input = mgc;
    logAmplitude.assign(static_cast<size_t>(fftLength), 0.0);
    phase.assign(static_cast<size_t>(fftLength), 0.0);
    mgc2sp(input.data(), static_cast<int>(mgc.size()) - 1, alpha, 0.0, logAmplitude.data(), phase.data(), fftLength);
}

std::vector<double> Mc2b(const std::vector<double>& mc, double alpha)
{
    std::vector<double> input = mc;
    std::vector<double> b(mc.size());
    mc2b(input.data(), b.data(), static_cast<int>(mc.size()) - 1, alpha);
    return b;
}

std::vector<double> Mlsadf(const std::vector<double>& input, const std::vector<double>& b, double alpha, int padeOrder)
{
    const int order = static_cast<int>(b.size()) - 1;
    std::vector<double> coefficients = b;
    // Zeroed on each call, so every signal starts from rest, and kept across the loop because the
    // filter's memory lives here. Order 24 with Padé order 4 needs 15 + 104 = 119 values.
    std::vector<double> delay(static_cast<size_t>(3 * (padeOrder + 1) + padeOrder * (order + 2)), 0.0);
    std::vector<double> output;
    output.reserve(input.size());
    for (double x : input)
    {
        output.push_back(mlsadf(x, coefficients.data(), order, alpha, padeOrder, delay.data()));
    }
    return output;
}

namespace
{

// Runs `produce` in a child process and reads back `count` doubles it writes.
template <typename F>
bool InChild(size_t count, std::vector<double>& result, F produce)
{
    // Sized before anything can fail, so callers get `count` values even when false is returned.
    // Amcep relies on this when it splits the result.
    result.assign(count, 0.0);
    // Opened before the fork so that both processes share one open file.
    std::FILE* results = std::tmpfile();
    if (results == nullptr)
    {
        return false;
    }
    // The child inherits static state as it stands now, so a fresh start also requires that this
    // process never calls the routine directly.
    const pid_t child = fork();
    if (child < 0)
    {
        std::fclose(results);
        return false;
    }
    if (child == 0)
    {
        const std::vector<double> values = produce();
        std::fwrite(values.data(), sizeof(double), values.size(), results);
        // _exit does not flush stdio buffers, so without this the values could be lost. Using
        // _exit also keeps the child from running exit handlers or writing out buffered output
        // inherited from the parent.
        std::fflush(results);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // The file offset is shared, and the child's writes have moved it to the end.
    std::rewind(results);
    // An exit status is meaningful only after a normal exit, so that is tested first. A crash, a
    // non-zero exit() inside SPTK or too few values all give false.
    const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
                    std::fread(result.data(), sizeof(double), count, results) == count;
    std::fclose(results);
    return ok;
}

} // namespace

std::vector<double> Mseq(size_t count)
{
    std::vector<double> values;
    InChild(count, values,
            [count]
            {
                std::vector<double> v;
                for (size_t i = 0; i < count; ++i)
                {
                    v.push_back(static_cast<double>(mseq()));
                }
                return v;
            });
    return values;
}

bool Amcep(const std::vector<double>& input, int order, double alpha, double forgettingFactor, double stepSize,
           double momentum, int padeOrder, double minimumEpsilon, std::vector<double>& errors,
           std::vector<double>& lastCoefficients)
{
    const size_t length = static_cast<size_t>(order) + 1;
    std::vector<double> all;
    // One flat array carries both results, errors first: 1000 samples at order 24 give 1025
    // values, split at index 1000.
    const bool ok = InChild(input.size() + length, all,
                            [&]
                            {
                                std::vector<double> b(length, 0.0);
                                std::vector<double> values;
                                for (double x : input)
                                {
                                    values.push_back(amcep(x, b.data(), order, alpha, forgettingFactor, stepSize,
                                                           momentum, padeOrder, minimumEpsilon));
                                }
                                // amcep updates b in the child's memory only, so the final
                                // coefficients must travel with the errors.
                                values.insert(values.end(), b.begin(), b.end());
                                return values;
                            });
    errors.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(input.size()));
    lastCoefficients.assign(all.begin() + static_cast<std::ptrdiff_t>(input.size()), all.end());
    return ok;
}

} // namespace sptk_reference
