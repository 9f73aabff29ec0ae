#!/usr/bin/python3
"""Writes the particle system files (the property-list format that common particle editors export:
emitter type, life, speed, angle, gravity or radius motion, sizes, start/finish colours with
variances, blend factors and a texture file relative to the file's folder).
Usage: gen_particles.py [OUT_DIR] (default assets/res)."""
import os
import plistlib
import sys

ONE, SRC_ALPHA, ONE_MINUS_SRC_ALPHA = 1, 770, 771


def rgba(hexcol, a=1.0):
    h = hexcol.lstrip("#")
    return [int(h[i:i + 2], 16) / 255.0 for i in (0, 2, 4)] + [a]


BASE = dict(
    emitterType=0, duration=-1.0, maxParticles=30, particleLifespan=1.0, particleLifespanVariance=0.2,
    angle=90.0, angleVariance=0.0, speed=0.0, speedVariance=0.0, gravityx=0.0, gravityy=0.0,
    radialAcceleration=0.0, radialAccelVariance=0.0, tangentialAcceleration=0.0, tangentialAccelVariance=0.0,
    sourcePositionx=0.0, sourcePositiony=0.0, sourcePositionVariancex=0.0, sourcePositionVariancey=0.0,
    startParticleSize=16.0, startParticleSizeVariance=0.0, finishParticleSize=4.0, finishParticleSizeVariance=0.0,
    rotationStart=0.0, rotationStartVariance=0.0, rotationEnd=0.0, rotationEndVariance=0.0,
    maxRadius=0.0, maxRadiusVariance=0.0, minRadius=0.0, minRadiusVariance=0.0, rotatePerSecond=0.0,
    rotatePerSecondVariance=0.0, blendFuncSource=SRC_ALPHA, blendFuncDestination=ONE, yCoordFlipped=1,
)

EFFECTS = {
    # missile hits an enemy: a warm burst
    "particle_explode": dict(texture="particle/particle_spark.png", duration=0.12, maxParticles=70,
                             particleLifespan=0.55, particleLifespanVariance=0.2, angleVariance=180.0,
                             speed=170.0, speedVariance=70.0, gravityy=-60.0, startParticleSize=30.0,
                             startParticleSizeVariance=10.0, finishParticleSize=4.0,
                             start=rgba("#ffe27a"), startVar=[0.05, 0.1, 0.1, 0.0], finish=rgba("#ff5d6c", 0.0)),
    # a shield charge pops: cyan shards fly out
    "particle_shieldbreak1": dict(texture="particle/particle_star.png", duration=0.1, maxParticles=36,
                                  particleLifespan=0.6, angleVariance=180.0, speed=190.0, speedVariance=40.0,
                                  startParticleSize=22.0, startParticleSizeVariance=6.0, finishParticleSize=6.0,
                                  rotationEnd=360.0, rotationEndVariance=180.0,
                                  start=rgba("#bff4ff"), finish=rgba("#5ee6f0", 0.0)),
    # shield active: sparks circling the dog
    "particle_shield": dict(texture="particle/particle_spark.png", emitterType=1, maxParticles=26,
                            particleLifespan=1.1, particleLifespanVariance=0.2, angleVariance=180.0,
                            maxRadius=46.0, maxRadiusVariance=4.0, minRadius=46.0, rotatePerSecond=140.0,
                            rotatePerSecondVariance=20.0, startParticleSize=14.0, startParticleSizeVariance=4.0,
                            finishParticleSize=4.0, start=rgba("#bff4ff", 0.9), finish=rgba("#5ee6f0", 0.0)),
    # invulnerable: a fountain of pink and gold stars rising past the dog (drawn at 0.3, 120 below it)
    "particle_invulnerable1": dict(texture="particle/particle_star.png", maxParticles=40, particleLifespan=0.9,
                                   particleLifespanVariance=0.2, angle=90.0, angleVariance=8.0, speed=420.0,
                                   speedVariance=80.0, sourcePositionVariancex=110.0, startParticleSize=90.0,
                                   startParticleSizeVariance=24.0, finishParticleSize=20.0, rotationEnd=180.0,
                                   rotationEndVariance=90.0, start=rgba("#ff7eb6"), startVar=[0.0, 0.3, 0.2, 0.0],
                                   finish=rgba("#ffd84a", 0.0)),
    # star magnet: purple sparks pulled in towards the dog
    "particle_magnet": dict(texture="particle/particle_spark.png", emitterType=1, maxParticles=30,
                            particleLifespan=0.8, particleLifespanVariance=0.1, angleVariance=180.0,
                            maxRadius=80.0, maxRadiusVariance=10.0, minRadius=0.0, rotatePerSecond=90.0,
                            startParticleSize=16.0, finishParticleSize=6.0,
                            start=rgba("#d7c2ff", 0.9), finish=rgba("#a77bff", 0.0)),
    # slow motion starts: soft green puffs spread over the screen
    "particle_slowapply": dict(texture="particle/particle_puff.png", duration=0.3, maxParticles=32,
                               particleLifespan=0.9, particleLifespanVariance=0.2, angleVariance=180.0,
                               speed=240.0, speedVariance=60.0, startParticleSize=40.0, startParticleSizeVariance=10.0,
                               finishParticleSize=90.0, start=rgba("#c6f06a", 0.7), finish=rgba("#7ddc6a", 0.0)),
    # energy refilled: sparkles along the energy bar (the game screen plays it for 0.7 s)
    "particle_energy": dict(texture="particle/particle_spark.png", duration=0.7, maxParticles=40,
                            particleLifespan=0.6, particleLifespanVariance=0.2, angle=90.0, angleVariance=20.0,
                            speed=40.0, speedVariance=20.0, sourcePositionVariancex=90.0, sourcePositionVariancey=6.0,
                            startParticleSize=16.0, startParticleSizeVariance=4.0, finishParticleSize=2.0,
                            start=rgba("#bff4ff"), startVar=[0.1, 0.0, 0.0, 0.0], finish=rgba("#ffd84a", 0.0)),
}


def make(name, recipe):
    d = dict(BASE)
    recipe = dict(recipe)
    start, finish = recipe.pop("start"), recipe.pop("finish")
    start_var = recipe.pop("startVar", [0.0, 0.0, 0.0, 0.0])
    d["textureFileName"] = recipe.pop("texture")
    d.update(recipe)
    for i, ch in enumerate(("Red", "Green", "Blue", "Alpha")):
        d["startColor" + ch] = start[i]
        d["finishColor" + ch] = finish[i]
        d["startColorVariance" + ch] = start_var[i]
        d["finishColorVariance" + ch] = 0.0
    d["configName"] = name
    return {k: (float(v) if isinstance(v, float) else v) for k, v in d.items()}


def main(argv):
    out = argv[0] if argv else "assets/res"
    os.makedirs(out, exist_ok=True)
    for name, recipe in EFFECTS.items():
        tex = os.path.join(out, recipe["texture"])
        if not os.path.isfile(tex):
            print("gen_particles: %s needs %s (render the art first)" % (name, tex), file=sys.stderr)
            return 1
        with open(os.path.join(out, name + ".plist"), "wb") as f:
            plistlib.dump(make(name, recipe), f, sort_keys=True)
    print("gen_particles: %d particle files" % len(EFFECTS))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
