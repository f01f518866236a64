#!/usr/bin/env bash
# An ssh server of the tests' own, on a free port of this machine, for the
# current user: its host key, its client key, its configuration and the
# client's, all in a folder of the test's; no system file is read or
# changed but the programs. Sourced by a test script:
#
#   . ssh_server.sh; ssh_server_start FOLDER ALIAS...
#
# Each ALIAS is a Host of the client configuration FOLDER/ssh_config (give
# it to ssh with -F); a login through it runs its command in the folder
# FOLDER/remote/ALIAS (made here), as if that were the home of a machine of
# its own, and adds ALIAS to FOLDER/remote/sessions. ssh_server_stop ends
# the server (call it from the test's EXIT trap).
#
# As root, sshd wants its privilege separation folder /run/sshd: where the
# system has none, it runs in a mount namespace of its own with a private
# /run, so the system's /run stays as it is.

ssh_server_pid=

ssh_server_free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

ssh_server_start() {
  local folder=$1
  shift
  local sshd=/usr/sbin/sshd
  [ -x "$sshd" ] || { echo "skipped: openssh-server is not installed" >&2; exit 77; }
  command -v ssh >/dev/null || { echo "skipped: ssh is not installed" >&2; exit 77; }
  mkdir -p "$folder/remote"
  chmod 700 "$folder"
  ssh-keygen -q -t ed25519 -N '' -f "$folder/host_key"
  ssh-keygen -q -t ed25519 -N '' -f "$folder/client_key"
  cp "$folder/client_key.pub" "$folder/authorized_keys"
  chmod 600 "$folder/authorized_keys"
  local port
  port=$(ssh_server_free_port)
  # The login's command runs in the alias's folder; rsync's server and
  # GNU parallel's commands alike come in SSH_ORIGINAL_COMMAND.
  cat >"$folder/login.sh" <<LOGIN
#!/bin/sh
cd "$folder/remote/\$PLYCONV_TEST_ALIAS" || exit 1
echo "\$PLYCONV_TEST_ALIAS" >>"$folder/remote/sessions"
export HOME="$folder/remote/\$PLYCONV_TEST_ALIAS"
export PATH="${SSH_SERVER_PATH:-$PATH}"
exec /bin/sh -c "\$SSH_ORIGINAL_COMMAND"
LOGIN
  chmod 755 "$folder/login.sh"
  cat >"$folder/sshd_config" <<CONFIG
Port $port
ListenAddress 127.0.0.1
HostKey $folder/host_key
AuthorizedKeysFile $folder/authorized_keys
PidFile none
StrictModes no
PasswordAuthentication no
KbdInteractiveAuthentication no
PubkeyAuthentication yes
PermitRootLogin prohibit-password
UsePAM no
AcceptEnv PLYCONV_TEST_ALIAS
ForceCommand $folder/login.sh
LogLevel ERROR
CONFIG
  : >"$folder/ssh_config"
  local alias
  for alias in "$@"; do
    mkdir -p "$folder/remote/$alias"
    cat >>"$folder/ssh_config" <<HOST
Host $alias
  HostName 127.0.0.1
  Port $port
  User $(id -un)
  IdentityFile $folder/client_key
  IdentitiesOnly yes
  UserKnownHostsFile $folder/known_hosts
  StrictHostKeyChecking yes
  BatchMode yes
  SetEnv PLYCONV_TEST_ALIAS=$alias
HOST
  done
  echo "[127.0.0.1]:$port $(cat "$folder/host_key.pub")" >"$folder/known_hosts"
  if [ "$(id -u)" = 0 ] && [ ! -d /run/sshd ]; then
    unshare --mount --propagation private true 2>/dev/null || {
      echo "FAIL: as root, sshd needs /run/sshd, and no mount namespace can be made for a private one" >&2
      return 1
    }
    unshare --mount --propagation private sh -c \
      'mount -t tmpfs none /run && mkdir /run/sshd && exec "$0" -D -e -f "$1"' "$sshd" "$folder/sshd_config" \
      2>"$folder/sshd.log" &
  else
    "$sshd" -D -e -f "$folder/sshd_config" 2>"$folder/sshd.log" &
  fi
  ssh_server_pid=$!
  local i
  for i in $(seq 100); do
    ssh -F "$folder/ssh_config" "$1" true 2>/dev/null && { : >"$folder/remote/sessions"; return 0; }
    kill -0 "$ssh_server_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "FAIL: the ssh server did not take a login: $(cat "$folder/sshd.log")" >&2
  return 1
}

ssh_server_stop() {
  [ -n "$ssh_server_pid" ] && kill "$ssh_server_pid" 2>/dev/null
  ssh_server_pid=
}
