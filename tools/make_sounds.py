#!/usr/bin/env python3
"""Synthesises Frostpeak's sounds into assets/sounds/ (mono, 22050 Hz, 16-bit WAV; the music at
11025 Hz).

Every sound is made here from sine waves, noise and envelopes, so the game ships no recorded or
downloaded audio. The output is the same on every run (fixed random seeds). Loops (the plough's
engine and blade, the music) are rendered with their tails wrapped onto their starts, so they
repeat without a click.

    python3 tools/make_sounds.py            # writes assets/sounds/*.wav
"""

import math
import os
import random
import struct
import wave

RATE = 22050
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "sounds")


def silence(seconds):
    return [0.0] * int(seconds * RATE)


def mix_into(buf, sound, at=0.0, gain=1.0, wrap=False):
    """Adds `sound` into `buf` starting `at` seconds; with `wrap` the overhang goes to the start."""
    start = int(at * RATE)
    n = len(buf)
    for i, v in enumerate(sound):
        j = start + i
        if j >= n:
            if not wrap:
                break
            j %= n
        buf[j] += v * gain


def envelope(n, attack, release, curve=1.0):
    """Linear attack then a decay to zero over the rest (curve > 1: faster decay)."""
    a = max(1, int(attack * RATE))
    out = []
    for i in range(n):
        if i < a:
            out.append(i / a)
        else:
            t = (i - a) / max(1, n - a)
            out.append((1.0 - t) ** curve)
    if release > 0:
        r = min(n, int(release * RATE))
        for k in range(r):
            out[n - 1 - k] *= k / r
    return out


def tone(freq, seconds, partials=((1, 1.0),), attack=0.005, curve=2.0, vibrato=0.0, glide=0.0):
    """A note of a few harmonics; `glide` moves the pitch by that factor over the note."""
    n = int(seconds * RATE)
    env = envelope(n, attack, 0.01, curve)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = freq * (1.0 + glide * i / n) * (1.0 + vibrato * math.sin(2 * math.pi * 5.0 * t))
        phase += 2 * math.pi * f / RATE
        v = sum(a * math.sin(phase * k) for k, a in partials)
        out.append(v * env[i])
    return out


def bell(freq, seconds, curve=3.0):
    # Inharmonic partials give a chime; the high ones die first.
    return tone(freq, seconds, ((1, 1.0), (2.76, 0.35), (5.4, 0.12)), attack=0.002, curve=curve)


def noise(seconds, seed, lowpass=0.3, highpass=0.0):
    """White noise through a one-pole low-pass (0..1, smaller is darker) and optional high-pass."""
    rng = random.Random(seed)
    n = int(seconds * RATE)
    out = []
    lp = 0.0
    hp_prev_in = 0.0
    hp = 0.0
    for _ in range(n):
        x = rng.uniform(-1.0, 1.0)
        lp += lowpass * (x - lp)
        y = lp
        if highpass > 0:
            hp = (1 - highpass) * (hp + y - hp_prev_in)
            hp_prev_in = y
            y = hp
        out.append(y)
    return out


def shaped(sound, env):
    return [s * e for s, e in zip(sound, env)]


def normalise(buf, peak):
    top = max(1e-9, max(abs(v) for v in buf))
    return [v * peak / top for v in buf]


def write(name, buf, peak=0.8, half_rate=False):
    """Writes a WAV file. `half_rate` stores it at half the rate (each pair of samples averaged,
    which also filters off what the lower rate cannot hold): the minute-long music stays small."""
    rate = RATE
    if half_rate:
        buf = [(buf[i] + buf[i + 1]) * 0.5 for i in range(0, len(buf) - 1, 2)]
        rate = RATE // 2
    buf = normalise(buf, peak)
    path = os.path.join(OUT, name + ".wav")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, v)) * 32767)) for v in buf))
    print(f"{path}: {len(buf) / rate:.2f} s")


def note(semitones_from_a4):
    return 440.0 * 2 ** (semitones_from_a4 / 12.0)


