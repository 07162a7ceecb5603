#!/usr/bin/env python3
"""Compares the square-wave tones of two recordings of the same run: the headless WAV (48 kHz mono 16 bit) and a
capture of the window's sound (raw 32-bit floats at a given rate and channel count, the first channel read).

For each it finds the half-periods (the times between zero crossings, to a fraction of a sample) and reports the
share that are more than 4 % off both neighbours while those agree with each other (a glitch inside a steady
tone), then splits the half-periods into tones (runs whose lengths
agree within 4 %) and compares the pitch of every tone of the WAV with the capture's tone in the same place of
the sequence. For each it also counts the silences of 1 to 40 ms: the headless WAV has none inside its tone chains,
so every one in the capture is a gap that the run did not have.

    square_wave_report.py HEADLESS.wav CAPTURE.raw RATE CHANNELS [NAME]

NAME is what the capture is called in the report (default: "window at the sink").
"""
import difflib
import sys
import wave

import numpy as np

GAP = 0.05  # silence this long (s) ends a sound
OFF = 0.04  # a half-period this far off its neighbours is irregular
SILENT = 0.05  # a sample below this share of the peak is silent
SHORT_SILENCE = (0.001, 0.040)  # silences this long (s) inside the run's sound are counted
NAME = "window at the sink"  # what the capture is, as the report names it


def read_wav(path):
    with wave.open(path, "rb") as w:
        rate = w.getframerate()
        data = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.float64) / 32768.0
        return data[:: w.getnchannels()], rate


