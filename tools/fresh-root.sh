#!/usr/bin/env bash
# Tries the README's two commands as a new user would, on a fresh Debian 12:
# makes a minimal root with debootstrap, gives it this machine's apt sources
# and proxy settings, clones the project's current commit into it, and runs
# tools/example.sh and then tools/test.sh in it with chroot, printing how
# long each took.  Run as root; it takes a while (the test command builds
# and tests three times), so log it:
#
#   tools/fresh-root.sh [DIR] > fresh-root.log 2>&1
#
# DIR, when given, must be new or empty, and is kept afterwards to look
# into; without it the root goes to a temporary folder under /var/tmp,
# removed at the end.  Every mount is undone on the way out, also when a
# step fails or the script is interrupted.  The tests run with CI set, so a
# test whose outside program is missing fails instead of being skipped.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$(pwd)

fail() { echo "fresh-root: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "run as root: debootstrap, mount and chroot need it"

commit=$(git rev-parse HEAD)
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
  echo "fresh-root: the tree has changes that are not committed;" \
    "the root gets commit $commit without them" >&2
fi

keep=0
if [ $# -ge 1 ]; then
  root=$(realpath -m "$1")
  keep=1
  mkdir -p "$root"
  [ -z "$(ls -A "$root")" ] || fail "$root is not empty"
else
  root=$(mktemp -d /var/tmp/quorvel-fresh.XXXXXX)
fi

mounted=()  # mount points inside the root, in the order they were made
# Whatever runs inside the root (a Wine server that outlives its test, say)
# would keep its mounts busy: end those processes first, by their ids.
end_processes_inside() {
  local link pid
  for link in /proc/[0-9]*/root; do
    pid=${link#/proc/}
    pid=${pid%/root}
    [ "$(readlink "$link" 2> /dev/null)" = "$root" ] && kill -9 "$pid" 2> /dev/null
  done
  return 0
}
still_mounted() { grep -q -e " $root/" -e " $root " /proc/self/mountinfo; }
clean_up() {
  local status=$? i
  trap - EXIT INT TERM
  end_processes_inside
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount -R "${mounted[i]}" 2> /dev/null || umount -R -l "${mounted[i]}" ||
      echo "fresh-root: could not unmount ${mounted[i]}" >&2
  done
  if still_mounted; then
    echo "fresh-root: something is still mounted in $root; left as it is" >&2
    [ "$status" -ne 0 ] || status=1
  elif [ "$keep" -eq 0 ]; then
    rm -rf --one-file-system "$root"
  else
    echo "fresh-root: the root stays in $root"
  fi
  exit "$status"
}
trap clean_up EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The Debian mirror and proxy this machine's apt uses, so the root reaches
# the same registry.
# shellcheck disable=SC2016  # apt-get expands $(REPO_URI) itself
mirror=$(apt-get indextargets --format '$(REPO_URI)' 'Created-By: Packages' \
  2> /dev/null | grep -v -- '-security' | head -n 1)
mirror=${mirror:-http://deb.debian.org/debian/}
proxy=""
eval "$(apt-config shell proxy Acquire::http::Proxy)"

tools/install-deps.sh debootstrap
echo "== debootstrap bookworm from $mirror into $root"
start=$SECONDS
http_proxy=$proxy debootstrap --variant=minbase --include=git,ca-certificates \
  bookworm "$root" "$mirror"
echo "debootstrap: $((SECONDS - start)) s"

# The host's sources and settings replace the ones debootstrap wrote.
rm -f "$root/etc/apt/sources.list"
for entry in sources.list sources.list.d apt.conf apt.conf.d preferences.d \
  trusted.gpg.d keyrings; do
  [ -e "/etc/apt/$entry" ] && cp -a "/etc/apt/$entry" "$root/etc/apt/"
done
cp -L /etc/resolv.conf "$root/etc/resolv.conf"

# The root is a mount point of its own, as on a machine of its own: a test
# that unshares its mounts changes the propagation of "/", which a plain
# folder refuses.
mount --bind "$root" "$root"
mounted+=("$root")
mount --make-private "$root"
mount -t proc proc "$root/proc"
mounted+=("$root/proc")
mount -t sysfs sysfs "$root/sys"
mounted+=("$root/sys")
# The terminal tests need /dev/pts, a browser /dev/shm.  As a slave, the
# bind sends no unmount made in the root back to the host's /dev.
mount --rbind /dev "$root/dev"
mounted+=("$root/dev")
mount --make-rslave "$root/dev"

git clone -q --no-hardlinks "$src" "$root/root/quorvel"
git -C "$root/root/quorvel" checkout -q --detach "$commit"

# Runs COMMAND in the clone as the root user of a new machine: none of this
# shell's environment, only the VAR=VALUE pairs given.
#   in_root COMMAND [VAR=VALUE ...]
in_root() {
  local command=$1
  shift
  # shellcheck disable=SC2016  # the inner shell expands "$0"
  chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    "$@" /bin/bash -c 'cd /root/quorvel && "$0"' "$command" < /dev/null
}

echo "== tools/example.sh"
start=$SECONDS
example_status=0
in_root tools/example.sh 2>&1 | sed 's/^/  /' || example_status=${PIPESTATUS[0]}
example_time=$((SECONDS - start))
echo "tools/example.sh: status $example_status, $example_time s"
[ "$example_status" -eq 0 ] || fail "tools/example.sh failed in the fresh root"

echo "== tools/test.sh"
start=$SECONDS
test_status=0
in_root tools/test.sh CI=true 2>&1 | sed 's/^/  /' || test_status=${PIPESTATUS[0]}
test_time=$((SECONDS - start))
echo "tools/test.sh: status $test_status, $test_time s"

echo "fresh root, commit ${commit:0:12}: tools/example.sh $example_time s" \
  "(status $example_status), tools/test.sh $test_time s (status $test_status)"
[ "$test_status" -eq 0 ] || fail "tools/test.sh failed in the fresh root"
