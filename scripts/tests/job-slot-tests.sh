#!/usr/bin/env bash
# The job slots of scripts/job-slot, on slots' folders of this test's own:
# while a job of the plain build waits, the background builds' jobs take no
# slot, whichever came first; and a job that waits while the folder is removed
# stops with status 75 and says why, without running its command.
set -euo pipefail
job_slot=$(cd "$(dirname "$0")/.." && pwd)/job-slot
scale=${FACETDESK_TEST_TIME_SCALE:-1}
limit=$((60 * scale))
work=$(mktemp -d "${TEST_TMPDIR:-${TMPDIR:-/tmp}/}job-slot-tests.XXXXXX")
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# Waits, up to the time limit, until the command succeeds.
await() {
  local deadline=$((SECONDS + limit))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.02
  done
}

# How many jobs of the plain build wait on the folder: their shared locks on
# its file "waiting", as the kernel lists them.
plain_waiting() {
  local file=$1/waiting inode
  [ -e "$file" ] || { echo 0; return; }
  inode=$(stat -c %i "$file")
  awk -v inode="$inode" '$2 == "FLOCK" && $4 == "READ" { n = split($6, id, ":"); if (id[n] == inode) c++ }
    END { print c + 0 }' /proc/locks
}
waiting_count_is() { [ "$(plain_waiting "$1")" -eq "$2" ]; }
# How many jobs sleep on the lock of the folder's file: the kernel lists each
# request that waits for a lock after the lock it waits for, marked "->".
asleep_on() {
  local file=$1 inode
  [ -e "$file" ] || { echo 0; return; }
  inode=$(stat -c %i "$file")
  awk -v inode="$inode" '$2 == "->" && $3 == "FLOCK" { n = split($7, id, ":"); if (id[n] == inode) c++ }
    END { print c + 0 }' /proc/locks
}
asleep_count_is() { [ "$(asleep_on "$1")" -eq "$2" ]; }
file_has() { [ -e "$1" ] && grep -qx "$2" "$1"; }

# A folder of one slot, held by a job that ends when `release` appears.
hold_one_slot() {
  local slots=$1
  mkdir -p "$slots" "$slots.run"
  : >"$slots/slot-0"
  FACETDESK_JOB_SLOTS=$slots "$job_slot" bash -c \
    'echo held >"$0/held"; until [ -e "$0/release" ]; do sleep 0.02; done' "$slots.run" &
  await file_has "$slots.run/held" held || fail "the first job never got the only slot"
}

# Three background jobs, then three plain ones, wait for the only slot: once it
# is free, the plain ones take it first. Two rounds, since a slot that went by
# chance shows in one round out of twenty.
for round in 1 2; do
  slots=$work/priority-$round
  hold_one_slot "$slots"
  order=$slots.run/order
  waiters=()
  for _ in 1 2 3; do
    FACETDESK_JOB_SLOTS=$slots FACETDESK_JOB_SLOT_BACKGROUND=1 timeout "$limit" "$job_slot" \
      sh -c 'echo background >>"$0"' "$order" &
    waiters+=($!)
  done
  for _ in 1 2 3; do
    FACETDESK_JOB_SLOTS=$slots timeout "$limit" "$job_slot" sh -c 'echo plain >>"$0"' "$order" &
    waiters+=($!)
  done
  await waiting_count_is "$slots" 3 || fail "round $round: the plain jobs never showed that they wait"
  touch "$slots.run/release"
  for pid in "${waiters[@]}"; do
    wait "$pid" || fail "round $round: a waiting job ended with status $?"
  done
  expected=$'plain\nplain\nplain\nbackground\nbackground\nbackground'
  [ "$(cat "$order" 2>/dev/null)" = "$expected" ] ||
    fail "round $round: the slot went in the order $(tr '\n' ' ' <"$order" 2>/dev/null)"
  wait
done

# A plain and a background job wait for the only slot; the folder goes.
slots=$work/removed
hold_one_slot "$slots"
declare -A waiter
for kind in plain background; do
  background=0
  [ "$kind" = plain ] || background=1
  FACETDESK_JOB_SLOTS=$slots FACETDESK_JOB_SLOT_BACKGROUND=$background timeout "$limit" "$job_slot" \
    sh -c 'echo ran >"$0"' "$slots.run/$kind-ran" 2>"$slots.run/$kind-said" &
  waiter[$kind]=$!
done
await waiting_count_is "$slots" 1 || fail "the plain job never showed that it waits"
rm -rf "$slots"
for kind in plain background; do
  status=0
  wait "${waiter[$kind]}" || status=$?
  [ "$status" -eq 75 ] || fail "the waiting $kind job ended with status $status, not 75"
  [ ! -e "$slots.run/$kind-ran" ] || fail "the waiting $kind job ran its command"
  grep -q "job slots' folder $slots was removed" "$slots.run/$kind-said" ||
    fail "the waiting $kind job said: $(cat "$slots.run/$kind-said")"
done
touch "$slots.run/release"
wait

# Four jobs of each kind wait for the only slot: one of each looks for it,
# the other three sleep until their turn, and once the slot is free all eight
# run, one after the other.
slots=$work/turns
hold_one_slot "$slots"
for _ in 1 2 3 4; do
  for background in 0 1; do
    FACETDESK_JOB_SLOTS=$slots FACETDESK_JOB_SLOT_BACKGROUND=$background timeout "$limit" "$job_slot" \
      sh -c 'echo ran >>"$0"' "$slots.run/ran" &
  done
done
for kind in plain background; do
  await asleep_count_is "$slots/$kind-turn" 3 ||
    fail "of four waiting $kind jobs, $(asleep_on "$slots/$kind-turn") sleep until their turn, not three"
done
touch "$slots.run/release"
wait
ran=$(cat "$slots.run/ran" 2>/dev/null | wc -l)
[ "$ran" -eq 8 ] || fail "of eight waiting jobs, $ran ran"

if [ "$failures" -gt 0 ]; then
  echo "$failures failed" >&2
  exit 1
fi
echo "job slots: every case held"
