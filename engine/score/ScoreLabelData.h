#pragma once
// The record behind one full-context singing label: 118 field texts in 11 categories, written out
// in template order, plus its begin and end times. Also holds the singing label format itself.

#include "engine/score/AnalyzedContext.h"
#include "engine/score/LabelTime.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace hvsinger2
{

// 255 characters, 118 fields; the field separators are the literal texts between the asterisks.
inline constexpr char kSingingLabelFormat[] =
    "*@*^*-*+*=*_*%*^*_*~*-*!*[*$*]*/A:*-*-*@*~*/B:*_*_*@*|*/C:*+*+*@*&*/D:*!*#*$*%*|*&*;*-*/E:*]*^*=*~*!*@*#*+*]*$*|"
    "*[*&*]*=*^*~*#*_*;*$*&*%*[*|*]*-*^*+*~*=*@*$*!*%*#*|*|*-*&*&*+*[*;*]*;*~*~*^*^*@*[*#*=*!*~*+*!*^*/F:*#*#*-*$*$*+*%"
    "*;*/G:*_*/H:*_*/I:*_*/J:*~*@*";
inline constexpr uint64_t kSingingLabelFieldCount = 118;

class ScoreLabelData
{
public:
    ScoreLabelData();
    virtual ~ScoreLabelData() = default;

    // Category letter p, a, b, c, d, e, f, g, h, i or j and 1-based number. Raises
    // std::runtime_error "ScoreLabelData::Set() unknown category" or
    // std::out_of_range "ScoreLabelData::Set() number is out of range"; the record is then unchanged.
    void Set(char category, uint64_t number, const std::string& text);
    void SetNumber(char category, uint64_t number, uint64_t value);
    void SetFlag(char category, uint64_t number, bool flag);
    const std::string& Get(char category, uint64_t number) const;

    void SetMonophone(bool monophone) { monophone_ = monophone ? 1 : 0; }
    void SetTimeFlag(bool timeFlag) { timeFlag_ = timeFlag ? 1 : 0; }
    void SetBeginTime(double seconds) { beginTime_ = seconds; }
    void SetEndTime(double seconds) { endTime_ = seconds; }

    // Writes all fields in template order (only p4 in monophone output) and, with the time flag on,
    // the times; with it off both times are -1.
    void Write(AnalyzedContext& fields, LabelTime& time) const;

private:
    static constexpr size_t kCategoryCount = 11;

    std::vector<std::string>& Category(char category, uint64_t number);

    std::array<std::vector<std::string>, kCategoryCount> categories_;
    uint8_t monophone_ = 0;
    uint8_t timeFlag_ = 1;
    double beginTime_ = -1.0;
    double endTime_ = -1.0;
};

} // namespace hvsinger2
