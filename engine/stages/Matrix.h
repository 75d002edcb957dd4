#pragma once
// A row-major matrix of doubles or of a 32-bit enumeration, with its binary image:
// u64 rows, u64 columns, u16 element size, then rows x columns raw elements (none when either is 0).

#include "engine/foundation/BinaryImage.h"
#include "engine/foundation/Stream.h"

#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

namespace hvsinger2
{

template <typename T>
class Matrix : public IStreamable
{
    static_assert(std::is_trivially_copyable_v<T> && (sizeof(T) == 8 || sizeof(T) == 4));

public:
    Matrix() = default;
    Matrix(uint64_t rows, uint64_t columns) { Resize(rows, columns); }

    // New elements are 0; existing ones keep their place in storage order, not their (row, column).
    void Resize(uint64_t rows, uint64_t columns)
    {
        if (rows == rows_ && columns == columns_)
            return;
        storage_.resize(rows * columns);
        rows_ = rows;
        columns_ = columns;
    }

    uint64_t GetRows() const { return rows_; }
    uint64_t GetColumns() const { return columns_; }
    // Null while the storage is empty.
    T* GetData() { return storage_.empty() ? nullptr : storage_.data(); }
    const T* GetData() const { return storage_.empty() ? nullptr : storage_.data(); }
    T* GetRow(uint64_t row) { return storage_.data() + row * columns_; }
    const T* GetRow(uint64_t row) const { return storage_.data() + row * columns_; }
    T& operator()(uint64_t row, uint64_t column) { return storage_[row * columns_ + column]; }
    const T& operator()(uint64_t row, uint64_t column) const { return storage_[row * columns_ + column]; }

    // A failing image leaves the matrix as it was.
    IInputStream& FromStream(IInputStream& input) override
    {
        uint64_t rows = 0;
        uint64_t columns = 0;
        uint16_t elementSize = 0;
        input >> rows >> columns >> elementSize;
        if (elementSize != sizeof(T))
            throw StreamException("Matrix::FromStream() Loaded type size is different.");
        std::vector<T> elements;
        if (rows != 0 && columns != 0)
        {
            if (rows > std::numeric_limits<uint64_t>::max() / columns)
                throw StreamException("cannot read from IInputStream");
            ReadElementsChecked(input, rows * columns, elements, "cannot read from IInputStream");
        }
        else
        {
            elements.resize(rows * columns);
        }
        storage_.swap(elements);
        rows_ = rows;
        columns_ = columns;
        return input;
    }

    IOutputStream& ToStream(IOutputStream& output) const override
    {
        output << rows_ << columns_ << static_cast<uint16_t>(sizeof(T));
        if (rows_ != 0 && columns_ != 0)
            WriteElements(output, storage_);
        return output;
    }

private:
    uint64_t rows_ = 0;
    uint64_t columns_ = 0;
    std::vector<T> storage_;
};

} // namespace hvsinger2
