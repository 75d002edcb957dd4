// Matrix images of doubles and of a 32-bit enumeration (the first byte picks), read from a seekable
// stream and from one that cannot tell its size. A failed read leaves the matrix as it was; a matrix
// read writes back the bytes it was read from.
#include "engine/foundation/MemoryStream.h"
#include "engine/stages/Matrix.h"
#include "fuzz/FuzzInput.h"

#include <cstdlib>
#include <cstring>
#include <vector>

// Its readers document no failure besides StreamException.
const std::vector<hvsinger2::fuzz::DocumentedFailure> hvsinger2::fuzz::kDocumentedFailures = {};

namespace
{

using namespace hvsinger2;

enum class Mark : uint32_t
{
    Off = 0,
    On = 1,
};

template <typename T>
bool SameContent(const Matrix<T>& a, const Matrix<T>& b)
{
    if (a.GetRows() != b.GetRows() || a.GetColumns() != b.GetColumns())
        return false;
    const size_t bytes = a.GetRows() * a.GetColumns() * sizeof(T);
    return bytes == 0 || std::memcmp(a.GetData(), b.GetData(), bytes) == 0;
}

template <typename T>
void Read(const std::string& bytes, bool opaque)
{
    const Matrix<T> before(2, 3);
    Matrix<T> matrix(2, 3);
    bool finished = false;
    fuzz::ExpectOnlyCleanFailures(
        [&]
        {
            if (opaque)
            {
                fuzz::OpaqueInputStream input(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
                matrix.FromStream(input);
            }
            else
            {
                ConverterFromStringToInputStream input(bytes);
                matrix.FromStream(input);
            }
            finished = true;
        });
    if (!finished)
    {
        if (!SameContent(matrix, before))
            std::abort();
        return;
    }
    MemoryStream image;
    matrix.ToStream(image);
    if (image.GetSize() > bytes.size() || std::memcmp(image.GetData(), bytes.data(), image.GetSize()) != 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string bytes = fuzz::AsString(data + 1, size - 1);
    for (const bool opaque : {false, true})
    {
        if (data[0] % 2 == 0)
            Read<double>(bytes, opaque);
        else
            Read<Mark>(bytes, opaque);
    }
    return 0;
}
