#!/usr/bin/env bash
# Runs a command in the Debian release a pass was made for, whatever the host's release: on the host when
# it is that release, otherwise in a root of that release, made once with debootstrap and kept outside the
# source tree. The Qt for WebAssembly needs Debian 13's Emscripten and host Qt tools, the Qt for Windows
# Debian 12's MinGW and host Qt tools, and the test command proves the program on both Debians' Qt.
#
#   scripts/in-root.sh RELEASE [LIST...] -- COMMAND...
#
# RELEASE is bookworm (Debian 12) or trixie (Debian 13). Each LIST is one of scripts/install-deps.sh's
# (test, windows, web): on every entry the root is checked against those package lists and given what it
# lacks. Inside, the source tree and ../shared beside it are at the same paths as on the host (../shared
# read-only), /tmp is the root's own and empty, and the network, X displays and buses are the host's (the
# X servers of the tests pick free display numbers themselves). The mounts live in a mount namespace of the
# command's own, so nothing is left mounted when it ends, however it ends.
#
# Environment: VZ_ROOTS, where roots are kept (default /var/cache/vedurazaravaza/roots; a root is
# RELEASE/ below it; delete it to start over); VZ_DEBIAN_MIRROR (default http://deb.debian.org/debian);
# VZ_ROOT_ALWAYS=1 enters a root even when the host is RELEASE (to try a root by hand; it stays outside,
# so that what runs inside enters no root of its own release again). Variables named
# VZ_*, and CI, are passed into the root; nothing else of the host's environment is. The command finds
# VZ_RELEASE set to the release it runs in: a pass made for one release asks that, and calls this script
# only when it runs elsewhere (this script is the one place that reads which release a system is).
#
#   scripts/in-root.sh --host-release      prints the release of the system it runs on
# Needs root (or sudo), unshare (util-linux) and debootstrap, which it installs when it is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)

usage() { echo "usage: $0 bookworm|trixie [test] [windows] [web] -- COMMAND..." >&2; exit 2; }

# release_of [<root>]: the release of the system at the root given (default /).
release_of() {
    (. "${1:-}/etc/os-release" && echo "${VERSION_CODENAME:-}")
}

# make_root <release> <folder>: debootstraps the release into the folder, once; a root is moved into place
# whole, so that an interrupted making is never taken for a root.
make_root() {
    local release=$1 root=$2 mirror=${VZ_DEBIAN_MIRROR:-http://deb.debian.org/debian}
    [ -f "$root/etc/vedurazaravaza-root" ] && return 0
    "$here/install-deps.sh" root
    echo "in-root: making a Debian $release root in $root" >&2
    rm -rf "$root.making"
    debootstrap --variant=minbase --include=ca-certificates "$release" "$root.making" "$mirror" >&2
    local security=${mirror%/debian}/debian-security
    cat >"$root.making/etc/apt/sources.list.d/debian.sources" <<EOF
Types: deb
URIs: $mirror
Suites: $release $release-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: $security
Suites: $release-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    rm -f "$root.making/etc/apt/sources.list"
    # No package's service starts inside the root (Debian's policy-rc.d convention: 101 = not allowed).
    printf '#!/bin/sh\nexit 101\n' >"$root.making/usr/sbin/policy-rc.d"
    chmod 755 "$root.making/usr/sbin/policy-rc.d"
    echo "Debian $release root of the Vedurazaravaza test command" >"$root.making/etc/vedurazaravaza-root"
    mv "$root.making" "$root"
}

# bind <host folder> <root>: mounts the folder at the same path inside the root.
bind() {
    mkdir -p "$2$1"
    mount --bind "$1" "$2$1"
}

# enter <root> <list>... -- <command>...: inside a private mount namespace, mounts what the root needs, gives
# it the host's name service and certificate authorities, installs what its lists lack, then runs the
# command in the source tree.
enter() {
    local root=$1 lists=()
    shift
    while [ "$1" != -- ]; do lists+=("$1"); shift; done
    shift
    # The root becomes a mount point of its own, so that inside it "/" is one, as a root made inside this
    # root needs (unshare makes "/" private, which only a mount point can be).
    mount --bind "$root" "$root"
    mount --rbind /dev "$root/dev"
    mount --make-rslave "$root/dev"
    mount -t proc proc "$root/proc"
    mount --rbind /sys "$root/sys"
    mount --make-rslave "$root/sys"
    mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
    bind "$top" "$root"
    local shared
    if shared=$(cd "$top/../shared" 2>/dev/null && pwd); then
        bind "$shared" "$root"
        mount -o remount,bind,ro "$root$shared"
    fi
    # Name service and the host's own certificate authorities (a local one may stand between the machine
    # and the package registries).
    cp --remove-destination /etc/resolv.conf "$root/etc/resolv.conf"
    if compgen -G "/usr/local/share/ca-certificates/*.crt" >/dev/null \
        && ! diff -rq /usr/local/share/ca-certificates "$root/usr/local/share/ca-certificates" >/dev/null 2>&1; then
        rm -rf "$root/usr/local/share/ca-certificates"
        cp -r /usr/local/share/ca-certificates "$root/usr/local/share/ca-certificates"
        chroot "$root" update-ca-certificates >/dev/null
    fi
    local environment=(HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
                       LANG=C.UTF-8 TERM="${TERM:-dumb}")
    local name
    while IFS= read -r name; do
        environment+=("$name=${!name}")
    done < <(compgen -e | grep -E '^(VZ_[A-Za-z0-9_]*|CI)$' | grep -vx VZ_ROOT_ALWAYS || true)
    environment+=("VZ_RELEASE=$(release_of "$root")")
    # The package check holds the roots' lock (fd 9, from the caller): apt takes one run at a time.
    chroot "$root" env -i "${environment[@]}" "$top/scripts/install-deps.sh" "${lists[@]}" >&2
    exec 9>&-
    # shellcheck disable=SC2016
    exec chroot "$root" env -i "${environment[@]}" bash -c 'cd "$1" && shift && exec "$@"' in-root "$top" "$@"
}

if [ "${1:-}" = --host-release ]; then
    release_of
    exit 0
fi
if [ "${1:-}" = --enter ]; then
    shift
    enter "$@"
fi

[ $# -ge 2 ] || usage
release=$1
shift
case "$release" in bookworm|trixie) ;; *) usage ;; esac
lists=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
    case "$1" in test|windows|web) lists+=("$1") ;; *) usage ;; esac
    shift
done
[ $# -ge 2 ] || usage
shift

if [ "$release" = "$(release_of)" ] && [ "${VZ_ROOT_ALWAYS:-0}" != 1 ]; then
    VZ_RELEASE=$release exec "$@"
fi
if [ "$(id -u)" -ne 0 ]; then
    exec sudo --preserve-env "$0" "$release" "${lists[@]}" -- "$@"
fi

roots=${VZ_ROOTS:-/var/cache/vedurazaravaza/roots}
mkdir -p "$roots"
root="$roots/$release"
# One making and one package check at a time; the lock is let go once the root has its packages.
exec 9>"$roots/.lock"
flock 9
make_root "$release" "$root"
exec unshare --mount --propagation private -- "$0" --enter "$root" "${lists[@]}" -- "$@"
