#!/usr/bin/python3
"""Small deterministic chiptune synthesiser for the game's sound effects and music.

Reads a recipe text file (assets-src/sound/sfx/*.txt or assets-src/sound/music/*.txt) and writes a
mono 16-bit WAV. Only the Python standard library is used, so the pipeline needs no extra packages.

Recipe lines (a '#' at the start or after a space starts a comment):
  rate 44100                      sample rate (default 44100: keeps the MP3 start latency short)
  length 0.4                      total length in seconds (effects; default: end of the last note)
  gain 0.9                        output gain before the final soft clip
  level -3                        effect loudness: peak level in dB after normalising (build_sound.sh)
  tone key=value ...              one note of an effect (see Voice for the keys)
  tempo 128                       music: beats per minute; a step is a sixteenth note
  bars 16                         music: length of the loop in 4/4 bars
  voice NAME key=value ...        music: a named instrument (same keys as tone, minus timing)
  pat NAME: tokens                music: a pattern of steps; tokens NOTE[:steps], '.'[:steps] rest,
                                  [C4 E4 G4]:steps arpeggio (one note per step), drum letters k s h
  song VOICE: PAT PAT*2 ...       music: the patterns one voice plays, in order, looping to fill
Music is rendered as an exact loop: tails that run past the end are wrapped to the start, and the
first and last few milliseconds are faded so the join never clicks.
"""
import math
import random
import re
import struct
import sys
import wave

NOTE_RE = re.compile(r"^([A-Ga-g])([#b]?)(-?\d)$")
SEMI = {"c": 0, "d": 2, "e": 4, "f": 5, "g": 7, "a": 9, "b": 11}


def note_freq(text):
    """'A4' -> 440.0; plain numbers are frequencies in Hz."""
    m = NOTE_RE.match(text)
    if not m:
        return float(text)
    n = SEMI[m.group(1).lower()] + {"#": 1, "b": -1, "": 0}[m.group(2)]
    midi = 12 * (int(m.group(3)) + 1) + n
    return 440.0 * 2 ** ((midi - 69) / 12.0)


class Voice:
    """Instrument settings. wave: square, triangle, saw, sine, noise, kick, snare, hat."""

    DEFAULTS = dict(wave="square", duty=0.5, vol=0.3, a=0.004, dec=0.0, sus=1.0, r=0.05,
                    vib=0.0, vibf=6.0, f1=None, lp=0.0, hp=0.0, slide="exp", seed=1, oct=0)

    def __init__(self, **kw):
        self.p = dict(self.DEFAULTS)
        self.p.update(kw)

    def with_(self, **kw):
        v = Voice(**self.p)
        v.p.update(kw)
        return v


def parse_kv(tokens):
    out = {}
    for t in tokens:
        if "=" not in t:
            raise ValueError("expected key=value, got %r" % t)
        k, v = t.split("=", 1)
        if k in ("wave", "slide"):
            out[k] = v
        elif k in ("f", "f1"):
            out[k] = note_freq(v)
        else:
            out[k] = float(v)
    return out


