#include "engine/score/LabelAnalyzer.h"

#include "engine/foundation/StringTokenizer.h"

#include <algorithm>

namespace hvsinger2
{

LabelAnalyzer::LabelAnalyzer(const std::string& format)
{
    SetFormat(format);
}

void LabelAnalyzer::SetFormat(const std::string& format)
{
    Clear();
    if (format.empty())
        return;
    StringTokenizer tokenizer(format, "*", true);
    separators_ = tokenizer.GetTokens();
    if (!tokenizer.GetDelimiters().empty() && !tokenizer.GetDelimiters().back().empty())
        separators_.emplace_back();
    for (const std::string& separator : separators_)
        for (unsigned char c : separator)
            ++byteTable_[c];
    for (size_t j = 1; j + 1 < separators_.size(); ++j)
        interiorByFirstByte_[static_cast<unsigned char>(separators_[j].front())].push_back(static_cast<uint32_t>(j));
}

void LabelAnalyzer::Clear()
{
    separators_.clear();
    byteTable_.fill(0);
    for (std::vector<uint32_t>& list : interiorByFirstByte_)
        list.clear();
}

bool LabelAnalyzer::Analyze(const std::string& label, IResult& receiver) const
{
    if (separators_.empty())
        return true;
    if (separators_.size() < 2 || label.empty())
        return false;

    size_t begin = 0;
    size_t end = label.size();
    const std::string& prefix = separators_.front();
    if (!prefix.empty() && label.front() != '*')
    {
        if (!label.starts_with(prefix))
            return false;
        begin = prefix.size();
    }
    const std::string& suffix = separators_.back();
    if (!suffix.empty() && label.back() != '*')
    {
        if (label.size() < suffix.size() || label.compare(label.size() - suffix.size(), suffix.size(), suffix) != 0)
            return false;
        end = label.size() - suffix.size();
    }
    // Prefix and suffix must not overlap.
    if (begin > end)
        return false;

    const std::string_view text(label.data() + begin, end - begin);
    if (separators_.size() == 2)
    {
        receiver.SetField(0, std::string(text));
        return true;
    }
    // A plain label never backtracks; only patterns (asterisks) need the record of failed states.
    const ResultWrapper fields(receiver, 0);
    if (text.find('*') == std::string_view::npos)
        return MatchFields(text, 1, fields, nullptr);
    FailedStates failed;
    failed.plain.resize((text.size() + 1) * separators_.size());
    failed.wildcardFrom.assign(text.size() + 1, separators_.size());
    return MatchFields(text, 1, fields, &failed);
}

// `separator` is the index of the next interior separator; `receiver` numbers the next field 0.
// Fields are only reported once everything behind them matched, so a state that failed once fails
// again without side effects and may be skipped.
bool LabelAnalyzer::MatchFields(std::string_view text, size_t separator, ResultWrapper receiver,
                                FailedStates* failed) const
{
    if (text.empty())
        return false;
    if (text == "*")
        return true;
    const size_t last = separators_.size() - 1;
    if (separator >= last)
    {
        receiver.SetField(0, std::string(text));
        return true;
    }

    if (text.front() == '*')
    {
        // The asterisk tries separators [separator, last); one that failed from s on fails from any
        // later separator too, so only the ones before s are left to try.
        const size_t stop = failed != nullptr ? std::min(last, failed->wildcardFrom[text.size()]) : last;
        const std::string_view rest = text.substr(1);
        const std::vector<uint32_t>& candidates = interiorByFirstByte_[static_cast<unsigned char>(rest.front())];
        for (auto it = std::lower_bound(candidates.begin(), candidates.end(), separator);
             it != candidates.end() && *it < stop; ++it)
        {
            const size_t j = *it;
            const std::string& s = separators_[j];
            if (text.size() > s.size() + 1 && rest.starts_with(s) &&
                MatchFields(rest.substr(s.size()), j + 1, receiver.Shifted(j - separator + 1), failed))
                return true;
        }
        if (failed != nullptr)
            failed->wildcardFrom[text.size()] = std::min(failed->wildcardFrom[text.size()], separator);
        return false;
    }

    const size_t state = text.size() * separators_.size() + separator;
    if (failed != nullptr && failed->plain[state])
        return false;
    const std::string& s = separators_[separator];
    const unsigned char first = static_cast<unsigned char>(s.front());
    for (size_t position = 1; position + s.size() < text.size(); ++position)
    {
        const unsigned char c = static_cast<unsigned char>(text[position]);
        if (byteTable_[c] == 0 || c != first || text.compare(position, s.size(), s) != 0)
            continue;
        if (!MatchFields(text.substr(position + s.size()), separator + 1, receiver.Shifted(1), failed))
            break;
        receiver.SetField(0, std::string(text.substr(0, position)));
        return true;
    }
    if (failed != nullptr)
        failed->plain[state] = true;
    return false;
}

} // namespace hvsinger2
