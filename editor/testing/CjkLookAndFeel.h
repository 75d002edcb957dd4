#pragma once
// Japanese, Korean and Chinese text on screen. JUCE 7 has no font fallback and on Linux finds no face
// inside a font collection (.ttc) by its family name, so "Noto Sans CJK JP" (kana, kanji, hangul and
// hanzi in one face) is loaded from the collection files fontconfig names for it, and a look-and-feel
// makes it the face of every font that asks for the default sans-serif family. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

namespace editor_testing
{

inline constexpr const char* cjkFamily = "Noto Sans CJK JP";

// Face 0 of the regular or bold collection file that fontconfig names for cjkFamily, loaded once per
// process; nullptr (with the reason in cjkTypefaceError()) when fontconfig names no such file.
juce::Typeface::Ptr loadCjkTypeface(bool bold);
juce::String cjkTypefaceError();

class CjkLookAndFeel : public juce::LookAndFeel_V4
{
public:
    // Fonts of the default sans-serif family get the CJK face, bold ones its bold face; named families
    // stay as they are.
    juce::Typeface::Ptr getTypefaceForFont(const juce::Font& font) override;
};

// Makes a CjkLookAndFeel the default look-and-feel for its lifetime.
class ScopedCjkLookAndFeel
{
public:
    ScopedCjkLookAndFeel();
    ~ScopedCjkLookAndFeel();
    ScopedCjkLookAndFeel(const ScopedCjkLookAndFeel&) = delete;
    ScopedCjkLookAndFeel& operator=(const ScopedCjkLookAndFeel&) = delete;

    CjkLookAndFeel& get() { return lookAndFeel; }

private:
    CjkLookAndFeel lookAndFeel;
};

} // namespace editor_testing
