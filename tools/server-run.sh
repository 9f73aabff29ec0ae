#!/bin/sh
# make server-run: Debian's redis-server on a free loopback port with its data in DATA (default
# ./server-data: AOF, fsync on every write), then zigwalk-server in the foreground on PORT (default:
# a free one). Prints the URL to give the game (zigwalk --server URL). Ctrl-C stops both.
set -e
BUILD=${1:-build}
DATA=${DATA:-server-data}
SERVER="$BUILD/server/zigwalk-server"
[ -x "$SERVER" ] || { echo "server-run: $SERVER is not built (make server)" >&2; exit 2; }
command -v redis-server >/dev/null || { echo "server-run: no redis-server (tools/ensure-deps.sh)" >&2; exit 2; }
mkdir -p "$DATA/redis"
DATA=$(cd "$DATA" && pwd)
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
REDIS_PORT=${REDIS_PORT:-$(free_port)}
PORT=${PORT:-0}
# The key that seals the players' signing keys: made once, readable by this user only.
if [ ! -s "$DATA/server.key" ]; then
  (umask 077; od -An -N32 -tx1 /dev/urandom | tr -d ' \n' > "$DATA/server.key")
fi
# The version document the update check reads; the operator edits it (served as it is).
[ -f "$DATA/version.json" ] || cp server/version.example.json "$DATA/version.json"

redis-server --bind 127.0.0.1 --port "$REDIS_PORT" --dir "$DATA/redis" --appendonly yes --appendfsync always \
  --save "" --protected-mode yes --daemonize no --logfile "$DATA/redis/redis.log" &
REDIS_PID=$!
trap 'kill $REDIS_PID 2>/dev/null; wait $REDIS_PID 2>/dev/null' EXIT INT TERM
for _ in $(seq 100); do
  redis-cli -p "$REDIS_PORT" ping >/dev/null 2>&1 && break
  sleep 0.05
done
echo "server-run: Redis on 127.0.0.1:$REDIS_PORT, data in $DATA"
"$SERVER" --key-file "$DATA/server.key" --redis "127.0.0.1:$REDIS_PORT" --version-file "$DATA/version.json" \
  --port "$PORT" --port-file "$DATA/port" &
SERVER_PID=$!
trap 'kill $SERVER_PID 2>/dev/null; wait $SERVER_PID 2>/dev/null; kill $REDIS_PID 2>/dev/null; wait $REDIS_PID 2>/dev/null' EXIT INT TERM
for _ in $(seq 100); do [ -s "$DATA/port" ] && break; sleep 0.05; done
echo "server-run: the game's server is http://127.0.0.1:$(cat "$DATA/port")"
echo "server-run: play against it with  $BUILD/zigwalk --server http://127.0.0.1:$(cat "$DATA/port")"
wait $SERVER_PID
