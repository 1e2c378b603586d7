#!/usr/bin/env python3
"""Synthesises the game's sound effects into data/Sounds/<name>.wav.

Only the standard library is used, so anyone can rebuild the sounds:
    python3 tools/make_sounds.py [output folder]
Every effect is 16-bit mono at 44100 Hz, starts and ends on silence (no clicks)
and is normalised to a peak of -3 dBFS.
"""

import math
import os
import struct
import sys
import wave

RATE = 44100
PEAK_DBFS = -3.0
EDGE_SECONDS = 0.004  # fade applied at both ends so the first and last samples are silent


class Noise:
    """Deterministic white noise (xorshift32), so every run writes the same files."""

    def __init__(self, seed):
        self.state = seed or 1

    def next(self):
        x = self.state
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        self.state = x
        return (x / 0xFFFFFFFF) * 2.0 - 1.0


def silence(seconds):
    return [0.0] * int(round(seconds * RATE))


def mix_into(track, sound, start_seconds, gain=1.0):
    start = int(round(start_seconds * RATE))
    needed = start + len(sound)
    if len(track) < needed:
        track.extend([0.0] * (needed - len(track)))
    for i, value in enumerate(sound):
        track[start + i] += value * gain


def envelope(count, attack, release, curve=1.0):
    """Raised-cosine attack, then a decay towards the end shaped by `curve` (1 = linear)."""
    attack_n = max(1, int(attack * RATE))
    release_n = max(1, int(release * RATE))
    values = []
    for i in range(count):
        if i < attack_n:
            level = 0.5 - 0.5 * math.cos(math.pi * i / attack_n)
        else:
            level = 1.0
        remaining = count - i
        if remaining < release_n:
            level *= (remaining / release_n) ** curve
        values.append(level)
    return values


def exp_decay(count, seconds_to_quiet):
    """Exponential decay reaching about -60 dB after `seconds_to_quiet`."""
    k = math.log(1000.0) / (seconds_to_quiet * RATE)
    return [math.exp(-k * i) for i in range(count)]


def tone(freq, seconds, partials=((1, 1.0),), attack=0.005, release=0.03, curve=1.0,
         vibrato_hz=0.0, vibrato_depth=0.0, glide_to=None):
    """A note built from harmonic `partials` (multiple, weight), optionally gliding in pitch."""
    count = int(round(seconds * RATE))
    env = envelope(count, attack, release, curve)
    out = []
    phase = 0.0
    for i in range(count):
        t = i / RATE
        f = freq
        if glide_to is not None:
            f = freq + (glide_to - freq) * (i / max(1, count - 1))
        if vibrato_depth:
            f *= 1.0 + vibrato_depth * math.sin(2 * math.pi * vibrato_hz * t)
        phase += 2 * math.pi * f / RATE
        value = 0.0
        for multiple, weight in partials:
            value += weight * math.sin(phase * multiple)
        out.append(value * env[i])
    return out


def bell(freq, seconds, brightness=1.0):
    """A small chime: slightly inharmonic partials that fade faster the higher they are."""
    count = int(round(seconds * RATE))
    ratios = ((1.0, 1.0, 1.0), (2.01, 0.45 * brightness, 0.6), (3.02, 0.22 * brightness, 0.4),
              (4.17, 0.12 * brightness, 0.3))
    out = [0.0] * count
    for ratio, weight, length in ratios:
        decay = exp_decay(count, seconds * length)
        step = 2 * math.pi * freq * ratio / RATE
        for i in range(count):
            out[i] += weight * math.sin(step * i) * decay[i]
    attack = envelope(count, 0.002, 0.01)
    return [v * a for v, a in zip(out, attack)]


class BandPass:
    """Two-pole band-pass filter (RBJ cookbook, constant peak gain)."""

    def __init__(self, centre, q):
        w = 2 * math.pi * centre / RATE
        alpha = math.sin(w) / (2 * q)
        a0 = 1 + alpha
        self.b0 = alpha / a0
        self.b2 = -alpha / a0
        self.a1 = -2 * math.cos(w) / a0
        self.a2 = (1 - alpha) / a0
        self.x1 = self.x2 = self.y1 = self.y2 = 0.0

    def run(self, x):
        y = self.b0 * x + self.b2 * self.x2 - self.a1 * self.y1 - self.a2 * self.y2
        self.x2, self.x1 = self.x1, x
        self.y2, self.y1 = self.y1, y
        return y


def finish(samples):
    """Fades both edges to silence and scales the peak to PEAK_DBFS."""
    edge = int(EDGE_SECONDS * RATE)
    count = len(samples)
    for i in range(min(edge, count)):
        fade = 0.5 - 0.5 * math.cos(math.pi * i / edge)
        samples[i] *= fade
        samples[count - 1 - i] *= fade
    samples[0] = 0.0
    samples[-1] = 0.0
    peak = max(abs(v) for v in samples) or 1.0
    target = 10 ** (PEAK_DBFS / 20.0)
    return [v * target / peak for v in samples]


# --- the effects ---------------------------------------------------------------------------

def sfx_confirm():
    # Bright blip up a fifth: E6 then B6, soft square-ish timbre.
    bright = ((1, 1.0), (3, 0.22), (5, 0.08))
    track = silence(0.2)
    mix_into(track, tone(1318.5, 0.075, bright, attack=0.003, release=0.04), 0.0)
    mix_into(track, tone(1975.5, 0.11, bright, attack=0.003, release=0.08, curve=2.0), 0.07)
    return track


