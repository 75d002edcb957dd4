#include "editor/testing/CjkLookAndFeel.h"

#include <fontconfig/fontconfig.h>

namespace editor_testing
{
namespace
{

juce::String lastError;

// The file fontconfig would use for the family in that weight, when the family is really there
// (fontconfig otherwise names its nearest substitute).
juce::File findCollectionFile(bool bold)
{
    juce::File found;
    // A configuration of our own, destroyed after use: the library's default one is never freed.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr)
        return found;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(cjkFamily));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(config, pattern, &result))
    {
        FcChar8* family = nullptr;
        FcChar8* file = nullptr;
        if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
            FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
            juce::String::fromUTF8(reinterpret_cast<const char*>(family)) == cjkFamily)
            found = juce::File(juce::String::fromUTF8(reinterpret_cast<const char*>(file)));
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return found;
}

juce::Typeface::Ptr load(bool bold)
{
    const auto file = findCollectionFile(bold);
    if (file == juce::File())
    {
        lastError = juce::String("fontconfig names no file for \"") + cjkFamily + "\" (is fonts-noto-cjk installed?)";
        return nullptr;
    }
    juce::MemoryBlock data;
    if (!file.loadFileAsData(data) || data.isEmpty())
    {
        lastError = "cannot read " + file.getFullPathName();
        return nullptr;
    }
    // Face 0 of the collection is the JP face.
    auto typeface = juce::Typeface::createSystemTypefaceFor(data.getData(), data.getSize());
    if (typeface == nullptr)
        lastError = "FreeType refuses " + file.getFullPathName();
    return typeface;
}

} // namespace

// Loaded once per process and released when JUCE shuts down, before its leak checks run.
struct CjkTypefaces : juce::DeletedAtShutdown
{
    ~CjkTypefaces() override { clearSingletonInstance(); }

    juce::Typeface::Ptr get(bool bold)
    {
        auto& face = bold ? boldFace : regular;
        auto& tried = bold ? triedBold : triedRegular;
        if (!tried)
        {
            tried = true;
            face = load(bold);
        }
        return face;
    }

    juce::Typeface::Ptr regular, boldFace;
    bool triedRegular = false, triedBold = false;
    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL(CjkTypefaces)
};

JUCE_IMPLEMENT_SINGLETON(CjkTypefaces)

juce::Typeface::Ptr loadCjkTypeface(bool bold)
{
    return CjkTypefaces::getInstance()->get(bold);
}

juce::String cjkTypefaceError()
{
    return lastError;
}

juce::Typeface::Ptr CjkLookAndFeel::getTypefaceForFont(const juce::Font& font)
{
    if (font.getTypefaceName() == juce::Font::getDefaultSansSerifFontName())
        if (auto typeface = loadCjkTypeface(font.isBold()))
            return typeface;
    return juce::LookAndFeel_V4::getTypefaceForFont(font);
}

ScopedCjkLookAndFeel::ScopedCjkLookAndFeel()
{
    juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
    // Fonts made before keep the faces they found.
    juce::Typeface::clearTypefaceCache();
}

ScopedCjkLookAndFeel::~ScopedCjkLookAndFeel()
{
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    juce::Typeface::clearTypefaceCache();
}

} // namespace editor_testing
