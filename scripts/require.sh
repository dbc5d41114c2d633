# Sourced by the scripts. `require PACKAGE[:COMMAND]...` makes sure that the named Debian packages are there: on
# a Debian machine where we may install, the missing ones are installed; elsewhere they are named and the script
# stops. Off Debian a package counts as there when its COMMAND is found (without one it is left to CMake).
require() {
    local missing=() wanted package tool
    for wanted in "$@"; do
        package=${wanted%%:*}
        tool=${wanted#"$package"}
        tool=${tool#:}
        if command -v dpkg-query >/dev/null; then
            dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
        elif [ -n "$tool" ] && ! command -v "$tool" >/dev/null; then
            missing+=("$package")
        fi
    done
    ((${#missing[@]})) || return 0
    if command -v apt-get >/dev/null && command -v dpkg-query >/dev/null && [ "$(id -u)" = 0 ]; then
        echo "installing: ${missing[*]}"
        apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
    else
        echo "please install: ${missing[*]}" >&2
        exit 1
    fi
}

# The parallel jobs of a build: VORL_JOBS when set, else one per core up to eight.
vorl_jobs() { echo "${VORL_JOBS:-$(($(nproc) < 8 ? $(nproc) : 8))}"; }
