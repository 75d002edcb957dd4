#!/usr/bin/python3
"""Computes the networks of the default voice from its phoneme table.

Usage: make_default_voice_models.py RECIPE TABLE OUTPUT_FOLDER

TABLE is what `voxtrel-voice analyse` wrote: one line per phoneme with its language, name, class,
voicing and mel-cepstrum c0 ... cM. Writes into OUTPUT_FOLDER the ONNX networks, the question set
(questions.txt), the voice settings (settings.conf) and the list of networks with their sizes
(models.txt) that `voxtrel-voice assemble` puts into the voice file. Nothing is trained: every
weight is set so that the network computes the following exactly.

Inputs per frame (columns of the question set, in this order):
  frame context   one-hot current phoneme (P), previous phoneme (P), next phoneme (P), each a name
                  within the language of the frame's syllable (rests in any language); the ramps
                  min(frames since the phoneme began, T) / T and min(frames until it ends, T) / T;
                  the vibrato's onset ramp (0 until VIBRATO_ONSET frames, 1 from VIBRATO_ONSET +
                  VIBRATO_FADE), its ending ramp min(frames until the end, VIBRATO_ENDING) /
                  VIBRATO_ENDING and the slow ramp min(frames since the phoneme began, VIBRATO_SLOW) /
                  VIBRATO_SLOW; the glide's ramps min(frames since the phoneme began, G) / G for G =
                  GLIDE and 2 GLIDE; the pitch of the previous note and of the note (their index in
                  the 120 names C0 ... B9 over 120, 0 for none); whether the note follows another
                  in its phrase (1) or starts it (0)
  state context   the state in the phoneme
  phoneme context the phoneme's class, one-hot (vowel, rest, stop, ...)
  log F0 context  the score's log F0 of the note (given by the graph, one column)

CNN1 (log F0, voicing; vibrato depth, rate, voicing; c0) and CNN2 (c1 ... cM; 22 band values) give
each phoneme's own table row, blended at each end with the neighbour's row: within T frames of a
boundary the weight of the neighbour rises to one half at the boundary, so that the parameters run
through every phoneme change without a step. Log F0 is the score's note pitch itself (a copy of the
log F0 column, an exact linear map) with a glide into every note that follows another in its phrase: the voiced
consonants before the vowel hold the previous note's pitch, and the vowel moves from there onto its
own pitch over GLIDE frames, a little past it and back over as many again; a voiced vowel's vibrato depth is its depth times the onset
and ending ramps (the engine fades it in over half a cycle more), so that only a long note swings,
and depth and rate drift slightly along the slow ramp. c0 rises with the note's pitch by what the
phoneme's spectrum loses when sampled at fewer harmonics (interpolated by the note's log F0), and the
spectrum (c0 ... cM, with more coefficients than the analysis gives) dips at 0 Hz by as much as takes
the pulses' DC away and, on high notes, below the fundamental by as much as keeps what the excitation
has there out of sight, both flat on the harmonics and interpolated by the sung log F0 (glide
included); the gain and the depths are computed per phoneme at knots a semitone apart. From E2 up
the two lowest bands of a sonorant turn towards pure pulse, and its bands from 2 to 10 kHz take the
breath they lose (computed per phoneme and knot to keep its harmonic-to-noise ratio at 18-22 dB). At C3 every vowel is sung at the vowels' mean
level, and where two phonemes meet the gain their blend loses is given back along the blend, so
that a join of two vowels has no step in level and no sink. The duration network gives per-class means and variances in
frames: consonants 45-70 ms with little spread (so that a coda of two takes at most a third of a
short note), vowels short with a wide spread, so that fitting a
note's length stretches the vowel. With realigned timing each note's vowel starts on the note and its
consonants are sung before it. The context networks and FFNN give one constant column each (the
graph needs them; the phoneme identity reaches the frame networks through the frame context).
"""

import fractions
import functools
import os
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

OPSET = 13
# Frames over which a phoneme's parameters blend into its neighbour's: with the neighbour's own
# blend, a change of spectrum takes 2 T frames.
TRANSITION = 8
STATES = 3
# Frames per run of the frame networks; the graph cross-fades 200 of them between runs.
SEGMENT = 512
CLASSES = ["vowel", "rest", "stop", "fricative", "affricate", "nasal", "approximant", "closure"]
# Mean length in frames of 5 ms per class. A vowel is stretched to fill its note (its spread is
# wide), so its mean matters little: keep it short.
DURATION = {"vowel": 12, "rest": 40, "stop": 9, "fricative": 13, "affricate": 14, "nasal": 12,
            "approximant": 10, "closure": 16}
LONG_CLASSES = {"vowel", "rest"}
# Band values of the 11-band mixed excitation (1 pulse, 0 noise; bands 0-1, 1-2, 2-3, 3-4, 4-5, 5-6,
# 6-8, 8-10, 10-12, 12-16 and 16-24 kHz): a sung vowel is breathier the higher the band, mostly
# noise above 8 kHz, where a flat comb of pulse harmonics would buzz; a voiced obstruent is periodic
# only in its three lowest bands. Through the gentle sigmoid below, a band of 1 still carries about
# 8 % noise (a harmonic-to-noise ratio near 20 dB) and a band of 0 about 8 % pulse.
SONORANT_BANDS = [1, 1, 1, 1, 0.85, 0.85, 0.6, 0.35, 0, 0, 0]
OBSTRUENT_BANDS = [1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0]
BAND_SIGMOID_GAIN = 5
# The two lowest bands take a steeper sigmoid (their values mapped so that they give the same shares),
# so that a high note can make them pure pulse: their noise would fill the octave below its fundamental,
# where its spectrum may lie far above the harmonics. From CLEAR_FROM to CLEAR_TO (MIDI notes) a voiced
# sonorant's values there rise by up to CLEAR_RISE (in the units of the values above).
BAND_SIGMOID_GAINS = [20, 20, 5, 5, 5, 5, 5, 5, 5, 5, 5]
CLEAR_FROM = 40
CLEAR_TO = 79
CLEAR_RISE = 1.5
# A sonorant's breath is kept between BREATH_LOW and BREATH_HIGH dB of harmonic-to-noise ratio at every
# note: where the lowest bands clear, or where few harmonics sample its spectrum, its values in the
# bands from 2 to 10 kHz (BREATH_BANDS) fall (more noise) or rise (less) by what brings the ratio back,
# computed per phoneme at each knot of LEVEL_KNOTS from its spectrum.
BREATH_LOW = 18.0
BREATH_HIGH = 22.0
BREATH_BANDS = range(2, 8)
SONORANTS = {"vowel", "nasal", "approximant"}
# Vibrato of a vowel, in frames of 5 ms: none before VIBRATO_ONSET, full depth VIBRATO_FADE frames
# later, faded out over the last VIBRATO_ENDING frames; so a vowel shorter than about 0.3 s has none.
# Depth in cents (the amplitude of the swing), rate in Hz; over VIBRATO_SLOW frames the rate rises by
# VIBRATO_RATE_RISE and the depth by the fraction VIBRATO_DEPTH_RISE.
VIBRATO_ONSET = 50
VIBRATO_FADE = 40
VIBRATO_ENDING = 16
VIBRATO_SLOW = 300
VIBRATO_DEPTH = 36.0
VIBRATO_DEPTH_RISE = 0.25
VIBRATO_RATE = 5.2
VIBRATO_RATE_RISE = 0.6
# A note reached from another is sung from the previous note's pitch, over GLIDE frames of 5 ms onto its
# own, overshooting by GLIDE_OVERSHOOT of the step at the end of the glide and settling over as long again.
GLIDE = 16
GLIDE_OVERSHOOT = 0.05
# Blend weights at which the gain that keeps a join's level is fitted.
JOIN_POSITIONS = (0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875)
# High notes sample a vowel's spectrum at few harmonics, so its level falls where a formant lies between
# them (う at C6 by about 20 dB). Each voiced phoneme's gain is raised by what it loses against
# LEVEL_REFERENCE (MIDI note numbers; C3), computed from its spectrum and band values at the notes
# LEVEL_KNOTS (every semitone, so that a note's dip is the one fitted to its own harmonics) and
# interpolated linearly in log F0 between them (held beyond either end).
LEVEL_REFERENCE = 48
LEVEL_KNOTS = list(range(36, 97))
EDGES = [0, 1000, 2000, 3000, 4000, 5000, 6000, 8000, 10000, 12000, 16000, 24000]
# The pulses' mean passes the lowest band and the spectrum's gain at 0 Hz: a DC offset that grows with
# the pitch. Each voiced phoneme's spectrum is lowered at 0 Hz by as much as brings its DC under
# DC_TARGET (dBFS), through a dip fitted at each knot to be 1 at 0 Hz and nothing on the harmonics
# (each within DC_SPREAD of its frequency); a dip that cannot stay flat on them is made only as deep
# as keeps its ripple there within DC_RIPPLE dB.
DC_TARGET = -74.0
DC_RIPPLE = 2.0
DC_SPREAD = 0.04
GAP_WEIGHT = 0.005
# The phonemes' spectra have MGC_ORDER coefficients; the voice's have DC_ORDER, the higher ones
# the dip's alone: below about E3 a dip of 40 coefficients cannot pass under the fundamental.
DC_ORDER = 59
# From SHELF_FROM (MIDI) up, a second dip lowers the spectrum from 0 Hz to SHELF_EDGE f0: on a high
# note a formant may lie below the fundamental, and whatever the excitation has there (its noise, the
# pulses' rounding to whole samples) would stand out; it is made as deep as brings what lies below
# BELOW_EDGE f0 under BELOW_TARGET (dB of the note), within SHELF_RIPPLE dB on the harmonics.
SHELF_FROM = 60
SHELF_EDGE = 0.75
SHELF_RIPPLE = 3.0
BELOW_EDGE = 0.8
BELOW_TARGET = -50.0
# Output samples are in units of 1 / 32768 of full scale.
FULL_SCALE = 32768.0
# Note pitches are given as an index into the 120 note names over 120; a semitone in log F0.
NOTE_NAMES = 120
SEMITONE = np.log(2.0) / 12.0