def read_raw(path, rate, channels):
    data = np.fromfile(path, dtype="<f4").astype(np.float64)
    data = data[: len(data) // channels * channels]
    return data[::channels], rate


def crossings(x, rate):
    """Zero crossings of the sounding parts, in seconds, and the sound stretches they belong to."""
    peak = np.max(np.abs(x)) if len(x) else 0.0
    if peak == 0.0:
        return np.array([]), np.array([], dtype=int)
    loud = np.abs(x) > 0.1 * peak
    s = np.sign(x)
    idx = np.nonzero((s[:-1] > 0) != (s[1:] > 0))[0]
    # Only crossings between two loud stretches (not the noise of silence).
    near = np.convolve(loud.astype(int), np.ones(9, dtype=int), "same") > 0
    idx = idx[near[idx] & near[np.minimum(idx + 1, len(x) - 1)]]
    a, b = x[idx], x[idx + 1]
    t = (idx + a / (a - b)) / rate
    stretch = np.concatenate([[0], np.cumsum(np.diff(t) > GAP)])
    return t, stretch


def half_periods(t, stretch):
    """Half-period lengths (s) and their start times, within stretches only."""
    d = np.diff(t)
    same = stretch[1:] == stretch[:-1]
    return d[same], t[:-1][same], np.cumsum(~same)[same]


def irregular_share(h, group):
    if len(h) < 3:
        return 0.0, 0
    prev, cur, nxt = h[:-2], h[1:-1], h[2:]
    inside = (group[:-2] == group[1:-1]) & (group[1:-1] == group[2:])
    # Off both neighbours while they agree with each other: a glitch inside a steady tone, not a change of tone.
    steady = np.abs(nxt - prev) <= OFF * prev
    off = (np.abs(cur - prev) > OFF * prev) & (np.abs(cur - nxt) > OFF * nxt) & steady & inside
    return float(np.sum(off)) / len(h), len(h)


def tones(h, start, group):
    """(start s, frequency Hz, half-periods) of each run of half-periods on the same 10 Hz step, 4 or more long. The
    game's tones all lie on that grid, so each step of a sweep is a tone of its own; a lone half-period off its
    neighbours' step while they agree (a crossing that noise moved) stays in their run, and the one that straddles
    two tones of a chain, partly each, joins neither."""
    step = np.round(1.0 / (2.0 * np.maximum(h, 1e-9)) / 10.0)
    for k in range(1, len(step) - 1):
        if step[k - 1] == step[k + 1] != step[k] and group[k - 1] == group[k + 1]:
            step[k] = step[k - 1]
    out = []
    i = 0
    while i < len(h):
        j = i + 1
        while j < len(h) and group[j] == group[i] and step[j] == step[i]:
            j += 1
        if j - i >= 4:
            out.append((start[i], 1.0 / (2.0 * float(np.median(h[i:j]))), j - i))
        i = j
    return out


def silences(x, rate):
    """Silences of 1 to 40 ms between sounds: (start s, length s) of each run of quiet samples that long."""
    peak = np.max(np.abs(x)) if len(x) else 0.0
    if peak == 0.0:
        return []
    quiet = np.concatenate([[0], (np.abs(x) < SILENT * peak).astype(np.int8), [0]])
    edges = np.diff(quiet)
    starts, ends = np.nonzero(edges == 1)[0], np.nonzero(edges == -1)[0]
    out = []
    for a, b in zip(starts, ends):
        length = (b - a) / rate
        if a > 0 and b < len(x) and SHORT_SILENCE[0] <= length <= SHORT_SILENCE[1]:
            out.append((a / rate, length))
    return out


def analyse(x, rate):
    t, stretch = crossings(x, rate)
    h, start, group = half_periods(t, stretch)
    share, count = irregular_share(h, group)
    return share, count, tones(h, start, group), len(x) / rate, silences(x, rate)


def describe_silences(found):
    if not found:
        return "no silence of 1-40 ms"
    lengths = sorted(1000 * length for _, length in found)
    return (f"{len(found)} silences of 1-40 ms ({lengths[0]:.1f}-{lengths[-1]:.1f} ms, median "
            f"{lengths[len(lengths) // 2]:.1f} ms; the first at {found[0][0]:.3f} s)")


def main():
    global NAME
    if len(sys.argv) > 5:
        NAME = sys.argv[5]
    wav, wav_rate = read_wav(sys.argv[1])
    cap, cap_rate = read_raw(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    hs, hn, ht, hd, hq = analyse(wav, wav_rate)
    ws, wn, wt, wd, wq = analyse(cap, cap_rate)
    print(f"headless WAV: {hd:.1f} s at {wav_rate} Hz, {hn} half-periods, {100 * hs:.2f} % irregular, {len(ht)} tones, "
          f"{describe_silences(hq)}")
    print(f"{NAME}: {wd:.1f} s at {cap_rate} Hz, {wn} half-periods, {100 * ws:.2f} % irregular, "
          f"{len(wt)} tones, {describe_silences(wq)}")
    if not ht or not wt:
        print("pitch: nothing to compare")
        return
    # Tones are matched by their order, not by time: the sink's monitor delivers nothing while the sink stands
    # idle (the window closes its device in silence), so the capture's clock skips the pauses. The sequences of
    # tones (each by its pitch to 10 Hz) are aligned; a tone whose pitch is off by a percent or more falls out of
    # the alignment, as does a sweep split into tones differently, and both are listed.
    a = [round(t[1] / 10) for t in ht]
    b = [round(t[1] / 10) for t in wt]
    matcher = difflib.SequenceMatcher(None, a, b, autojunk=False)
    errors = []
    for block in matcher.get_matching_blocks():
        for k in range(block.size):
            errors.append(abs(wt[block.b + k][1] / ht[block.a + k][1] - 1.0))
    errors = np.array(errors)
    print(f"pitch: {len(errors)} of {len(ht)} tones aligned one to one, worst {100 * errors.max():.3f} % off, "
          f"median {100 * float(np.median(errors)):.3f} %")
    for op, i0, i1, j0, j1 in matcher.get_opcodes():
        if op == "equal":
            continue
        def show(ts):
            return ", ".join(f"{t[1]:.1f} Hz x{t[2]}" for t in ts) or "nothing"
        print(f"  not aligned: headless {show(ht[i0:i1])}; {NAME.split()[0]} {show(wt[j0:j1])}")


if __name__ == "__main__":
    main()
