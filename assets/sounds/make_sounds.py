#!/usr/bin/env python3
"""Makes the game's sounds: 16-bit mono WAV files at 44.1 kHz, synthesised from sine waves and
filtered noise with nothing but the standard library. Run it from anywhere; it writes next to
itself. The same seed gives the same files, so a re-run changes nothing.

  click           the menu and panel buttons (60 ms)
  locked          a tap on something still locked (0.25 s)
  engine_hum      a diesel idling, loops without a seam (2 s)
  dig             the bucket biting into soil (1.2 s)
  dump            spoil pouring out of the bucket (1.5 s)
  level_complete  a rising fanfare (1.6 s)
  game_over       a falling phrase (1.3 s)
  music_career    the career's music: a steady C major groove at 120 bpm, loops without a seam (8 s)
  music_pipeline  the pipeline's music: an easy A minor walk at 96 bpm, loops without a seam (10 s)
  hydraulic_whine the pump and valves while a joint moves, loops without a seam (1 s)
  clunk           a joint running into its end stop (0.35 s)
  rock_break      a piece of rock cracking loose and tumbling (0.9 s)
  magnet_grab     the magnet switching on and a load clanging onto it (0.45 s)
  magnet_release  the magnet letting go: its hum dies away (0.5 s)
"""
import math
import os
import random
import struct
import wave

RATE = 44100
HERE = os.path.dirname(os.path.abspath(__file__))


