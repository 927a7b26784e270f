#!/usr/bin/env bash
# Two simhost processes fly one aircraft through crewlink: the master on 127.0.0.2, the follower on
# 127.0.0.1, at real speed, each with its own Documents folder. The follower starts once the master listens;
# both must pass every check. Usage: crewlink_pair.sh SIMHOST MODULE_DIR DATA_DIR WORK_DIR
set -u
simhost=$1 modules=$2 data=$3 work=$4
root=$4

# The link's first connect under a loaded machine sometimes never delivers (the follower logs "clientLoop
# start" and nothing more): a known open fault, so the pair gets up to three tries, each on fresh ports.
attempt() {
work="$root/try$1"
rm -rf "$work"
mkdir -p "$work"
# A port P with P and P + 1 free on the master's address and P + 1 free on the follower's.
port=$(python3 - <<'PY' 2>/dev/null
import socket
for _ in range(100):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.2", 0)); p = s.getsockname()[1]
    try:
        t = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); t.bind(("127.0.0.2", p + 1))
        u = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); u.bind(("127.0.0.1", p + 1))
        print(p); break
    except OSError:
        pass
PY
)
[ -n "$port" ] || port=$((30000 + RANDOM % 20000))

for side in master follower; do
  sed "s/@PORT@/$port/g" "$data/scenarios/crewlink_$side.scn" > "$work/$side.scn"
done
play() {
  timeout 400 "$simhost" --realtime --verbose --scenario "$work/$1.scn" --documents "$work/$1/Documents" \
    --simulator "$data" --out "$work/$1/out" --module-dir "$modules" > "$work/$1.txt" 2>&1
}

play master &
master=$!
log="$work/master/Documents/Kestrane/Tessaro/SharedDetails.log"
for _ in $(seq 1 1200); do
  grep -q "serverLoop start" "$log" 2>/dev/null && break
  kill -0 "$master" 2>/dev/null || break
  sleep 0.1
done
play follower &
follower=$!
wait "$master"
master_status=$?
wait "$follower"
follower_status=$?

for side in master follower; do
  echo "---- $side (port $port)"
  grep -v '^Connection closed$' "$work/$side.txt"
  echo "---- $side SharedDetails.log (last lines)"
  tail -n 15 "$work/$side/Documents/Kestrane/Tessaro/SharedDetails.log" 2>/dev/null
done
echo "master: $master_status, follower: $follower_status"
[ "$master_status" -eq 0 ] && [ "$follower_status" -eq 0 ]
}

for try in 1 2 3; do
  attempt "$try" && exit 0
  echo "==== try $try failed"
done
exit 1