# No product or solve here goes through numpy's BLAS or LAPACK: an optimised library (OpenBLAS, ATLAS)
# blocks, vectorises and threads its sums, each way rounding differently, and the voice's bytes would
# depend on which one the machine has. The helpers below take every sum in a fixed order with numpy's
# element-wise operations (the order the reference BLAS and LAPACK use, so that their results are the
# same) or exactly.


def product(a, b):
    """a @ b for matrices and vectors, every sum taken in order from its first term, starting at zero."""
    a = np.asarray(a, np.float64)
    b = np.asarray(b, np.float64)
    left = a[None, :] if a.ndim == 1 else a
    right = b[:, None] if b.ndim == 1 else b
    if left.shape[1] != right.shape[0]:
        raise ValueError("product of {} and {}".format(a.shape, b.shape))
    total = np.zeros((left.shape[0], right.shape[1]))
    for k in range(left.shape[1]):
        total += left[:, k, None] * right[None, k, :]
    if a.ndim == 1:
        total = total[0]
    return total[..., 0] if b.ndim == 1 else total


def solve(a, b):
    """x with a x = b (a square, b a vector): LU decomposition with partial pivoting (the first of the
    largest pivots, multipliers times the pivot's reciprocal, each element's updates in column order),
    then the forward and back substitutions, column by column."""
    lu = np.array(a, np.float64)
    x = np.array(b, np.float64)
    n = len(lu)
    for j in range(n):
        pivot = j + int(np.argmax(np.abs(lu[j:, j])))
        if lu[pivot, j] == 0.0:
            raise ValueError("singular matrix")
        if pivot != j:
            lu[[j, pivot]] = lu[[pivot, j]]
            x[[j, pivot]] = x[[pivot, j]]
        lu[j + 1:, j] *= 1.0 / lu[j, j]
        lu[j + 1:, j + 1:] -= lu[j + 1:, j, None] * lu[None, j, j + 1:]
    for k in range(n):
        x[k + 1:] -= x[k] * lu[k + 1:, k]
    for k in range(n - 1, -1, -1):
        x[k] /= lu[k, k]
        x[:k] -= x[k] * lu[:k, k]
    return x


def least_squares(shape, values):
    """The least-squares solution of shape x = values (shape: a few rows of full column rank; values: a
    column per system), exact in rationals and rounded once."""
    rows, columns = shape.shape
    exact = [[fractions.Fraction(float(v)) for v in row] for row in shape]
    normal = [[sum(exact[r][i] * exact[r][j] for r in range(rows)) for j in range(columns)]
              for i in range(columns)]
    # Gauss-Jordan on the small normal matrix, exact.
    inverse = [[fractions.Fraction(int(i == j)) for j in range(columns)] for i in range(columns)]
    for j in range(columns):
        pivot = next(i for i in range(j, columns) if normal[i][j] != 0)
        normal[j], normal[pivot] = normal[pivot], normal[j]
        inverse[j], inverse[pivot] = inverse[pivot], inverse[j]
        scale = normal[j][j]
        normal[j] = [v / scale for v in normal[j]]
        inverse[j] = [v / scale for v in inverse[j]]
        for i in range(columns):
            if i != j and normal[i][j] != 0:
                factor = normal[i][j]
                normal[i] = [v - factor * w for v, w in zip(normal[i], normal[j])]
                inverse[i] = [v - factor * w for v, w in zip(inverse[i], inverse[j])]
    pseudo = [[sum(inverse[i][j] * exact[r][j] for j in range(columns)) for r in range(rows)]
              for i in range(columns)]
    values = np.asarray(values, np.float64)
    solution = np.zeros((columns, values.shape[1]))
    for c in range(values.shape[1]):
        column = [fractions.Fraction(float(v)) for v in values[:, c]]
        for i in range(columns):
            solution[i, c] = float(sum(p * v for p, v in zip(pseudo[i], column)))
    return solution


