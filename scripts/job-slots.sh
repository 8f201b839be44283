# shellcheck shell=bash
# Sourced by the build and test scripts: the job slots that every compiler
# and linker of a run takes one of (scripts/job-slot), as many as the memory
# available at the start holds at 1.5 GiB a job (most sources take less than
# half a GiB, the tests' CGAL references, the heaviest, near 2 GiB), less
# 4 GiB for the tests that run beside the builds, and at least one; a run
# that already has slots (the build a test run starts) shares them. The
# folder goes when the run ends.
if [ -z "${FACETDESK_JOB_SLOTS:-}" ]; then
  FACETDESK_JOB_SLOTS=$(mktemp -d "${TMPDIR:-/tmp}/facetdesk-job-slots.XXXXXX")
  export FACETDESK_JOB_SLOTS
  # shellcheck disable=SC2034 # removed by the script that sources this one
  job_slots_owned=$FACETDESK_JOB_SLOTS
  available_kib=$(sed -n 's/^MemAvailable: *\([0-9]*\) kB$/\1/p' /proc/meminfo)
  job_slot_count=$(((${available_kib:-0} - 4 * 1024 * 1024) / (3 * 512 * 1024)))
  [ "$job_slot_count" -ge 1 ] || job_slot_count=1
  for ((slot = 0; slot < job_slot_count; slot++)); do
    : >"$FACETDESK_JOB_SLOTS/slot-$slot"
  done
fi
