#include "engine/foundation/InputFileSet.h"

namespace hvsinger2
{

bool InputFileSet::Open(const std::string& path, const std::string& key, std::ios_base::openmode mode)
{
    auto file = std::make_unique<InputFile>(path, mode);
    if (!file->IsOpen())
        return false;
    dictionary_.Add(true, key, *file);
    files_.push_back(std::move(file));
    return true;
}

} // namespace hvsinger2