def midi_hz(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


@functools.lru_cache(maxsize=512)
def _cosine_basis(hz_bytes, alpha, rate, order):
    """cos(k w) for k = 0 ... order at the warped frequencies; every phoneme is sung at the same
    frequencies, so the basis is made once for all of them (read only)."""
    omega = 2.0 * np.pi * np.frombuffer(hz_bytes, np.float64) / rate
    warped = omega + 2.0 * np.arctan(alpha * np.sin(omega) / (1.0 - alpha * np.cos(omega)))
    basis = np.cos(np.outer(warped, np.arange(order + 1)))
    basis.flags.writeable = False
    return basis


def log_amplitude(mc, hz, alpha, rate):
    """The natural log of the mel-cepstrum's amplitude at the frequencies `hz`."""
    mc = np.asarray(mc, np.float64)
    hz = np.ascontiguousarray(hz, np.float64)
    return product(_cosine_basis(hz.tobytes(), float(alpha), float(rate), len(mc) - 1), mc)


def engine_bands(values):
    """Band values in the units of BAND_SIGMOID_GAIN, as the engine reads them with BAND_SIGMOID_GAINS."""
    return [0.5 + (v - 0.5) * BAND_SIGMOID_GAIN / gain for v, gain in zip(values, BAND_SIGMOID_GAINS)]


def pulse_share(bands, hz):
    """The pulse's weight of the excitation at each frequency (the band's sigmoid), as the engine blends:
    band values in the units of BAND_SIGMOID_GAIN, within what the engine's clamp to [0, 1] leaves."""
    band = np.searchsorted(EDGES, hz, side="right") - 1
    reach = 0.5 * np.asarray(BAND_SIGMOID_GAINS, np.float64)[band] / BAND_SIGMOID_GAIN
    values = np.clip(np.asarray(bands, np.float64)[band], 0.5 - reach, 0.5 + reach)
    return 0.5 * np.tanh(0.5 * BAND_SIGMOID_GAIN * (values - 0.5)) + 0.5


def clear_rise(note):
    """What a voiced sonorant's two lowest band values rise by at the MIDI note."""
    return CLEAR_RISE * min(max((note - CLEAR_FROM) / (CLEAR_TO - CLEAR_FROM), 0.0), 1.0)


def sung_bands(bands, note):
    return [v + clear_rise(note) if b < 2 else v for b, v in enumerate(bands)]


def breath_fall(mc, bands, f0, alpha, rate):
    """What the values of BREATH_BANDS fall by (negative: rise) so that the phoneme sung at f0 with
    `bands` has a harmonic-to-noise ratio within BREATH_LOW ... BREATH_HIGH dB. Within a band the pulse
    share is one value, so the ratio is a sum over the bands of their harmonics' and noise's powers."""
    harmonics = np.arange(1, int((rate / 2 - 1) // f0) + 1) * f0
    grid = np.linspace(1.0, rate / 2 - 1, 2000)
    count = len(EDGES) - 1
    on = np.bincount(np.searchsorted(EDGES, harmonics, side="right") - 1,
                     np.exp(2.0 * log_amplitude(mc, harmonics, alpha, rate)) * 2.0 * f0 / rate, count)
    between = np.bincount(np.searchsorted(EDGES, grid, side="right") - 1,
                          np.exp(2.0 * log_amplitude(mc, grid, alpha, rate)) / len(grid), count)
    # pulse_share per band, with the values of BREATH_BANDS less the fall.
    reach = 0.5 * np.asarray(BAND_SIGMOID_GAINS, np.float64) / BAND_SIGMOID_GAIN
    values = np.asarray(bands, np.float64)
    breath = np.isin(np.arange(count), list(BREATH_BANDS))

    # The ratio for falls from -1 to 1 at once (it falls as the fall grows), read where it meets its target.
    falls = np.linspace(-1.0, 1.0, 401)
    fallen = np.clip(values[None, :] - falls[:, None] * breath[None, :], 0.5 - reach, 0.5 + reach)
    share = 0.5 * np.tanh(0.5 * BAND_SIGMOID_GAIN * (fallen - 0.5)) + 0.5
    ratios = 10.0 * np.log10(product(share ** 2, on) / np.maximum(product((1.0 - share) ** 2, between), 1e-300))
    unchanged = ratios[len(falls) // 2]
    target = min(max(unchanged, BREATH_LOW), BREATH_HIGH)
    if target == unchanged:
        return 0.0
    below = np.nonzero(ratios <= target)[0]
    if len(below) == 0:
        return 1.0
    if below[0] == 0:
        return -1.0
    j = below[0]
    return float(falls[j - 1] + (falls[j] - falls[j - 1]) * (ratios[j - 1] - target) / (ratios[j - 1] - ratios[j]))


def sung_values(bands, fall):
    return [v - fall if b in BREATH_BANDS else v for b, v in enumerate(bands)]


def sung_power(mc, bands, f0, alpha, rate):
    """The power of the phoneme sung at f0: pulses of height sqrt(T) every T samples give each harmonic
    2 f0 / rate, noise of unit power spreads evenly; each through its band share and the spectrum."""
    harmonics = np.arange(1, int((rate / 2 - 1) // f0) + 1) * f0
    pulses = 2.0 * f0 / rate * np.sum(np.exp(2.0 * log_amplitude(mc, harmonics, alpha, rate)) *
                                      pulse_share(bands, harmonics) ** 2)
    grid = np.linspace(1.0, rate / 2 - 1, 4000)
    noise = np.mean(np.exp(2.0 * log_amplitude(mc, grid, alpha, rate)) * (1.0 - pulse_share(bands, grid)) ** 2)
    return pulses + noise


def level_slopes(gains):
    """Weights of relu(log F0 - knot) for the knots of LEVEL_KNOTS that give `gains` at the knots,
    held past the last."""
    knots = np.log([midi_hz(k) for k in LEVEL_KNOTS])
    slopes = np.diff(gains) / np.diff(knots)
    weights = np.zeros(len(LEVEL_KNOTS))
    weights[:-1] = np.diff(np.concatenate([[0.0], slopes]))
    weights[-1] = -slopes[-1]
    return weights


def dc_dip(f0, order, alpha, rate):
    """Cepstral coefficients c0 ... c`order` of a dip that is 1 at 0 Hz and as near 0 as the order allows
    on the harmonics of f0, each within DC_SPREAD of its frequency (vibrato and glides move them; least
    squares; between them it only has to stay moderate, the breath's noise lies there), and the largest
    it stays on them."""
    lowest = 2.0 * np.pi * (1.0 - DC_SPREAD) * f0 / rate
    lowest += 2.0 * np.arctan(alpha * np.sin(lowest) / (1.0 - alpha * np.cos(lowest)))
    warped = np.linspace(lowest, np.pi, 4000)
    # Back to Hz, to keep the frequencies near a harmonic.
    omega = warped + 2.0 * np.arctan(-alpha * np.sin(warped) / (1.0 + alpha * np.cos(warped)))
    multiple = omega * rate / (2.0 * np.pi * f0)
    nearest = np.maximum(np.round(multiple), 1.0)
    on = np.abs(multiple - nearest) <= DC_SPREAD * nearest
    grid = np.cos(np.outer(warped, np.arange(order + 1)))
    weights = np.where(on, 1.0, GAP_WEIGHT)
    normal = product(grid.T, grid * weights[:, None]) / len(grid) + 1e-7 * np.eye(order + 1)
    solved = solve(normal, np.ones(order + 1))
    dip = solved / solved.sum()
    return dip, float(np.max(np.abs(product(grid[on], dip))))


def shelf_dip(f0, order, alpha, rate):
    """Cepstral coefficients of a dip that is 1 from 0 Hz to SHELF_EDGE f0 and as near 0 as the order
    allows on the harmonics of f0 (least squares over both), and the largest it stays on them."""
    warped = np.linspace(0.0, np.pi, 6000)
    omega = warped + 2.0 * np.arctan(-alpha * np.sin(warped) / (1.0 + alpha * np.cos(warped)))
    multiple = omega * rate / (2.0 * np.pi * f0)
    nearest = np.maximum(np.round(multiple), 1.0)
    on = np.abs(multiple - nearest) <= DC_SPREAD * nearest
    below = multiple <= SHELF_EDGE
    basis = np.cos(np.outer(warped, np.arange(order + 1)))
    # Between the harmonics the dip only has to stay moderate: the breath's noise lies there.
    weights = np.where(on | below, 1.0, GAP_WEIGHT)
    normal = product(basis.T, basis * weights[:, None]) + 1e-7 * np.eye(order + 1)
    dip = solve(normal, product(basis.T, below.astype(np.float64)))
    return dip, float(np.max(np.abs(product(basis[on], dip))))


@functools.lru_cache(maxsize=1024)
def _sung_parts(dips, bands, f0, alpha, rate):
    """SungSpectrum's frequencies, the dips' log power there and the weights of each part: the same
    for every phoneme of one kind at one note (read only)."""
    harmonics = np.arange(1, int((rate / 2 - 1) // f0) + 1) * f0
    noise = np.linspace(1.0, rate / 2 - 1, 2000)
    below = np.linspace(1.0, BELOW_EDGE * f0, 400)
    omega = 2.0 * np.pi * below / rate
    share = pulse_share(bands, below)
    parts = []
    for hz, weight in ((harmonics, 2.0 * f0 / rate * pulse_share(bands, harmonics) ** 2),
                       (noise, (1.0 - pulse_share(bands, noise)) ** 2 / len(noise)),
                       (below, ((1.0 - share) ** 2 + share ** 2 * omega ** 2 / 12.0) * BELOW_EDGE * f0 /
                        (rate / 2) / len(below))):
        parts.append((hz, [2.0 * log_amplitude(dip, hz, alpha, rate) for dip in dips], weight))
    return parts


class SungSpectrum:
    """The phoneme's power sung at f0 with its spectrum lowered by depths times dips: pulses of height
    sqrt(T) every T samples give each harmonic 2 f0 / rate, noise of unit power spreads evenly; each
    through its band share and the spectrum. Below BELOW_EDGE f0 lies the noise and what the pulses'
    rounding to whole samples spreads there (about w^2 / 12 of their power at w radians a sample)."""

    def __init__(self, mc, dips, bands, f0, alpha, rate):
        self.parts = [(2.0 * log_amplitude(mc, hz, alpha, rate), dip, weight)
                      for hz, dip, weight in _sung_parts(tuple(tuple(d) for d in dips), tuple(bands), f0, alpha, rate)]

    def _sum(self, part, depths):
        spectrum, dips, weight = self.parts[part]
        return float(np.sum(np.exp(spectrum - sum(d * dip for d, dip in zip(depths, dips))) * weight))

    def power(self, depths):
        return self._sum(0, depths) + self._sum(1, depths)

    def below(self, depths):
        return self._sum(2, depths)


def dc_settings(mc, bands, clears, dips, shelves, alpha, rate):
    """At each knot of LEVEL_KNOTS, the phoneme's gain and the depths of its dip and shelf (all in the
    units of c0): the shelf as deep as brings what lies below BELOW_EDGE f0 under BELOW_TARGET of the
    note, the dip as deep as brings its DC under DC_TARGET, neither deeper than keeps its ripple on
    the harmonics within its limit; the gain keeping its power at its LEVEL_REFERENCE power with both
    made. With `clears`, the two lowest bands rise with the note (sung_bands) and the breath's bands
    fall as breath_fall gives (returned per knot too)."""
    mc = np.asarray(mc, np.float64)
    reference = sung_power(mc, bands, midi_hz(LEVEL_REFERENCE), alpha, rate)
    gains, dc_depths, shelf_depths, falls = [], [], [], []
    nepers = 20.0 / np.log(10.0)
    for j, (k, (dip, ripple), (shelf, shelf_ripple)) in enumerate(zip(LEVEL_KNOTS, dips, shelves)):
        f0 = midi_hz(k)
        values = sung_bands(bands, k) if clears else bands
        fall = breath_fall(mc, values, f0, alpha, rate) if clears else 0.0
        values = sung_values(values, fall)
        falls.append(fall)
        sung = SungSpectrum(mc, [dip, shelf], values, f0, alpha, rate)
        flat = DC_RIPPLE / nepers / max(ripple, 1e-9)
        shelf_flat = SHELF_RIPPLE / nepers / max(shelf_ripple, 1e-9) if k >= SHELF_FROM else 0.0
        depth, shelf_depth, gain = 0.0, 0.0, 0.0
        for _ in range(4):
            gain = 0.0 if j == 0 else 0.5 * np.log(reference / sung.power([depth, shelf_depth]))
            ratio = sung.below([depth, shelf_depth]) / sung.power([depth, shelf_depth])
            shelf_depth = min(max(shelf_depth + 0.5 * np.log(ratio / 10.0 ** (BELOW_TARGET / 10.0)), 0.0), shelf_flat)
            dc = pulse_share(values, [0.0])[0] * np.sqrt(f0 / rate) * np.exp(
                np.sum(mc) + gain - shelf_depth * np.sum(shelf)) / FULL_SCALE
            depth = min(max(np.log(dc / 10.0 ** (DC_TARGET / 20.0)), 0.0), flat)
        gains.append(gain)
        dc_depths.append(depth)
        shelf_depths.append(shelf_depth)
    return gains, dc_depths, shelf_depths, falls


def join_gains(spectra, values, alpha, rate):
    """For every two phonemes A and B (rows of `spectra`, c0 ... cM, with their band values), the gains
    (in the units of c0) that keep the blend w of the way from A to B, sung at LEVEL_REFERENCE, at the
    level between theirs in dB: the log spectra blend, and formants that lie apart sink, the more so
    near the one whose formants carry its level. The gain is w (1 - w) (alpha + beta w), fitted at
    JOIN_POSITIONS; returns alpha and beta, P x P each, indexed [A, B]."""
    f0 = midi_hz(LEVEL_REFERENCE)
    harmonics = np.arange(1, int((rate / 2 - 1) // f0) + 1) * f0
    noise = np.linspace(1.0, rate / 2 - 1, 1000)
    parts = []
    for hz, weight in ((harmonics, lambda v: 2.0 * f0 / rate * pulse_share(v, harmonics) ** 2),
                       (noise, lambda v: (1.0 - pulse_share(v, noise)) ** 2 / len(noise))):
        parts.append((np.stack([log_amplitude(row, hz, alpha, rate) for row in spectra]),
                      np.stack([weight(row) for row in values])))
    own = np.log(sum(np.sum(np.exp(2.0 * amplitude) * weights, axis=1) for amplitude, weights in parts))
    deficits = []
    for w in JOIN_POSITIONS:
        blend = sum(np.sum(np.exp(2.0 * ((1.0 - w) * amplitude[:, None, :] + w * amplitude[None, :, :])) *
                           ((1.0 - w) * weights[:, None, :] + w * weights[None, :, :]), axis=2)
                    for amplitude, weights in parts)
        deficits.append(0.5 * ((1.0 - w) * own[:, None] + w * own[None, :] - np.log(blend)))
    shape = np.array([[w * (1.0 - w), w * w * (1.0 - w)] for w in JOIN_POSITIONS])
    fitted = least_squares(shape, np.stack(deficits).reshape(len(JOIN_POSITIONS), -1))
    return fitted[0].reshape(own.size, own.size), fitted[1].reshape(own.size, own.size)


def read_recipe(path):
    parameters = {}
    with open(path, encoding="utf-8") as file:
        for line in file:
            fields = line.split("#", 1)[0].split()
            if len(fields) == 3 and fields[0] == "parameter":
                parameters[fields[1]] = fields[2]
    return parameters


# The language code of a label's syllable fields ("/B:...@JPN|"), by language folder code.
LABEL_CODES = {"ja_JP": "JPN", "en_US": "ENG", "zh_CN": "CHI", "zh_TW": "CHI", "ko_KR": "KOR", "fr_FR": "FRA"}


def read_table(path):
    """Phonemes in table order: one per language and name, and one rest or closure per name (they
    belong to no language)."""
    phonemes, seen = [], set()
    languages = []
    with open(path, encoding="utf-8") as file:
        for line in file:
            fields = line.split()
            if not fields:
                continue
            language, name, kind, voicing = fields[:4]
            if language not in languages:
                languages.append(language)
            shared = kind == "rest"
            key = name if shared else (language, name)
            if key in seen:
                continue
            seen.add(key)
            phonemes.append({"name": name, "language": None if shared else language, "kind": kind,
                             "voiced": voicing == "voiced" and kind not in ("rest", "closure"),
                             "mc": [float(v) for v in fields[4:]]})
    return phonemes, languages


def read_aliases(path):
    """Languages that sing with another language's phonemes (their labels name the same language)."""
    aliases = []
    with open(path, encoding="utf-8") as file:
        for line in file:
            fields = line.split("#", 1)[0].split()
            if len(fields) == 3 and fields[0] == "alias":
                aliases.append((fields[1], fields[2]))
    return aliases


def constant(name, values):
    return numpy_helper.from_array(np.asarray(values, dtype=np.float32), name)


def value(name, shape):
    return helper.make_tensor_value_info(name, TensorProto.FLOAT, shape)


def save(folder, file_name, name, nodes, inputs, outputs, initializers):
    graph = helper.make_graph(nodes, name, [value("X", [SEGMENT if name.startswith("CNN") else 1, inputs])],
                              [value("Y", [SEGMENT if name.startswith("CNN") else 1, outputs])], initializers)
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", OPSET)], producer_name="voxtrel-voice")
    model.ir_version = 7
    onnx.checker.check_model(model)
    with open(os.path.join(folder, file_name), "wb") as file:
        file.write(model.SerializeToString())


def linear(folder, file_name, name, weights, bias):
    nodes = [helper.make_node("MatMul", ["X", "W"], ["XW"]), helper.make_node("Add", ["XW", "B"], ["Y"])]
    save(folder, file_name, name, nodes, weights.shape[0], weights.shape[1],
         [constant("W", weights), constant("B", bias)])


def rows(name, values):
    """A per-phoneme table looked up by row number: a row of zeros for no phoneme in front."""
    values = np.asarray(values, np.float32)
    return constant(name, np.vstack([np.zeros((1, values.shape[1]), np.float32), values]) + 0.0)


def pairs(name, values):
    """A P x P table of phoneme pairs looked up by own row number times (P + 1) plus the other's."""
    return constant(name, np.pad(np.asarray(values, np.float32), ((1, 0), (1, 0))).reshape(-1, 1) + 0.0)


def int64s(name, values):
    return numpy_helper.from_array(np.asarray(values, dtype=np.int64), name)


def blended(folder, file_name, name, inputs, offset, table, copy, bias, vibrato=None, glide=None, level=None, dip=None,
            join=None, clear=None):
    """Y = own row, blended towards the neighbours' rows near the ends, plus X copy + bias.

    table: P x K rows per phoneme; the frame context starts at column `offset` of X. A frame's
    one-hot block holds one 1 (its phoneme) or none (no such neighbour), so its product with a
    per-phoneme table is that table's row or zeros: each block's row number (1 + the phoneme's index,
    0 for none) is taken once, and every table is looked up by it, behind a row of zeros. The values
    are those of the products bit for bit (a sum with a single term is exact; the tables' negative
    zeros are made positive, as such a sum makes them), at a fraction of the cost.
    vibrato: (depth column, rate column, P vibrato depths): the depth column becomes the own
    phoneme's depth times the onset ramp times the ending ramp, the rate column rises by the slow ramp.
    glide: (log F0 column, P vowel flags, P rest flags): the previous note's pitch less the note's is
    added to the log F0 column, in full on a consonant before a vowel, on a vowel fading over the
    glide's ramps; nothing on the first note of a phrase.
    level: (c0 column, P x J weights): each phoneme's gain as a function of the note's log F0 (copy
    column 0), sum over j of weight j times relu(log F0 - knot j), blended like the table's rows.
    dip: (source, log F0 column, [(J x K dips, P x J depths), ...]): minus, for each kernel, the
    phoneme's depth times the dip, both interpolated between the knots of LEVEL_KNOTS by the sung log F0
    (held beyond either end), the depth blended like the table's rows. The log F0 is a column of X
    (source "X") or of what the stages before give ("D1").
    join: (c0 column, (P x P alphas, P x P betas)): near a boundary, the gain of the pair of phonemes
    that meet there (own, neighbour), w (1 - w) (alpha + beta w) with the neighbour's blend weight w.
    clear (with dip): (P flags, J x K rises): plus the rises interpolated like the dip, times the
    phoneme's flag blended like the table's rows."""
    count, outputs = table.shape
    ramps = offset + 3 * count
    nodes = []
    initializers = [constant("LAST_ROW", [float(count)])]
    for block, begin in (("OWN", offset), ("PREVIOUS", offset + count), ("FOLLOWING", offset + 2 * count)):
        numbers = np.zeros((inputs, 1), np.float32)
        numbers[begin:begin + count, 0] = np.arange(1, count + 1)
        # Held within the table, so that a label matching two phonemes cannot stop the run.
        nodes += [helper.make_node("MatMul", ["X", block + "_NUMBERS"], [block + "_IS"]),
                  helper.make_node("Min", [block + "_IS", "LAST_ROW"], [block + "_IF"]),
                  helper.make_node("Cast", [block + "_IF"], [block + "_IC"], to=TensorProto.INT64),
                  helper.make_node("Squeeze", [block + "_IC", "AXIS"], [block + "_I"]),
                  helper.make_node("Gather", ["TABLE", block + "_I"], [block + "_S"])]
        initializers.append(constant(block + "_NUMBERS", numbers))
    nodes += [
        # The neighbour's weight: one half at the boundary, none T frames inside.
        helper.make_node("Slice", ["X", "RAMPS_BEGIN", "RAMPS_END", "AXIS"], ["R"]),
        helper.make_node("Mul", ["R", "MINUS_HALF"], ["RH"]),
        helper.make_node("Add", ["RH", "HALF"], ["W"]),
        helper.make_node("Slice", ["W", "FIRST_BEGIN", "FIRST_END", "AXIS"], ["WP"]),
        helper.make_node("Slice", ["W", "SECOND_BEGIN", "SECOND_END", "AXIS"], ["WN"]),
        helper.make_node("Sub", ["PREVIOUS_S", "OWN_S"], ["DP"]),
        helper.make_node("Sub", ["FOLLOWING_S", "OWN_S"], ["DN"]),
        helper.make_node("Mul", ["DP", "WP"], ["BP"]),
        helper.make_node("Mul", ["DN", "WN"], ["BN"]),
        helper.make_node("Add", ["OWN_S", "BP"], ["S1"]),
        helper.make_node("Add", ["S1", "BN"], ["S2"]),
    ]
    initializers += [rows("TABLE", table), int64s("AXIS", [1]), constant("HALF", [0.5]),
                    constant("MINUS_HALF", [-0.5]), int64s("RAMPS_BEGIN", [ramps]), int64s("RAMPS_END", [ramps + 2]),
                    int64s("FIRST_BEGIN", [0]), int64s("FIRST_END", [1]), int64s("SECOND_BEGIN", [1]),
                    int64s("SECOND_END", [2])]
    if np.any(copy) or np.any(bias):
        nodes += [helper.make_node("MatMul", ["X", "COPY"], ["C"]), helper.make_node("Add", ["C", "BIAS"], ["CB"]),
                  helper.make_node("Add", ["S2", "CB"], ["Y"])]
        initializers += [constant("COPY", copy), constant("BIAS", bias)]
    else:
        nodes.append(helper.make_node("Identity", ["S2"], ["Y"]))
    if vibrato is not None:
        # The table's depth column is zero: the depth is computed here alone.
        depth_column, rate_column, depths = vibrato
        nodes[-1].output[0] = "Y0"
        spread = np.zeros((1, outputs), np.float32)
        spread[0, depth_column] = 1.0
        rise = np.zeros((1, outputs), np.float32)
        rise[0, rate_column] = VIBRATO_RATE_RISE
        vib = ramps + 2
        nodes += [
            helper.make_node("Gather", ["DEPTHS", "OWN_I"], ["VD"]),
            helper.make_node("Slice", ["X", "VIB_ONSET_BEGIN", "VIB_ENDING_BEGIN", "AXIS"], ["VON"]),
            helper.make_node("Slice", ["X", "VIB_ENDING_BEGIN", "VIB_SLOW_BEGIN", "AXIS"], ["VOFF"]),
            helper.make_node("Slice", ["X", "VIB_SLOW_BEGIN", "VIB_SLOW_END", "AXIS"], ["VSLOW"]),
            helper.make_node("Mul", ["VD", "VON"], ["VD1"]),
            helper.make_node("Mul", ["VD1", "VOFF"], ["VD2"]),
            # Depth and rate drift a little over a long note: a singer's vibrato is no fixed wave.
            helper.make_node("Mul", ["VSLOW", "DEPTH_RISE"], ["VDR"]),
            helper.make_node("Add", ["VDR", "ONE"], ["VDS"]),
            helper.make_node("Mul", ["VD2", "VDS"], ["VD3"]),
            helper.make_node("MatMul", ["VD3", "SPREAD"], ["VDY"]),
            helper.make_node("MatMul", ["VSLOW", "RISE"], ["VRY"]),
            helper.make_node("Add", ["Y0", "VDY"], ["Y1"]),
            helper.make_node("Add", ["Y1", "VRY"], ["Y"]),
        ]
        initializers += [rows("DEPTHS", np.asarray(depths, np.float32).reshape(count, 1)),
                         int64s("VIB_ONSET_BEGIN", [vib]), int64s("VIB_ENDING_BEGIN", [vib + 1]),
                         int64s("VIB_SLOW_BEGIN", [vib + 2]), int64s("VIB_SLOW_END", [vib + 3]),
                         constant("SPREAD", spread), constant("RISE", rise),
                         constant("DEPTH_RISE", [VIBRATO_DEPTH_RISE]), constant("ONE", [1.0])]
    if glide is not None:
        lf0_column, vowels, rests = glide
        nodes[-1].output[0] = "G0"
        at = ramps + 5
        into = np.zeros((1, outputs), np.float32)
        into[0, lf0_column] = 1.0
        nodes += [
            # One slice, then a column each by products: several slices of one tensor would be fused
            # by the runtime's optimiser into nodes of one name.
            helper.make_node("Slice", ["X", "GLIDE_BEGIN", "GLIDE_END", "AXIS"], ["GALL"]),
            helper.make_node("MatMul", ["GALL", "PICK_R1"], ["GR1"]),
            helper.make_node("MatMul", ["GALL", "PICK_R2"], ["GR2"]),
            helper.make_node("MatMul", ["GALL", "PICK_PREVIOUS"], ["GPREV"]),
            helper.make_node("MatMul", ["GALL", "PICK_NOTE"], ["GCUR"]),
            # A note that follows another in its phrase (after a rest there is nothing to glide from).
            helper.make_node("MatMul", ["GALL", "PICK_FOLLOWS"], ["GATE"]),
            helper.make_node("Sub", ["GPREV", "GCUR"], ["GD"]),
            helper.make_node("Mul", ["GD", "STEP"], ["GDS"]),
            helper.make_node("Mul", ["GDS", "GATE"], ["GSTEP"]),
            # Where the step applies: a vowel fading out along 1 - r1 + k (r2 - r1); a consonant (no
            # vowel, no rest) before a vowel in full.
            helper.make_node("Gather", ["VOWELS", "OWN_I"], ["GV"]),
            helper.make_node("Gather", ["RESTS", "OWN_I"], ["GRS"]),
            helper.make_node("Gather", ["VOWELS", "FOLLOWING_I"], ["GNV"]),
            helper.make_node("Sub", ["GR2", "GR1"], ["GR21"]),
            helper.make_node("Mul", ["GR21", "OVERSHOOT"], ["GOV"]),
            helper.make_node("Sub", ["ONE_G", "GR1"], ["GFALL"]),
            helper.make_node("Add", ["GFALL", "GOV"], ["GSHAPE"]),
            helper.make_node("Mul", ["GV", "GSHAPE"], ["GVOWEL"]),
            helper.make_node("Sub", ["ONE_G", "GV"], ["GNOTV"]),
            helper.make_node("Sub", ["GNOTV", "GRS"], ["GCONS"]),
            helper.make_node("Mul", ["GCONS", "GNV"], ["GBEFORE"]),
            helper.make_node("Add", ["GVOWEL", "GBEFORE"], ["GWHERE"]),
            helper.make_node("Mul", ["GSTEP", "GWHERE"], ["GLF0"]),
            helper.make_node("MatMul", ["GLF0", "INTO"], ["GY"]),
            helper.make_node("Add", ["G0", "GY"], ["Y"]),
        ]
        picks = np.eye(5, dtype=np.float32)
        initializers += [int64s("GLIDE_BEGIN", [at]), int64s("GLIDE_END", [at + 5]),
                         constant("PICK_R1", picks[:, 0:1]), constant("PICK_R2", picks[:, 1:2]),
                         constant("PICK_PREVIOUS", picks[:, 2:3]), constant("PICK_NOTE", picks[:, 3:4]),
                         constant("PICK_FOLLOWS", picks[:, 4:5]),
                         constant("ONE_G", [1.0]),
                         constant("STEP", [NOTE_NAMES * SEMITONE]), constant("OVERSHOOT", [2.0 * GLIDE_OVERSHOOT]),
                         rows("VOWELS", np.asarray(vowels, np.float32).reshape(count, 1)),
                         rows("RESTS", np.asarray(rests, np.float32).reshape(count, 1)),
                         constant("INTO", into)]
    if level is not None:
        c0_column, weights = level
        # Renames the output that the glide (or what came before) gave Y into L1.
        for node in nodes:
            for k, output in enumerate(node.output):
                if output == "Y":
                    node.output[k] = "L1"
        pick = np.zeros((outputs, 1), np.float32)
        pick[0, 0] = 1.0
        into = np.zeros((1, outputs), np.float32)
        into[0, c0_column] = 1.0
        nodes += [
            # The note's log F0, from the copy of column 0.
            helper.make_node("MatMul", ["C", "PICK_LF0"], ["LF"]),
            helper.make_node("Sub", ["LF", "KNOTS"], ["LFK"]),
            helper.make_node("Relu", ["LFK"], ["LR"]),
        ]
        for block in ("OWN", "PREVIOUS", "FOLLOWING"):
            nodes += [helper.make_node("Gather", ["LEVELS", block + "_I"], [block + "_LW"]),
                      helper.make_node("Mul", [block + "_LW", "LR"], [block + "_LP"]),
                      helper.make_node("MatMul", [block + "_LP", "LEVEL_SUM"], [block + "_L"])]
        nodes += [
            helper.make_node("Sub", ["PREVIOUS_L", "OWN_L"], ["LDP"]),
            helper.make_node("Sub", ["FOLLOWING_L", "OWN_L"], ["LDN"]),
            helper.make_node("Mul", ["LDP", "WP"], ["LBP"]),
            helper.make_node("Mul", ["LDN", "WN"], ["LBN"]),
            helper.make_node("Add", ["OWN_L", "LBP"], ["LS1"]),
            helper.make_node("Add", ["LS1", "LBN"], ["LS2"]),
            helper.make_node("MatMul", ["LS2", "INTO_C0"], ["LY"]),
            helper.make_node("Add", ["L1", "LY"], ["Y"]),
        ]
        knots = np.log([midi_hz(k) for k in LEVEL_KNOTS]).astype(np.float32).reshape(1, -1)
        initializers += [constant("PICK_LF0", pick), constant("KNOTS", knots),
                         rows("LEVELS", np.asarray(weights, np.float32)),
                         constant("LEVEL_SUM", np.ones((knots.shape[1], 1), np.float32)),
                         constant("INTO_C0", into)]
    if dip is not None:
        source, lf0_column, kernels = dip
        for node in nodes:
            for k, output in enumerate(node.output):
                if output == "Y":
                    node.output[k] = "D1"
        pick = np.zeros((inputs if source == "X" else outputs, 1), np.float32)
        pick[lf0_column, 0] = 1.0
        knots = np.log([midi_hz(k) for k in LEVEL_KNOTS])
        nodes += [
            helper.make_node("MatMul", [source, "DIP_PICK"], ["DF"]),
            helper.make_node("Max", ["DF", "DIP_LOWEST"], ["DF1"]),
            helper.make_node("Min", ["DF1", "DIP_HIGHEST"], ["DF2"]),
            # Hat functions: 1 at their knot, falling to 0 at the next knot either side.
            helper.make_node("Sub", ["DF2", "DIP_KNOTS"], ["DK"]),
            helper.make_node("Abs", ["DK"], ["DKA"]),
            helper.make_node("Mul", ["DKA", "DIP_SPACING"], ["DKS"]),
            helper.make_node("Sub", ["DIP_ONE", "DKS"], ["DH0"]),
            helper.make_node("Relu", ["DH0"], ["DH"]),
        ]
        initializers += [constant("DIP_PICK", pick), constant("DIP_LOWEST", [knots[0]]),
                         constant("DIP_HIGHEST", [knots[-1]]),
                         constant("DIP_KNOTS", knots.reshape(1, -1)),
                         constant("DIP_SPACING", [1.0 / (knots[1] - knots[0])]), constant("DIP_ONE", [1.0]),
                         constant("DIP_SUM", np.ones((len(knots), 1), np.float32))]
        last = "D1"
        for n, (dips, depths) in enumerate(kernels):
            nodes.append(helper.make_node("MatMul", ["DH", "DIPS%d" % n], ["DSHAPE%d" % n]))
            for block in ("OWN", "PREVIOUS", "FOLLOWING"):
                nodes += [helper.make_node("Gather", ["DEPTHS_TABLE%d" % n, block + "_I"], [block + "_DW%d" % n]),
                          helper.make_node("Mul", [block + "_DW%d" % n, "DH"], [block + "_DP%d" % n]),
                          helper.make_node("MatMul", [block + "_DP%d" % n, "DIP_SUM"], [block + "_D%d" % n])]
            nodes += [
                helper.make_node("Sub", ["PREVIOUS_D%d" % n, "OWN_D%d" % n], ["DDP%d" % n]),
                helper.make_node("Sub", ["FOLLOWING_D%d" % n, "OWN_D%d" % n], ["DDN%d" % n]),
                helper.make_node("Mul", ["DDP%d" % n, "WP"], ["DBP%d" % n]),
                helper.make_node("Mul", ["DDN%d" % n, "WN"], ["DBN%d" % n]),
                helper.make_node("Add", ["OWN_D%d" % n, "DBP%d" % n], ["DS1%d" % n]),
                helper.make_node("Add", ["DS1%d" % n, "DBN%d" % n], ["DS2%d" % n]),
                helper.make_node("Mul", ["DSHAPE%d" % n, "DS2%d" % n], ["DY%d" % n]),
                helper.make_node("Sub", [last, "DY%d" % n], ["Y" if n + 1 == len(kernels) else "DR%d" % n]),
            ]
            last = "DR%d" % n
            initializers += [constant("DIPS%d" % n, np.asarray(dips, np.float32)),
                             rows("DEPTHS_TABLE%d" % n, np.asarray(depths, np.float32))]
    if clear is not None:
        flags, rises = clear
        for node in nodes:
            for k, output in enumerate(node.output):
                if output == "Y":
                    node.output[k] = "K1"
        for block in ("OWN", "PREVIOUS", "FOLLOWING"):
            nodes.append(helper.make_node("Gather", ["CLEAR_FLAGS", block + "_I"], [block + "_K"]))
        nodes += [
            helper.make_node("Sub", ["PREVIOUS_K", "OWN_K"], ["KDP"]),
            helper.make_node("Sub", ["FOLLOWING_K", "OWN_K"], ["KDN"]),
            helper.make_node("Mul", ["KDP", "WP"], ["KBP"]),
            helper.make_node("Mul", ["KDN", "WN"], ["KBN"]),
            helper.make_node("Add", ["OWN_K", "KBP"], ["KS1"]),
            helper.make_node("Add", ["KS1", "KBN"], ["KS2"]),
            helper.make_node("MatMul", ["DH", "CLEAR_RISES"], ["KR"]),
            helper.make_node("Mul", ["KR", "KS2"], ["KY"]),
            helper.make_node("Add", ["K1", "KY"], ["Y"]),
        ]
        initializers += [rows("CLEAR_FLAGS", np.asarray(flags, np.float32).reshape(count, 1)),
                         constant("CLEAR_RISES", np.asarray(rises, np.float32))]
    if join is not None:
        c0_column, (alphas, betas) = join
        for node in nodes:
            for k, output in enumerate(node.output):
                if output == "Y":
                    node.output[k] = "J1"
        into = np.zeros((1, outputs), np.float32)
        into[0, c0_column] = 1.0
        # With the neighbour's blend weight w: w (1 - w) (alpha + beta w) of the pair (own, neighbour),
        # looked up at own row number times (P + 1) plus the neighbour's (exact in floats).
        nodes.append(helper.make_node("Mul", ["OWN_IF", "JOIN_ROWS"], ["JOIN_OWN"]))
        for block, weight in (("PREVIOUS", "WP"), ("FOLLOWING", "WN")):
            nodes += [helper.make_node("Add", ["JOIN_OWN", block + "_IF"], [block + "_JF"]),
                      helper.make_node("Cast", [block + "_JF"], [block + "_JC"], to=TensorProto.INT64),
                      helper.make_node("Squeeze", [block + "_JC", "AXIS"], [block + "_JI"]),
                      helper.make_node("Gather", ["JOIN_ALPHAS", block + "_JI"], [block + "_JAS"]),
                      helper.make_node("Gather", ["JOIN_BETAS", block + "_JI"], [block + "_JBS"]),
                      helper.make_node("Mul", [block + "_JBS", weight], [block + "_JBW"]),
                      helper.make_node("Add", [block + "_JAS", block + "_JBW"], [block + "_JS"]),
                      helper.make_node("Sub", ["JOIN_ONE", weight], [block + "_JR"]),
                      helper.make_node("Mul", [weight, block + "_JR"], [block + "_JV"]),
                      helper.make_node("Mul", [block + "_JS", block + "_JV"], [block + "_JW"])]
        nodes += [helper.make_node("Add", ["PREVIOUS_JW", "FOLLOWING_JW"], ["JW"]),
                  helper.make_node("MatMul", ["JW", "JOIN_INTO"], ["JY"]),
                  helper.make_node("Add", ["J1", "JY"], ["Y"])]
        initializers += [pairs("JOIN_ALPHAS", alphas), pairs("JOIN_BETAS", betas),
                         constant("JOIN_ROWS", [float(count + 1)]), constant("JOIN_ONE", [1.0]),
                         constant("JOIN_INTO", into)]
    save(folder, file_name, name, nodes, inputs, outputs, initializers)


def pattern(phoneme, before, after):
    """A question pattern for the phoneme between the separators, within its own language."""
    text = "*{}{}{}*".format(before, phoneme["name"], after)
    if phoneme["language"] is not None:
        text += "@{}|*".format(LABEL_CODES[phoneme["language"]])
    return text


def question_name(prefix, phoneme):
    return "{}-Phone_{}{}".format(prefix, phoneme["language"] + "_" if phoneme["language"] else "", phoneme["name"])


def questions(phonemes, classes):
    lines = []
    for prefix, before, after in (("C", "-", "+"), ("L", "^", "-"), ("R", "+", "=")):
        lines += ["{} {{{}}}".format(question_name(prefix, p), pattern(p, before, after)) for p in phonemes]
    lines.append("Pos_C-Frame_in_Phone(Fw) MIN=0 MAX={}".format(TRANSITION))
    lines.append("Pos_C-Frame_in_Phone(Bw) MIN=0 MAX={}".format(TRANSITION))
    lines.append("Pos_C-Frame_in_Phone(Fw) MIN={} MAX={}".format(VIBRATO_ONSET, VIBRATO_ONSET + VIBRATO_FADE))
    lines.append("Pos_C-Frame_in_Phone(Bw) MIN=0 MAX={}".format(VIBRATO_ENDING))
    lines.append("Pos_C-Frame_in_Phone(Fw) MIN=0 MAX={}".format(VIBRATO_SLOW))
    lines.append("Pos_C-Frame_in_Phone(Fw) MIN=0 MAX={}".format(GLIDE))
    lines.append("Pos_C-Frame_in_Phone(Fw) MIN=0 MAX={}".format(2 * GLIDE))
    lines.append("L-Note_Abs_Scale<=C0 {*/D:C0!*}")
    lines.append("C-Note_Abs_Scale<=C0 {*/E:C0]*}")
    # The note's index in its phrase (1 for the first): 0 for the first, 1 for any later one.
    lines.append("C-Note_Position_in_Phrase {*~%d#*} MIN=1 MAX=2")
    lines.append("Pos_C-State_in_Phone(Fw) MIN=2 MAX={}".format(STATES + 1))
    for kind in classes:
        members = ",".join(pattern(p, "-", "+") for p in phonemes if p["kind"] == kind)
        lines.append("C-Class_{} {{{}}}".format(kind, members))
    return "\n".join(lines) + "\n"


def main():
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    recipe, table_path, folder = sys.argv[1:]
    parameters = read_recipe(recipe)
    phonemes, languages = read_table(table_path)
    for alias, language in read_aliases(recipe):
        if language in languages and alias not in languages:
            languages.append(alias)
    os.makedirs(folder, exist_ok=True)
    order = max(int(parameters["MGC_ORDER"]), DC_ORDER)
    for p in phonemes:
        p["mc"] += [0.0] * (order + 1 - len(p["mc"]))
    count = len(phonemes)
    classes = [kind for kind in CLASSES if any(p["kind"] == kind for p in phonemes)]
    frame_context = 3 * count + 10
    state_context = 1
    phoneme_context = len(classes)
    label_width = frame_context + state_context + phoneme_context
    bands = 22

    # Context networks and FFNN: one column of zeros each.
    context_out = 1
    ffnn_in = phoneme_context + state_context + 2 * context_out
    ffnn_out = 1
    models = []
    for language in languages:
        file_name = "unique_{}.onnx".format(language)
        linear(folder, file_name, "UNIQUE_CTXNN", np.zeros((label_width, context_out), np.float32),
               np.zeros(context_out, np.float32))
        models.append(("UNIQUE_CTXNN", language, file_name, label_width, context_out, 1))
    linear(folder, "common.onnx", "COMMON_CTXNN", np.zeros((label_width, context_out), np.float32),
           np.zeros(context_out, np.float32))
    models.append(("COMMON_CTXNN", "-", "common.onnx", label_width, context_out, 1))
    linear(folder, "ffnn.onnx", "FFNN", np.zeros((ffnn_in, ffnn_out), np.float32), np.zeros(ffnn_out, np.float32))
    models.append(("FFNN", "-", "ffnn.onnx", ffnn_in, ffnn_out, 1))

    # CNN1 input: log F0 context, frame context, FFNN output.
    cnn1_in = 1 + frame_context + ffnn_out
    cnn1_out = 6
    table = np.zeros((count, cnn1_out), np.float32)
    for i, p in enumerate(phonemes):
        table[i, 1] = table[i, 4] = 1.0 if p["voiced"] else 0.0
        table[i, 5] = p["mc"][0]
    copy = np.zeros((cnn1_in, cnn1_out), np.float32)
    copy[0, 0] = 1.0
    bias = np.zeros(cnn1_out, np.float32)
    bias[3] = VIBRATO_RATE
    depths = [VIBRATO_DEPTH if p["kind"] == "vowel" and p["voiced"] else 0.0 for p in phonemes]
    vowels = [1.0 if p["kind"] == "vowel" else 0.0 for p in phonemes]
    rests = [1.0 if p["kind"] == "rest" else 0.0 for p in phonemes]
    alpha = float(parameters["ALPHA"])
    rate = float(parameters["SAMPLING_FREQUENCY"])
    # Every vowel is sung at one level (at LEVEL_REFERENCE): the mean of their powers, in dB.
    reference = midi_hz(LEVEL_REFERENCE)
    vowel_power = np.mean([np.log(sung_power(p["mc"][:order + 1], SONORANT_BANDS, reference, alpha, rate))
                           for p in phonemes if p["kind"] == "vowel" and p["voiced"]])
    levels = np.zeros((count, len(LEVEL_KNOTS)), np.float32)
    dc_table = np.zeros((count, len(LEVEL_KNOTS)), np.float32)
    shelf_table = np.zeros((count, len(LEVEL_KNOTS)), np.float32)
    fall_table = np.zeros((count, len(LEVEL_KNOTS)), np.float32)
    sung = {}
    dips = [dc_dip(midi_hz(k), order, alpha, rate) for k in LEVEL_KNOTS]
    shelves = [shelf_dip(midi_hz(k), order, alpha, rate) for k in LEVEL_KNOTS]
    for i, p in enumerate(phonemes):
        if p["voiced"]:
            values = SONORANT_BANDS if p["kind"] in SONORANTS else OBSTRUENT_BANDS
            mc = np.asarray(p["mc"][:order + 1], np.float64)
            if p["kind"] == "vowel":
                mc[0] += 0.5 * (vowel_power - np.log(sung_power(mc, values, reference, alpha, rate)))
                table[i, 5] = mc[0]
            gains, dc_table[i], shelf_table[i], fall_table[i] = dc_settings(
                mc, values, p["kind"] in SONORANTS, dips, shelves, alpha, rate)
            levels[i] = level_slopes(gains)
            sung[i] = (mc, values)
    # Unvoiced phonemes and rests make no pulses, but where a voiced phoneme blends into them its
    # pulses go on with the blended spectrum: their dips are the deepest any voiced phoneme takes, so
    # that the blend keeps the DC down.
    voiced = [i for i, p in enumerate(phonemes) if p["voiced"]]
    for i, p in enumerate(phonemes):
        if not p["voiced"]:
            dc_table[i] = dc_table[voiced].max(axis=0)
            shelf_table[i] = shelf_table[voiced].max(axis=0)
    # The level of the blend where two voiced phonemes of a language meet.
    joins = (np.zeros((count, count), np.float32), np.zeros((count, count), np.float32))
    for language in languages:
        members = [i for i in sung if phonemes[i]["language"] == language]
        if members:
            gains = join_gains([sung[i][0] for i in members], [sung[i][1] for i in members], alpha, rate)
            for pair, fitted in zip(joins, gains):
                pair[np.ix_(members, members)] = fitted
    kernels = []
    for made, depths_table in ((dips, dc_table), (shelves, shelf_table)):
        dip_c0 = np.zeros((len(LEVEL_KNOTS), cnn1_out), np.float32)
        dip_c0[:, 5] = [dip[0] for dip, _ in made]
        kernels.append((dip_c0, depths_table))
    blended(folder, "cnn1.onnx", "CNN1", cnn1_in, 1, table, copy, bias, (2, 3, depths), (0, vowels, rests),
            (5, levels), ("D1", 0, kernels), (5, joins))
    models.append(("CNN1", "-", "cnn1.onnx", cnn1_in, cnn1_out, SEGMENT))

    # CNN2 input: CNN1 output, then the label side of CNN1's input.
    cnn2_in = cnn1_out + cnn1_in
    cnn2_out = order + bands
    table = np.zeros((count, cnn2_out), np.float32)
    for i, p in enumerate(phonemes):
        table[i, :order] = p["mc"][1:order + 1]
        if p["voiced"]:
            table[i, order:order + 11] = engine_bands(SONORANT_BANDS if p["kind"] in SONORANTS else OBSTRUENT_BANDS)
        else:
            table[i, order:order + 11] = engine_bands([0.0] * 11)
    # The two lowest bands of a voiced sonorant clear on high notes.
    clears = [1.0 if p["voiced"] and p["kind"] in SONORANTS else 0.0 for p in phonemes]
    rises = np.zeros((len(LEVEL_KNOTS), cnn2_out), np.float32)
    for j, k in enumerate(LEVEL_KNOTS):
        for b in range(2):
            rises[j, order + b] = engine_bands([0.5 + clear_rise(k)] * 11)[b] - 0.5
    # The dip's c1 ... cM; the note's log F0 is CNN1's first input, after CNN1's outputs.
    kernels = []
    for made, depths_table in ((dips, dc_table), (shelves, shelf_table)):
        dip_rest = np.zeros((len(LEVEL_KNOTS), cnn2_out), np.float32)
        for j, (coefficients, _) in enumerate(made):
            dip_rest[j, :order] = coefficients[1:order + 1]
        kernels.append((dip_rest, depths_table))
    # The breath's bands fall by the phoneme's fall at the sung note.
    breath = np.zeros((len(LEVEL_KNOTS), cnn2_out), np.float32)
    for b in BREATH_BANDS:
        breath[:, order + b] = 1.0
    kernels.append((breath, fall_table))
    blended(folder, "cnn2.onnx", "CNN2", cnn2_in, cnn1_out + 1, table, np.zeros((cnn2_in, cnn2_out), np.float32),
            np.zeros(cnn2_out, np.float32), dip=("X", 0, kernels), clear=(clears, rises))
    models.append(("CNN2", "-", "cnn2.onnx", cnn2_in, cnn2_out, SEGMENT))

    # DURNN: per state means, per state variances, the phoneme's mean and variance. A phoneme of
    # no class still gets one frame per state.
    durnn_out = 2 * STATES + 2
    weights = np.zeros((phoneme_context, durnn_out), np.float32)
    for c, kind in enumerate(classes):
        frames = DURATION[kind]
        spread = 20.0 if kind in LONG_CLASSES else 1.0
        weights[c, :STATES] = frames / STATES - 1
        weights[c, STATES:2 * STATES] = spread * spread / STATES - 1
        weights[c, 2 * STATES] = frames - 1
        weights[c, 2 * STATES + 1] = spread * spread - 1
    linear(folder, "durnn.onnx", "DURNN", weights, np.ones(durnn_out, np.float32))
    models.append(("DURNN", "-", "durnn.onnx", phoneme_context, durnn_out, 1))

    with open(os.path.join(folder, "questions.txt"), "w", encoding="utf-8") as file:
        file.write(questions(phonemes, classes))
    settings = [
        ("RUNTIME_TYPE", "onnxruntime"),
        ("MAJOR_VERSION", "1"),
        ("MINOR_VERSION", "1"),
        ("SAMPLING_FREQUENCY", parameters["SAMPLING_FREQUENCY"]),
        ("FRAME_PERIOD", parameters["FRAME_PERIOD"]),
        ("NUM_STATES", str(STATES)),
        ("GAMMA", "0"),
        ("LANGUAGE", ",".join(languages)),
        ("ACOUSTIC_FEATURES", "LF0,VIB,MGC,BAP"),
        ("ACOUSTIC_FEATURE_DIMENSIONS", "2,3,{},{}".format(order + 1, bands)),
        ("LF0_CONTEXT_DIMENSIONS", "1"),
        ("FRAME_CONTEXT_DIMENSIONS", str(frame_context)),
        ("STATE_CONTEXT_DIMENSIONS", str(state_context)),
        ("PHONEME_CONTEXT_DIMENSIONS", str(phoneme_context)),
        ("ALPHA", parameters["ALPHA"]),
        ("EXCITATION_TYPE", "mixed"),
        ("NOISE_GATE_TYPE", "none"),
        ("BAP_THRESHOLD", ",".join(["0.5"] * 11)),
        ("BAP_SIGMOID_GAIN", ",".join(str(gain) for gain in BAND_SIGMOID_GAINS)),
        ("MLSA_TIME_INTERPOLATION_TYPE", "0"),
        # Realigned timing (the engine's default) reads the DURNN's last two outputs as each note's
        # onset gap, but ours are the phoneme's length statistics that timing without realignment
        # needs: taken as gaps they would start every note late by its first phoneme's length. So the
        # vowel is a note's core phoneme (it starts on the note and the consonants before it end
        # there), and reproducibility 0 takes every gap from the basic gap table, which has no entry:
        # a gap of 0, the vowel on the beat.
        ("RAL_CORE_PHONEMES", "v@*"),
        ("TIMING_REPRODUCIBILITY", "0"),
        # The silence before and after the song is not sung, as the engine's own default has it; of a
        # rest between phrases only the middle states are not sung (exact silence, and a phrase's
        # waveform is read on from its own start): their first state keeps the phrase's release, their
        # last the next onset.
        ("SKIPPING_PATTERNS", "*-sil+*,*-pau+*[1-{0}]".format(STATES - 2)),
    ]
    with open(os.path.join(folder, "settings.conf"), "w", encoding="utf-8") as file:
        file.writelines("{}={}\n".format(key, value) for key, value in settings)
    with open(os.path.join(folder, "models.txt"), "w", encoding="utf-8") as file:
        file.writelines(" ".join(str(field) for field in model) + "\n" for model in models)


if __name__ == "__main__":
    main()
