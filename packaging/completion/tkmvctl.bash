# bash completion for tkmvctl. Everything offered comes from the tkmvctl being completed: its
# commands, their argument words and the options from `tkmvctl --help`, field names from
# `tkmvctl fields`, function names from `tkmvctl functions`; a command added to the program
# completes without a change here.

# Prints one line per option ("--virtual=", "--trace FILE") and per command ("cmd ARG ARG"),
# read from the Options section and the groups of commands (every other heading: "Device:", "Light:"...).
_tkmvctl_syntax() {
    "$1" --help 2>/dev/null | awk '
        /^[A-Z].*:$/ {
            section = $0
            commands = section !~ /^(Options|Values|Exit codes|Examples):$/
            next
        }
        section == "Options:" && /^  -/ {
            sub(/^  /, ""); sub(/  .*/, "")
            n = split($0, part, /, /)
            for (i = 1; i <= n; ++i) {
                if (part[i] ~ /=/) sub(/=.*/, "=", part[i])
                print "option " part[i]
            }
        }
        commands && /^  [a-z]/ {
            sub(/^  /, ""); sub(/  .*/, ""); gsub(/[][]/, "")
            print "command " $0
        }'
}

# Words for one argument word of the help text (FIELD, PROFILE, on|off, FILE, ...).
_tkmvctl_values() {
    local prog=$1 word=$2 cur=$3
    case $word in
        FIELD) compgen -W "$("$prog" fields 2>/dev/null | awk '{ print $1 }')" -- "$cur" ;;
        FUNCTION)
            # The menu entries' control names (one word each): the list's second column.
            compgen -W "$("$prog" functions 2>/dev/null | awk -F '  +' '
                /^[^ ]/ && NR > 1 { exit }
                /^  / && $3 ~ /^[A-Za-z][A-Za-z0-9_]*$/ { print $3 }')" -- "$cur" ;;
        PROFILE) compgen -W "1 2 3" -- "$cur" ;;
        *FILE | SCRIPT) compgen -f -- "$cur" ;;
        *"|"*) compgen -W "${word//|/ }" -- "$cur" ;;
    esac
}

_tkmvctl() {
    local cur prev words cword
    _init_completion -n = || return
    local prog=${words[0]}
    local syntax
    syntax=$(_tkmvctl_syntax "$prog")

    # Find the command: the first word after the options.
    local i=1 command=""
    while ((i < cword)); do
        case ${words[i]} in
            --trace) ((i += 2)); continue ;;
            -*) ((i++)); continue ;;
        esac
        command=${words[i]}
        break
    done

    if [[ -z $command ]]; then
        if [[ $prev == --trace ]]; then
            _filedir
        elif [[ $cur == --virtual=* ]]; then
            cur=${cur#--virtual=}
            _filedir
        elif [[ $cur == -* ]]; then
            local options
            options=$(awk '$1 == "option" { print $2 }' <<<"$syntax")
            COMPREPLY=($(compgen -W "$options" -- "$cur"))
            [[ ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
        else
            COMPREPLY=($(compgen -W "$(awk '$1 == "command" && !seen[$2]++ { print $2 }' <<<"$syntax")" -- "$cur"))
        fi
        return
    fi

    # The command's argument words, as the help text writes them.
    local -a usage
    read -r -a usage <<<"$(awk -v c="$command" '$1 == "command" && $2 == c { $1 = $2 = ""; print }' <<<"$syntax")"
    # Options of the command (watch --count N): offer them, and nothing after one awaiting its value.
    local -a command_options=()
    local w
    for w in "${usage[@]}"; do [[ $w == --* ]] && command_options+=("$w"); done
    if ((${#command_options[@]})); then
        [[ $prev == --* ]] && return
        COMPREPLY=($(compgen -W "${command_options[*]}" -- "$cur"))
        return
    fi
    local position=$((cword - i - 1))
    if ((position < ${#usage[@]})); then
        local IFS=$'\n'
        COMPREPLY=($(_tkmvctl_values "$prog" "${usage[position]}" "$cur"))
        case ${usage[position]} in
            PROFILE) ;;
            *FILE | SCRIPT) compopt -o filenames 2>/dev/null ;;
        esac
    fi
}
complete -F _tkmvctl tkmvctl
