#!/bin/sh
# Makes sure the Debian packages the build and the tests need are installed.
# As root it installs what is missing; otherwise it prints the exact command and stops.
set -e
PKGS="build-essential cmake pkg-config git clang libclang-rt-14-dev \
libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libepoxy-dev \
libegl1-mesa-dev libgles2-mesa-dev libgl1-mesa-dri rapidjson-dev libsqlite3-dev \
libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth fonts-comfortaa \
zlib1g-dev libsfml-dev valgrind python3 libcurl4-openssl-dev \
libcpp-httplib-dev libhiredis-dev libssl-dev redis-server"
exec "$(dirname "$0")/apt-install-missing.sh" $PKGS
