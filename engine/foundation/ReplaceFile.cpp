#include "engine/foundation/ReplaceFile.h"

#include "engine/foundation/FileStream.h"

#include <exception>
#include <filesystem>
#include <system_error>

namespace hvsinger2
{

bool ReplaceFile(const std::string& path, const std::string& temporary,
                 const std::function<void(IOutputStream&)>& write)
{
    std::error_code ignored;
    {
        OutputFile file(temporary);
        if (!file.IsOpen())
            return false;
        bool written = true;
        try
        {
            write(file);
        }
        catch (const std::exception&)
        {
            written = false;
        }
        if (!file.Close() || !written)
        {
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error)
    {
        std::filesystem::remove(temporary, ignored);
        return false;
    }
    return true;
}

} // namespace hvsinger2