def sfx_cancel():
    # Soft fall of a fourth, A5 to E5, pure and rounded.
    soft = ((1, 1.0), (2, 0.12))
    track = silence(0.24)
    mix_into(track, tone(880.0, 0.09, soft, attack=0.006, release=0.05), 0.0)
    mix_into(track, tone(659.3, 0.14, soft, attack=0.006, release=0.11, curve=2.0), 0.085)
    return track


def sfx_pop_up():
    # A bubble: a quick upward pitch sweep that dies fast, then a smaller echo bubble.
    def bubble(start_hz, end_hz, seconds):
        count = int(seconds * RATE)
        decay = exp_decay(count, seconds)
        env = envelope(count, 0.002, 0.01)
        out = []
        phase = 0.0
        for i in range(count):
            progress = i / count
            f = start_hz + (end_hz - start_hz) * math.sqrt(progress)
            phase += 2 * math.pi * f / RATE
            out.append(math.sin(phase) * decay[i] * env[i])
        return out

    track = silence(0.17)
    mix_into(track, bubble(320.0, 1100.0, 0.09), 0.0)
    mix_into(track, bubble(600.0, 1500.0, 0.06), 0.07, gain=0.45)
    return track


def sfx_key_down():
    # A short wooden tick: a damped high sine plus a breath of band-passed noise.
    count = int(0.05 * RATE)
    decay = exp_decay(count, 0.03)
    noise = Noise(0x5EED)
    band = BandPass(3200.0, 1.2)
    out = []
    for i in range(count):
        click = math.sin(2 * math.pi * 1750.0 * i / RATE)
        out.append((0.8 * click + 0.5 * band.run(noise.next())) * decay[i])
    return out


def sfx_hint():
    # Sparkles: four bell notes climbing a C major chord, the last ringing longest.
    track = silence(0.85)
    notes = ((1046.5, 0.0), (1318.5, 0.07), (1568.0, 0.14), (2093.0, 0.21))
    for index, (freq, start) in enumerate(notes):
        mix_into(track, bell(freq, 0.5 + 0.1 * index, brightness=0.8), start, gain=0.7)
    # A faint high shimmer on top.
    mix_into(track, bell(4186.0, 0.45, brightness=0.3), 0.26, gain=0.18)
    return track


def sfx_correct():
    # Happy arpeggio C5 E5 G5 then a held C6 with a gentle vibrato.
    warm = ((1, 1.0), (2, 0.3), (3, 0.12))
    track = silence(0.75)
    step = 0.085
    for index, freq in enumerate((523.25, 659.25, 783.99)):
        mix_into(track, tone(freq, 0.12, warm, attack=0.004, release=0.07, curve=1.5),
                 index * step, gain=0.8)
    mix_into(track, tone(1046.5, 0.45, warm, attack=0.005, release=0.3, curve=1.6,
                         vibrato_hz=6.0, vibrato_depth=0.004), 3 * step)
    return track


def sfx_applause():
    # A crowd: many short claps (band-passed noise bursts) at random times and pitches,
    # swelling in and fading out.
    length = 1.2
    track = silence(length)
    noise = Noise(0xC1A9)
    clap_count = 170
    for _ in range(clap_count):
        start = (noise.next() * 0.5 + 0.5) * (length - 0.06)
        centre = 900.0 + (noise.next() * 0.5 + 0.5) * 1800.0
        band = BandPass(centre, 1.4)
        count = int((0.02 + (noise.next() * 0.5 + 0.5) * 0.02) * RATE)
        decay = exp_decay(count, count / RATE)
        burst = [band.run(noise.next()) * decay[i] for i in range(count)]
        # Quieter in the first and last tenth of a second so the crowd swells and settles.
        edge = min(start, length - start) / 0.25
        mix_into(track, burst, start, gain=min(1.0, 0.25 + edge) * (0.6 + 0.4 * noise.next()))
    # A soft limiter tames the few loud overlaps so the crowd as a whole is not too quiet.
    peak = max(abs(v) for v in track) or 1.0
    drive = 4.0
    env = envelope(len(track), 0.08, 0.45, curve=1.5)
    return [math.tanh(drive * v / peak) * e for v, e in zip(track, env)]


def sfx_wrong():
    # "Uh-oh": two low rounded tones falling a minor third, with a soft wobble.
    round_tone = ((1, 1.0), (2, 0.35), (3, 0.1))
    track = silence(0.6)
    mix_into(track, tone(311.1, 0.2, round_tone, attack=0.012, release=0.08,
                         vibrato_hz=9.0, vibrato_depth=0.01), 0.0)
    mix_into(track, tone(261.6, 0.36, round_tone, attack=0.012, release=0.22, curve=1.5,
                         vibrato_hz=9.0, vibrato_depth=0.012, glide_to=247.0), 0.2)
    return track


EFFECTS = {
    "sfxConfirm": sfx_confirm,
    "sfxCancel": sfx_cancel,
    "sfxPopUp": sfx_pop_up,
    "sfxKeyDown": sfx_key_down,
    "sfxHint": sfx_hint,
    "sfxCorrect": sfx_correct,
    "sfxApplause": sfx_applause,
    "sfxWrong": sfx_wrong,
}


def write_wav(path, samples):
    frames = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(v * 32767)))))
                      for v in samples)
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "data", "Sounds")
    os.makedirs(folder, exist_ok=True)
    for name, make in EFFECTS.items():
        samples = finish(make())
        path = os.path.join(folder, name + ".wav")
        write_wav(path, samples)
        peak = max(abs(v) for v in samples)
        print("%-12s %5.3f s  peak %5.1f dBFS  %s" % (
            name, len(samples) / RATE, 20 * math.log10(peak), os.path.normpath(path)))


if __name__ == "__main__":
    main()