# --- effects -----------------------------------------------------------------------------------


def zone_coin():
    # A soft tick; the game raises its pitch as a price runs down.
    return tone(1600, 0.07, ((1, 1.0), (2.0, 0.25)), attack=0.001, curve=4.0)


def sell_coin():
    return tone(2100, 0.05, ((1, 1.0), (3.0, 0.15)), attack=0.001, curve=5.0)


def business_open():
    buf = silence(1.4)
    for k, st in enumerate((3, 7, 10, 15)):  # C5 E5 G5 C6
        mix_into(buf, bell(note(st), 0.9), at=0.11 * k, gain=0.7)
    for st in (3, 7, 10, 15):
        mix_into(buf, tone(note(st), 0.9, ((1, 1.0), (2, 0.3)), attack=0.02, curve=1.5), at=0.5,
                 gain=0.35)
    return buf


def pile_collect():
    buf = silence(0.5)
    rng = random.Random(11)
    for k in range(6):
        mix_into(buf, bell(2400 + rng.uniform(-300, 500), 0.25, curve=4), at=0.045 * k, gain=0.5)
    return buf


def cup_fill():
    # A short pour, then the cup set on the tray.
    pour = shaped(noise(0.22, 3, lowpass=0.5, highpass=0.05), envelope(int(0.22 * RATE), 0.03, 0.05, 1.0))
    buf = silence(0.32)
    mix_into(buf, pour, gain=0.5)
    mix_into(buf, tone(2900, 0.1, ((1, 1.0), (2.4, 0.3)), attack=0.001, curve=4), at=0.2, gain=0.5)
    return buf


def cup_serve():
    buf = silence(0.25)
    mix_into(buf, tone(2500, 0.12, ((1, 1.0), (2.3, 0.4)), attack=0.001, curve=4), gain=0.6)
    mix_into(buf, tone(3300, 0.12, ((1, 1.0),), attack=0.001, curve=4), at=0.07, gain=0.4)
    return buf


def customer_pay():
    buf = silence(0.5)
    mix_into(buf, shaped(noise(0.04, 5, lowpass=0.8), envelope(int(0.04 * RATE), 0.003, 0, 2)),
             gain=0.3)
    mix_into(buf, bell(note(19), 0.45), at=0.03, gain=0.6)  # E6
    mix_into(buf, bell(note(24), 0.4), at=0.1, gain=0.5)  # A6
    return buf


def kit_handover():
    # A whoosh: noise swelling and fading, brightening as it goes.
    n = int(0.32 * RATE)
    rng = random.Random(7)
    out, lp = [], 0.0
    for i in range(n):
        t = i / n
        lp += (0.05 + 0.35 * t) * (rng.uniform(-1, 1) - lp)
        out.append(lp * math.sin(math.pi * t) ** 2)
    buf = silence(0.36)
    mix_into(buf, out)
    mix_into(buf, tone(180, 0.12, attack=0.002, curve=3), at=0.2, gain=0.4)  # set down
    return buf


def step_snow():
    n = int(0.13 * RATE)
    crunch = shaped(noise(0.13, 21, lowpass=0.35, highpass=0.1), envelope(n, 0.01, 0.02, 1.5))
    # Grains: a rough, crackling edge.
    rng = random.Random(22)
    for i in range(n):
        if rng.random() < 0.02:
            crunch[i] += rng.uniform(-0.6, 0.6) * (1 - i / n)
    return crunch


def step_plaza():
    buf = silence(0.09)
    mix_into(buf, tone(110, 0.08, attack=0.001, curve=4), gain=0.8)
    mix_into(buf, shaped(noise(0.03, 23, lowpass=0.7), envelope(int(0.03 * RATE), 0.001, 0, 3)), gain=0.4)
    return buf


def load_full():
    buf = silence(0.55)
    for k in range(2):
        mix_into(buf, tone(880, 0.16, ((1, 1.0), (3, 0.3), (5, 0.1)), attack=0.005, curve=0.6),
                 at=0.22 * k, gain=0.6)
    return buf