def render_tone(buf, rate, t0, dur, freq, p, rng):
    """Adds one note to buf (a list of floats). dur is the held time; the release follows it."""
    wave_ = p["wave"]
    a, dec, sus, r = p["a"], p["dec"], p["sus"], p["r"]
    vol = p["vol"]
    f1 = p["f1"]
    if p.get("oct"):
        freq *= 2 ** p["oct"]
    total = dur + r
    n = int(total * rate)
    start = int(round(t0 * rate))
    phase = 0.0
    noise_val = 0.0
    noise_phase = 1.0
    lp_state = 0.0
    hp_prev_in = 0.0
    hp_state = 0.0
    lp_k = 1.0 - math.exp(-2 * math.pi * p["lp"] / rate) if p["lp"] > 0 else 1.0
    hp_k = math.exp(-2 * math.pi * p["hp"] / rate) if p["hp"] > 0 else 0.0
    duty = p["duty"]
    vib, vibf = p["vib"], p["vibf"]
    for i in range(n):
        t = i / rate
        # envelope: attack, decay to sustain, hold, release
        if t < a:
            env = t / a if a > 0 else 1.0
        elif t < a + dec:
            env = 1.0 - (1.0 - sus) * (t - a) / dec
        elif t < dur:
            env = sus
        else:
            held = sus if dur >= a + dec else (min(1.0, dur / a) if a > 0 else 1.0)
            env = held * max(0.0, 1.0 - (t - dur) / r) if r > 0 else 0.0
        if env <= 0.0 and t > dur:
            continue
        # pitch: optional slide to f1 over the held time, optional vibrato
        f = freq
        if f1 is not None and dur > 0:
            k = min(1.0, t / dur)
            f = freq * (f1 / freq) ** k if p["slide"] == "exp" else freq + (f1 - freq) * k
        if vib > 0:
            f *= 2 ** (vib * math.sin(2 * math.pi * vibf * t) / 12.0)
        if wave_ == "kick":
            f = 45.0 + (freq - 45.0) * math.exp(-t * 30.0)
        phase += f / rate
        ph = phase - math.floor(phase)
        if wave_ == "square":
            s = 1.0 if ph < duty else -1.0
        elif wave_ == "triangle":
            s = 4.0 * ph - 1.0 if ph < 0.5 else 3.0 - 4.0 * ph
        elif wave_ == "saw":
            s = 2.0 * ph - 1.0
        elif wave_ in ("sine", "kick"):
            s = math.sin(2 * math.pi * ph)
        elif wave_ in ("noise", "snare", "hat"):
            # sample-and-hold noise at freq gives pitched, chip-like noise
            noise_phase += f / rate
            if noise_phase >= 1.0:
                noise_phase -= math.floor(noise_phase)
                noise_val = rng.uniform(-1.0, 1.0)
            s = noise_val
            if wave_ == "snare":
                s = 0.7 * s + 0.5 * math.sin(2 * math.pi * 190.0 * t)
        else:
            raise ValueError("unknown wave %r" % wave_)
        if lp_k < 1.0:
            lp_state += lp_k * (s - lp_state)
            s = lp_state
        if hp_k > 0.0:
            hp_state = hp_k * (hp_state + s - hp_prev_in)
            hp_prev_in = s
            s = hp_state
        j = start + i
        if 0 <= j < len(buf):
            buf[j] += s * env * vol
        elif j >= len(buf):
            buf.append(s * env * vol) if j == len(buf) else None


def soft_clip(x):
    return math.tanh(x)


def write_wav(path, samples, rate):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        frames = bytearray()
        for s in samples:
            v = int(max(-1.0, min(1.0, s)) * 32000)
            frames += struct.pack("<h", v)
        w.writeframes(bytes(frames))


