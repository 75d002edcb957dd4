#pragma once
// The four cursors of the editing strips, drawn from our own artwork (resources/artwork/) into 20 x 20
// ARGB images: the eraser (hot spot 5, 5), the pencil with its tip at the top left (0, 0), and the note
// layer's scissors and join (both 10, 5).
//
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

class CustomMouseCursor
{
public:
    CustomMouseCursor();
    virtual ~CustomMouseCursor() = default;

    // The artwork file fitted centred into a transparent 20 x 20 ARGB image (empty image when the
    // artwork is missing).
    static juce::Image drawCursorImage(const juce::String& fileName);

    static constexpr int cursorSize = 20;
    static constexpr const char* eraserFile = "CursorEraser.svg";
    static constexpr const char* pencilFile = "CursorPencil.svg";
    static constexpr const char* scissorsFile = "CursorScissors.svg";
    static constexpr const char* joinFile = "CursorJoin.svg";

    juce::MouseCursor eraserCursor;
    juce::MouseCursor pencilCursor;
    juce::MouseCursor scissorsCursor;
    juce::MouseCursor joinCursor;
};
