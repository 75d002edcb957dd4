#include "engine/foundation/Configuration.h"

#include "engine/foundation/BinaryImage.h"
#include "engine/foundation/BufferedInputStream.h"
#include "engine/foundation/FileStream.h"
#include "engine/foundation/FormattedInput.h"
#include "engine/foundation/StreamTokenizer.h"
#include "engine/foundation/StringUtil.h"

#include <stdexcept>

namespace hvsinger2
{

bool Configuration::Load(const std::string& path)
{
    InputFile file(path, std::ios_base::in);
    if (!file.IsOpen())
        return false;
    try
    {
        BufferedInputStream buffered(file);
        return ParseText(buffered);
    }
    catch (const StreamException&)
    {
        return false;
    }
}

bool Configuration::ParseText(IInputStream& input)
{
    values_.clear();
    StreamTokenizer lines(input);
    lines.delimiters = "\r\n";
    lines.skipLeading = true;
    while (lines.Next())
    {
        std::string line = lines.token;
        const auto comment = line.find(";;;");
        if (comment != std::string::npos)
            line.resize(comment);
        Trim(line);
        if (line.empty())
            continue;

        std::string key;
        size_t valueStart = 0;
        const auto equals = line.find('=');
        if (equals != std::string::npos)
        {
            key = line.substr(0, equals);
            Trim(key);
            if (key.empty())
                return false;
            valueStart = equals + 1;
        }

        std::string value;
        const size_t first = FindFirstNotWhitespace(line, valueStart);
        if (first != std::string::npos)
        {
            value = line.substr(first);
            if (value.size() >= 2 &&
                ((value.front() == '"' && value.back() == '"') || (value.front() == '\'' && value.back() == '\'')))
                value = value.substr(1, value.size() - 2);
        }
        Set(key, value);
    }
    return true;
}

std::string Configuration::Get(const std::string& key, const std::string& defaultValue) const
{
    const auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

std::string Configuration::GetValue(const std::string& key) const
{
    return Get(key, std::string());
}

namespace
{

template <typename T, typename Parse>
bool GetNumber(const std::map<std::string, std::string>& values, const std::string& key, T defaultValue, T& result,
               Parse parse)
{
    const auto it = values.find(key);
    std::string text = it == values.end() ? std::string() : it->second;
    Trim(text);
    result = text.empty() ? defaultValue : parse(text);
    return true;
}

} // namespace

bool Configuration::GetDouble(const std::string& key, double defaultValue, double& result) const
{
    return GetNumber(values_, key, defaultValue, result, FormattedInputToDouble);
}

bool Configuration::GetUInt64(const std::string& key, uint64_t defaultValue, uint64_t& result) const
{
    return GetNumber(values_, key, defaultValue, result, FormattedInputToUInt64);
}

bool Configuration::GetList(const std::string& key, IListGetter& receiver) const
{
    const auto it = values_.find(key);
    if (it == values_.end())
        return true;
    return SplitList(it->second, receiver);
}

bool Configuration::SplitList(const std::string& value, IListGetter& receiver)
{
    if (value.empty())
        return true;
    const char separator = receiver.GetSeparator();
    std::string item;
    bool escaped = false;
    for (const char c : value)
    {
        if (escaped)
        {
            if (c != separator)
                item += '\\';
            item += c;
            escaped = false;
        }
        else if (c == '\\')
        {
            escaped = true;
        }
        else if (c == separator)
        {
            if (!receiver.Add(item))
                return false;
            item.clear();
        }
        else
        {
            item += c;
        }
    }
    if (escaped)
        item += '\\';
    if (!item.empty())
        return receiver.Add(item);
    return true;
}

void Configuration::Set(const std::string& key, const std::string& value)
{
    values_.insert_or_assign(key, value);
}

IInputStream& Configuration::FromStream(IInputStream& input)
{
    values_.clear();
    return StreamReadableMap<StringMap>(values_).FromStream(input);
}

IOutputStream& Configuration::ToStream(IOutputStream& output) const
{
    return StreamWritableMap<StringMap>(values_).ToStream(output);
}

} // namespace hvsinger2
