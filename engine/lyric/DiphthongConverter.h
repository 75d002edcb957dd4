#pragma once
// Splits a diphthong spelling into the parts sung on two notes; unknown keys stand for themselves.

#include <map>
#include <string>
#include <utility>

namespace hvsinger2
{

class DiphthongConverter
{
public:
    virtual ~DiphthongConverter() = default;

    // False, with no change, when the key exists.
    bool Add(const std::string& key, const std::string& first, const std::string& second)
    {
        return parts_.emplace(key, std::make_pair(first, second)).second;
    }
    std::string GetFirst(const std::string& key) const
    {
        const auto found = parts_.find(key);
        return found != parts_.end() ? found->second.first : key;
    }
    std::string GetSecond(const std::string& key) const
    {
        const auto found = parts_.find(key);
        return found != parts_.end() ? found->second.second : key;
    }
    void Clear() { parts_.clear(); }

private:
    std::map<std::string, std::pair<std::string, std::string>> parts_;
};

} // namespace hvsinger2
