"""Parametric SVG sources of the game's pictures (see docs/assets.md)."""
