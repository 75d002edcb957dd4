/*
 * Pins down the byte image of a matrix and what loading and resizing do to its elements. Images
 * are built by hand or written by the matrix itself, put into a rewound memory stream and loaded
 * again. Failed loads must raise a StreamException and leave the target matrix as it was.
 */
#include "engine/stages/Matrix.h"
#include "engine/foundation/MemoryStream.h"
#include "engine/testing/ExceptionMessage.h"

#include <gtest/gtest.h>

#include <cstring>

namespace hvsinger2
{
namespace
{

using test::MessageOf;

enum class Kind : uint32_t
{
    Generated = 0,
    Skipped = 1,
};

std::vector<uint8_t> ImageOf(const IStreamWritable& writable)
{
    MemoryStream stream;
    writable.ToStream(stream);
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetSize());
}

// Copies the value's bytes in the machine's own byte order.
template <typename T>
void Append(std::vector<uint8_t>& bytes, T value)
{
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    bytes.insert(bytes.end(), p, p + sizeof(T));
}

MemoryStream StreamOf(const std::vector<uint8_t>& bytes)
{
    MemoryStream stream;
    stream.Write(bytes.data(), bytes.size());
    // Writing leaves the stream at its end, so a load without this would find nothing to read.
    stream.Rewind();
    return stream;
}

TEST(Matrix, ImageIsRowsColumnsElementSizeThenRawRowMajorElements)
{
    Matrix<double> matrix(2, 3);
    for (uint64_t r = 0; r < 2; ++r)
        for (uint64_t c = 0; c < 3; ++c)
            matrix(r, c) = static_cast<double>(r * 3 + c) + 0.5;
    std::vector<uint8_t> expected;
    Append<uint64_t>(expected, 2);
    Append<uint64_t>(expected, 3);
    Append<uint16_t>(expected, 8);
    for (int i = 0; i < 6; ++i)
        Append<double>(expected, i + 0.5);
    ASSERT_EQ(ImageOf(matrix), expected);
    // The header takes 8 + 8 + 2 bytes and the six doubles take 48.
    ASSERT_EQ(expected.size(), 18u + 48u);

    MemoryStream stream = StreamOf(expected);
    Matrix<double> loaded;
    loaded.FromStream(stream);
    EXPECT_EQ(loaded.GetRows(), 2u);
    EXPECT_EQ(loaded.GetColumns(), 3u);
    EXPECT_EQ(loaded(1, 2), 5.5);

    Matrix<Kind> kinds(1, 2);
    kinds(0, 1) = Kind::Skipped;
    MemoryStream kindStream = StreamOf(ImageOf(kinds));
    Matrix<Kind> kindsLoaded;
    kindsLoaded.FromStream(kindStream);
    EXPECT_EQ(kindsLoaded(0, 1), Kind::Skipped);
}

TEST(Matrix, RefusesAnotherElementSizeAndKeepsItsContentOnAFailedLoad)
{
    std::vector<uint8_t> image;
    // The counts are plausible; the element size of 4 alone, against 8 for double, makes the load
    // fail.
    Append<uint64_t>(image, 2);
    Append<uint64_t>(image, 3);
    Append<uint16_t>(image, 4);
    MemoryStream wrongSize = StreamOf(image);
    Matrix<double> matrix(1, 1);
    matrix(0, 0) = 9.0;
    EXPECT_EQ(MessageOf<StreamException>([&] { matrix.FromStream(wrongSize); }),
              "Matrix::FromStream() Loaded type size is different.");

    // A forged count in a short image fails before any huge allocation and leaves the matrix alone.
    std::vector<uint8_t> truncated;
    // 2^40 rows by 2^20 columns of 8 bytes come to 2^63 bytes, which still fits uint64_t, so an
    // overflow check alone would not stop it.
    Append<uint64_t>(truncated, uint64_t{1} << 40);
    Append<uint64_t>(truncated, 1 << 20);
    Append<uint16_t>(truncated, 8);
    Append<double>(truncated, 1.0);
    MemoryStream shortStream = StreamOf(truncated);
    EXPECT_EQ(MessageOf<StreamException>([&] { matrix.FromStream(shortStream); }), "cannot read from IInputStream");
    EXPECT_EQ(matrix.GetRows(), 1u);
    EXPECT_EQ(matrix(0, 0), 9.0);
}

TEST(Matrix, EmptyImageCarriesNoElementsAndResizeKeepsStorageOrder)
{
    Matrix<double> empty(0, 4);
    EXPECT_EQ(ImageOf(empty).size(), 18u);
    EXPECT_EQ(empty.GetData(), nullptr);

    Matrix<double> matrix(2, 2);
    matrix(0, 1) = 1.0;
    matrix(1, 0) = 2.0;
    // The elements lie in order as 0, 1, 2, 0. The new shape keeps the first three, so the 2.0
    // moves from (1, 0) to (0, 2).
    matrix.Resize(1, 3);
    EXPECT_EQ(matrix(0, 1), 1.0);
    EXPECT_EQ(matrix(0, 2), 2.0);
    matrix.Resize(2, 3);
    // Growing from 3 to 6 elements fills the new ones with zero.
    EXPECT_EQ(matrix(1, 2), 0.0);
}

} // namespace
} // namespace hvsinger2