def write(name, samples, peak=0.85):
    """Normalises to `peak` of full scale and writes name.wav."""
    top = max(1e-9, max(abs(s) for s in samples))
    gain = peak / top
    frames = b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s * gain)) * 32767)) for s in samples)
    with wave.open(os.path.join(HERE, name + ".wav"), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


def n_of(seconds):
    return int(round(seconds * RATE))


def lowpass(x, cutoff, passes=1, circular=False):
    """One-pole low-pass at `cutoff` Hz. Circular: the filter runs round the buffer once first,
    so the end flows into the start (for loops)."""
    a = 1.0 - math.exp(-2.0 * math.pi * cutoff / RATE)
    out = list(x)
    for _ in range(passes):
        y = 0.0
        if circular:
            for s in out:
                y += a * (s - y)
        res = []
        for s in out:
            y += a * (s - y)
            res.append(y)
        out = res
    return out


def highpass(x, cutoff):
    low = lowpass(x, cutoff)
    return [s - l for s, l in zip(x, low)]


def fade(x, fade_in=0.002, fade_out=0.01):
    """Short ramps at both ends, so no sound starts or stops with a click."""
    n = len(x)
    a, b = n_of(fade_in), n_of(fade_out)
    out = list(x)
    for i in range(min(a, n)):
        out[i] *= i / a
    for i in range(min(b, n)):
        out[n - 1 - i] *= i / b
    return out


def tone(freq, seconds, decay=0.0, shape="sine", phase=0.0):
    out = []
    for i in range(n_of(seconds)):
        t = i / RATE
        p = (freq * t + phase) % 1.0
        if shape == "sine":
            v = math.sin(2 * math.pi * p)
        elif shape == "triangle":
            v = 4 * abs(p - 0.5) - 1
        else:  # a soft square: a few odd harmonics
            v = sum(math.sin(2 * math.pi * k * freq * t) / k for k in (1, 3, 5, 7))
        out.append(v * math.exp(-decay * t))
    return out


def mix_into(dst, src, at=0, gain=1.0):
    for i, s in enumerate(src):
        j = at + i
        if j < len(dst):
            dst[j] += s * gain


def click(rng):
    n = n_of(0.06)
    out = [0.0] * n
    mix_into(out, tone(1900, 0.06, decay=90), gain=0.6)
    mix_into(out, tone(190, 0.06, decay=60), gain=0.7)
    noise = highpass([rng.uniform(-1, 1) for _ in range(n_of(0.008))], 2500)
    mix_into(out, noise, gain=0.5)
    write("click", fade(out, 0.0005, 0.01), peak=0.7)


def locked(rng):
    out = [0.0] * n_of(0.25)
    for k, f in enumerate((220, 165)):
        mix_into(out, tone(f, 0.11, decay=18, shape="square"), at=n_of(0.12 * k), gain=0.5)
    write("locked", fade(lowpass(out, 2500)), peak=0.6)


def engine_hum(rng):
    seconds = 2.0
    n = n_of(seconds)
    out = [0.0] * n
    # Firing strokes: 54 in the loop (a four-cylinder diesel near 800 rpm), each a thump of
    # low noise; their tails wrap round the end, so the loop has no seam.
    strokes = 54
    period = n / strokes
    for k in range(strokes):
        start = int(k * period)
        amp = 0.8 + 0.4 * rng.random()
        for i in range(int(period * 1.6)):
            t = i / RATE
            out[(start + i) % n] += amp * rng.uniform(-1, 1) * math.exp(-t * 55)
    out = lowpass(out, 240, passes=2, circular=True)
    # The engine's body: harmonics of the firing rate, whole cycles in the loop.
    base = strokes / seconds
    for h, g in ((1, 0.5), (2, 0.35), (3, 0.2), (4, 0.12), (6, 0.05)):
        for i in range(n):
            out[i] += g * math.sin(2 * math.pi * base * h * i / RATE)
    # A slight roughness, also whole cycles: 3 swells a loop.
    for i in range(n):
        out[i] *= 0.85 + 0.15 * math.sin(2 * math.pi * 1.5 * i / RATE)
    write("engine_hum", out, peak=0.6)


def grains(rng, seconds, density, bright, envelope):
    """Gravel: many short noisy grains, band-limited, under an envelope."""
    n = n_of(seconds)
    out = [0.0] * n
    t = 0.0
    while t < seconds:
        t += rng.expovariate(density)
        at = n_of(t)
        if at >= n:
            break
        length = n_of(rng.uniform(0.004, 0.02))
        amp = envelope(t / seconds) * rng.uniform(0.3, 1.0)
        g = [rng.uniform(-1, 1) * amp * math.exp(-i / max(1, length) * 4) for i in range(length)]
        mix_into(out, g, at=at)
    return highpass(lowpass(out, bright, passes=2), 120)


def dig(rng):
    out = grains(rng, 1.2, 420, 1800, lambda x: (1 - x) ** 1.4 * min(1.0, x * 12 + 0.3))
    thud = [math.sin(2 * math.pi * (70 - 25 * i / RATE) * i / RATE) * math.exp(-i / RATE * 9) for i in range(n_of(0.5))]
    mix_into(out, thud, gain=2.5)
    write("dig", fade(out), peak=0.8)


def dump(rng):
    out = grains(rng, 1.5, 700, 2600, lambda x: math.sin(math.pi * min(1.0, x * 1.15)) ** 0.7)
    write("dump", fade(out, 0.01, 0.05), peak=0.75)


def melody(notes, note_len, tail, shape, decay):
    total = len(notes) * note_len + tail
    out = [0.0] * n_of(total)
    for k, chord in enumerate(notes):
        length = note_len + (tail if k == len(notes) - 1 else 0.0)
        for f in chord:
            # A quarter cycle in, a triangle starts at zero like a sine does.
            note = fade(tone(f, length, decay=decay, shape=shape, phase=0.25 if shape == "triangle" else 0.0), 0.003, 0.02)
            mix_into(out, note, at=n_of(k * note_len), gain=0.4)
            mix_into(out, fade(tone(2 * f, length, decay=decay * 1.5), 0.003, 0.02), at=n_of(k * note_len), gain=0.1)
    return fade(out, 0.003, 0.08)


def level_complete(rng):
    c5, e5, g5, c6 = 523.25, 659.25, 783.99, 1046.5
    out = melody([[c5], [e5], [g5], [c5, e5, g5, c6]], 0.13, 1.0, "triangle", 3.0)
    write("level_complete", lowpass(out, 6000), peak=0.7)


def game_over(rng):
    g4, eb4, c4, g3 = 392.0, 311.13, 261.63, 196.0
    out = melody([[g4], [eb4], [c4], [g3, c4]], 0.2, 0.6, "square", 2.5)
    write("game_over", lowpass(out, 2200), peak=0.65)


def music_loop(seconds, beat, bars, bass_shape, lead, lead_shape):
    """A loop of `bars` (each a list of chord frequencies, one chord a bar of four beats): a bass
    note on every beat, the chord struck on beats one and three, and `lead` (one frequency or
    None a beat) on top. Notes that ring past the end wrap round to its start, so the loop has
    no seam."""
    total = n_of(seconds)
    out = [0.0] * total

    def put(note, at, gain):
        start = n_of(at)
        for i, v in enumerate(note):
            out[(start + i) % total] += v * gain

    for b, chord in enumerate(bars):
        for k in range(4):
            t = (4 * b + k) * beat
            root = chord[0] / 2
            put(fade(tone(root if k % 2 == 0 else root * 1.5, beat * 0.9, decay=4.0, shape=bass_shape), 0.004, 0.03), t, 0.5)
            if k in (0, 2):
                for f in chord:
                    put(fade(tone(f, beat * 1.8, decay=2.0, shape="sine"), 0.01, 0.2), t, 0.16)
    for k, f in enumerate(lead):
        if f:
            put(fade(tone(f, beat * 0.8, decay=3.0, shape=lead_shape, phase=0.25 if lead_shape == "triangle" else 0.0), 0.004, 0.05),
                k * beat, 0.22)
    return lowpass(out, 5000, circular=True)


def music_career(rng):
    c4, e4, g4, a4, f4, d4, b4 = 261.63, 329.63, 392.0, 440.0, 349.23, 293.66, 493.88
    bars = [[c4, e4, g4], [a4 / 2 * 2, c4 * 2 / 2, e4], [f4, a4, c4 * 2], [g4, b4, d4 * 2]]
    lead = [g4 * 2, None, e4 * 2, None, a4 * 2, g4 * 2, None, e4 * 2, f4 * 2, None, a4 * 2, None, g4 * 2, None, d4 * 2, None]
    write("music_career", music_loop(8.0, 0.5, bars, "triangle", lead, "triangle"), peak=0.6)


def music_pipeline(rng):
    a3, c4, e4, d4, f4, g4, b3 = 220.0, 261.63, 329.63, 293.66, 349.23, 392.0, 246.94
    bars = [[a3, c4, e4], [f4 / 2, a3, c4], [c4, e4, g4], [g4 / 2, b3, d4]]
    lead = [e4 * 2, None, None, c4 * 2, d4 * 2, None, c4 * 2, None, g4 * 2, None, e4 * 2, None, d4 * 2, b3 * 2, None, None]
    write("music_pipeline", music_loop(10.0, 0.625, bars, "sine", lead, "sine"), peak=0.6)


def hydraulic_whine(rng):
    seconds = 1.0
    n = n_of(seconds)
    # The pump: a whine of whole-cycle harmonics (so the loop has no seam), with a slight
    # warble from the pistons, also whole cycles.
    out = [0.0] * n
    base = 310.0  # Hz, 310 cycles a loop
    for h, g in ((1, 0.5), (2, 0.3), (3, 0.18), (5, 0.08), (7, 0.04)):
        for i in range(n):
            out[i] += g * math.sin(2 * math.pi * base * h * i / RATE)
    for i in range(n):
        out[i] *= 0.8 + 0.2 * math.sin(2 * math.pi * 9 * i / RATE)
    # Oil hissing through the valves: noise, band-limited round the loop.
    hiss = lowpass([rng.uniform(-1, 1) for _ in range(n)], 3000, passes=2, circular=True)
    hiss_low = lowpass(hiss, 600, circular=True)
    for i in range(n):
        out[i] += 0.5 * (hiss[i] - hiss_low[i])
    write("hydraulic_whine", out, peak=0.5)


def clunk(rng):
    n = n_of(0.35)
    out = [0.0] * n
    # Steel on steel: a low knock and two short, inharmonic rings.
    mix_into(out, [math.sin(2 * math.pi * (95 - 40 * i / RATE) * i / RATE) * math.exp(-i / RATE * 22) for i in range(n)], gain=1.0)
    for f, d, g in ((587.0, 30, 0.25), (1433.0, 45, 0.12)):
        mix_into(out, tone(f, 0.35, decay=d), gain=g)
    mix_into(out, lowpass([rng.uniform(-1, 1) for _ in range(n_of(0.015))], 2000), gain=0.8)
    write("clunk", fade(out, 0.0005, 0.03), peak=0.8)


def rock_break(rng):
    n = n_of(0.9)
    out = [0.0] * n
    # The crack: a sharp burst of bright noise.
    crack = highpass([rng.uniform(-1, 1) * math.exp(-i / RATE * 60) for i in range(n_of(0.08))], 900)
    mix_into(out, crack, gain=1.6)
    # The piece tumbling: coarse grains, thinning out, and a low thump as it lands.
    mix_into(out, grains(rng, 0.9, 160, 1200, lambda x: (1 - x) ** 2 * min(1.0, x * 6 + 0.2)), gain=1.0)
    thump = [math.sin(2 * math.pi * (60 - 20 * i / RATE) * i / RATE) * math.exp(-i / RATE * 14) for i in range(n_of(0.4))]
    mix_into(out, thump, at=n_of(0.18), gain=1.4)
    write("rock_break", fade(out, 0.0005, 0.05), peak=0.8)


def magnet_grab(rng):
    n = n_of(0.45)
    out = [0.0] * n
    # The coil's mains hum swelling in, then the load clanging onto the plate.
    for i in range(n):
        t = i / RATE
        out[i] += 0.3 * min(1.0, t / 0.05) * math.exp(-t * 5) * (math.sin(2 * math.pi * 100 * t) + 0.5 * math.sin(2 * math.pi * 300 * t))
    at = n_of(0.06)
    mix_into(out, tone(820.0, 0.35, decay=18), at=at, gain=0.35)
    mix_into(out, tone(1290.0, 0.35, decay=26), at=at, gain=0.2)
    mix_into(out, [math.sin(2 * math.pi * 130 * i / RATE) * math.exp(-i / RATE * 25) for i in range(n_of(0.3))], at=at, gain=0.8)
    write("magnet_grab", fade(out, 0.002, 0.04), peak=0.75)


def magnet_release(rng):
    n = n_of(0.5)
    out = [0.0] * n
    # The hum dropping in pitch and dying away as the coil lets go.
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = 100 - 40 * t
        phase += f / RATE
        out[i] = 0.5 * math.exp(-t * 7) * (math.sin(2 * math.pi * phase) + 0.4 * math.sin(2 * math.pi * 3 * phase))
    mix_into(out, tone(640.0, 0.2, decay=30), gain=0.12)
    write("magnet_release", fade(out, 0.002, 0.05), peak=0.65)


if __name__ == "__main__":
    rng = random.Random(20261223)
    for make in (click, locked, engine_hum, dig, dump, level_complete, game_over, music_career, music_pipeline,
                 hydraulic_whine, clunk, rock_break, magnet_grab, magnet_release):
        make(rng)
        print("made", make.__name__ + ".wav")
