# bash completion for plugin-host: its options (abbreviations read as the program reads them), the
# module's method names, files and folders after --machine and --plugin and for --compare's OLD and
# NEW (with live), folders after --sysroot and --fleet, the processors online after --jobs. The
# options and methods come from the program itself (--help and --list), so they are those of the
# program being completed. Nothing a file or method name holds is evaluated: words are matched by
# prefix here rather than given to compgen -W, which expands them, and names are handed to readline
# as they are, with -o filenames, so that it quotes them as the shell needs.

# The words of the list that begin with the prefix, one a line.
_plugin_host_starting() {
    local prefix=$1 word
    shift
    for word in "$@"; do
        [[ "$word" == "$prefix"* ]] && printf '%s\n' "$word"
    done
}

# The word as the shell will read it: quotes and backslashes taken away, by hand, never by eval.
_plugin_host_dequoted() {
    local word=$1 out="" quote="" c i
    for ((i = 0; i < ${#word}; i++)); do
        c=${word:i:1}
        if [[ -n "$quote" ]]; then
            if [[ "$c" == "$quote" ]]; then
                quote=""
            elif [[ "$quote" == '"' && "$c" == '\' ]] && ((i + 1 < ${#word})); then
                ((i++))
                out+=${word:i:1}
            else
                out+=$c
            fi
        elif [[ "$c" == "'" || "$c" == '"' ]]; then
            quote=$c
        elif [[ "$c" == '\' ]] && ((i + 1 < ${#word})); then
            ((i++))
            out+=${word:i:1}
        else
            out+=$c
        fi
    done
    printf '%s' "$out"
}

# Files and folders (-f) or folders alone (-d) that begin with the word, as names for readline.
_plugin_host_paths() {
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen "$1" -- "$(_plugin_host_dequoted "$2")")
}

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
    local help options valued
    help=$("$program" --help 2>/dev/null)
    mapfile -t options < <(sed -n 's/^  \(-[A-Za-z], \)\{0,1\}\(--[a-z-]*\).*/\2/p' <<<"$help")
    mapfile -t valued < <(sed -n 's/^  \(-[A-Za-z], \)\{0,1\}\(--[a-z-]*\) [A-Z].*/\2/p' <<<"$help")

    # The option a word names: itself, or the one option it abbreviates, as getopt_long reads it.
    local -a named
    local option=""
    if [[ "$prev" == --?* ]]; then
        mapfile -t named < <(_plugin_host_starting "$prev" "${options[@]}")
        if [[ " ${options[*]} " == *" $prev "* ]]; then
            option=$prev
        elif ((${#named[@]} == 1)); then
            option=${named[0]}
        fi
    fi
    case "$option" in
        --machine | --plugin)
            _plugin_host_paths -f "$cur"
            return 0
            ;;
        --sysroot | --fleet)
            _plugin_host_paths -d "$cur"
            return 0
            ;;
        --host-version)
            mapfile -t COMPREPLY < <(_plugin_host_starting "$cur" none 2013.03 2013.0 2012.0 2011.4)
            return 0
            ;;
        --jobs)
            mapfile -t COMPREPLY < <(_plugin_host_starting "$cur" "$(getconf _NPROCESSORS_ONLN 2>/dev/null || echo 1)")
            return 0
            ;;
        --every | --count)
            return 0
            ;;
    esac
    if [[ "$cur" == -* ]]; then
        mapfile -t COMPREPLY < <(_plugin_host_starting "$cur" "${options[@]}")
        return 0
    fi

    # --compare's OLD and NEW are the first two words that are neither options nor their values.
    local i word compare="" plain=0 skip="" abbreviated
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [[ -n "$skip" ]]; then
            skip=""
            [[ "$word" == "=" ]] && skip=yes
            continue
        fi
        if [[ "$word" == --?* ]]; then
            mapfile -t named < <(_plugin_host_starting "$word" "${options[@]}")
            abbreviated=$word
            ((${#named[@]} == 1)) && abbreviated=${named[0]}
            [[ " ${options[*]} " == *" $word "* ]] && abbreviated=$word
            [[ "$abbreviated" == --compare ]] && compare=yes
            [[ " ${valued[*]} " == *" $abbreviated "* ]] && skip=yes
        elif [[ "$word" == "--" ]]; then
            continue
        elif [[ "$word" != -* ]]; then
            ((plain++))
        fi
    done
    if [[ -n "$compare" ]] && ((plain < 2)); then
        _plugin_host_paths -f "$cur"
        [[ "live" == "$cur"* ]] && COMPREPLY+=(live)
        return 0
    fi

    local -a methods
    mapfile -t methods < <("$program" --list 2>/dev/null | sed 's/[ (].*//' | sort -u)
    mapfile -t COMPREPLY < <(_plugin_host_starting "$cur" "${methods[@]}")
    return 0
}
complete -F _plugin_host plugin-host
