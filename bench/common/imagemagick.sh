# Shared by the side-by-side scripts that run ImageMagick: sourced, not run.
#
# magick_setup <work dir>: one thread, and memory limits high enough to keep a large picture in
# memory (the distribution's policy would page it to disk).
# median_ms <runs> command...: the median wall time of the runs in milliseconds; a failed run
# stops the script.

magick_setup() {
  cat >"$1/policy.xml" <<'POLICY'
<policymap>
  <policy domain="resource" name="memory" value="8GiB"/>
  <policy domain="resource" name="map" value="8GiB"/>
  <policy domain="resource" name="area" value="4GP"/>
  <policy domain="resource" name="disk" value="16GiB"/>
</policymap>
POLICY
  export MAGICK_CONFIGURE_PATH=$1 MAGICK_THREAD_LIMIT=1
}

median_ms() {
  local runs=$1 times=()
  shift
  for ((i = 0; i < runs; i++)); do
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
    end=$(date +%s%N)
    times+=($(((end - start) / 1000000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p"
}
