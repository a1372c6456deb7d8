# Sourced by scripts that need the local cloud around them (scripts/run, scripts/test.d/60-e2e).
# start_local_cloud: starts cloud/local/start in the background when it exists and waits for its
#   readiness line; returns non-zero (after printing its log) if it stops or does not get ready.
#   A local cloud that already answers on its ports (another `make run`) is used as it is.
# stop_local_cloud: stops it (SIGTERM, its clean stop) and waits for it.

LOCAL_CLOUD_PID=""
LOCAL_CLOUD_LOG=""

start_local_cloud() {
  local root timeout="${LOCAL_CLOUD_TIMEOUT:-300}"
  root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
  [ -x "$root/cloud/local/start" ] || return 0
  if local_cloud_answers; then
    echo "local cloud already running: using it"
    return 0
  fi
  LOCAL_CLOUD_LOG="$(mktemp -t quorel-local-cloud.XXXXXX)"
  "$root/cloud/local/start" >"$LOCAL_CLOUD_LOG" 2>&1 &
  LOCAL_CLOUD_PID=$!
  local waited=0
  until grep -q "Local cloud ready" "$LOCAL_CLOUD_LOG"; do
    if ! kill -0 "$LOCAL_CLOUD_PID" 2>/dev/null || [ "$waited" -ge "$((timeout * 2))" ]; then
      echo "local cloud did not get ready; its output:" >&2
      cat "$LOCAL_CLOUD_LOG" >&2
      stop_local_cloud
      return 1
    fi
    sleep 0.5
    waited=$((waited + 1))
  done
  echo "local cloud ready (log: $LOCAL_CLOUD_LOG)"
}

local_cloud_answers() {
  local port
  for port in 8080 9099 5001; do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || return 1
  done
}

stop_local_cloud() {
  [ -n "$LOCAL_CLOUD_PID" ] || return 0
  kill -TERM "$LOCAL_CLOUD_PID" 2>/dev/null || true
  wait "$LOCAL_CLOUD_PID" 2>/dev/null || true
  LOCAL_CLOUD_PID=""
}
