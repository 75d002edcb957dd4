#pragma once
// The three parameter interfaces of a song track and its mark interface, through which the curve
// panels, property pages and symbol panels read and change what the wrapper holds beside the
// document. Each change is one named undo transaction on the track's undo manager.
//
// Threads: message thread only.

#include <juce_data_structures/juce_data_structures.h>

#include <string>
#include <vector>

class IDurationParameter
{
public:
    virtual ~IDurationParameter() = default;
    // Seconds, S entries per analysed phoneme (the end times of its states): the engine's own timing
    // when `generated`, else the timing the engine is given.
    virtual void GetElapsedTimeParameter(std::vector<double>& out, bool generated) = 0;
    virtual void GetPhonemeList(std::vector<std::string>& out) const = 0;
    // Writes `values` from entry `first` on; one "Change Timing" step.
    virtual bool ChangeElapsedTimeParameter(const std::vector<double>& values, int first) = 0;
    // S, the timing entries per phoneme of the loaded voice (0 without one).
    virtual int GetStatesPerPhoneme() const = 0;
};

class IFrameParameter
{
public:
    virtual ~IFrameParameter() = default;
    virtual void GetFrameParameter(int type, std::vector<double>& out, bool generated, int position, int count,
                                   bool computeMissing) = 0;
    virtual double GetFrameParameterValue(int type, bool generated, int position) = 0;
    // False for a type outside 6, 7, 8, 9, 10, 12 (no step then).
    virtual bool ChangeFrameParameter(int type, const std::vector<double>& values, int position) = 0;
    virtual bool ChangeVibrato(int type1, const std::vector<double>& values1, int position1, int type2,
                               const std::vector<double>& values2, int position2) = 0;
    virtual int GetEndPosition() = 0;

protected:
    // An implementation calls this first in its destructor: a stroke still open in a panel holds a
    // juce::WeakReference<IFrameParameter> and commits only while it is set.
    void InvalidateFrameParameterReferences() { masterReference.clear(); }

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE(IFrameParameter)
};

class IGlobalParameter
{
public:
    virtual ~IGlobalParameter() = default;
    virtual void AddGlobalParameterListener(juce::ValueTree::Listener* listener) = 0;
    virtual void RemoveGlobalParameterListener(juce::ValueTree::Listener* listener) = 0;
    // The three changes return whether their own action was performed.
    virtual bool SetGlobalInterpolationRatio(const std::vector<double>& ratios) = 0;
    virtual void GetGlobalInterpolationRatio(std::vector<double>& out) = 0;
    virtual bool ChangeGlobalParameter(int index, double value) = 0;
    virtual double GetGlobalParameter(int index) = 0;
    virtual bool IsReady() const = 0;
    virtual bool ChangeTuningPitch(double value) = 0;
    virtual double GetTuningPitch() const = 0;
};

// Tempo ("Sound"), time-signature ("Time"), key ("Key") and dynamics ("Dynamics") marks. False when
// the track refused the change (nothing of it stays then).
class IMusicalMark
{
public:
    virtual ~IMusicalMark() = default;
    virtual bool AddMark(const juce::ValueTree& mark, bool solfege) = 0;
    virtual bool AddMarks(const std::vector<juce::ValueTree>& marks, bool solfege) = 0;
    virtual bool ChangeMark(int index, const juce::ValueTree& mark, bool solfege) = 0;
    virtual bool ChangeMarks(const std::vector<int>& indices, const std::vector<juce::ValueTree>& marks,
                             bool solfege) = 0;
    virtual bool DeleteMark(int index, const juce::Identifier& kind, bool solfege) = 0;
    virtual bool DeleteMarks(const std::vector<int>& indices, const juce::Identifier& kind, bool solfege) = 0;
};
