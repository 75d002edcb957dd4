#pragma once
// A transport that never plays and keeps every position it is asked to jump to, for tests of the
// views that drive one. Message thread.

#include "standalone/audio/IPlayControl.h"

#include <vector>

struct RecordingPlayControl : IPlayControl
{
    void TransportPlay(bool, bool) override {}
    void TransportLoop(bool, bool) override {}
    void SetLoopRange(LoopRange) override {}
    LoopRange GetLoopRange() const override { return {}; }
    void MovePosition(Seconds) override {}
    void MoveToStartPosition() override {}
    void SetPlayPosition(Seconds time) override { positions.push_back(time.value); }
    bool IsPlaying() const override { return false; }

    std::vector<double> positions;
};