def fade_edges(buf, rate, ms):
    n = min(len(buf) // 2, int(rate * ms / 1000.0))
    for i in range(n):
        g = i / n
        buf[i] *= g
        buf[-1 - i] *= g


def render_effect(lines, rate_default=44100):
    rate, length, gain = rate_default, None, 1.0
    tones = []
    for ln in lines:
        parts = ln.split()
        if parts[0] == "rate":
            rate = int(parts[1])
        elif parts[0] == "length":
            length = float(parts[1])
        elif parts[0] == "gain":
            gain = float(parts[1])
        elif parts[0] == "level":
            pass  # the final loudness, applied by tools/build_sound.sh after peak normalisation
        elif parts[0] == "tone":
            tones.append(parse_kv(parts[1:]))
        else:
            raise ValueError("unknown line: %s" % ln)
    if length is None:
        length = max(t.get("t", 0.0) + t.get("d", 0.1) + t.get("r", 0.05) for t in tones)
    buf = [0.0] * int(length * rate)
    for idx, kv in enumerate(tones):
        v = Voice(**{k: x for k, x in kv.items() if k not in ("t", "d", "f")})
        rng = random.Random(int(v.p["seed"]) * 7919 + idx)
        render_tone(buf, rate, kv.get("t", 0.0), kv.get("d", 0.1), kv.get("f", 440.0), v.p, rng)
    del buf[int(length * rate):]
    out = [soft_clip(s * gain) for s in buf]
    fade_edges(out, rate, 3)
    return out, rate


TOKEN_RE = re.compile(r"^(\[[^\]]*\]|[^:\s]+)(?::(\d+))?$")


def tokenize_pattern(text):
    # keep bracketed arpeggios together
    return re.findall(r"\[[^\]]*\](?::\d+)?|\S+", text)


def render_music(lines, rate_default=44100):
    rate, tempo, bars, gain = rate_default, 120.0, 8, 1.0
    voices, pats, songs = {}, {}, []
    for ln in lines:
        head, _, rest = ln.partition(" ")
        if head == "rate":
            rate = int(rest)
        elif head == "tempo":
            tempo = float(rest)
        elif head == "bars":
            bars = int(rest)
        elif head == "gain":
            gain = float(rest)
        elif head == "voice":
            parts = rest.split()
            voices[parts[0]] = Voice(**parse_kv(parts[1:]))
        elif head == "pat":
            name, _, body = rest.partition(":")
            pats[name.strip()] = tokenize_pattern(body)
        elif head == "song":
            name, _, body = rest.partition(":")
            seq = []
            for tok in body.split():
                pname, _, times = tok.partition("*")
                if pname not in pats:
                    raise ValueError("unknown pattern %r" % pname)
                seq += [pname] * (int(times) if times else 1)
            songs.append((name.strip(), seq))
        else:
            raise ValueError("unknown line: %s" % ln)
    step = 60.0 / tempo / 4.0
    total_steps = bars * 16
    n = int(round(total_steps * step * rate))
    loop = [0.0] * n
    drum_voice = {
        "k": Voice(wave="kick", vol=0.55, a=0.001, r=0.12, f=150.0),
        "s": Voice(wave="snare", vol=0.25, a=0.001, r=0.12, lp=6000),
        "h": Voice(wave="hat", vol=0.08, a=0.001, r=0.035, hp=5000),
    }
    drum_freq = {"k": 150.0, "s": 9000.0, "h": 16000.0}
    for vname, seq in songs:
        voice = voices.get(vname)
        rng = random.Random(sum(map(ord, vname)))  # fixed seed: deterministic noise
        pos = 0
        si = 0
        while pos < total_steps:
            for tok in pats[seq[si % len(seq)]]:
                m = TOKEN_RE.match(tok)
                if not m:
                    raise ValueError("bad token %r" % tok)
                what, steps = m.group(1), int(m.group(2) or 1)
                t0 = pos * step
                if pos >= total_steps:
                    break
                if what == "." or what == "-":
                    pass
                elif what.startswith("["):
                    notes = what[1:-1].split()
                    for k in range(steps):
                        f = note_freq(notes[k % len(notes)])
                        render_tone(loop, rate, t0 + k * step, step * 0.6, f, voice.p, rng)
                elif what in drum_voice and (voice is None or voice.p["wave"] == "drums"):
                    dv = drum_voice[what]
                    vol_scale = voice.p["vol"] if voice is not None else 1.0
                    render_tone(loop, rate, t0, 0.01, drum_freq[what],
                                dv.with_(vol=dv.p["vol"] * vol_scale / 0.3).p, rng)
                else:
                    f = note_freq(what)
                    render_tone(loop, rate, t0, steps * step * 0.92, f, voice.p, rng)
                pos += steps
            si += 1
    out = wrap_tail(loop, n)
    out = [soft_clip(s * gain) for s in out]
    fade_edges(out, rate, 6)
    return out, rate


def wrap_tail(buf, n):
    out = buf[:n]
    for i in range(n, len(buf)):
        out[i % n] += buf[i]
    return out


def main():
    if len(sys.argv) != 3:
        print("usage: synth.py RECIPE.txt OUT.wav", file=sys.stderr)
        return 2
    with open(sys.argv[1]) as f:
        # '#' starts a comment only at the start of a line or after a space (C#5 is a note)
        lines = [re.split(r"(?:^|\s)#", ln, 1)[0].strip() for ln in f]
    lines = [ln for ln in lines if ln]
    try:
        if any(ln.startswith(("tempo", "song")) for ln in lines):
            samples, rate = render_music(lines)
        else:
            samples, rate = render_effect(lines)
    except (ValueError, KeyError, IndexError) as e:
        print("synth.py: %s: %s" % (sys.argv[1], e), file=sys.stderr)
        return 1
    write_wav(sys.argv[2], samples, rate)
    return 0


if __name__ == "__main__":
    sys.exit(main())
