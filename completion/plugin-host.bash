# bash completion for plugin-host: its options, the module's method names, files after --machine
# and --plugin, directories after --sysroot and --fleet, the processors online after --jobs. The
# options and methods come from the program itself (--help and --list), so they are those of the
# program being completed.
_plugin_host() {
    local cur="${COMP_WORDS[COMP_CWORD]}" prev=""
    ((COMP_CWORD > 0)) && prev="${COMP_WORDS[COMP_CWORD - 1]}"
    # --opt=value: bash splits it at "=" into "--opt", "=" and the value.
    if [[ "$cur" == "=" ]]; then
        cur=""
    elif [[ "$prev" == "=" ]] && ((COMP_CWORD > 1)); then
        prev="${COMP_WORDS[COMP_CWORD - 2]}"
    fi
    local program="${COMP_WORDS[0]}"
    COMPREPLY=()
    case "$prev" in
        --machine | --plugin)
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            return 0
            ;;
        --sysroot | --fleet)
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -d -- "$cur")
            return 0
            ;;
        --host-version)
            mapfile -t COMPREPLY < <(compgen -W "none 2013.03 2013.0 2012.0 2011.4" -- "$cur")
            return 0
            ;;
        --jobs)
            mapfile -t COMPREPLY < <(compgen -W "$(getconf _NPROCESSORS_ONLN 2>/dev/null || echo 1)" -- "$cur")
            return 0
            ;;
        --every | --count)
            return 0
            ;;
    esac
    local words
    if [[ "$cur" == -* ]]; then
        words=$("$program" --help 2>/dev/null |
            sed -n 's/^  \(-[A-Za-z], \)\{0,1\}\(--[a-z-]*\).*/\2/p')
    else
        words=$("$program" --list 2>/dev/null | sed 's/[ (].*//' | sort -u)
    fi
    mapfile -t COMPREPLY < <(compgen -W "$words" -- "$cur")
    return 0
}
complete -F _plugin_host plugin-host