def upgrade():
    buf = silence(0.8)
    mix_into(buf, tone(note(-5), 0.35, ((1, 1.0), (2, 0.4)), attack=0.01, curve=1.0, glide=1.0),
             gain=0.4)
    for k, st in enumerate((10, 14, 17, 22)):
        mix_into(buf, bell(note(st), 0.45), at=0.25 + 0.07 * k, gain=0.5)
    return buf


def cablecar():
    # The haul rope starting: a rising whir with the rattle of the pulleys, then fading out.
    seconds = 2.6
    n = int(seconds * RATE)
    rng = random.Random(31)
    out, phase, lp = [], 0.0, 0.0
    for i in range(n):
        t = i / RATE
        speed = min(1.0, t / 0.8)
        phase += 2 * math.pi * (70 + 50 * speed) / RATE
        hum = 0.5 * math.sin(phase) + 0.25 * math.sin(2 * phase) + 0.1 * math.sin(3 * phase)
        lp += 0.1 * (rng.uniform(-1, 1) - lp)
        rattle = lp * (0.5 + 0.5 * math.sin(2 * math.pi * (6 + 4 * speed) * t)) ** 4
        fade = min(1.0, (seconds - t) / 0.8)
        out.append((hum * 0.6 + rattle * 1.2) * speed * fade)
    return out


def click():
    return tone(1200, 0.025, ((1, 1.0), (2.5, 0.3)), attack=0.0005, curve=5)


# --- loops -------------------------------------------------------------------------------------


def looped(sound, length, fade=0.1):
    """The first `length` seconds of `sound`, its start cross-faded with what follows the end."""
    n, m = int(length * RATE), int(fade * RATE)
    assert len(sound) >= n + m
    out = sound[:n]
    for i in range(m):
        t = i / m
        out[i] = sound[i] * t + sound[n + i] * (1 - t)
    return out


def wrapped(length, render):
    """Renders `render(buf)` into a loop of `length` seconds whose overhang wraps to the start."""
    buf = silence(length)
    render(buf)
    return buf


def plough_engine():
    # One second; every frequency has a whole number of cycles in it, so the loop is seamless.
    def render(buf):
        n = len(buf)
        for i in range(n):
            t = i / RATE
            w = 2 * math.pi * t
            firing = 0.6 + 0.4 * math.sin(w * 25) ** 2
            v = (math.sin(w * 55) + 0.6 * math.sin(w * 110 + 0.3) + 0.35 * math.sin(w * 165 + 1.1)
                 + 0.15 * math.sin(w * 330))
            buf[i] += v * firing
        mix_into(buf, looped(noise(1.2, 41, lowpass=0.05), 1.0), gain=0.6)
    return wrapped(1.0, render)


def plough_blade():
    # Steel scraping packed snow: bright noise, a grinding flutter, crackles.
    def render(buf):
        rng = random.Random(51)
        scrape = noise(1.1, 52, lowpass=0.6, highpass=0.2)
        for i, v in enumerate(scrape):
            t = i / RATE
            scrape[i] = v * (0.7 + 0.3 * math.sin(2 * math.pi * 13 * t))
            if rng.random() < 0.01:
                scrape[i] += rng.uniform(-0.8, 0.8)
        mix_into(buf, looped(scrape, 1.0))
    return wrapped(1.0, render)


