#!/usr/bin/env python3
"""Writes the default bell sounds Tavrin-bell1.wav, -bell2.wav and -bell3.wav.

Each is a struck bell, 16-bit PCM mono at 44100 Hz: bell 1 is struck once,
bell 2 twice and bell 3 three times. The tone is a sum of inharmonic partials,
each decaying exponentially, with a short raised-cosine attack so the strike
does not click. Pure arithmetic, no randomness: every run writes the same
bytes.

Usage: make-bells.py [OUTPUT_DIR]   (default: the folder of this script)
"""

import math
import os
import struct
import sys
import wave

RATE = 44100
FUNDAMENTAL = 523.25  # C5: clear in a hall without being shrill

# (frequency ratio, relative amplitude, decay time constant in seconds).
# Ratios of a church-bell-like spectrum: hum, prime, minor third, fifth,
# nominal and a few upper partials, the higher ones dying away sooner.
# The last two are the brief metallic clang of the strike itself, which lets
# the ear count the strikes while the earlier ones still ring.
PARTIALS = [
    (0.50, 0.30, 1.30),
    (1.00, 1.00, 0.75),
    (1.19, 0.45, 0.60),
    (1.50, 0.22, 0.50),
    (2.00, 0.40, 0.42),
    (2.51, 0.10, 0.25),
    (2.66, 0.08, 0.22),
    (3.01, 0.05, 0.16),
    (4.16, 0.18, 0.05),
    (5.43, 0.10, 0.035),
]

ATTACK = 0.006        # seconds of raised-cosine rise
STRIKE_GAP = 0.50     # seconds between the strikes of one bell
RING_OUT = 1.90       # seconds kept after the last strike
FADE = 0.25           # closing fade so the file ends on silence
PEAK = 0.70           # peak level, about -3 dBFS


def strike(t):
    """One strike, t seconds after it was struck."""
    if t < 0:
        return 0.0
    value = 0.0
    for ratio, amplitude, tau in PARTIALS:
        value += amplitude * math.exp(-t / tau) * math.sin(
            2 * math.pi * FUNDAMENTAL * ratio * t)
    if t < ATTACK:
        value *= 0.5 - 0.5 * math.cos(math.pi * t / ATTACK)
    return value


def bell(strikes):
    length = (strikes - 1) * STRIKE_GAP + RING_OUT
    count = int(round(length * RATE))
    raw = []
    for i in range(count):
        t = i / RATE
        value = sum(strike(t - k * STRIKE_GAP) for k in range(strikes))
        left = length - t
        if left < FADE:
            value *= left / FADE
        raw.append(value)
    gain = PEAK / max(abs(v) for v in raw)
    return [max(-32767, min(32767, int(round(v * gain * 32767)))) for v in raw]


def write(path, samples):
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(struct.pack("<%dh" % len(samples), *samples))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for number in (1, 2, 3):
        path = os.path.join(folder, "Tavrin-bell%d.wav" % number)
        write(path, bell(number))
        print(path)


if __name__ == "__main__":
    main()
