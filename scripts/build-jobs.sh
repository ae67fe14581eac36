# Sourced by the build scripts: JOBS is KORVIK_JOBS or the core count, lowered so that parallel CGAL
# units (about 2 GB each) fit in the memory available.
JOBS="${KORVIK_JOBS:-$(nproc)}"
MEM_JOBS=$(( $(awk '/MemAvailable/ {print int($2 / 1024 / 1024)}' /proc/meminfo) / 2 ))
if [ "$MEM_JOBS" -ge 1 ] && [ "$MEM_JOBS" -lt "$JOBS" ]; then JOBS="$MEM_JOBS"; fi
