#!/usr/bin/python3
"""Checks that every asset listed in tools/asset_manifest.txt exists where the game looks for it,
that pictures are valid PNGs (with the sizes the manifest asks), that sprite sheets parse, point
at an existing texture and keep every frame inside it, and that listed frames exist.
Standard library only, so it can run as a test. Usage: check_assets.py [ASSETS_DIR] [MANIFEST]"""
import os
import plistlib
import re
import struct
import sys

SEARCH = ["", "fonts", "res", "modelRes", "level", "sound", "spritesheet", "background", "animation"]


def expand(pattern):
    m = re.search(r"\{([^}]*)\}", pattern)
    if not m:
        return [pattern]
    body = m.group(1)
    r = re.fullmatch(r"(\d+)\.\.(\d+)", body)
    if r:
        a, b = r.group(1), r.group(2)
        width = len(a) if a.startswith("0") else 0
        opts = [str(i).zfill(width) for i in range(int(a), int(b) + 1)]
    else:
        opts = body.split(",")
    out = []
    for o in opts:
        out += expand(pattern[:m.start()] + o + pattern[m.end():])
    return out


def resolve(root, name):
    for d in SEARCH:
        p = os.path.join(root, d, name)
        if os.path.isfile(p):
            return p
    return None


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if len(head) < 24 or head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def parse_rect(text):
    nums = [int(float(n)) for n in re.findall(r"-?\d+(?:\.\d+)?", text)]
    return nums


def check_sheet(root, path, errors, frame_names):
    try:
        with open(path, "rb") as f:
            doc = plistlib.load(f)
        frames, meta = doc["frames"], doc["metadata"]
        tex = meta["textureFileName"]
    except Exception as e:  # any malformed sheet is a finding, not a crash
        errors.append("%s: not a sprite sheet (%s)" % (path, e))
        return
    tex_path = os.path.join(os.path.dirname(path), tex)
    size = png_size(tex_path) if os.path.isfile(tex_path) else None
    if size is None:
        errors.append("%s: texture %s missing or not a PNG" % (path, tex))
        return
    if parse_rect(meta.get("size", "")) != list(size):
        errors.append("%s: metadata size %s but texture is %dx%d" % (path, meta.get("size"), *size))
    for name, fr in frames.items():
        x, y, w, h = parse_rect(fr["frame"])
        if fr.get("rotated"):
            w, h = h, w
        if x < 0 or y < 0 or x + w > size[0] or y + h > size[1]:
            errors.append("%s: frame %s lies outside the texture" % (path, name))
        if name in frame_names and frame_names[name] != path:
            errors.append("frame %s is in both %s and %s" % (name, frame_names[name], path))
        frame_names[name] = path
    return frames


def check_plist(root, path, errors, sheets, frame_names):
    """A sprite sheet (has "frames") or a particle file (has "textureFileName" and "maxParticles")."""
    try:
        with open(path, "rb") as f:
            doc = plistlib.load(f)
    except Exception as e:  # a malformed file is a finding, not a crash
        errors.append("%s: not a property list (%s)" % (path, e))
        return
    if "frames" in doc:
        sheets[path] = check_sheet(root, path, errors, frame_names) or {}
    elif "maxParticles" in doc:
        tex = doc.get("textureFileName", "")
        if not (tex and (os.path.isfile(os.path.join(os.path.dirname(path), tex)) or resolve(root, tex))) \
                and not doc.get("textureImageData"):
            errors.append("%s: particle texture %r missing" % (path, tex))
        if doc.get("maxParticles", 0) <= 0 or doc.get("particleLifespan", 0) <= 0:
            errors.append("%s: particle file emits nothing" % path)
    else:
        errors.append("%s: neither a sprite sheet nor a particle file" % path)


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    root = argv[0] if argv else os.path.join(here, "..", "assets")
    manifest = argv[1] if len(argv) > 1 else os.path.join(here, "asset_manifest.txt")
    errors, checked = [], 0
    sheets, frame_names = {}, {}
    with open(manifest) as f:
        lines = [ln.strip() for ln in f if ln.strip() and not ln.lstrip().startswith("#")]
    for ln in lines:
        parts = ln.split()
        if parts[0] == "frame" and len(parts) == 4 and parts[2] == "in":
            p = resolve(root, parts[3])
            if p is None:
                errors.append("%s: sheet missing" % parts[3])
                continue
            if p not in sheets:
                sheets[p] = check_sheet(root, p, errors, frame_names) or {}
            for fname in expand(parts[1]):
                if fname not in sheets[p]:
                    errors.append("%s: no frame %s" % (parts[3], fname))
                checked += 1
            continue
        if parts[0] in ("size", "height") and len(parts) == 3:
            p = resolve(root, parts[1])
            sz = png_size(p) if p else None
            want = parts[2]
            got = "%dx%d" % sz if sz else "missing"
            if sz is None or (parts[0] == "size" and got != want) or (parts[0] == "height" and str(sz[1]) != want):
                errors.append("%s: expected %s %s, got %s" % (parts[1], parts[0], want, got))
            checked += 1
            continue
        for name in expand(ln):
            checked += 1
            p = resolve(root, name)
            if p is None:
                errors.append("missing: %s" % name)
            elif name.endswith(".png") and png_size(p) is None:
                errors.append("not a PNG: %s" % name)
            elif name.endswith(".plist") and p not in sheets:
                check_plist(root, p, errors, sheets, frame_names)
            elif name.endswith(".mp3"):
                with open(p, "rb") as fh:
                    head = fh.read(3)
                if head != b"ID3" and not (head[0] == 0xFF and head[1] & 0xE0 == 0xE0):
                    errors.append("not an MP3: %s" % name)
    # every shipped sheet must parse, listed or not
    sheet_dir = os.path.join(root, "spritesheet")
    if os.path.isdir(sheet_dir):
        for f in sorted(os.listdir(sheet_dir)):
            p = os.path.join(sheet_dir, f)
            if f.endswith(".plist") and p not in sheets:
                sheets[p] = check_sheet(root, p, errors, frame_names) or {}
    for e in errors:
        print("check_assets: " + e)
    print("check_assets: %d names checked, %d problems" % (checked, len(errors)))
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
