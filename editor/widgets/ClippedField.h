#pragma once
// The clipboard face of every editing strip: the editor shell routes cut, copy, paste, delete and
// select-all to the focused strip through it. It also keeps the song position its owner was built with
// (the note layer reads it as the play position in seconds; the curve panels pass 0).
//
// Message thread only.

class Clipboard;

class ClippedField
{
public:
    explicit ClippedField(double playPosition = 0.0) : playPosition(playPosition) {}
    virtual ~ClippedField() = default;

    // Resets what the selection covers to its unedited state.
    virtual void deleteSelection() = 0;
    // copySelection, then deleteSelection.
    virtual void cutSelection(Clipboard& clipboard)
    {
        copySelection(clipboard);
        deleteSelection();
    }
    virtual void copySelection(Clipboard& clipboard) = 0;
    // Inserts the clipboard's data at a song position in seconds.
    virtual void pasteAt(Clipboard& clipboard, double seconds) = 0;
    virtual void selectAll() = 0;

    double getPlayPosition() const { return playPosition; }
    // The editor moves it as the song plays (seconds).
    void setPlayPosition(double seconds) { playPosition = seconds; }

protected:
    double playPosition;
};