def music_winter():
    """A calm minute in four sections of four bars, looping back to its start without a seam:

    A   Am - F - C - G, a soft pad and a sparse bell line;
    A'  the same chords, the line answered and a quiet harp-like arpeggio under it;
    B   F - G - Em - Am, the line climbing higher over the arpeggio;
    A"  Am - F - C - G again, the pad thinner and the line falling back towards A, ready for
        the start."""
    bar = 4.0
    a_chords = [(-12, -5, 0, 3), (-16, -9, -4, 0), (-9, -5, -2, 3), (-14, -7, -2, 2)]
    b_chords = [(-16, -9, -4, 0), (-14, -7, -2, 2), (-17, -10, -5, -2), (-12, -5, 0, 3)]
    sections = [
        # chords, pad gain, arpeggio, melody (seconds into the section, semitones from A4)
        (a_chords, 0.18, False,
         [(0.0, 12), (1.5, 15), (2.5, 10), (4.0, 8), (5.5, 12), (8.0, 7), (9.0, 10),
          (10.5, 15), (12.0, 14), (13.0, 12), (14.5, 10)]),
        (a_chords, 0.17, True,
         [(0.0, 15), (1.0, 12), (2.5, 10), (4.0, 12), (5.0, 8), (6.5, 7), (8.0, 10),
          (9.5, 12), (10.5, 15), (12.0, 14), (13.5, 10), (14.5, 7)]),
        (b_chords, 0.17, True,
         [(0.0, 12), (1.0, 15), (2.5, 17), (4.0, 14), (5.0, 17), (6.5, 10), (8.0, 10),
          (9.0, 14), (10.5, 7), (12.0, 12), (13.0, 15), (14.5, 19)]),
        (a_chords, 0.14, False,
         [(0.0, 15), (2.5, 12), (4.0, 8), (6.5, 7), (8.0, 10), (10.5, 3), (12.0, 5),
          (14.0, 0)]),
    ]
    length = bar * 4 * len(sections)
    buf = silence(length)

    def pad(freq, seconds):
        n = int(seconds * RATE)
        out = []
        attack, release = 1.2 * RATE, 1.5 * RATE
        for i in range(n):
            t = i / RATE
            a = min(1.0, i / attack, (n - i) / release)
            v = (math.sin(2 * math.pi * freq * t) + 0.6 * math.sin(2 * math.pi * freq * 1.003 * t)
                 + 0.2 * math.sin(2 * math.pi * freq * 2 * t))
            out.append(v * a)
        return out

    def pluck(freq):
        return tone(freq, 1.4, ((1, 1.0), (2, 0.3), (3, 0.08)), attack=0.004, curve=3.5)

    for s, (chords, pad_gain, arpeggio, melody) in enumerate(sections):
        start = s * 4 * bar
        for k, chord in enumerate(chords):
            at = start + k * bar
            for st in chord:
                mix_into(buf, pad(note(st - 12), bar + 1.2), at=at, gain=pad_gain, wrap=True)
            mix_into(buf, pad(note(chord[0] - 24), bar + 1.2), at=at, gain=0.22, wrap=True)
            if arpeggio:
                # Up and back down the chord an octave above the pad, a note every half second.
                tones = list(chord[1:]) + [chord[1] + 12]
                for j, st in enumerate(tones + tones[-2:0:-1] + [chord[1]] * 2):
                    mix_into(buf, pluck(note(st)), at=at + 0.5 * j, gain=0.05 if j % 2 else 0.07,
                             wrap=True)
        for at, st in melody:
            mix_into(buf, bell(note(st), 2.0, curve=2.5), at=start + at, gain=0.16, wrap=True)
    return buf


SOUNDS = {
    "zone_coin": zone_coin,
    "sell_coin": sell_coin,
    "business_open": business_open,
    "pile_collect": pile_collect,
    "cup_fill": cup_fill,
    "cup_serve": cup_serve,
    "customer_pay": customer_pay,
    "kit_handover": kit_handover,
    "step_snow": step_snow,
    "step_plaza": step_plaza,
    "load_full": load_full,
    "upgrade": upgrade,
    "cablecar": cablecar,
    "click": click,
    "plough_engine": plough_engine,
    "plough_blade": plough_blade,
}

PEAKS = {"step_snow": 0.5, "step_plaza": 0.4, "click": 0.5, "zone_coin": 0.5, "sell_coin": 0.45,
         "plough_engine": 0.5, "plough_blade": 0.35}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, make in SOUNDS.items():
        write(name, make(), PEAKS.get(name, 0.8))
    write("music_winter", music_winter(), 0.55, half_rate=True)


if __name__ == "__main__":
    main()
