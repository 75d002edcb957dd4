#pragma once
// Begin and end time of one label in seconds; negative means not set.

namespace hvsinger2
{

struct LabelTime
{
    double begin = -1.0;
    double end = -1.0;
};

} // namespace hvsinger2
